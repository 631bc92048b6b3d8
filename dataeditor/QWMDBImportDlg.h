#pragma once
// "Import Terravex Keywords": the choices of the keyword import from a
// project database (source database, which type tables, append to the list
// or write a new keyword file).

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

class TImportQW2006KeyDlg : public QDialog {
public:
    explicit TImportQW2006KeyDlg(QWidget* owner = nullptr);

    // The browse dialogs (title, start folder or file, filter, save) -> the
    // chosen file or empty; QFileDialog unless replaced.
    std::function<QString(const QString&, const QString&, const QString&, bool)> Browse;

    // A database file picked by browsing: the field and its tip take it, then
    // the project-name check runs.
    void SrcEdAfterDialog(const QString& file);
    void KeyFileEdAfterDialog(const QString& file);
    // The OK checks; closes with OK when they pass.
    void BitBtn1Click();
    void NewRbClick();

    QLineEdit* SrcEd;
    QCheckBox* LithCb;
    QCheckBox* StratCb;
    QRadioButton* AppendRb;
    QRadioButton* NewRb;
    QLineEdit* KeyFileEd;
    QString SourceFolder; // where the database browse dialog starts
    QString KeyFile;      // the keyword file the import replaces
    // The files named in the fields: a typed name without a folder lies in
    // SourceFolder, or beside the keyword file.
    QString SourceFileName() const;
    QString KeyFileName() const;

private:
    QString m_acceptedKeyFile; // the output name checked for writing
    void browseSource();
    void browseKeyFile();
};

// Shows the dialog: the database browse dialog starts in `databaseFile`
// (the settings' last folder), the output field holds `outputFile` (the
// current keyword file). On OK hands back the choices and returns true.
bool ExecuteImportQW2006KeyDlg(QWidget* owner, QString& databaseFile, bool& lithology, QString& outputFile,
                               bool& append, bool& stratigraphy);
