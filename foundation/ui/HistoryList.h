#pragma once
// A reopen history: full file names, newest first, mirrored one to one by the
// items of a menu (same order). Adding a file that is already listed, in any
// letter case, moves it to the top; past the maximum the oldest goes. The
// main window keeps the data files' history, the designer its designs'.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QMenu;

class THistoryList : public QObject {
    Q_OBJECT
public:
    // `menu` holds the entries (not owned); `onClick` gets the position of
    // the chosen entry.
    THistoryList(QMenu* menu, std::function<void(int index)> onClick, int maximum, QObject* parent = nullptr);
    ~THistoryList() override;

    void AddFile(const QString& file);
    void MoveToTop(int index);
    void DeleteEntry(int index);

    int Count() const { return int(m_files.size()); }
    QString operator[](int index) const { return m_files.value(index); }
    const QStringList& Files() const { return m_files; }
    int Maximum() const { return m_maximum; }
    QMenu* Menu() const { return m_menu; }
    // The position of a menu item of the history; -1 when it is none.
    int IndexOf(const QAction* item) const;

private:
    QMenu* m_menu;
    std::function<void(int)> m_onClick;
    int m_maximum;
    QStringList m_files;
    QList<QAction*> m_items;
};
