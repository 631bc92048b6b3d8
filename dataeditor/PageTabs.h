#pragma once
// The data editor's page tabs: a tab row and the stack of pages it selects.
//
// A data file may hold thousands of pages. The tab row keeps each tab's text,
// hint, measured width and x position; adding a tab only appends it, and the
// positions are worked out again in one pass over the tabs the next time they
// are wanted (painting, a size hint, a tab's rectangle, a click). Only the
// tabs in view are painted.
//
// With scroll buttons the tabs stand in one row that scrolls sideways.
// Without, they wrap into as many rows as the bar's width needs; the row
// holding the current tab is drawn next to the pages, the others above it
// in their order. The bar is never taller than its height limit (the tab
// widget gives a third of its own height): rows beyond it scroll up and down.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class TPageStack;
class QToolButton;
class QStyleOptionTab;

class TPageTabBar : public QWidget {
    Q_OBJECT
    // The keys the bar takes itself (keyPressEvent), as QKeySequence's
    // portable texts.
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
public:
    static QStringList OwnKeys();
    explicit TPageTabBar(QWidget* parent = nullptr);

    int count() const { return int(m_tabs.size()); }
    int addTab(const QString& text) { return insertTab(count(), text); }
    int insertTab(int index, const QString& text);
    void removeTab(int index);
    // Moves a tab, the current tab staying current, and emits tabMoved.
    void moveTab(int from, int to);

    QString tabText(int index) const;
    void setTabText(int index, const QString& text);
    QString tabToolTip(int index) const;
    void setTabToolTip(int index, const QString& tip);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index);

    // With scroll buttons, arrows at the end of the row scroll the tabs that
    // do not fit into view; without, the tabs wrap into rows.
    void setUsesScrollButtons(bool on);
    bool usesScrollButtons() const { return m_scrollButtons; }
    void setDocumentMode(bool on);
    bool documentMode() const { return m_documentMode; }
    // Movable tabs are dragged to a new place with the mouse.
    void setMovable(bool on) { m_movable = on; }
    bool isMovable() const { return m_movable; }

    // The tab's rectangle in the bar (scrolled), or an empty one.
    QRect tabRect(int index) const;
    // The tab at a point of the bar, or -1.
    int tabAt(const QPoint& pos) const;
    // The first pixel of the row shown at the bar's left edge.
    int scrollOffset() const { return m_offset; }
    // The rows of tabs (1 with scroll buttons), the rows shown at once and
    // the first of them (counted from the top, as drawn).
    int rowCount() const;
    int visibleRowCount() const;
    int firstVisibleRow() const { return m_firstRow; }
    // The row a tab is in (tab order, 0 for the first tab's), or -1.
    int tabRow(int index) const;
    // The tallest the bar may grow with its rows, in pixels (at least one
    // row is shown); -1 for no limit.
    void setHeightLimit(int pixels);
    int heightLimit() const { return m_heightLimit; }
    // Scrolls the row so that the tab is wholly in view (as far as it can).
    void makeVisible(int index);
    // Lays the tabs out now when something changed since the last layout.
    void ensureLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void currentChanged(int index);
    void tabMoved(int from, int to);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    struct Tab {
        QString text;
        QString toolTip;
        int width = -1; // -1: not measured since the text or the font changed
        int x = 0;      // the left edge in the unscrolled row
        int row = 0;    // the row it wraps into
    };
    mutable std::vector<Tab> m_tabs; // widths and places are laid out on demand
    int m_current = -1;
    int m_offset = 0;
    int m_hover = -1;
    bool m_scrollButtons = false;
    bool m_documentMode = false;
    bool m_movable = false;
    // Dragging: the pressed tab, where it was pressed and where the mouse is.
    int m_pressed = -1;
    QPoint m_pressPos;
    QPoint m_pressInTab; // where in the pressed tab, before its row moved
    QPoint m_dragPos;
    bool m_dragging = false;
    QToolButton* m_left = nullptr;
    QToolButton* m_right = nullptr;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    int m_firstRow = 0;      // the first row shown, counted as drawn
    int m_heightLimit = -1;
    int m_hintedHeight = -1; // the height last given to the layout

    // The layout, worked out again on demand.
    mutable bool m_dirty = true;
    mutable bool m_measureAll = true;
    mutable int m_tabHeight = 0;
    mutable int m_rowWidth = 0;             // all tabs side by side
    mutable std::vector<int> m_rowStart;    // each row's first tab, then count()
    mutable int m_visibleRows = 0;
    mutable bool m_rowArrows = false;       // the up and down arrows are wanted
    mutable int m_layouts = 0;              // layouts done, and the last placed
    int m_placedLayouts = -1;
    bool m_layoutPosted = false;
    void invalidate(bool measureAll = false);
    void doLayout() const;
    void placeButtons();
    int measure(const QString& text) const;
    int viewWidth() const;
    void setOffset(int offset);
    int firstTabAtX(int x) const { return firstTabAtX(x, 0, count()); }
    int firstTabAtX(int x, int begin, int end) const;
    int wrap(int width) const;
    int rowArrowWidth() const;
    // Rows as drawn (top to bottom) and rows in tab order.
    int drawnRow(int row) const;
    int rowAtDrawn(int drawn) const;
    void setFirstRow(int row);
    void scrollBy(int direction);
    void initTabOption(QStyleOptionTab* option, int index, int first, int last) const;
};

class TPageTabWidget : public QWidget {
    Q_OBJECT
    // The keys that go to the next or the previous page (keyPressEvent).
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
public:
    static QStringList OwnKeys();
    explicit TPageTabWidget(QWidget* parent = nullptr);
    ~TPageTabWidget() override;

    int addTab(QWidget* page, const QString& text) { return insertTab(count(), page, text); }
    int insertTab(int index, QWidget* page, const QString& text);
    // Takes the page out (it is not deleted).
    void removeTab(int index);
    void moveTab(int from, int to);

    int count() const;
    QWidget* widget(int index) const;
    int indexOf(QWidget* page) const;
    int currentIndex() const;
    QWidget* currentWidget() const { return widget(currentIndex()); }
    void setCurrentIndex(int index);

    QString tabText(int index) const { return m_bar->tabText(index); }
    void setTabText(int index, const QString& text) { m_bar->setTabText(index, text); }
    QString tabToolTip(int index) const { return m_bar->tabToolTip(index); }
    void setTabToolTip(int index, const QString& tip) { m_bar->setTabToolTip(index, tip); }
    void setUsesScrollButtons(bool on) { m_bar->setUsesScrollButtons(on); }
    bool usesScrollButtons() const { return m_bar->usesScrollButtons(); }
    void setDocumentMode(bool on) { m_bar->setDocumentMode(on); }
    bool documentMode() const { return m_bar->documentMode(); }
    void setMovable(bool on) { m_bar->setMovable(on); }
    bool isMovable() const { return m_bar->isMovable(); }

    TPageTabBar* tabBar() const { return m_bar; }

signals:
    void currentChanged(int index);
    // A tab was moved, by a drag or by moveTab; the pages moved with it.
    void tabMoved(int from, int to);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The tab rows take at most a third of the height.
    void resizeEvent(QResizeEvent* e) override;

private:
    TPageTabBar* m_bar;
    TPageStack* m_stack;
};
