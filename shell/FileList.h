#pragma once
// What the file tree of the main window lists for one folder: the data files,
// the boreholes of the folder's project database, the log designs and the
// compiled logs, each with the details its hint shows. No widgets here; the
// main window puts the entries into its tree.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct TLogEdRecord;

// The tree's categories, by their codes.
enum class TFileCategory { Data = 0, Database = 1, Design = 2, Logs = 3 };

// The category captions: "Data (*.dat)", "Terravex DB",
// "Cordraft (*.ldfx;*.ldf)", "Logs (*.qnt)".
QString FileCategoryCaption(TFileCategory category);

struct TFileEntry {
    QString text;        // file name without folder, or the borehole's name
    int data = -1;       // -1 for a file, the borehole id for a borehole
    bool checkable = false;
    QString details;     // the hint's second part (empty for boreholes)
};

// The project database of the folder: folder + its last component + ".mdb".
extern QString gProjectDatabase;

// The folder's last path component ("Site" for ".../Site/").
QString FolderLastComponent(const QString& folder);
// Format("%.2f kb") below 1,048,576 bytes, else Format("%.2f MB").
QString FileSizeText(qint64 size);
// The modification time in the default date-time form, CR LF, the size.
QString FileDetailsText(const QDateTime& modified, qint64 size);

// The files of the folder whose extension equals the mask's ("*.ldf" takes
// no ".ldfx" file), ignoring case, sorted by name.
QList<TFileEntry> ListFolderFiles(const QString& folder, const QString& mask, bool checkable);

// The boreholes of the folder's project database (table Location, fields
// BhID and Name), sorted by name. Sets gProjectDatabase. No database: an
// empty list and no error; a database that cannot be read, or whose Location
// table lacks BhID or Name: an empty list and the reason in `error`.
QList<TFileEntry> ListDatabaseBoreholes(const QString& folder, QString* error = nullptr);

// The texts of the four status-bar panels from the settings: the scale per
// unit, "MULTI" or "SINGLE", the page size, the design file.
QStringList StatusBarTexts(const TLogEdRecord& settings);
