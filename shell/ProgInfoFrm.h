#pragma once
// "About": the program's name, version, build and date, the revision notes
// (the text file beside the program, its name with ".INF") and the maker's
// web site and support address.

#include <QDialog>

class QLabel;
class QPushButton;

class TProgInfoForm : public QDialog {
    Q_OBJECT
public:
    // baseName: the program's path without its extension.
    TProgInfoForm(const QString& baseName, const QString& programName, QWidget* parent = nullptr);

    QString RevisionFile() const { return m_baseName + QStringLiteral(".INF"); }
    void RevisionsButtonClick();
    void WebSiteClick();
    void EmailClick();

    QLabel* ProgramName = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* RevisionDate = nullptr;
    QLabel* Version = nullptr;
    QLabel* Build = nullptr;
    QLabel* WebSite = nullptr;
    QLabel* Email = nullptr;
    QPushButton* RevisionsButton = nullptr;
    QPushButton* OkButton = nullptr;

private:
    QString m_baseName;
};

// Shows the about box modally (nothing without a display).
void ShowAboutBox(const QString& baseName, const QString& programName, QWidget* parent = nullptr);
