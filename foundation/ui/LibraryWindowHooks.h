#pragma once
// The file, input and print dialogs the library windows ask through. With a
// user present they are Qt's dialogs; unattended they answer Cancel. Tests
// replace them.

#include <QString>
#include <QStringList>
#include <functional>

class QPrinter;
class QWidget;

struct TLibraryWindowHooks {
    // An open dialog for existing files: the chosen files (empty on Cancel).
    // `filter` is in Qt's form ("Pattern File (*.pat);;All Files (*)").
    std::function<QStringList(QWidget* parent, const QString& title, const QString& filter, const QString& preset,
                              bool multiple)>
        openFiles;
    // A save dialog that asks before overwriting: the file, or empty on
    // Cancel. `defaultExt` is added to a name without extension.
    std::function<QString(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExt,
                          const QString& preset)>
        saveFile;
    // A one-line input box whose F1 opens the help of `helpContext`; false
    // on Cancel.
    std::function<bool(QWidget* parent, const QString& title, const QString& prompt, QString& value, int helpContext)>
        inputText;
    // The print dialog on the printer; false on Cancel.
    std::function<bool(QWidget* parent, QPrinter& printer)> printDialog;
};

// The hooks in use (never empty functions).
TLibraryWindowHooks& LibraryWindowHooks();
// Back to the default dialogs.
void ResetLibraryWindowHooks();

// Repaints every visible window and control. A library window calls it after
// it changed a library (a record written, a range imported or moved, raster
// symbols saved or put back), so that the windows drawing from the library
// show the change at once.
void RepaintLibraryViews();
