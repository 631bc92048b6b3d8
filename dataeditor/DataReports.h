#pragma once
// The data editor's looks at a document that change nothing: the check
// against the log design, column statistics, printing the document as text,
// and the small text report window.

#include "dataeditor/DataDocument.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <functional>

class QPlainTextEdit;
class QWidget;

// The check report; empty when pages and design match.
QStringList CheckDataAgainstDesign(const TDataDocument& doc, const QString& designFile);

struct TColumnStatistics {
    int samples = 0;
    double minimum = 1e300, maximum = -1e300, sum = 0;
};
TColumnStatistics ColumnStatistics(const TDataPage& page, int col);
// The five lines of the statistics file.
QStringList ColumnStatisticsLines(const TColumnStatistics& s);
// Writes "untitled.txt" in the System folder and shows it; warns "There were
// no values found." when the column holds no number. Returns the file, or
// empty.
QString WriteColumnStatistics(const TDataPage& page, int col);

// Cuts a print line so that each piece fits the width: breaks backwards at a
// TAB, blank, ',', '.', ':' or ';' (punctuation stays on the line); a line
// without a break character stays whole.
QStringList WrapPrintLine(const QString& line, const std::function<int(const QString&)>& width, int pageWidth);
// Asks for a printer and prints the document in data-file form, wrapped, in
// the printer font. False when cancelled. pdfFile: the file when the
// printer writes one.
bool PrintDataDocument(const TDataDocument& doc, QWidget* parent, QString* pdfFile = nullptr,
                       const QString& dataFile = QString());

// A window showing lines of text, with Save As, Close and Copy.
class TStringListViewFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TStringListViewFrm(const QStringList& lines, QWidget* parent = nullptr);
    QStringList Lines() const;
    bool Saved() const { return m_saved; }
    bool SaveAs();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QPlainTextEdit* m_memo;
    bool m_saved = false;
};
TStringListViewFrm* ShowStringListView(const QStringList& lines);
