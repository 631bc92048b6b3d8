/*
 * Runs the dialogs around the keyword table conversions and reports their exceptions as warning
 * boxes. An import goes through a file: the table is converted into a keyword file on disk, which
 * then becomes the settings' keyword file and is loaded into the editor. An export works from the
 * settings' keyword file and does not touch the editor's list. Cancelling a file dialog yields an
 * empty name, which ends the command.
 */
#include "dataeditor/KeyTableCommands.h"

#include "compiler/KeyList.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/KeywordTables.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/ExportNames.h"

#include <QFileInfo>
#include <stdexcept>

namespace {

// Adds the suffix only to a name that has none: "soil" is extended to "soil.key", while "soil.v2"
// stays as typed. The empty name of a cancelled dialog passes through unchanged, so callers can
// still test for it.
QString withSuffix(QString file, const QString& suffix)
{
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        return plat::DerivedOutputName(file, file + QLatin1Char('.') + suffix);
    return file;
}

// Only the part after the last dot is replaced: "data/soil.v2.tab" with "key" gives
// "data/soil.v2.key".
QString swapSuffix(const QString& file, const QString& suffix)
{
    const QFileInfo fi(file);
    return fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1Char('.') + suffix;
}

} // namespace

void ImportKeywordTable(TKeyEditDlg& dlg, TKeywordTableEdition edition)
{
    QString title, filter;
    switch (edition) {
    case TKeywordTableEdition::QW99:
        title = QStringLiteral("Import a Terravex99 Keyword File");
        filter = QStringLiteral("QW99 Keyword (*.tab);;All Files (*)");
        break;
    case TKeywordTableEdition::QW2002:
        title = QStringLiteral("Import a Terravex 2002 Strat/Lith File");
        filter = QStringLiteral("QW2002 (*.tab);;All Files (*)");
        break;
    case TKeywordTableEdition::QW2004:
        title = QStringLiteral("Import a Terravex 2004 Strat/Lith File");
        filter = QStringLiteral("QW2004 (*.tab);;All Files (*)");
        break;
    }
    const QString source = AskFileName(title, QString(), filter, false);
    if (source.isEmpty())
        return;
    // The import replaces the list: unsaved changes are offered for saving,
    // and a list the user discards stays until the imported one is written.
    programend::DiscardRound round;
    if (!dlg.ConfirmSave())
        return;
    // The 2002 and 2004 imports propose the table's own name with the suffix "key", next to the
    // table; the QW99 import proposes nothing.
    const QString proposal = edition == TKeywordTableEdition::QW99 ? QString() : swapSuffix(source, QStringLiteral("key"));
    const QString dest = withSuffix(AskFileName(QStringLiteral("Save the Imported File As"), proposal,
                                                QStringLiteral("KeyWord file (*.key);;All Files (*)"), true),
                                    QStringLiteral("key"));
    if (dest.isEmpty())
        return;
    try {
        if (edition == TKeywordTableEdition::QW99) {
            TKeyList list;
            list.ImportOldTextFile(source);
            list.SaveKeyFile(dest, true);
        } else if (edition == TKeywordTableEdition::QW2002) {
            ImportQW2002File(source, dest);
        } else {
            ImportQW2004File(source, dest);
        }
    } catch (const std::exception& e) {
        // A failed conversion ends here, with the settings and the editor's list as they were.
        ShowWarningBox(QString::fromStdString(e.what()));
        return;
    }
    // Reached only once the keyword file is written; a cancelled or failed import returns earlier
    // and never makes this call.
    round.GoesThrough();
    // Set before the two calls below, because the caption is made from this setting and the editor
    // has to load the new file.
    gLogSettings.FilesKeyWords = dest;
    dlg.LoadKeywords();
    dlg.UpdateCaption();
}

void ExportKeywordTable(TKeyEditDlg& dlg, TKeywordTableEdition edition)
{
    (void)dlg;
    // An edition other than QW2004 takes the 2002 path, in the dialog texts as well as in the
    // conversion.
    const bool qw2004 = edition == TKeywordTableEdition::QW2004;
    const QString dest = withSuffix(
        AskFileName(qw2004 ? QStringLiteral("Export As Terravex 2004") : QStringLiteral("Export As Terravex 2002"),
                    swapSuffix(gLogSettings.FilesKeyWords, QStringLiteral("tab")),
                    qw2004 ? QStringLiteral("QW2004 (*.tab);;All Files (*)") : QStringLiteral("QW2002 (*.tab);;All Files (*)"), true),
        QStringLiteral("tab"));
    if (dest.isEmpty())
        return;
    try {
        if (qw2004)
            ExportQW2004File(dest, gLogSettings.FilesKeyWords);
        else
            ExportQW2002File(dest, gLogSettings.FilesKeyWords);
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
    }
}
