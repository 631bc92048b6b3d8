#pragma once
// The start-up routine of Corvane7: runs once, before any window exists. It
// sets the application title, notes the command line, fixes the program's
// folders and help file, copies the shipped System and Samples files into the
// user's folder on first run, reads the program's registry value, starts the
// execution log and loads the settings file.

#include <QString>
#include <QStringList>
#include <functional>

// "Corvane 7": the application's title (captions and message boxes).
extern QString gApplicationTitle;
// True when the program was started with at least one argument.
extern bool gHasParameters;
// The program's arguments, without the program itself.
extern QStringList gProgramArguments;
// The help file: gHelpFolder + "Corvane7.chm".
extern QString gHelpFile;
// The registry value DesignerVisible: the designer tab opens at start.
extern bool gDesignerVisible;

// The accepted command forms, for standard error.
QString CommandLineUsage();
// True when the arguments ask for the usage ("--help") or hold an option the
// program does not know (an argument beginning with '-').
bool ArgumentsWantUsage(const QStringList& arguments);

// Runs the start-up routine over the given arguments (without the program's
// own name). Returns false when the program must end at once (the execution
// log could not be created; the message has been shown).
[[nodiscard]] bool RunStartupRoutine(const QStringList& arguments);

// True when both the Samples and the System folder exist.
bool SystemFoldersExist();
// Shows the copy window and copies the shipped files (see CopySystemFiles).
void RunFirstRunCopy();
// The first-run copy from the shipped folders beside the program
// (sourceFolder + "System/" and "Samples/") into the user folder: a missing
// System folder is created and filled with the *.key, *.rsf, *.pat and *.sym
// files; then a missing Samples folder is created and filled with the *.txt,
// *.dat, *.jpg, *.enm, *.ldf, *.bmp, *.png and *.las files. An existing
// folder is never refilled. Each line of the copy window goes to memo.
void CopySystemFiles(const QString& sourceFolder, const std::function<void(const QString&)>& memo);
// Copies the files of sourceFolder that match mask into targetFolder,
// replacing older copies; a failed copy is ignored. A mask "*.ext" with a
// three-letter extension also matches longer extensions that begin with it
// ("*.ldf" takes "lithology1.ldfx"), as the classic file search does; names
// are matched without regard to case.
void CopyMatchingFiles(const QString& mask, const QString& sourceFolder, const QString& targetFolder,
                       const std::function<void(const QString&)>& memo);
// True when a file name matches such a mask.
bool MatchesFileMask(const QString& fileName, const QString& mask);

// The registry step: DesignerVisible under "\Software\Kelvane", section
// "Corvane7", written as true when missing, read with the default true; any
// failure gives true.
bool ReadDesignerVisible();
