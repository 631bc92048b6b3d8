#pragma once
// The layer tree of the page window: one root node per layer with its check
// box. A node is renamed in place (double click, F2, or a second click on the
// active layer) and dragged onto another node to take that node's place;
// the window is told and rebuilds the tree. A rebuild asked for while a
// name is being edited waits until the editor has closed, so the name typed
// and confirmed is never taken from under the user. A
// click on the empty part of the tree keeps the active layer's node
// selected.

#include <QTreeWidget>
#include <functional>

namespace qw {

class TLayerTreeView : public QTreeWidget {
public:
    explicit TLayerTreeView(QWidget* parent = nullptr);

    // The node `from` dragged onto the node `to` (the last node for the
    // empty part below the nodes). A renamed node reaches the window as a
    // changed item.
    std::function<void(int from, int to)> OnMove;

    // A node made as the window shows it: its name and check box, and
    // editable in place; it holds the id of its layer.
    static QTreeWidgetItem* MakeNode(const QString& text, bool checked, int layerId);
    // The id of the layer a node shows (-1 for none).
    static int LayerIdOf(const QTreeWidgetItem* item);

    // Fills the tree anew with `fill`: now, or while a node's name is being
    // edited, once the editor has closed and what it holds has been
    // committed. The last rebuild asked for is the one made.
    void Rebuild(std::function<void()> fill);

    // A node's name is being edited: keys go to the editor.
    bool Editing() const { return state() == QAbstractItemView::EditingState; }
    // The node whose name is being edited and the text its editor holds,
    // read without touching a widget; false when no name is being edited.
    bool OpenEdit(QTreeWidgetItem*& item, QString& text) const;

protected:
    bool event(QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pressedNode = -1;
    QPoint m_pressedAt;
    bool m_dragging = false;
    std::function<void()> m_pendingFill; // a rebuild waiting for the editor to close
};

} // namespace qw
