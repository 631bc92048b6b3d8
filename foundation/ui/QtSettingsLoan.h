#pragma once
#include <QString>

// Qt keeps settings of its own beside the user's files: the file dialogs'
// last folder, history, sidebar and columns, and the colour dialog's custom
// colours, in "QtProject.conf" in the user's configuration folder. Qt reads
// and writes that file itself, by its name: a pipe put there would hold the
// first file dialog for ever, a link to a file without end would be read
// until memory runs out. So Qt is given a copy of it, in the program's own
// temporary folder, for as long as one of its dialogs is open: the copy is
// read through the program's door (a folder, a pipe, a device, a loop of
// links, a file without end or one the user may not read is refused, named
// once, and never written over), and what Qt changed in it is written back
// through the one writer (a read-only file is named once and kept).

// While one lives, Qt's own settings are the copy. Loans nest: the file is
// read when the outermost one begins and written back when it ends.
class QtSettingsLoan {
public:
    QtSettingsLoan();
    ~QtSettingsLoan();
    QtSettingsLoan(const QtSettingsLoan&) = delete;
    QtSettingsLoan& operator=(const QtSettingsLoan&) = delete;
};

// The file of Qt's own settings in the user's configuration folder.
QString QtSettingsFile();
