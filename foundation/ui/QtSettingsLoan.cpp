/*
 * Lends Qt a private copy of its settings file and carries the changes back when the loan ends. A
 * single record shared by the whole process holds the nesting depth, the bytes that were lent and
 * whether the user's file must stay untouched. The outermost constructor fills that record and
 * writes the copy; the matching destructor compares the copy with the lent bytes and writes the
 * user's file only when they differ.
 */
#include "foundation/ui/QtSettingsLoan.h"

#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/ReadLimits.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

struct Loan {
    int depth = 0;
    bool routed = false;
    QString file;    // the user's file lent
    QByteArray lent; // its bytes as they were given to Qt
    bool kept = false; // the file could not be read: it is never written
};

// The depth is counted without a lock, so loans have to begin and end on one thread.
Loan& CurrentLoan()
{
    static Loan loan;
    return loan;
}

QString CopyFolder() { return plat::ProcessTempFolder() + QStringLiteral("/qt-settings"); }
QString CopyFile() { return CopyFolder() + QStringLiteral("/QtProject.conf"); }

} // namespace

QString QtSettingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QtProject.conf");
}

QtSettingsLoan::QtSettingsLoan()
{
    Loan& loan = CurrentLoan();
    if (loan.depth++ > 0)
        return;
    QDir().mkpath(CopyFolder());
    // Done once and not undone when a loan ends; QSettings objects made earlier keep their old
    // path.
    if (!loan.routed) {
        // Qt's user settings, of either format, are looked for in the
        // program's folder from now on.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, CopyFolder());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, CopyFolder());
        loan.routed = true;
    }
    loan.file = QtSettingsFile();
    loan.kept = false;
    loan.lent.clear();
    const QFileInfo info(loan.file);
    // exists() follows links and is false for a dangling one, so isSymLink() sends that case
    // through the reader too. A file that is simply absent gives an empty loan without a warning.
    if (info.exists() || info.isSymLink()) {
        QString why;
        if (!plat::ReadRegularFile(loan.file, loan.lent, plat::kSettingsRead, &why)) {
            loan.kept = true;
            loan.lent.clear();
            if (FirstTimeAbout(loan.file))
                ShowWarning(why + QStringLiteral(" The file dialogs start without the folders they keep there, and "
                                                 "the file is left as it is."));
        } else if (!plat::CheckWritableTarget(loan.file, nullptr, &why)) {
            // Read, but what the dialogs change is not kept in it.
            loan.kept = true;
            if (FirstTimeAbout(loan.file))
                ShowWarning(why + QStringLiteral(" The folders the file dialogs visit are not kept there."));
        }
    }
    // Written even when nothing was read, so that an empty copy replaces whatever an earlier loan
    // left there.
    plat::WriteFileSafely(CopyFile(), loan.lent);
}

QtSettingsLoan::~QtSettingsLoan()
{
    Loan& loan = CurrentLoan();
    if (loan.depth == 0 || --loan.depth > 0)
        return;
    QByteArray now;
    if (loan.kept || !plat::ReadRegularFile(CopyFile(), now, plat::kSettingsRead) || now == loan.lent)
        return;
    QString why;
    QDir().mkpath(QFileInfo(loan.file).absolutePath());
    if (!plat::WriteFileSafely(loan.file, now, &why)) {
        if (FirstTimeAbout(loan.file))
            ShowWarning(why);
        return;
    }
    loan.lent = now;
}
