#pragma once
// A window that shows a text file (a report, statistics, the revision notes)
// and can copy, save and print it. ShowTextView opens one without waiting; it
// frees itself when closed. The about box opens the same dialog modally.

#include "foundation/LibraryFileStamp.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

class TTextViewDialog : public QDialog {
    Q_OBJECT
public:
    TTextViewDialog(const QString& caption, const QString& fileName, bool wordWrap, QWidget* parent = nullptr);

    QString fileName() const { return m_fileName; }
    // Reloads the file into the memo (done as it shows, and on an
    // activation when the file changed since it was last read: its size or
    // its time of change). A file that cannot be read is reported once,
    // until it can be read again.
    bool reload();
    // How many times the view has read its file.
    int reads() const { return m_reads; }
    QStringList memoLines() const;
    // Writes the memo's lines to a file (CR LF, safely).
    bool saveLinesTo(const QString& path, QString* error = nullptr) const;

    QPlainTextEdit* Memo = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* SaveAsButton = nullptr;
    QPushButton* PrintButton = nullptr;

public slots:
    void CopyButtonClick();
    void SaveAsButtonClick();
    void PrintButtonClick();

protected:
    bool event(QEvent* e) override;

private:
    bool changedSinceRead() const;

    QString m_fileName;
    QString m_lastError;
    // What the last read that took the file found it to be.
    bool m_read = false;
    TLibraryFileStamp m_stamp;
    int m_reads = 0;
};

// Opens a text viewer on the file without waiting; returns the window.
TTextViewDialog* ShowTextView(const QString& caption, const QString& fileName, bool wordWrap);
