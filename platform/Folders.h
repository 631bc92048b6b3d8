#pragma once
// The folders the programs live in: the user's documents folder, the
// program's own folder (the executable's), the user's configuration folder,
// and the shipped System, Samples and Help files. In the build tree the build
// copies them to bin/System, bin/Samples (beside the executables) and Help
// (beside bin); an installation has the same layout.
// Folder names returned here end with '/'.

#include <QString>

namespace plat {

// The executable's folder; tests may point it elsewhere.
QString ProgramFolder();
void SetProgramFolder(const QString& folder); // empty restores the real one
// The user's documents folder (QStandardPaths; HOME/Documents when the
// platform names none).
QString DocumentsFolder();
// The user's configuration folder (XDG_CONFIG_HOME or HOME/.config).
QString UserConfigFolder();
QString HomeFolder();
// The system's temporary folder.
QString SystemTempFolder();
// The folder where the program keeps the recovery copies of the documents
// that were modified when it ended without its user (a termination signal,
// a lost display): "Recovery" in the program's own folder of the user's data
// folder (XDG_DATA_HOME or HOME/.local/share, then "Kelvane/" and the
// application's name). Not created here.
QString RecoveryFolder();
// The help folder of a program folder: the folder above it + "Help/"; a
// program in the root folder has the fixed fallback FallbackHelpFolder.
QString HelpFolderOf(const QString& programFolder);
extern const char* const FallbackHelpFolder;
// The shipped System and Samples folders ("System", "Samples") beside the
// executable.
QString ShippedFolder(const QString& name);

// Appends '/' when the folder name does not end with one.
QString WithSlash(const QString& folder);

// A file named inside another file: '\\' and '/' both separate folders, a
// relative name is taken from baseFolder (the folder of the naming file),
// never from the working folder (only when no baseFolder is given), and a
// name not found as written is looked for without regard to case.
// Returns the existing file's absolute path, or empty when there is none. A
// device, a pipe or a socket is found too: its reader refuses it by name.
QString FindNamedFile(const QString& name, const QString& baseFolder);
// The file a name inside another file stands for: the file FindNamedFile
// finds; when there is none, a relative name taken in baseFolder (so that a
// file of that name in the working folder never stands in for it) and an
// absolute one as it is. Without a baseFolder the name is kept as it is.
QString NamedFileIn(const QString& name, const QString& baseFolder);

// True when the two names name one file as the file system sees it: the same
// file (device and inode) when both exist, else the same absolute path,
// compared with case (Lib.pat and lib.pat are two files here).
bool SameFileOnDisk(const QString& a, const QString& b);

} // namespace plat
