/*
 * Holds a reopen history in two parallel lists, file names and menu actions, where equal positions
 * belong together. Adding, moving and deleting change both lists and the menu in step, which is
 * what lets a clicked action be turned back into a position.
 */
#include "foundation/ui/HistoryList.h"

#include "platform/Folders.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

// A maximum below 1 becomes 1, so the file just added is never the one trimmed.
THistoryList::THistoryList(QMenu* menu, std::function<void(int)> onClick, int maximum, QObject* parent)
    : QObject(parent), m_menu(menu), m_onClick(std::move(onClick)), m_maximum(std::max(1, maximum))
{
}

THistoryList::~THistoryList()
{
    // A menu that was given must still exist here, since it is asked to drop each action.
    for (QAction* a : std::as_const(m_items)) {
        if (m_menu)
            m_menu->removeAction(a);
        delete a;
    }
}

void THistoryList::AddFile(const QString& file)
{
    for (int i = 0; i < m_files.size(); ++i) {
        // Names compared as the file system does: "Well.dat" and "well.dat"
        // are two files where case counts, and two spellings of one file
        // are one entry.
        if (m_files[i] == file || plat::SameFileOnDisk(m_files[i], file)) {
            MoveToTop(i);
            return;
        }
    }
    auto* item = new QAction(QFileInfo(file).fileName(), this);
    item->setToolTip(file);
    connect(item, &QAction::triggered, this, [this, item] {
        // Looked up at the click, because later moves and deletions shift the position.
        const int i = IndexOf(item);
        if (i >= 0 && m_onClick)
            m_onClick(i);
    });
    // In an empty menu the first action is null, and insertAction then appends.
    if (m_menu)
        m_menu->insertAction(m_menu->actions().value(0, nullptr), item);
    m_items.prepend(item);
    m_files.prepend(file);
    // With a maximum of 4, a fifth file makes the size 5 and entry 4, the oldest, goes.
    while (m_files.size() > m_maximum)
        DeleteEntry(int(m_files.size()) - 1);
}

void THistoryList::MoveToTop(int index)
{
    if (index <= 0 || index >= m_files.size())
        return;
    m_files.move(index, 0);
    QAction* item = m_items.takeAt(index);
    m_items.prepend(item);
    if (m_menu) {
        m_menu->removeAction(item);
        m_menu->insertAction(m_menu->actions().value(0, nullptr), item);
    }
}

void THistoryList::DeleteEntry(int index)
{
    if (index < 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    QAction* item = m_items.takeAt(index);
    if (m_menu)
        m_menu->removeAction(item);
    delete item;
}

int THistoryList::IndexOf(const QAction* item) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item)
            return i;
    return -1;
}
