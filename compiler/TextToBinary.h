#pragma once
// The compiler's own data-file parser: reads a data file (.dat) section by
// section straight into the column store, and stops at the first error with
// its compile error number, line and token position.

#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"

#include <QString>
#include <QStringList>
#include <functional>

// A line and token reader over the whole file held as a list of lines. The
// current line is consumed from the left; cutting a token is linear in its
// length (the line is not rebuilt).
class TTextReader {
public:
    explicit TTextReader(const QString& fileName); // throws when unreadable
    TTextReader(const QStringList& lines, const QString& fileName);

    int LineIndex = 0;
    QString FileName;

    void NextLine(bool skip);
    QString NextToken();
    QString NextTokenUpper() { return NextToken().toUpper(); }
    bool ReadFloat(double& value);
    bool ReadInt(int& value);
    QString ReadQuotedName();
    // What is left of the current line, trimmed of characters 0 to 32.
    QString CurrentLine() const;
    // What is left of the current line, as it stands.
    QString RestOfLine() const;
    // The line after the current one, untouched; empty at the end.
    QString PeekLine() const;
    bool AtEnd() const { return LineIndex >= m_lines.size(); }
    bool AtLastLine() const { return LineIndex >= m_lines.size() - 1; }
    bool IsEmptyLine() const { return RestOfLine().isEmpty(); }
    bool IsBlankLine() const;
    static bool HasTab(const QString& text) { return text.contains(QLatin1Char('\t')); }
    int lineCount() const { return int(m_lines.size()); }

private:
    void enterLine();
    QStringList m_lines;
    QString m_line;      // the current line
    qsizetype m_pos = 0; // start of what is left of it
};

class TTextToBinary {
public:
    TTextToBinary(const QString& fileName, TBinaryData* data);
    // For parsing text already in memory (tests, the data editor's checks).
    TTextToBinary(const QStringList& lines, const QString& fileName, TBinaryData* data);
    ~TTextToBinary();

    void Convert();

    bool PendingKeyword = false;
    QString Keyword;
    bool SetupSeen = false;
    bool IgnoreSwapped = false;
    int DepthSign = 1;
    int ErrorCode = 0;
    int ErrorLine = 0;
    int ErrorColumn = 0;
    QString SectionText;

    // 1: END-DATA:, 3: a section keyword at the start of the line, 0: data.
    static int ClassifyLine(const QString& text);
    QStringList ReadNames();

private:
    void init();
    void nextProgress();
    void parseSetup();
    void parseEditText();
    void parseNoteText();
    void parseRows(int kind);
    void parseLithRow(class TColumnWriter& w, bool& stop);
    void parseTextColumnRow(class TColumnWriter& w, bool& stop);
    bool readDepth(double& v, int col);
    bool swapCheck(double& top, double& base);
    // A number, or false with the error code at the column.
    bool readNumber(double& v, int code, int col);
    // Top and base depths of an interval row, swapped or refused when the
    // base lies above the top.
    bool readInterval(double& top, double& base);
    bool fail(int code, int col);
    bool readSymbolRef(const QString& token, struct SymbolParts& out);

    TTextReader m_reader;
    TBinaryData* m_data;
    TCompileSettings m_settings;
    double m_progress = 0;
};
