#pragma once
// The program's folders and the execution log.
//
// Folder names end with '/'. The user folder is the documents folder + the
// per-user folder name ("Corvane 7"); the System folder under it holds the
// settings file, the execution log, the default library files, temporary
// files and pictures; the Samples folder holds the sample files. The help
// files lie in the folder "Help/" beside the program's folder.

#include <QString>
#include <stdexcept>

// "Corvane 7": the application title, the user folder's name and the base
// name of the settings file.
extern QString gProductFolderName;
// "Corvane7": the base name of the execution log and the program's name in
// messages.
extern QString gProgramName;

extern QString gHelpFolder;
extern QString gSamplesFolder;
extern QString gSystemFolder;

// Sets gHelpFolder, gSamplesFolder and gSystemFolder from the program folder
// and the documents folder. Creates no folder.
void InitProgramFolders();
// The user folder (documents folder + gProductFolderName), without a trailing
// '/'.
QString UserFolder();

// An execution log line could not be written.
class TIOError : public std::runtime_error {
public:
    TIOError(int code, const QString& message) : std::runtime_error(message.toStdString()), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// gSystemFolder + gProgramName + ".LOG".
QString ExecutionLogFileName();
// Rewrites the execution log with its header lines, creates the status window
// (CreateStatusWindow, which logs its own line) and hides it, and switches
// hints on.
// Unattended messages are also written to the log from then on. When the log
// cannot be created it shows "IO Error <n>\r\n\r\nUnable to create the
// Corvane7 log file." and returns false: the program must end at once. A log
// that is not a regular file the user may write (a pipe, a device, a
// read-only file) is left as it is: a warning names it and why, and the
// program runs without a log (true).
[[nodiscard]] bool CreateExecutionLog();
// Appends one line to the execution log (opened, written and closed for each
// line). Throws TIOError when the line cannot be written. Before the log has
// been created in this run, lines are dropped.
void LogLine(const QString& text);
