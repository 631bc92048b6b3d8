#pragma once
// The LAS import into a data document, without windows: the Multi-Curve page
// of the selected curves, the SETUP depths and the well information and
// parameters as edit texts, by the "LAS IMPORT" settings.

#include "dataeditor/LasImport.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

class TDataDocument;
class TDataPage;
class TLASReader;

// Where the import puts its pages: the editor's own page operations (which
// also make the pages' tabs), or the document's.
struct TLasImportTarget {
    TDataPage* setup = nullptr;
    std::function<TDataPage*(int type, const QString& name)> createDataPage;
    std::function<void(const QString& nameAndText, const QString& group)> addEditText;
};
TLasImportTarget DocumentTarget(TDataDocument& doc);

// Runs the reader's data pass and puts what it read into the target. The
// reader's header pass has run and its CurveSelection is set; names are the
// selected curves' names, depth first. Returns the new page (the first of
// them when the curves are more than a page holds, kMaxDataColumns each;
// `pages` gets every one), or null (nothing changed) when the data pass gives
// no record.
TDataPage* ImportLasIntoDocument(const TLasImportTarget& target, TLASReader& reader, const QStringList& wellList,
                                 const QStringList& paramList, const QStringList& names,
                                 std::vector<TDataPage*>* pages = nullptr);

// Reads a LAS file with every curve selected and puts it into the document
// by the settings, as the import does (questions answered by the installed
// responder). False with the message shown when the file is refused or holds
// no data.
// passedOver, when given, gets the count of values read as null without the
// file saying so (named in a warning).
bool ImportLasFile(TDataDocument& doc, const QString& fileName, std::int64_t* passedOver = nullptr);

// The designer's side of the import's new design: installed by the program
// while the log designer window exists; returns true when the designer took
// the design (it then saves it itself).
using TLasDesignerHandler = std::function<bool(const QString& designFile, const TLDFArray& columns, int headerMode,
                                               double start, double stop)>;
void SetLasDesignerHandler(TLasDesignerHandler handler);
// Hands the design to the designer, or writes it as a design file when no
// designer takes it.
bool MakeLasDesign(const QString& designFile, const TLDFArray& columns, int headerMode, double start, double stop);
