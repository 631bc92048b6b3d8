/*
 * Draws and drives a row of tabs with pages below it, built to stay quick with very many tabs.
 * TPageTabBar keeps text, position and row per tab; changes only mark the layout dirty, and it is
 * worked out once when a geometry is next asked for or a posted call runs. Tabs sit either in one
 * scrolled row or in wrapped rows, of which a limited number show. TPageStack holds the pages in
 * tab order. TPageTabWidget joins the two: the bar decides which index is current, and its signals
 * make the stack show or move the page, so the stack must be changed before the bar.
 */
#include "dataeditor/PageTabs.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QSet>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>

// ------------------------------------------------------------ TPageTabBar

TPageTabBar::TPageTabBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PageTabBar"));
    setFocusPolicy(Qt::TabFocus);
    // Without tracking, move events would come only while a button is held, and the hover state in
    // mouseMoveEvent would not follow the mouse.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    // The row is as wide as the space it is given: thousands of tabs do not
    // widen the window. It is as tall as its rows, but may be squeezed to
    // one row, so that its rows never hold a window's height up.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Maximum);
    // The four arrow buttons repeat while held, take no focus from the bar and start hidden;
    // placeButtons shows the pair that the current mode needs.
    auto makeButton = [this](Qt::ArrowType arrow, const char* name, std::function<void()> step) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setArrowType(arrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        connect(b, &QToolButton::clicked, this, std::move(step));
        return b;
    };
    m_left = makeButton(Qt::LeftArrow, "ScrollLeftBtn", [this] { scrollBy(-1); });
    m_right = makeButton(Qt::RightArrow, "ScrollRightBtn", [this] { scrollBy(1); });
    m_up = makeButton(Qt::UpArrow, "ScrollUpBtn", [this] { setFirstRow(m_firstRow - 1); });
    m_down = makeButton(Qt::DownArrow, "ScrollDownBtn", [this] { setFirstRow(m_firstRow + 1); });
}

// Marks the layout as stale without doing it, so that adding a thousand tabs costs one layout and
// not a thousand. A request to measure all tabs again stays set until doLayout has run, even when
// later calls pass false.
void TPageTabBar::invalidate(bool measureAll)
{
    m_dirty = true;
    if (measureAll)
        m_measureAll = true;
    update();
    // One posted layout for any number of changes: the buttons are placed
    // before the next paint even when nothing asks for a tab's rectangle.
    if (!m_layoutPosted) {
        m_layoutPosted = true;
        // The call runs from the event loop, with this as its context, so Qt drops it when the bar
        // is destroyed first. A hidden bar does nothing here; the Show event places its buttons.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the buttons are placed, so a change made from here on can post a
                // layout of its own.
                m_layoutPosted = false;
                if (isVisible())
                    placeButtons();
            },
            Qt::QueuedConnection);
    }
}

// Asks the style for the width of a tab with this text. The first call after m_tabHeight was reset
// to 0 also sets the height that all tabs share, which is why this const method writes a member.
int TPageTabBar::measure(const QString& text) const
{
    QStyleOptionTab opt;
    opt.initFrom(this);
    opt.shape = QTabBar::RoundedNorth;
    opt.documentMode = m_documentMode;
    opt.text = text;
    const int hframe = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &opt, this);
    const int vframe = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &opt, this);
    const QFontMetrics fm = fontMetrics();
    // With Qt::TextShowMnemonic an ampersand that marks a shortcut letter adds nothing to the
    // width.
    const QSize contents(fm.size(Qt::TextShowMnemonic, text).width() + hframe, fm.height() + vframe);
    const QSize size = style()->sizeFromContents(QStyle::CT_TabBarTab, &opt, contents, this);
    if (m_tabHeight == 0)
        m_tabHeight = size.height();
    return size.width();
}

void TPageTabBar::ensureLayout() const
{
    if (m_dirty)
        doLayout();
}

// Gives each tab its x, width and row, and sets the row table, the visible row count and the arrow
// flag. It must not call the getters that go through ensureLayout, since m_dirty is still set
// until the end and they would come back here.
void TPageTabBar::doLayout() const
{
    // One pass: tabs whose text or font changed are measured, then each tab
    // starts where the one before it ends.
    if (m_measureAll) {
        m_tabHeight = 0;
        for (Tab& t : m_tabs)
            t.width = -1;
    }
    // With no tabs to measure, an empty text still gives the bar a tab height.
    if (m_tabHeight == 0)
        measure(QString());
    // tabAt and the height limit below divide by this, so it may not be 0 whatever the style
    // returns.
    m_tabHeight = std::max(1, m_tabHeight);
    int x = 0;
    for (Tab& t : m_tabs) {
        if (t.width < 0)
            t.width = measure(t.text);
        t.x = x;
        t.row = 0;
        x += t.width;
    }
    m_rowWidth = x;
    // The single-row answer, kept when the scroll buttons are in use. The table holds the first
    // tab of each row and then the tab count as an end mark, so one row of 5 tabs is {0, 5}.
    m_rowStart.assign({0, count()});
    m_visibleRows = m_tabs.empty() ? 0 : 1;
    m_rowArrows = false;
    if (!m_scrollButtons && !m_tabs.empty()) {
        // Rows at the bar's width; when they are more than the height limit
        // shows, again beside the up and down arrows.
        int rows = wrap(width());
        // A negative limit means no limit, and at least one row shows however small the limit is.
        // With a limit of 100, tabs 24 high and 7 rows, 100 / 24 gives 4 visible rows.
        m_visibleRows = m_heightLimit < 0 ? rows : std::clamp(m_heightLimit / m_tabHeight, 1, rows);
        if (rows > m_visibleRows) {
            m_rowArrows = true;
            rows = wrap(width() - rowArrowWidth());
            m_visibleRows = std::min(m_visibleRows, rows);
        }
    }
    m_measureAll = false;
    m_dirty = false;
    // The counter lets placeButtons see that a layout has happened since it last ran, even if a
    // getter caused it.
    ++m_layouts;
}

// Fills m_rowStart and the x and row of the tabs for the given width, and returns the number of
// rows. Widths must be measured already. With width 100 and tabs of 40, 50 and 30, the third would
// end at 120, so it starts row 1 at x 0; the table becomes {0, 2, 3} and the result is 2.
int TPageTabBar::wrap(int width) const
{
    // Each row takes the tabs that fit, in order; a tab wider than the bar
    // has a row of its own. Every tab is visited once, whatever the width.
    m_rowStart.clear();
    m_rowStart.push_back(0);
    int x = 0;
    for (int i = 0; i < count(); ++i) {
        Tab& t = m_tabs[size_t(i)];
        // The test for x > 0 keeps a too wide tab from leaving an empty row before it.
        if (x > 0 && x + t.width > width) {
            m_rowStart.push_back(i);
            x = 0;
        }
        t.x = x;
        t.row = int(m_rowStart.size()) - 1;
        x += t.width;
    }
    const int rows = int(m_rowStart.size());
    m_rowStart.push_back(count());
    return rows;
}

int TPageTabBar::rowArrowWidth() const
{
    return style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
}

int TPageTabBar::rowCount() const
{
    ensureLayout();
    // The last entry is the end mark, not a row.
    return int(m_rowStart.size()) - 1;
}

int TPageTabBar::visibleRowCount() const
{
    ensureLayout();
    return m_visibleRows;
}

int TPageTabBar::tabRow(int index) const
{
    if (index < 0 || index >= count())
        return -1;
    ensureLayout();
    return m_tabs[size_t(index)].row;
}

// Turns a layout row into its place from the top as drawn. With 4 rows and the current tab in row
// 1, rows 0, 1, 2, 3 are drawn at 0, 3, 1, 2. Without a current tab the order stays as laid out.
// rowAtDrawn is the inverse, and the two must be changed together.
int TPageTabBar::drawnRow(int row) const
{
    // The current tab's row is drawn last, next to the pages; the rows
    // after it move up one to make room.
    const int last = rowCount() - 1;
    const int current = m_current >= 0 && m_current < count() ? m_tabs[size_t(m_current)].row : last;
    return row == current ? last : row < current ? row : row - 1;
}

// Turns a drawn place back into the layout row. In the same case of 4 rows with row 1 current,
// places 0, 1, 2, 3 hold rows 0, 2, 3, 1.
int TPageTabBar::rowAtDrawn(int drawn) const
{
    const int last = rowCount() - 1;
    const int current = m_current >= 0 && m_current < count() ? m_tabs[size_t(m_current)].row : last;
    return drawn == last ? current : drawn < current ? drawn : drawn + 1;
}

// The row counts drawn places, not layout rows. It is clamped so that the last page of rows stays
// full: with 7 rows and 4 visible the highest first row is 3. The arrows are enabled again even
// when nothing moved, as the row count may have changed.
void TPageTabBar::setFirstRow(int row)
{
    ensureLayout();
    row = std::clamp(row, 0, std::max(0, rowCount() - m_visibleRows));
    if (row != m_firstRow) {
        m_firstRow = row;
        update();
    }
    m_up->setEnabled(m_firstRow > 0);
    m_down->setEnabled(m_firstRow < rowCount() - m_visibleRows);
}

// With scroll buttons the limit is only stored, since a single row does not depend on it; it takes
// effect when the bar goes over to wrapped rows.
void TPageTabBar::setHeightLimit(int pixels)
{
    if (pixels == m_heightLimit)
        return;
    m_heightLimit = pixels;
    if (!m_scrollButtons) {
        invalidate();
        updateGeometry();
    }
}

// The width left for tabs beside the arrows. Scrolling places two buttons side by side, while
// wrapped rows have one column of them: at width 300 with buttons 16 wide that is 268 or 284.
int TPageTabBar::viewWidth() const
{
    ensureLayout();
    if (m_scrollButtons && m_rowWidth > width())
        return std::max(0, width() - 2 * style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this));
    if (m_rowArrows)
        return std::max(0, width() - rowArrowWidth());
    return width();
}

// Brings everything that depends on the layout up to date: buttons, scroll position, first row and
// the height asked of the parent layout. It runs after the posted layout, on a resize and on show.
void TPageTabBar::placeButtons()
{
    ensureLayout();
    const bool scrolling = m_scrollButtons && m_rowWidth > width();
    const int view = viewWidth();
    if (scrolling) {
        const int w = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
        m_left->setGeometry(view, 0, w, height());
        m_right->setGeometry(view + w, 0, w, height());
    }
    m_left->setVisible(scrolling);
    m_right->setVisible(scrolling);
    if (m_rowArrows) {
        // A small pair, up over down, at the top of the right end.
        const int w = rowArrowWidth(), h = std::min(m_tabHeight, height() / 2);
        m_up->setGeometry(width() - w, 0, w, h);
        m_down->setGeometry(width() - w, h, w, h);
    }
    m_up->setVisible(m_rowArrows);
    m_down->setVisible(m_rowArrows);
    // Same values again, to clamp them to the new layout. An offset of 300 in a row of 500 becomes
    // 100 once the view has grown to 400.
    setOffset(m_offset);
    setFirstRow(m_firstRow);
    // Rows wrapped again keep the current tab's row in view.
    if (m_layouts != m_placedLayouts) {
        m_placedLayouts = m_layouts;
        if (!m_scrollButtons)
            makeVisible(m_current);
    }
    // The rows set the bar's height.
    const int hinted = sizeHint().height();
    // The parent layout is told only when the height differs. Telling it each time could cause a
    // resize, which calls this method again.
    if (hinted != m_hintedHeight) {
        m_hintedHeight = hinted;
        updateGeometry();
    }
}

// The offset is how many pixels of the row lie left of the view. It is clamped so that the row's
// end never comes in further than the right edge of the view, and the buttons are enabled to
// match.
void TPageTabBar::setOffset(int offset)
{
    // Without scroll buttons the rows are shown from their start.
    const int maxOffset = m_scrollButtons ? std::max(0, m_rowWidth - viewWidth()) : 0;
    offset = std::clamp(offset, 0, maxOffset);
    if (offset != m_offset) {
        m_offset = offset;
        update();
    }
    m_left->setEnabled(m_offset > 0);
    m_right->setEnabled(m_offset < maxOffset);
}

// Binary search, so begin and end must lie within one row; x starts at 0 again in each wrapped
// row. With tabs ending at 40 and 90, x 39 gives the first and x 40 the second. When no tab
// reaches past x the result is end, which callers must check.
int TPageTabBar::firstTabAtX(int x, int begin, int end) const
{
    // The first tab of [begin, end) whose right edge is past x (the tabs of
    // a row are in x order).
    auto it = std::upper_bound(m_tabs.begin() + begin, m_tabs.begin() + end, x,
                               [](int v, const Tab& t) { return v < t.x + t.width; });
    return int(it - m_tabs.begin());
}

void TPageTabBar::scrollBy(int direction)
{
    ensureLayout();
    if (m_tabs.empty() || !m_scrollButtons)
        return;
    // Steps by whole tabs. With tabs 50 wide and offset 70, the tab from 50 to 100 is cut, so the
    // offset becomes 50; the next step finds that tab whole and goes to the one before, offset 0.
    // There the index falls to -1 and nothing moves.
    if (direction < 0) {
        // The tab cut off at the left edge (or the one before) comes in whole.
        int i = firstTabAtX(m_offset);
        if (i < count() && m_tabs[size_t(i)].x >= m_offset)
            --i;
        if (i >= 0)
            setOffset(m_tabs[size_t(i)].x);
    } else {
        // The tab cut off at the right edge comes in whole.
        const int edge = m_offset + viewWidth();
        int i = firstTabAtX(edge - 1);
        if (i < count() && m_tabs[size_t(i)].x + m_tabs[size_t(i)].width <= edge)
            ++i;
        if (i < count())
            setOffset(m_tabs[size_t(i)].x + m_tabs[size_t(i)].width - viewWidth());
    }
}

// Scrolls by the least amount that shows the tab. With wrapped rows this is done by drawn row, so
// the current tab's row, drawn last, brings the bottom rows into view.
void TPageTabBar::makeVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    ensureLayout();
    const Tab& t = m_tabs[size_t(index)];
    if (!m_scrollButtons) {
        const int drawn = drawnRow(t.row);
        if (drawn < m_firstRow)
            setFirstRow(drawn);
        else if (drawn >= m_firstRow + m_visibleRows)
            setFirstRow(drawn - m_visibleRows + 1);
        return;
    }
    const int view = viewWidth();
    // A tab wider than the view is shown from its left edge. With a view of 100 and a tab at 300,
    // a width of 60 gives offset 260, while a width of 150 gives the smaller of 300 and 350, so
    // 300.
    if (t.x < m_offset)
        setOffset(t.x);
    else if (t.x + t.width > m_offset + view)
        setOffset(std::min(t.x, t.x + t.width - view));
}

// An index out of range is clamped, and the place really used is returned. The current tab stays
// the same tab: its index moves up when the new one goes in at or before it, without
// currentChanged. The first tab of an empty bar becomes current and does emit it.
int TPageTabBar::insertTab(int index, const QString& text)
{
    index = std::clamp(index, 0, count());
    Tab t;
    t.text = text;
    m_tabs.insert(m_tabs.begin() + index, std::move(t));
    if (m_tabs.size() == 1)
        updateGeometry(); // the bar has a height now
    invalidate();
    if (m_current >= index && m_current >= 0)
        ++m_current;
    if (m_current < 0)
        setCurrentIndex(0);
    return index;
}

void TPageTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_tabs.erase(m_tabs.begin() + index);
    // The pressed and hovered indexes may now mean another tab, so a drag in progress is given up.
    m_pressed = -1;
    m_dragging = false;
    m_hover = -1;
    invalidate();
    if (m_tabs.empty())
        updateGeometry();
    // The same tab stays current, but its index has changed, and that is announced. Removing tab 1
    // while tab 3 is current emits 2.
    if (index < m_current) {
        --m_current;
        emit currentChanged(m_current);
    } else if (index == m_current) {
        // The tab to the right takes its place; the last tab's is taken by
        // the one before it.
        m_current = -1;
        if (!m_tabs.empty())
            setCurrentIndex(std::min(index, count() - 1));
        else
            emit currentChanged(-1);
    }
}

// The argument to is the index the tab has afterwards. The current index follows its tab: with tab
// 2 current, a move from 1 to 3 makes it 1, and a move from 3 to 1 makes it 3. It is settled
// before tabMoved is emitted, so receivers can ask for it.
void TPageTabBar::moveTab(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= count() || to >= count())
        return;
    Tab t = std::move(m_tabs[size_t(from)]);
    m_tabs.erase(m_tabs.begin() + from);
    m_tabs.insert(m_tabs.begin() + to, std::move(t));
    if (m_current == from)
        m_current = to;
    else if (from < m_current && to >= m_current)
        --m_current;
    else if (from > m_current && to <= m_current)
        ++m_current;
    invalidate();
    emit tabMoved(from, to);
}

QString TPageTabBar::tabText(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].text : QString();
}

void TPageTabBar::setTabText(int index, const QString& text)
{
    if (index < 0 || index >= count() || m_tabs[size_t(index)].text == text)
        return;
    m_tabs[size_t(index)].text = text;
    // A negative width makes the next layout measure this tab alone.
    m_tabs[size_t(index)].width = -1;
    invalidate();
}

QString TPageTabBar::tabToolTip(int index) const
{
    return index >= 0 && index < count() ? m_tabs[size_t(index)].toolTip : QString();
}

void TPageTabBar::setTabToolTip(int index, const QString& tip)
{
    if (index >= 0 && index < count())
        m_tabs[size_t(index)].toolTip = tip;
}

// An index out of range or already current is ignored without a signal; the key handler relies on
// that at both ends of the row. A hidden bar does not scroll here, as the Show event brings the
// current tab into view.
void TPageTabBar::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    const int old = m_current;
    const int oldRow = tabRow(old);
    m_current = index;
    if (isVisible()) {
        makeVisible(index);
        // The current tab's row is drawn last, so a change of row shifts other rows too and the
        // whole bar is painted. Within one row the two tabs are enough, the new one with a margin
        // of 4 pixels because it is drawn over its neighbours.
        if (tabRow(index) != oldRow) {
            update(); // the rows change places
        } else {
            update(tabRect(old));
            update(tabRect(index).adjusted(-4, 0, 4, 0));
        }
    }
    emit currentChanged(index);
}

void TPageTabBar::setUsesScrollButtons(bool on)
{
    if (on == m_scrollButtons)
        return;
    m_scrollButtons = on;
    // The offset belongs to the single row and the first row to the wrapped rows, so neither is
    // carried over to the other mode.
    m_offset = 0;
    m_firstRow = 0;
    invalidate();
    updateGeometry(); // one row or the rows
}

void TPageTabBar::setDocumentMode(bool on)
{
    if (on == m_documentMode)
        return;
    m_documentMode = on;
    // The style is told about document mode when tabs are measured, so all widths may change.
    invalidate(true);
}

// In the bar's own coordinates, with scrolling taken off, so a tab out of view has a rectangle
// outside the bar. An invalid index gives an empty rectangle, which update ignores.
QRect TPageTabBar::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    ensureLayout();
    const Tab& t = m_tabs[size_t(index)];
    return {t.x - m_offset, (drawnRow(t.row) - m_firstRow) * m_tabHeight, t.width, m_tabHeight};
}

// The inverse of tabRect for the part in view; the arrow area and the space beside the tabs give
// -1. With tabs 24 high and first row 2, y 30 lies in drawn row 30 / 24 + 2 = 3, which rowAtDrawn
// turns into the layout row to search.
int TPageTabBar::tabAt(const QPoint& pos) const
{
    ensureLayout();
    if (pos.y() < 0 || pos.y() >= m_visibleRows * m_tabHeight || pos.x() < 0 || pos.x() >= viewWidth())
        return -1;
    const int row = rowAtDrawn(pos.y() / m_tabHeight + m_firstRow);
    if (row < 0 || row >= rowCount())
        return -1;
    const int end = m_rowStart[size_t(row) + 1];
    const int i = firstTabAtX(pos.x() + m_offset, m_rowStart[size_t(row)], end);
    return i < end && m_tabs[size_t(i)].x <= pos.x() + m_offset ? i : -1;
}

QSize TPageTabBar::sizeHint() const
{
    ensureLayout();
    return {m_rowWidth, m_visibleRows * m_tabHeight};
}

// One row only, so that the bar can be squeezed below the height of its wrapped rows.
QSize TPageTabBar::minimumSizeHint() const
{
    ensureLayout();
    if (m_tabs.empty())
        return {0, 0};
    // One tab and the arrows.
    const int w = style()->pixelMetric(QStyle::PM_TabBarScrollButtonWidth, nullptr, this);
    return {std::min(m_rowWidth, 2 * w + m_tabs.front().width), m_tabHeight};
}

// The arguments first and last are the ends of the tab's own row, so that each wrapped row gets
// its beginning and end shapes. Positions come from tabRect, so the layout must fit the current
// index.
void TPageTabBar::initTabOption(QStyleOptionTab* option, int index, int first, int last) const
{
    option->initFrom(this);
    // These flags were copied from the whole bar; they are set again below only for the tab they
    // apply to.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->rect = tabRect(index);
    option->row = 0;
    option->shape = QTabBar::RoundedNorth;
    option->documentMode = m_documentMode;
    option->text = m_tabs[size_t(index)].text;
    option->tabIndex = index;
    if (index == m_pressed && !m_dragging)
        option->state |= QStyle::State_Sunken;
    if (index == m_current) {
        option->state |= QStyle::State_Selected;
        if (hasFocus())
            option->state |= QStyle::State_HasFocus;
    }
    if (isActiveWindow())
        option->state |= QStyle::State_Active;
    if (index == m_hover && !m_dragging)
        option->state |= QStyle::State_MouseOver;
    if (index > 0 && index - 1 == m_current)
        option->selectedPosition = QStyleOptionTab::PreviousIsSelected;
    else if (index + 1 < count() && index + 1 == m_current)
        option->selectedPosition = QStyleOptionTab::NextIsSelected;
    else
        option->selectedPosition = QStyleOptionTab::NotAdjacent;
    const bool beginning = index == first, end = index == last;
    option->position = beginning && end ? QStyleOptionTab::OnlyOneTab
                       : beginning      ? QStyleOptionTab::Beginning
                       : end            ? QStyleOptionTab::End
                                        : QStyleOptionTab::Middle;
}

void TPageTabBar::paintEvent(QPaintEvent*)
{
    ensureLayout();
    QStylePainter p(this);
    const int view = viewWidth();
    // Keeps a partly scrolled tab from being painted in the arrow area.
    p.setClipRect(0, 0, view, height());

    // The base line under the row.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = QTabBar::RoundedNorth;
    base.documentMode = m_documentMode;
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, nullptr, this);
    base.rect = QRect(0, height() - overlap, width(), overlap);
    if (m_current >= 0) {
        const QRect current = tabRect(m_current);
        const int row = m_tabs[size_t(m_current)].row;
        // The entry after the row's own is the start of the next row or the end mark, so one less
        // is the last tab of this row.
        const Tab& rowLast = m_tabs[size_t(m_rowStart[size_t(row) + 1] - 1)];
        base.tabBarRect = QRect(0, current.y(), std::min(view, rowLast.x + rowLast.width - m_offset), m_tabHeight);
        base.selectedTabRect = current;
    }
    p.drawPrimitive(QStyle::PE_FrameTabBarBase, base);

    if (m_tabs.empty())
        return;
    // Only the rows in view and their tabs in view, top row first; the
    // current tab last, over its neighbours.
    QStyleOptionTab opt;
    bool currentShown = false;
    const int rows = rowCount();
    for (int drawn = m_firstRow; drawn < std::min(rows, m_firstRow + m_visibleRows); ++drawn) {
        const int row = rowAtDrawn(drawn);
        const int begin = m_rowStart[size_t(row)], end = m_rowStart[size_t(row) + 1];
        const int first = firstTabAtX(m_offset, begin, end);
        // The search gives end when the row stops short of the view's right edge, hence the limit
        // to the last tab.
        const int last = std::min(end - 1, firstTabAtX(m_offset + view - 1, begin, end));
        for (int i = first; i <= last; ++i) {
            if (i == m_current) {
                currentShown = true;
                continue;
            }
            if (m_dragging && i == m_pressed)
                continue;
            initTabOption(&opt, i, begin, end - 1);
            p.drawControl(QStyle::CE_TabBarTab, opt);
        }
    }
    if (currentShown && !(m_dragging && m_current == m_pressed)) {
        const int row = m_tabs[size_t(m_current)].row;
        initTabOption(&opt, m_current, m_rowStart[size_t(row)], m_rowStart[size_t(row) + 1] - 1);
        p.drawControl(QStyle::CE_TabBarTab, opt);
    }
    // The dragged tab follows the mouse (along the row when it scrolls).
    if (m_dragging && m_pressed >= 0 && m_pressed < count()) {
        const int row = m_tabs[size_t(m_pressed)].row;
        initTabOption(&opt, m_pressed, m_rowStart[size_t(row)], m_rowStart[size_t(row) + 1] - 1);
        // Taking off the point where the tab was grabbed keeps that point under the mouse.
        const QPoint at = m_dragPos - m_pressInTab;
        opt.rect.moveTopLeft(m_scrollButtons ? QPoint(at.x(), opt.rect.y()) : at);
        p.drawControl(QStyle::CE_TabBarTab, opt);
    }
}

bool TPageTabBar::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(e);
        const int i = tabAt(he->pos());
        if (i >= 0 && !m_tabs[size_t(i)].toolTip.isEmpty()) {
            QToolTip::showText(he->globalPos(), m_tabs[size_t(i)].toolTip, this, tabRect(i));
        } else {
            QToolTip::hideText();
            e->ignore();
        }
        return true;
    }
    // Layouts posted while the bar was hidden placed no buttons, and setCurrentIndex did not
    // scroll, so both are made up for here.
    if (e->type() == QEvent::Show) {
        placeButtons();
        makeVisible(m_current);
    }
    return QWidget::event(e);
}

void TPageTabBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The width matters only for wrapped rows, as the positions in a single row do not depend on
    // it. The flag is enough without invalidate, because placeButtons does the layout at once.
    if (!m_scrollButtons && e->oldSize().width() != width())
        m_dirty = true; // the rows wrap again
    placeButtons();
    makeVisible(m_current);
}

void TPageTabBar::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        invalidate(true);
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

void TPageTabBar::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const int i = tabAt(e->position().toPoint());
    m_pressed = i;
    m_dragging = false;
    m_pressPos = m_dragPos = e->position().toPoint();
    // Taken before setCurrentIndex, which may scroll or change the order of the rows and so move
    // the tab away from the pressed point. Off the tabs the index is -1, and mouseMoveEvent then
    // starts no drag.
    m_pressInTab = m_pressPos - tabRect(i).topLeft();
    if (i >= 0)
        setCurrentIndex(i);
    update();
}

void TPageTabBar::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (!(e->buttons() & Qt::LeftButton)) {
        const int hover = tabAt(pos);
        if (hover != m_hover) {
            update(tabRect(m_hover));
            m_hover = hover;
            update(tabRect(m_hover));
        }
        return;
    }
    if (!m_movable || m_pressed < 0)
        return;
    // Small movements during a click stay a click; once a drag has begun, it goes on even if the
    // mouse comes back.
    if (!m_dragging && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragging = true;
    if (m_dragging) {
        m_dragPos = pos;
        update();
    }
}

void TPageTabBar::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const int from = m_pressed;
    const bool dropped = m_dragging;
    // The drag is over before moveTab emits its signal; the index and the drag flag needed below
    // were copied first.
    m_pressed = -1;
    m_dragging = false;
    update();
    if (dropped && from >= 0 && from < count()) {
        // A drop on a tab puts the dragged tab in its place; a drop beside
        // the tabs moves nothing.
        const int to = tabAt(e->position().toPoint());
        if (to >= 0 && to != from)
            moveTab(from, to);
    }
}

void TPageTabBar::leaveEvent(QEvent* e)
{
    if (m_hover >= 0) {
        update(tabRect(m_hover));
        m_hover = -1;
    }
    QWidget::leaveEvent(e);
}

void TPageTabBar::wheelEvent(QWheelEvent* e)
{
    const QPoint delta = e->angleDelta();
    const int d = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (d == 0) {
        e->ignore();
        return;
    }
    // Whichever arrows are shown decide what the wheel does; with none, all tabs are in view and
    // it changes the current tab, stopping at the ends. A turn away from the user goes back.
    if (m_left->isVisible())
        scrollBy(d > 0 ? -1 : 1);
    else if (m_up->isVisible())
        setFirstRow(m_firstRow + (d > 0 ? -1 : 1));
    else
        setCurrentIndex(std::clamp(m_current + (d > 0 ? -1 : 1), 0, count() - 1));
    e->accept();
}

// Names the keys that keyPressEvent handles; the two lists must be kept alike.
QStringList TPageTabBar::OwnKeys()
{
    return {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Home"), QStringLiteral("End")};
}

void TPageTabBar::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Left:
        // Past either end the index is out of range and setCurrentIndex ignores it, but the key
        // still counts as handled.
        setCurrentIndex(m_current - 1);
        break;
    case Qt::Key_Right:
        setCurrentIndex(m_current + 1);
        break;
    case Qt::Key_Home:
        setCurrentIndex(0);
        break;
    case Qt::Key_End:
        setCurrentIndex(count() - 1);
        break;
    default:
        e->ignore();
        return;
    }
    e->accept();
}

// ------------------------------------------------------------ TPageStack

// The pages, one shown. Unlike a stacked layout, adding a page does not
// reorder the stack's children (a stacked layout lowers each page it is
// given, a search through all the pages before it).
class TPageStack : public QWidget {
public:
    explicit TPageStack(QWidget* parent) : QWidget(parent) {}

    // In tab order: page i belongs to tab i of the bar, except for the moment between changing one
    // and the other.
    std::vector<QWidget*> pages;
    QWidget* current = nullptr;
    // A page deleted or given another parent: its index.
    std::function<void(int)> pageGone;

    // The index must lie between 0 and the number of pages. The page is hidden whatever its state
    // was, as showPage alone makes one visible.
    void insert(int index, QWidget* page)
    {
        if (page->parentWidget() != this)
            page->setParent(this);
        page->hide();
        pages.insert(pages.begin() + index, page);
        members.insert(page);
    }
    int indexOf(const QObject* page) const
    {
        // The set answers for objects that are no pages without a walk through the list.
        if (!members.contains(page))
            return -1;
        // From the end: pages are mostly taken away from the end.
        for (size_t i = pages.size(); i-- > 0;)
            if (pages[i] == page)
                return int(i);
        return -1;
    }
    // Forgets the page without hiding, deleting or reparenting it; this is left to the caller. If
    // it was the page shown, current becomes null and a following showPage can show another one,
    // or the same one again.
    int take(const QObject* page)
    {
        const int i = indexOf(page);
        if (i < 0)
            return -1;
        pages.erase(pages.begin() + i);
        members.remove(page);
        if (page == current)
            current = nullptr;
        return i;
    }
    void showPage(int index)
    {
        QWidget* page = index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : nullptr;
        if (page == current)
            return;
        QWidget* focus = QApplication::focusWidget();
        // Asked before the old page is hidden, since hiding it makes Qt move the focus elsewhere.
        const bool hadFocus = current && focus && (focus == current || current->isAncestorOf(focus));
        if (current)
            current->hide();
        current = page;
        if (!page)
            return;
        // A hidden page is not resized with the stack, so it gets its size now, before it appears.
        page->setGeometry(rect());
        page->show();
        if (hadFocus) {
            // The focus goes with the page: to its first widget that takes it.
            for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
                if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page)) {
                    w->setFocus(Qt::OtherFocusReason);
                    break;
                }
        }
        updateGeometry();
    }

    QSize sizeHint() const override { return current ? current->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return current ? current->minimumSizeHint() : QSize(); }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QWidget::resizeEvent(e);
        if (current)
            current->setGeometry(rect());
    }
    // A page leaving the stack is taken from the list first and reported after, so the indexes of
    // the bar and the pages agree again when the bar emits currentChanged. Pages already taken out
    // by removeTab are no longer members and pass unnoticed.
    void childEvent(QChildEvent* e) override
    {
        if (e->type() == QEvent::ChildRemoved && members.contains(e->child())) {
            // The page may be half destroyed: only its address is used.
            const int i = take(e->child());
            if (i >= 0 && pageGone)
                pageGone(i);
        }
        QWidget::childEvent(e);
    }

private:
    // The same pages as in the list, kept by address for a quick test; insert and take must change
    // both.
    QSet<const QObject*> members;
};

// ------------------------------------------------------------ TPageTabWidget

TPageTabWidget::TPageTabWidget(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_bar = new TPageTabBar(this);
    m_stack = new TPageStack(this);
    m_stack->setObjectName(QStringLiteral("PageStack"));
    lay->addWidget(m_bar);
    lay->addWidget(m_stack, 1);
    m_bar->setHeightLimit(height() / 3);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(m_bar);
    connect(m_bar, &TPageTabBar::currentChanged, this, [this](int index) {
        // The page is changed before the signal goes on, so receivers already find the new page
        // shown.
        m_stack->showPage(index);
        emit currentChanged(index);
    });
    // A page deleted, or given another parent, takes its tab with it.
    m_stack->pageGone = [this](int index) { m_bar->removeTab(index); };
    connect(m_bar, &TPageTabBar::tabMoved, this, [this](int from, int to) {
        // The page follows its tab before anyone hears of the move.
        if (from >= 0 && from < count()) {
            QWidget* w = m_stack->pages[size_t(from)];
            m_stack->take(w);
            m_stack->insert(to, w);
        }
        // Needed when the current page itself was moved: take cleared it as the page shown and
        // insert hid it, and a move emits no currentChanged.
        m_stack->showPage(m_bar->currentIndex());
        emit tabMoved(from, to);
    });
}

TPageTabWidget::~TPageTabWidget()
{
    // The pages go with the stack, after the tab row.
    m_stack->pageGone = nullptr;
}

int TPageTabWidget::insertTab(int index, QWidget* page, const QString& text)
{
    index = std::clamp(index, 0, count());
    // The page goes in before its tab, because the first tab makes the bar emit currentChanged at
    // once and showPage must then find the page.
    m_stack->insert(index, page);
    index = m_bar->insertTab(index, text);
    // The first page shows itself through the bar's current index.
    if (!m_stack->current && m_bar->currentIndex() >= 0)
        m_stack->showPage(m_bar->currentIndex());
    return index;
}

void TPageTabWidget::removeTab(int index)
{
    // The page is taken out, not deleted (it keeps its parent, hidden).
    QWidget* w = widget(index);
    if (!w)
        return;
    // The list is shortened before the bar, so the index that the bar announces already fits the
    // remaining pages. The pointer was fetched beforehand, as the index no longer leads to this
    // page.
    m_stack->take(w);
    w->hide();
    m_bar->removeTab(index);
    m_stack->showPage(m_bar->currentIndex());
}

void TPageTabWidget::moveTab(int from, int to) { m_bar->moveTab(from, to); }

int TPageTabWidget::count() const { return int(m_stack->pages.size()); }

QWidget* TPageTabWidget::widget(int index) const
{
    return index >= 0 && index < count() ? m_stack->pages[size_t(index)] : nullptr;
}

int TPageTabWidget::indexOf(QWidget* page) const { return m_stack->indexOf(page); }

int TPageTabWidget::currentIndex() const { return m_bar->currentIndex(); }

void TPageTabWidget::setCurrentIndex(int index) { m_bar->setCurrentIndex(index); }

void TPageTabWidget::resizeEvent(QResizeEvent* e)
{
    // The tab rows may take a third of the height: 600 pixels leave 200 for them, which is 8 rows
    // of tabs 24 high, and further rows are reached with the arrows.
    m_bar->setHeightLimit(e->size().height() / 3);
    QWidget::resizeEvent(e);
}

QStringList TPageTabWidget::OwnKeys()
{
    return {QStringLiteral("Ctrl+Tab"), QStringLiteral("Ctrl+PgDown"), QStringLiteral("Ctrl+Shift+Backtab"),
            QStringLiteral("Ctrl+PgUp")};
}

void TPageTabWidget::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab and
    // Ctrl+PgUp to the one before, round the row.
    const int n = count();
    int step = 0;
    if (e->modifiers() & Qt::ControlModifier) {
        // Qt reports Shift+Tab as Key_Backtab, so the backward key has a code of its own and Shift
        // need not be tested.
        if (e->key() == Qt::Key_Tab || e->key() == Qt::Key_PageDown)
            step = 1;
        else if (e->key() == Qt::Key_Backtab || e->key() == Qt::Key_PageUp)
            step = -1;
    }
    // With fewer than two pages the key is passed on, so that an outer widget can use it.
    if (step == 0 || n < 2) {
        e->ignore();
        return;
    }
    // Adding n keeps the value from going negative: with 5 pages, stepping back from page 0 gives
    // (0 - 1 + 5) % 5 = 4.
    setCurrentIndex((currentIndex() + step + n) % n);
    e->accept();
}
