#pragma once
// The batch run: one batch command file turned into outputs without a single
// question. The data file is read, the batch file's compile settings go on
// top of the program settings, the log is compiled with the current design
// and then saved, printed, exported or shown.
//
// Nothing modal appears while it runs: every message goes to standard error
// and, with DEBUG, into the DEBUG report. Every ending gives an exit status:
// 0 when everything asked for was made, 1 otherwise, with the reason on
// standard error and as the report's last entry.
//
// A run that ends the program keeps the settings it changed to itself (the
// settings file is not rewritten with the batch file's values), so several
// runs at once, each on its own borehole, never disturb each other.

#include <QString>
#include <QStringList>
#include <functional>

class TCommands;
class TDataDocument;

enum class TBatchEnding {
    Closed,    // the program ends
    Display,   // the viewer stays open with the program (DISPLAY)
    StayOpen,  // the program stays open with the data file in the editor
    Minimised, // the program stays minimised after an error
};

struct TBatchOutcome {
    int exitStatus = 0;
    QString reason;    // why the run failed, empty on success
    TBatchEnding ending = TBatchEnding::Closed;
    QStringList written; // the output files made
};

// What the run needs of the main window; every member may be unset.
struct TBatchHost {
    // Minimises (true) or restores (false) the main window.
    std::function<void(bool minimise)> showMinimised;
    // Loads the data file into the data editor, replacing its pages; the
    // editor's document, or null (the run then reads the file itself).
    // passedLines: the number of lines the reading passed over.
    std::function<const TDataDocument*(const QString& dataFile, int& passedLines)> loadDataFile;
    // Shows the editor's page, row and column that the column store refused.
    std::function<void(int page, int row, int col)> showStoreError;
    // Shows an error in a message box, when the run has a display to show it
    // on (the run goes on once the user has read it). Unset without one.
    std::function<void(const QString& text)> showErrorBox;
};

// The most pages a batch run prints or writes as page pictures (the HTML
// page's pictures): a SCALE or depth range that makes a longer log is refused
// for those outputs rather than filling the disk with thousands of pictures.
constexpr int kMaxBatchPages = 1000;

// Runs the batch file named by the command object's argument (already
// classified as a batch request).
TBatchOutcome RunBatchFile(TCommands& commands, const TBatchHost& host);

// The status the program ends with after a batch run (0 until a run failed).
extern int gBatchExitStatus;
