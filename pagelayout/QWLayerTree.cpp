#include "pagelayout/QWLayerTree.h"

#include "foundation/ui/OpenItemEditor.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace qw {

namespace {
// Layer names fit the document's short strings.
constexpr int kMaxLayerName = 255;

class TLayerNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            edit->setMaxLength(kMaxLayerName);
        return w;
    }
};
} // namespace

TLayerTreeView::TLayerTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setItemDelegate(new TLayerNameDelegate(this));
    // Dragging is the tree's own: layers are never nested.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // F2 renames the current layer (event): the key the tree takes itself.
    setProperty("ownKeys", QStringList{QStringLiteral("F2")});
}

QTreeWidgetItem* TLayerTreeView::MakeNode(const QString& text, bool checked, int layerId)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, Qt::UserRole, layerId);
    return item;
}

int TLayerTreeView::LayerIdOf(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    const QVariant id = item->data(0, Qt::UserRole);
    return id.typeId() == QMetaType::Int ? id.value<int>() : -1;
}

void TLayerTreeView::Rebuild(std::function<void()> fill)
{
    if (!fill)
        return;
    // Clearing the nodes would drop the open editor with its node: the name
    // typed so far, and a Return whose commit is on its way, would be lost.
    if (Editing()) {
        m_pendingFill = std::move(fill);
        return;
    }
    m_pendingFill = {};
    fill();
}

bool TLayerTreeView::OpenEdit(QTreeWidgetItem*& item, QString& text) const
{
    programend::OpenItemEdit open;
    if (!programend::OpenItemEditor(this, open))
        return false;
    item = itemFromIndex(open.index);
    text = open.text;
    return item != nullptr;
}

void TLayerTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTreeWidget::closeEditor(editor, hint);
    if (!m_pendingFill)
        return;
    // Made from the event loop: the delegate that closes the editor is
    // still at work here, and what the editor committed is taken first.
    QTimer::singleShot(0, this, [this] {
        if (m_pendingFill && !Editing()) {
            std::function<void()> fill = std::move(m_pendingFill);
            m_pendingFill = {};
            fill();
        }
    });
}

bool TLayerTreeView::event(QEvent* event)
{
    // F2 renames the current layer here, before the window's F2 (snap).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F2 && k->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    return QTreeWidget::event(event);
}

void TLayerTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!item || event->button() != Qt::LeftButton) {
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The editor opens once the click has been handled, so that nothing the
    // press did (the layer made active, the page redrawn) closes it again.
    event->accept();
    const QPersistentModelIndex index(indexFromItem(item));
    QTimer::singleShot(0, this, [this, index] {
        if (index.isValid() && state() != QAbstractItemView::EditingState)
            edit(index);
    });
}

void TLayerTreeView::mousePressEvent(QMouseEvent* event)
{
    m_dragging = false;
    m_pressedNode = -1;
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    if (!item) {
        // The empty part of the tree: the active layer's node stays
        // selected; only the right button goes on (to the layer pop-up).
        if (event->button() != Qt::LeftButton)
            QTreeWidget::mousePressEvent(event);
        else
            event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_pressedNode = indexOfTopLevelItem(item);
        m_pressedAt = event->position().toPoint();
    }
    QTreeWidget::mousePressEvent(event);
}

void TLayerTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedNode >= 0 && (event->buttons() & Qt::LeftButton) && state() != QAbstractItemView::EditingState) {
        if (!m_dragging &&
            (event->position().toPoint() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            viewport()->setCursor(Qt::DragMoveCursor);
        }
        if (m_dragging) {
            event->accept();
            return;
        }
    }
    QTreeWidget::mouseMoveEvent(event);
}

void TLayerTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_dragging = false;
        viewport()->unsetCursor();
        const int from = m_pressedNode;
        m_pressedNode = -1;
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        const int to = target ? indexOfTopLevelItem(target) : topLevelItemCount() - 1;
        event->accept();
        // Let go of the press the view still holds.
        QTreeWidget::mouseReleaseEvent(event);
        if (from >= 0 && to >= 0 && from != to && OnMove)
            OnMove(from, to);
        return;
    }
    m_pressedNode = -1;
    QTreeWidget::mouseReleaseEvent(event);
}

} // namespace qw
