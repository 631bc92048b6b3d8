#pragma once
// Data files from the modelling product's project database: one borehole of
// the table Location, with its rows of the further tables keyed by BhId, is
// written as one data file. No widgets here; the one question (overwrite an
// existing file) goes through the message responder.
//
// The database is read through plat::JetDatabase: every table once per
// writer, grouped by borehole, so writing one borehole after another costs
// only each borehole's rows.

#include "dataeditor/DataFileText.h"
#include "platform/JetDatabase.h"

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// Depth sign of the writer, set by the caller before writing: depths positive
// downward (PROGRAM "QW DB Positive") with factor 1.0, else factor -1.0.
extern bool gDbPositiveDepths;
extern double gDbDepthFactor;
// Sets both from the "QW DB Positive" choice.
void SetDbDepthSign(bool positive);

// A depth copied as text: trimmed; with gDbPositiveDepths off and a text that
// is neither empty nor "0", a leading '-' is removed or one is put in front.
QString DbDepthText(const QString& text);

class TQnDatWriter;

// One data-file section over the rows of one query.
class TQnSection {
public:
    TQnSection(const QString& keyword, const QString& name, plat::JetQuery* query, TQnDatWriter* writer)
        : Keyword(keyword), Name(name), Query(query), Writer(writer) {}
    virtual ~TQnSection() = default;
    // The header line(s): keyword, TAB, name.
    virtual QString HeaderText() const;
    // The line of the current row (some sections move the cursor).
    virtual QString RowText() = 0;

    QString Keyword;
    QString Name;
    plat::JetQuery* Query;
    TQnDatWriter* Writer;

protected:
    double depth(int field) const; // the field as number times gDbDepthFactor
    // The field's text, null as empty, as a field of a row goes to the file
    // (the data file's text rule under the writer's terminator).
    QString text(int field) const;
    // A text of the kind held to the limit of its cell: `limit` characters;
    // a text that is cut is noted in the writer's Cut.
    QString text(int field, int limit, const QString& column, TFileTextKind kind);
};

// How the rows of a section are written.
class TQnWriteAl {
public:
    virtual ~TQnWriteAl() = default;
    virtual void WriteSectionRows(QStringList& out, TQnSection& section, plat::JetQuery& query) = 0;
};

// Header, a line per row, "END-DATA:" and an empty line; nothing without rows.
class TQnWriteAlgor : public TQnWriteAl {
public:
    void WriteSectionRows(QStringList& out, TQnSection& section, plat::JetQuery& query) override;
};

// One section per Name (the last query column); the query sorts by Name first.
class TQnWriteAlgorIP : public TQnWriteAlgor {
public:
    void WriteSectionRows(QStringList& out, TQnSection& section, plat::JetQuery& query) override;
};

// As the plain form, followed by a "TEXT-COLUMN:" section of the rows'
// comments (the last query column) when any is not blank.
class TQnWriteAlgorDual : public TQnWriteAlgor {
public:
    explicit TQnWriteAlgorDual(const QString& terminator) : Terminator(terminator) {}
    void WriteSectionRows(QStringList& out, TQnSection& section, plat::JetQuery& query) override;
    QString Terminator;
};

// Writes the section of one kind (0 to 15) of one borehole.
class TQnSectionWriter {
public:
    explicit TQnSectionWriter(TQnDatWriter* writer) : Writer(writer) {}
    void WriteSection(QStringList& out, int kind, int bhId);
    TQnDatWriter* Writer;
};

class TQnDatWriter {
public:
    // Throws plat::JetError "File does not exist (<file>)" when the database
    // file is missing; its tables are read when first needed.
    TQnDatWriter(const QString& outputFolder, const QString& databaseFile);
    ~TQnDatWriter();

    // Writes the borehole with that BhId; an empty file name means the
    // borehole's Name in the output folder with ".dat". The file is written
    // completely to a temporary file and then renamed, so a failure leaves
    // no partial data file. Returns false when nothing was written (no such
    // borehole, the user cancelled the overwrite). Database failures raise
    // plat::JetError, a file that cannot be written raises plat::JetError
    // naming the file.
    bool WriteBorehole(int bhId, const QString& fileName = QString());

    // The writer's lines of the borehole, without writing them (what
    // WriteBorehole writes, with an empty list for an unknown BhId).
    QStringList BoreholeLines(int bhId);

    plat::JetDatabase& Database() { return *m_db; }
    // (BhId, Name) of every borehole, by Name.
    QList<QPair<int, QString>> Boreholes();

    QString OutputFolder;
    QString DatabaseFolder;
    QString TextTerminator = QStringLiteral("^");
    int FractureColumn = 0; // 0 none, 1 "Radius", 2 "Aperture"
    bool CopyBitmaps = true;
    double SymbolSize = 0.5;
    bool OverwriteAll = true;
    QString TotalDepthText;
    // What was skipped while writing (rows that did not fit their columns).
    QStringList Skipped;
    // The texts of the last borehole written that were cut to the editor's
    // limits ("<section> <name> at <depth>: <column> (<n> characters)");
    // WriteBorehole says which, once.
    QStringList Cut;
    // A database text as a data file holds it: the one text rule of data
    // files (DataFileText) under the writer's terminator, so that the data
    // editor and the compiler read back what the rule keeps.
    QString CellText(const QString& text, TFileTextKind kind = TFileTextKind::Field) const;

private:
    friend class TQnSectionWriter;
    friend class TQnLithSection;
    friend class TQnBitmapSection;
    void openLocation();
    void WriteLocationTexts(QStringList& out);
    std::shared_ptr<plat::JetDatabase> m_db;
    // Moves the Location query to the borehole's row; false when none.
    bool locateBorehole(int bhId);
    std::unique_ptr<plat::JetQuery> m_location;
    QHash<QString, int> m_locationRows; // BhId key -> row of the Location query
};
