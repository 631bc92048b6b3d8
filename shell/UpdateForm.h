#pragma once
// "Update Notice": the dates of the installed program and of the installer on
// the maker's site, and the folder the installer is saved in.

#include <QDate>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateForm(QWidget* parent = nullptr);

    // A QDate format; "dddddd" stands for the locale's long date format.
    void SetDateFormat(const QString& format);
    void SetLocalDate(const QDate& date);
    void SetWebDate(const QDate& date);
    void SetDownloadFolder(const QString& folder);
    QString GetDownloadFolder() const;

    QLabel* lblNotice = nullptr;
    QLabel* lblLocal = nullptr;
    QLabel* lblWeb = nullptr;
    QLineEdit* edtDownDir = nullptr;
    QPushButton* InstallButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString dateText(const QDate& d) const;
    QString m_format = QStringLiteral("yyyy.M.d");
};
