#pragma once
// What an item view's open editor holds: the one rule for it on every end
// of the program (foundation/ui/ProgramEnd.cpp).

#include <QModelIndex>
#include <QString>

class QAbstractItemView;
class QWidget;

namespace programend {

// The editor an item view opened for the user on its current item (a
// grid's cell, a tree node's name), the item it edits, and the text it
// holds: what the user has typed there and not yet confirmed. The windows'
// commit on a signal and each document's own keeper when the window system
// is gone both take it from here. Nothing is touched (no commit, no
// drawing, no layout of the view); a widget the view shows in a cell for
// good is no open editor. False when the view edits nothing.
struct OpenItemEdit {
    QWidget* editor = nullptr;
    QModelIndex index;
    QString text;
};
bool OpenItemEditor(const QAbstractItemView* view, OpenItemEdit& edit);

} // namespace programend
