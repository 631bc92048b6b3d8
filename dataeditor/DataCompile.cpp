/*
 * Turns a data document into a compiled log file. CompileDocumentToFile runs the whole chain: the
 * SETUP values go into the global settings and the store's constructor, the pages are added to the
 * store, and the store is compiled into a working file that takes the target's place only once its
 * size has been checked. The fill reports failure in a result struct, the compile as a number with
 * a text, and the outer functions turn both into warning boxes.
 */
#include "dataeditor/DataCompile.h"

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileErrors.h"
#include "compiler/CompileSettings.h"
#include "compiler/GridPage.h"
#include "compiler/LogCompToQnt.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <exception>

TStoreFillResult FillStoreFromDocument(TBinaryData& data, const TDataDocument& doc, const QString& baseFolder)
{
    TStoreFillResult result;
    StatusMessage(QStringLiteral("Reading Data..."));
    // All edit-text pages become one page, in tab and row order.
    TDataPage merged(TPageRole::Data, 1, PageTitles(1), 1);
    // Page 0 is SETUP and holds no data for the store, so both passes start at 1.
    for (int i = 1; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        int type = 0;
        QString group;
        doc.GetGridPageInfo(p, type, group);
        if (type != 1)
            continue;
        // Row 0 holds the titles, so a page brings RowCount() - 1 rows. With only titles in merged
        // and a page of 3 rows, first is 1, the count becomes 3 and the rows land at 1 and 2; the
        // next page starts at 3.
        const int first = merged.RowCount();
        merged.SetRowCount(first + p->RowCount() - 1);
        for (int r = 1; r < p->RowCount(); ++r)
            for (int c = 0; c < 2; ++c)
                merged.SetCell(first + r - 1, c, p->Cell(r, c));
    }
    // A count of 1 means titles only, and nothing is added. A refusal here leaves pageIndex at -1
    // and row and col at 0, because a row of the merged page is not a row of one tab.
    if (merged.RowCount() > 1 && !AddGridPage(data, QString(), 1, merged)) {
        result.ok = false;
        result.errorCode = data.ErrorCode;
        return result;
    }
    // The second pass adds the other pages, notes included, so the edit texts reach the store
    // first wherever their tabs stand.
    for (int i = 1; i < doc.PageCount(); ++i) {
        TDataPage* p = doc.Page(i);
        int type = 0;
        QString group;
        doc.GetGridPageInfo(p, type, group);
        if (type == 1)
            continue;
        StatusMessage(QStringLiteral("  ") + p->Caption);
        // The folder stays set on the document's page afterwards: doc is const, but Page() hands
        // out modifiable pages.
        p->SetBaseFolder(baseFolder);
        if (!AddGridPage(data, p->Caption, type, *p)) {
            result.ok = false;
            result.pageIndex = i;
            result.errorCode = data.ErrorCode;
            result.row = data.ErrorRow;
            result.col = data.ErrorCol;
            return result;
        }
    }
    return result;
}

int CompileStoreToFile(TBinaryData& data, const QString& fileName, QString* failure)
{
    // The log is written beside its target under a name of its own and
    // renamed over the target when complete: a failed compile leaves a file
    // of that name as it was.
    QString work;
    // Declared outside the try block so that the handler can use it too. An empty name means no
    // working file exists yet, and nothing is removed.
    auto dropWork = [&work] {
        if (!work.isEmpty())
            QFile::remove(work);
    };
    try {
        // The same depth bounds as the compile from the file tree.
        if (const QString refused = CheckLogDepthRange(data.TopDepth, data.BottomDepth, CurrentCompileSettings().scale);
            !refused.isEmpty()) {
            HideStatus();
            if (failure)
                *failure = refused;
            return -1;
        }
        StatusMessage(QStringLiteral("Create file for output...."));
        // Beside the file the name leads to (a link's target, which may be
        // on another file system), after the writer's checks of that file.
        {
            QString why;
            work = plat::CreateTemporaryFileFor(fileName, &why);
            if (work.isEmpty()) {
                HideStatus();
                if (failure)
                    *failure = why;
                return -1;
            }
        }
        corv_object device;
        device.FileName = work;
        device.NewFile();
        device.SetResolution(plat::Screen::pixelsPerInch());
        ShowProgress(0);
        StatusMessage(QStringLiteral("Start Compiling Log...."));
        // Queued events run here, so other handlers may be entered between the creation of the
        // file and the compile.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        plat::BitmapCanvas work50(50, 50, plat::Screen::pixelsPerInch());
        TQNLogCompToQNT compiler(&data, fileName, &work50, &device);
        if (!compiler.CompileLog()) {
            HideStatus();
            // The partly written log is dropped, not saved when the device goes.
            device.FileName.clear();
            dropWork();
            if (failure)
                *failure = QStringLiteral("Unable to compile [") + fileName + QStringLiteral("].");
            return compiler.ErrorCode != 0 ? compiler.ErrorCode : -1;
        }
        HideStatus();
        device.RewriteHeader();
        QString unsaved;
        const bool saved = device.SaveIfChanged(&unsaved);
        // The size is read from the device and compared with the file on disk, so a log that came
        // out shorter than the device believes is refused even when the save reported success.
        const qint64 size = device.Size();
        device.FileName.clear();
        if (!saved || QFileInfo(work).size() != size) {
            dropWork();
            if (failure)
                *failure = QStringLiteral("Unable to write [") + fileName + QStringLiteral("]") +
                           (unsaved.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + unsaved);
            return -1;
        }
        // The finished log gets the permissions of the log it replaces (or a
        // new document's, not the private ones of its working name).
        QString why;
        if (!plat::ReplaceWithWrittenFile(work, fileName, size, &why)) {
            dropWork();
            if (failure)
                *failure = QStringLiteral("Unable to write [") + fileName + QStringLiteral("]: ") + why;
            return -1;
        }
        return 0;
    } catch (const std::exception& e) {
        // The device was destroyed while the exception left the try block, so the working file is
        // removed after the device has finished with it.
        HideStatus();
        dropWork();
        if (failure)
            *failure = QString::fromStdString(e.what());
        return -1;
    }
}

bool CompileToQntFile(TBinaryData& data, const QString& fileName)
{
    QString failure;
    const int code = CompileStoreToFile(data, fileName, &failure);
    if (code == 0)
        return true;
    // Positive codes have a message of their own; for -1 the text filled in by CompileStoreToFile
    // is shown.
    ShowWarningBox(code > 0 ? CompileErrorText(code) : failure);
    return false;
}

TSetupValues ApplySetupToSettings(const TDataDocument& doc)
{
    // The sign applies to the two depths only. With CompilePositiveDepth set, a SETUP top of 500
    // becomes -500, while elevation, easting and northing pass unchanged. The depths stay in the
    // global settings after the compile.
    const double sign = gLogSettings.CompilePositiveDepth ? -1.0 : 1.0;
    TSetupValues v;
    gLogSettings.CompileTopDepth = doc.SetupValue(0) * sign;
    gLogSettings.CompileBottomDepth = doc.SetupValue(1) * sign;
    v.top = gLogSettings.CompileTopDepth;
    v.bottom = gLogSettings.CompileBottomDepth;
    v.elevation = doc.SetupValue(4);
    v.easting = doc.SetupValue(2);
    v.northing = doc.SetupValue(3);
    return v;
}

bool CompileDocumentToFile(const TDataDocument& doc, const QString& baseFolder, const QString& fileName,
                           TStoreFillResult* fill)
{
    const TSetupValues v = ApplySetupToSettings(doc);
    try {
        TBinaryData store(false, v.top, v.bottom, v.elevation, v.easting, v.northing);
        const TStoreFillResult r = FillStoreFromDocument(store, doc, baseFolder);
        // Handed out before the check, so the caller learns the refused page, row and column on
        // failure too. If the fill throws, *fill keeps its old content.
        if (fill)
            *fill = r;
        if (!r.ok) {
            HideStatus();
            // Code 40 ends the compile without a message; the caller still gets false.
            if (r.errorCode != 40)
                ShowWarningBox(CompileErrorText(r.errorCode));
            return false;
        }
        if (!CompileToQntFile(store, fileName))
            return false;
        // Values that could not be read do not fail the compile: the log is already in place, the
        // user is warned and the result is true.
        if (const QString unread = store.UnreadValuesMessage(fileName); !unread.isEmpty())
            ShowWarningBox(unread);
        return true;
    } catch (const std::exception& e) {
        HideStatus();
        ShowWarningBox(QString::fromStdString(e.what()));
        return false;
    }
}

// One shared object, made on the first call. Its functions start empty, and calling an empty
// std::function throws, so test each before use.
TCompileDialogs& CompileDialogs()
{
    static TCompileDialogs dialogs;
    return dialogs;
}
