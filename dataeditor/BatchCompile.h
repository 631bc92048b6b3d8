#pragma once
// The data editor's batch compile: a list of data files, each read from disk
// with the compiler's own parser and compiled with the row's design and
// settings; the outcome of every row goes to "Batchlog.txt" in the System
// folder.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct TBatchRow {
    QString dataFile;
    QString designFile;
    double top = 0;
    double bottom = 0;
    double scale = 0;
    std::uint8_t header1 = 0, footer1 = 0, header2 = 0, footer2 = 0, headerLast = 0, footerLast = 0;
    bool report = false;
    bool continuous = false;
    int startPage = 1;
    bool print = false;
    QString outputFile; // empty: a temporary name
    bool positiveDepth = false;
};

// The dialog that edits the batch list; unset until the main window's batch
// dialog exists (the editor then says the dialog is not available yet).
std::function<bool(std::vector<TBatchRow>& rows)>& BatchDialogRunner();

// Compiles one row, adding its lines to the log (n counts from 1). Relative
// paths of the data file resolve against the data file's folder; the
// process's current folder is left alone.
void CompileBatchRow(const TBatchRow& row, int n, QStringList& log);
// The whole run: the log with its heading, saved as "Batchlog.txt" in the
// System folder and opened. Returns the log's lines.
QStringList RunBatchCompile(const std::vector<TBatchRow>& rows, bool openLog = true);
