#pragma once
// Compiling a data document: its pages fill the column store (the edit-text
// pages merged into one page first), and the compiler writes the compiled
// log with the current design through the drawing device.

#include "compiler/BinaryData.h"
#include "dataeditor/DataDocument.h"

#include <QString>
#include <functional>

struct TStoreFillResult {
    bool ok = true;
    int pageIndex = -1; // the page the store refused (-1: the edit texts)
    int errorCode = 0;
    int row = 0;
    int col = 0;
};

// Adds the document's pages to the store in tab order. baseFolder: where
// relative picture names resolve (the data file's folder).
TStoreFillResult FillStoreFromDocument(TBinaryData& data, const TDataDocument& doc, const QString& baseFolder);

// Compiles a filled store with the current design into fileName. The log is
// written to a file of its own beside fileName and renamed over it when
// complete, so a failure leaves an existing file as it was. On a compiler
// error its message is shown, an exception likewise. True on success.
bool CompileToQntFile(TBinaryData& data, const QString& fileName);
// The same without messages: 0 on success, the compiler's error code, or -1
// with the failure's text.
int CompileStoreToFile(TBinaryData& data, const QString& fileName, QString* failure);

// The SETUP values of the document applied to the settings ("Top Depth",
// "Bottom Depth" with the depth sign) and returned for the store: top,
// bottom, elevation, easting, northing.
struct TSetupValues {
    double top = 0, bottom = 0, elevation = 0, easting = 0, northing = 0;
};
TSetupValues ApplySetupToSettings(const TDataDocument& doc);

// The dialogs the editor's compile asks through, set by the main window:
// the "Top - Bottom Settings" dialog (help context) and the options dialog
// (tab), each true when confirmed. Unset, the compile goes on with the
// settings as they are.
struct TCompileDialogs {
    std::function<bool(int helpContext)> interval;
    std::function<bool(int tab)> options;
};
TCompileDialogs& CompileDialogs();

// The whole compile of a document into fileName without questions (store,
// pages, compile); false with the message shown, an existing fileName left
// as it was. For the batch run and tests.
bool CompileDocumentToFile(const TDataDocument& doc, const QString& baseFolder, const QString& fileName,
                           TStoreFillResult* fill = nullptr);
