/*
 * Collects what a folder offers to the file tree and formats the short texts shown with it. Files
 * come from a directory scan with a mask, boreholes from a table in a database whose path is
 * derived from the folder's own name; both end up as the same entry type, told apart by the number
 * they carry. The database path stays in a global after each borehole listing. The status-bar
 * texts are built separately, from a settings record alone.
 */
#include "shell/FileList.h"
#include "platform/Numeric.h"

#include "foundation/Settings.h"
#include "platform/Folders.h"
#include "platform/JetDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

QString gProjectDatabase;

QString FileCategoryCaption(TFileCategory category)
{
    switch (category) {
    case TFileCategory::Data: return QStringLiteral("Data (*.dat)");
    case TFileCategory::Database: return QStringLiteral("Terravex DB");
    case TFileCategory::Design: return QStringLiteral("Cordraft (*.ldfx;*.ldf)");
    case TFileCategory::Logs: return QStringLiteral("Logs (*.qnt)");
    }
    return {};
}

QString FolderLastComponent(const QString& folder)
{
    QString f = QDir::fromNativeSeparators(folder);
    // Trailing slashes have to go first, or "/jobs/Site/" would yield an empty name instead of
    // "Site".
    while (f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f.mid(f.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileSizeText(qint64 size)
{
    // The switch is at exactly 1 MB: 1048575 bytes still gives "1024.00 kb", 1048576 gives "1.00
    // MB".
    if (size < 1048576)
        return QString::asprintf("%.2f kb", double(size) / 1024.0);
    return QString::asprintf("%.2f MB", double(size) / 1048576.0);
}

QString FileDetailsText(const QDateTime& modified, qint64 size)
{
    return QLocale().toString(modified, QLocale::ShortFormat) + QStringLiteral("\r\n") + FileSizeText(size);
}

QList<TFileEntry> ListFolderFiles(const QString& folder, const QString& mask, bool checkable)
{
    QList<TFileEntry> out;
    if (folder.isEmpty())
        return out;
    // Assumes a mask of one star followed by the extension, since just the first character is
    // dropped.
    const QString wanted = mask.mid(1); // ".dat"
    const QFileInfoList found =
        QDir(folder).entryInfoList({mask}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : found) {
        // Only regular files (and links to them) are documents: a pipe or a
        // device is never listed, so it is never ticked and compiled.
        if (!fi.isFile())
            continue;
        const QString name = fi.fileName();
        const int dot = int(name.lastIndexOf(QLatin1Char('.')));
        // Compares from the last dot on, so "a.b.DAT" passes for "*.dat".
        if (dot < 0 || name.mid(dot).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        out.append(TFileEntry{name, -1, checkable, FileDetailsText(fi.lastModified(), fi.size())});
    }
    return out;
}

QList<TFileEntry> ListDatabaseBoreholes(const QString& folder, QString* error)
{
    QList<TFileEntry> out;
    const QString name = FolderLastComponent(folder);
    // Set ahead of the checks, so the global names this folder's database even when no such file
    // exists.
    gProjectDatabase = plat::WithSlash(folder) + name + QStringLiteral(".mdb");
    if (folder.isEmpty() || !QFileInfo(gProjectDatabase).isFile())
        return out;
    plat::JetTextTable table;
    QString why;
    if (!plat::ReadJetTable(gProjectDatabase, QStringLiteral("Location"), {QStringLiteral("BhID"), QStringLiteral("Name")},
                            table, why)) {
        if (error)
            *error = why;
        return out;
    }
    for (const QStringList& row : std::as_const(table.rows)) {
        int id = 0;
        // Columns arrive in the order requested, id first; a row whose id is no number is left
        // out.
        if (!plat::TextToInt(row.value(0), id))
            continue;
        out.append(TFileEntry{row.value(1), id, true, QString()});
    }
    // Stable, so boreholes whose names differ only in case keep their table order.
    std::stable_sort(out.begin(), out.end(), [](const TFileEntry& a, const TFileEntry& b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QStringList StatusBarTexts(const TLogEdRecord& s)
{
    const bool inches = s.CompileUnitInchs;
    const QString unit = inches ? QStringLiteral("in. ") : QStringLiteral("cm. ");
    // The settings hold inches. A scale per unit is divided and a length multiplied: 10 per inch
    // becomes 3.94 per cm, a width of 8.5 in. becomes 21.59 cm.
    const double f = inches ? 1.0 : 2.54;
    QStringList texts;
    texts << QString::asprintf("%.2f per ", s.CompileScale / f) + unit;
    texts << (s.Continuous ? QStringLiteral("MULTI") : QStringLiteral("SINGLE"));
    texts << QString::asprintf("%.2f x %.2f ", s.PageWidth * f, s.PageHeight * f) + unit;
    texts << s.FilesFormat + (s.FilesFormatReadOnly ? QStringLiteral(" (Read Only)") : QString());
    return texts;
}
