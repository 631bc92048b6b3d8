/*
 * Lets the user edit a list of keywords, each owning a fill pattern, and reads, writes, imports
 * and exports that list as files. The data lives in m_items; the list widget shows the same
 * keywords in the same order, so m_current indexes both. An edit changes m_items first, sets
 * m_modified, and then redraws through refill or ShowCurrentKeyword. Loading goes through
 * readKeywordFile into a separate vector and then takeKeywords, which swaps it in and resets the
 * state. Before the list is replaced or the dialog is left without OK, ConfirmSave settles unsaved
 * edits, and it must run while gLogSettings.FilesKeyWords still names the old list's file.
 */
#include "dataeditor/KeyEditDlg.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"
#include "dataeditor/KeyTableCommands.h"

#include "compiler/KeyList.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/MDBKeyWordReader.h"
#include "dataeditor/QWMDBImportDlg.h"
#include "foundation/DataKeywords.h"
#include "foundation/HelpPages.h"
#include "foundation/Messages.h"
#include "foundation/PatternDlg.h"
#include "foundation/PatternLibrary.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ValidateEdit.h"
#include <QRegularExpressionValidator>
#include <QWindow>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

// Builds the widgets, connects them, and only then loads the keyword file, because loading ends in
// ShowCurrentKeyword, which writes to the list, the width field, the check box and the picture.
// Those must exist by then.
TKeyEditDlg::TKeyEditDlg(QWidget* parent) : QDialog(parent)
{
    SetDialogHelp(this, nullptr, HelpTopic(255));
    auto* lay = new QHBoxLayout(this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListBox1"));
    // Delete in the list deletes the current keyword.
    m_list->installEventFilter(this);
    // Delete in the list is the Delete button (eventFilter).
    m_list->setProperty("ownKeys", QStringList{QStringLiteral("Del")});
    lay->addWidget(m_list, 1);
    auto* right = new QVBoxLayout;
    m_picture = new QLabel(this);
    // DrawCurrentPattern sizes its canvas from this label, and the first drawing happens while the
    // constructor loads the keywords, before the dialog is shown. The fixed size makes that
    // drawing and later ones equally large.
    m_picture->setFixedSize(105, 105);
    m_picture->setFrameStyle(QFrame::Box);
    m_picture->setObjectName(QStringLiteral("PatternImg"));
    // A click on the picture chooses the pattern as "&Pattern" does.
    m_picture->installEventFilter(this);
    right->addWidget(m_picture);
    m_attributes = new QLabel(this);
    right->addWidget(m_attributes);
    auto* widthRow = new QHBoxLayout;
    widthRow->addWidget(new QLabel(QStringLiteral("Fill Width %:"), this));
    m_width = new TJvValidateEdit(this);
    m_width->setObjectName(QStringLiteral("FillEDIT"));
    // A whole percentage of 1 to 100 (Enter still reaches the dialog); a
    // character or a digit it cannot take is refused visibly.
    m_width->SetLoading(true);
    m_width->SetDisplayFormat(dfInteger);
    m_width->SetHasMinValue(true);
    m_width->SetMinValue(1);
    m_width->SetHasMaxValue(true);
    m_width->SetMaxValue(100);
    m_width->SetMinusAllowed(false);
    m_width->SetLoading(false);
    widthRow->addWidget(m_width);
    auto* up = new QToolButton(this);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(this);
    down->setArrowType(Qt::DownArrow);
    widthRow->addWidget(up);
    widthRow->addWidget(down);
    right->addLayout(widthRow);
    m_border = new QCheckBox(QStringLiteral("Plot &Border"), this);
    right->addWidget(m_border);
    auto* buttons = new QGridLayout;
    // Makes a button at grid row r, column c and ties its click to a member function. It returns
    // the button so that a caller can set more on it, as is done for OK.
    auto button = [&](const char* text, int r, int c, void (TKeyEditDlg::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        buttons->addWidget(b, r, c);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    button("&Add", 0, 0, &TKeyEditDlg::AddBtnClick);
    button("&Edit", 0, 1, &TKeyEditDlg::EditBtnClick);
    button("&Delete", 1, 0, &TKeyEditDlg::DeleteBTNClick);
    button("&Find", 1, 1, &TKeyEditDlg::FindBTNClick);
    button("&Pattern", 2, 0, &TKeyEditDlg::PatternBTNClick);
    auto* fileBtn = new QPushButton(QStringLiteral("&File"), this);
    fileBtn->setToolTip(QStringLiteral("File Menu"));
    buttons->addWidget(fileBtn, 2, 1);
    auto* ok = button("OK", 3, 0, &TKeyEditDlg::OKBtnClick);
    // Enter in the dialog presses OK, so it saves the list and closes.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(cancel, 3, 1);
    // reject is virtual, so this reaches TKeyEditDlg::reject, which may refuse to close while
    // edits are unsettled.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    right->addLayout(buttons);
    right->addStretch();
    lay->addLayout(right);

    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("&Open"), this, &TKeyEditDlg::Open1Click);
    menu->addAction(QStringLiteral("&Save"), this, &TKeyEditDlg::Save1Click);
    menu->addAction(QStringLiteral("Save &As"), this, &TKeyEditDlg::SaveAs1Click);
    menu->addAction(QStringLiteral("A&ppend To Current File"), this, &TKeyEditDlg::Append1Click);
    QMenu* imp = menu->addMenu(QStringLiteral("&Import"));
    imp->addAction(QStringLiteral("Terravex 200&6"), this, &TKeyEditDlg::Terravex20061Click);
    // The older editions share one import and one export function; the edition passed along is
    // what tells the menu entries apart.
    imp->addAction(QStringLiteral("Terravex 200&4"), this, [this] { ImportKeywordTable(*this, TKeywordTableEdition::QW2004); });
    imp->addAction(QStringLiteral("Terravex 200&2"), this, [this] { ImportKeywordTable(*this, TKeywordTableEdition::QW2002); });
    imp->addAction(QStringLiteral("Terravex 9&9"), this, [this] { ImportKeywordTable(*this, TKeywordTableEdition::QW99); });
    imp->addAction(QStringLiteral("&Corvane98, 97 + 1"), this, &TKeyEditDlg::ImportLegacyClick);
    QMenu* exp = menu->addMenu(QStringLiteral("&Export"));
    exp->addAction(QStringLiteral("Terravex 200&4"), this, [this] { ExportKeywordTable(*this, TKeywordTableEdition::QW2004); });
    exp->addAction(QStringLiteral("Terravex 200&2"), this, [this] { ExportKeywordTable(*this, TKeywordTableEdition::QW2002); });
    menu->addAction(QStringLiteral("&View as text..."), this, &TKeyEditDlg::ExportBtnClick);
    fileBtn->setMenu(menu);

    // Follows the user's selection. Rows changed by the code itself are skipped through m_showing:
    // while refill empties and fills the widget it reports rows of a half-built list, and taking
    // them would overwrite m_current.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_showing)
            return;
        m_current = row;
        ShowCurrentKeyword();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TKeyEditDlg::EditBtnClick);
    // textEdited is emitted for typing, not for text set by code, so the SetValue calls made while
    // handling a keystroke do not come back here.
    connect(m_width, &QLineEdit::textEdited, this, [this](const QString& t) { SetFillWidthText(t); });
    // The limits applied when the field is left are stored too.
    m_width->OnValueChanged = [this] { StoreFillWidth(m_width->AsInteger()); };
    connect(up, &QToolButton::clicked, this, [this] { StepFillWidth(1); });
    connect(down, &QToolButton::clicked, this, [this] { StepFillWidth(-1); });
    // Uses clicked, not toggled: ShowCurrentKeyword calls setChecked for each keyword it shows,
    // and toggled would then mark the list as modified by mere browsing.
    connect(m_border, &QCheckBox::clicked, this, [this](bool on) {
        if (m_current < 0)
            return;
        m_items[size_t(m_current)].pattern->Border = on;
        m_modified = true;
        DrawCurrentPattern();
    });
    resize(414, 276);
    UpdateCaption();
    // Without the pattern library the keyword file is not read at all and the editor opens with an
    // empty list. In the other branch readKeywordFile has already told the reason, and this
    // message adds which file the settings name.
    if (!QFileInfo::exists(gLogSettings.FilesVectorPatterns)) {
        ShowWarningBox(QStringLiteral("File [") + gLogSettings.FilesVectorPatterns + QStringLiteral("] is missing."));
        ShowWarningBox(QStringLiteral("Unable to load pattern ro keywrd file [") + gLogSettings.FilesKeyWords + QStringLiteral("]"));
    } else if (!LoadKeywords()) {
        ShowWarningBox(QStringLiteral("Unable to load pattern ro keywrd file [") + gLogSettings.FilesKeyWords + QStringLiteral("]"));
    }
    // An end without the user keeps the edited list as a recovery copy.
    programend::SetWorkKeeper(this, [this](bool, QStringList& kept) { return KeepForRecovery(kept); });
}

TKeyEditDlg::~TKeyEditDlg() = default;

// Writes the edited list to a recovery copy and adds the copy's name to kept. True also covers a
// list without edits, where there is nothing to keep; false means edits exist and could not be
// written. The name is derived from the recovered document if one is held, otherwise from the
// settings' keyword file.
bool TKeyEditDlg::KeepForRecovery(QStringList& kept)
{
    if (!m_modified)
        return true;
    QString error;
    const QString copy = programend::RecoveryCopyName(
        m_recovered.Held() ? m_recovered.DocumentName() : gLogSettings.FilesKeyWords, QStringLiteral(".key"), &error);
    if (copy.isEmpty()) {
        ShowWarning(error);
        return false;
    }
    if (!SaveKeywords(copy))
        return false;
    // Reported only after the write succeeded, so kept does not name a copy that was not written.
    kept << copy;
    m_recovered.KeptAgain(copy);
    return true;
}

// The constructor first loads the settings' keyword file as usual; TakeRecoveredKeywords then puts
// the copy's list in its place. If the copy cannot be read, the dialog is not shown.
void EditRecoveredKeywords(const QString& copy)
{
    TKeyEditDlg dlg;
    if (dlg.TakeRecoveredKeywords(copy))
        ExecModal(dlg);
}

bool TKeyEditDlg::TakeRecoveredKeywords(const QString& copy)
{
    std::vector<Item> items;
    if (!readKeywordFile(copy, items))
        return false;
    // The list comes back as it was left: edited and not yet saved to the
    // settings' keyword file.
    takeKeywords(std::move(items));
    // Has to follow takeKeywords, which clears both m_recovered and m_modified. Done earlier, the
    // list would pass as an ordinary saved one and could be closed without a question.
    m_recovered.Take(copy);
    m_modified = true;
    UpdateCaption();
    return true;
}

// Shows where the list belongs: the recovered work's title while one is held, otherwise the
// settings' file. It has to be called again after either of them changes.
void TKeyEditDlg::UpdateCaption()
{
    setWindowTitle(QStringLiteral("Keyword/Attribute Editor - ") +
                   (m_recovered.Held() ? m_recovered.Title() : gLogSettings.FilesKeyWords));
}

// Reads a keyword file into items without touching the editor's own list, so a caller can still
// back out. A missing file, an exception from the reader and a file in another format each show a
// message and return false, with nothing added to items.
bool TKeyEditDlg::readKeywordFile(const QString& file, std::vector<Item>& items)
{
    if (!QFileInfo::exists(file)) {
        ShowWarningBox(QStringLiteral("File [") + file + QStringLiteral("] is missing."));
        return false;
    }
    TKeyList list;
    bool ok = false;
    try {
        ok = list.LoadKeyFile(file, true);
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return false;
    }
    if (!ok) {
        ShowInfo(QStringLiteral("The selected keyword file [") + file + QStringLiteral("] is not in the ") +
                 QCoreApplication::applicationName() +
                 QStringLiteral(" format.\r\n\r\nSelect \"File | Import\" to convert this file."));
        return false;
    }
    // Each pattern is copied, because list and the patterns it holds end with this function while
    // the items live on.
    for (int i = 0; i < list.Count(); ++i)
        items.push_back({list.Keyword(i), std::make_unique<TKeyPattern>(*list.Pattern(i))});
    return true;
}

// The result of the read is taken over even when it failed: items is then empty, so the editor
// shows no keywords instead of those of the previous file.
bool TKeyEditDlg::LoadKeywords()
{
    std::vector<Item> items;
    const bool ok = readKeywordFile(gLogSettings.FilesKeyWords, items);
    takeKeywords(std::move(items));
    return ok;
}

// The one place where the whole list is exchanged. It leaves the list unmodified, not recovered
// and with its first row current, so a caller that wants another state sets it afterwards, as
// TakeRecoveredKeywords does.
void TKeyEditDlg::takeKeywords(std::vector<Item> items)
{
    // Another list in place of a recovered one the user did not save nor
    // discard (an import replaces the list without asking): its copy stays
    // for the next start.
    m_recovered = programend::RecoveredWork();
    m_items = std::move(items);
    // The list is sorted, whatever the order of the file.
    sortItems();
    // Must be set before refill, which ends by showing the keyword at m_current.
    m_current = m_items.empty() ? -1 : 0;
    m_modified = false;
    refill();
}

// Rebuilds the list widget from m_items and shows the current keyword again. The caller must have
// put m_current in range first, or at -1 for an empty list.
void TKeyEditDlg::refill()
{
    m_showing = true;
    m_list->clear();
    for (const Item& it : m_items)
        m_list->addItem(it.keyword);
    m_showing = false;
    ShowCurrentKeyword();
}

QStringList TKeyEditDlg::Keywords() const
{
    QStringList out;
    for (const Item& it : m_items)
        out.append(it.keyword);
    return out;
}

// Null when no keyword is current. The pattern stays owned by m_items; since each one is a
// separate heap object, the pointer survives sorting and growing of the vector, but not deletion
// of its item or a new list.
const TKeyPattern* TKeyEditDlg::CurrentPattern() const
{
    return m_current >= 0 && m_current < int(m_items.size()) ? m_items[size_t(m_current)].pattern.get() : nullptr;
}

// Brings any index into range: with 5 keywords, 9 becomes 4 and -3 becomes 0. The empty list is
// handled apart because std::clamp needs a lower bound no greater than the upper, and 0 to -1 is
// no such range.
void TKeyEditDlg::SetCurrentIndex(int index)
{
    m_current = m_items.empty() ? -1 : std::clamp(index, 0, int(m_items.size()) - 1);
    ShowCurrentKeyword();
}

// Copies the state of the keyword at m_current into the widgets. m_showing is set just around the
// row change, so that the selection handler does not call this method again.
void TKeyEditDlg::ShowCurrentKeyword()
{
    m_showing = true;
    m_list->setCurrentRow(m_current);
    m_showing = false;
    const TKeyPattern* p = CurrentPattern();
    if (!p) {
        m_attributes->clear();
        m_width->SetLoading(true);
        m_width->SetEditText(QString());
        m_width->SetLoading(false);
        m_picture->clear();
        return;
    }
    // Should the field report this as a change, StoreFillWidth compares it with the stored width,
    // finds a width from 1 to 100 equal and leaves m_modified alone.
    m_width->SetValue(p->FillWidth);
    m_attributes->setText(QStringLiteral("Index: %1, Density: %2").arg(p->Pattern).arg(p->Density, 0, 'f', 1));
    m_border->setChecked(p->Border);
    DrawCurrentPattern();
}

// Paints the current pattern into an off-screen bitmap of the label's size and then shows that
// bitmap.
void TKeyEditDlg::DrawCurrentPattern()
{
    const TKeyPattern* p = CurrentPattern();
    if (!p)
        return;
    plat::BitmapCanvas canvas(m_picture->width(), m_picture->height());
    TPatternFill fill;
    p->GetPatternFill(fill);
    try {
        DrawPatternFileClipped(gLogSettings.FilesVectorPatterns, canvas, fill, 0, 0, m_picture->width(),
                               m_picture->height(), p->Border);
    } catch (const std::exception&) {
        // A pattern the library lacks draws nothing.
    }
    // Also reached when drawing threw, so the label does not go on showing the pattern of the
    // keyword selected before.
    m_picture->setPixmap(QPixmap::fromImage(canvas.image()));
}

// Adds the keyword with a default pattern and checks nothing. Input from the user goes through
// AddUnique, which refuses duplicates and text the file would not keep.
void TKeyEditDlg::AddKeyword(const QString& keyword)
{
    m_items.push_back({keyword, std::make_unique<TKeyPattern>()});
    // The new row takes its sorted place and becomes current.
    sortKeeping(m_items.back().pattern.get());
    m_modified = true;
    refill();
}

// Sorts and then finds the given item's new row. The pattern's address serves as its identity
// because sorting moves the owning pointers but not the patterns themselves. If no item has that
// pattern, as with null, the first row becomes current, or -1 in an empty list.
void TKeyEditDlg::sortKeeping(const TKeyPattern* item)
{
    sortItems();
    m_current = -1;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (m_items[size_t(i)].pattern.get() == item)
            m_current = i;
    if (m_current < 0 && !m_items.empty())
        m_current = 0;
}

// Receives the events of the list and the picture, for which the constructor installed it.
// Returning true ends the event here, so the widget itself does not handle it too.
bool TKeyEditDlg::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_list && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        DeleteBTNClick();
        return true;
    }
    // The label still gets the release when the button was pressed on it and let go elsewhere, so
    // the position is checked: on the 105 by 105 picture a release at x 120 is no click.
    if (watched == m_picture && e->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && m_picture->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) {
        PatternBTNClick();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

namespace {

// A keyword the keyword file would not keep as typed (longer than a
// compiled log looks up, or with a TAB or line break) is refused, named.
bool keptAsTyped(const QString& keyword)
{
    if (KeywordFileText(keyword) == keyword)
        return true;
    ShowWarning(QLatin1Char('"') + keyword +
                QStringLiteral("\" cannot be a keyword: a keyword holds at most %1 characters (what a compiled log "
                               "looks up), no TAB or line break and no blanks at its ends.")
                    .arg(kMaxKeywordLength));
    return false;
}

} // namespace

// The checked way to add a keyword. A refusal shows its reason and leaves the list as it was. Case
// does not count: with "SAND" in the list, "Sand" is refused.
bool TKeyEditDlg::AddUnique(const QString& keyword)
{
    if (!keptAsTyped(keyword))
        return false;
    for (const Item& it : m_items)
        if (it.keyword.compare(keyword, Qt::CaseInsensitive) == 0) {
            ShowWarning(QLatin1Char('"') + keyword + QStringLiteral("\" already exists."));
            return false;
        }
    AddKeyword(keyword);
    return true;
}

// Orders the keywords without regard to case. Being stable, it keeps keywords that differ in case
// alone in the order they had. It does not touch m_current; sortKeeping does the same sort and
// looks up an item's row again.
void TKeyEditDlg::sortItems()
{
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const Item& a, const Item& b) { return a.keyword.compare(b.keyword, Qt::CaseInsensitive) < 0; });
}

// Applies the checks of AddUnique, but leaves the current row out of the duplicate search, so
// changing just the case, "sand" to "Sand", is accepted. The pattern stays with the renamed item.
bool TKeyEditDlg::RenameCurrent(const QString& keyword)
{
    if (m_current < 0 || !keptAsTyped(keyword))
        return false;
    for (int i = 0; i < int(m_items.size()); ++i)
        if (i != m_current && m_items[size_t(i)].keyword.compare(keyword, Qt::CaseInsensitive) == 0) {
            ShowWarning(QLatin1Char('"') + keyword + QStringLiteral("\" already exists."));
            return false;
        }
    m_items[size_t(m_current)].keyword = keyword;
    sortItems();
    m_modified = true;
    refill();
    return true;
}

// Removes the current keyword without asking. The row that moves up becomes current; after
// deleting the last of 3 rows, index 2 becomes 1, and after deleting the only row it becomes -1.
void TKeyEditDlg::DeleteCurrent()
{
    if (m_current < 0)
        return;
    m_items.erase(m_items.begin() + m_current);
    if (m_current >= int(m_items.size()))
        m_current = int(m_items.size()) - 1;
    m_modified = true;
    refill();
}

// Looks for the text anywhere in the keywords after SearchIndex and makes the first match current.
// A match moves SearchIndex, so the next call goes on behind it. There is no wrap to the top, and
// a failed search leaves SearchIndex where it was.
bool TKeyEditDlg::FindNext(const QString& text)
{
    // Keywords are told apart as the duplicate check tells them apart: by
    // simple case folding, so "Straße" finds no "STRASSE".
    for (int i = SearchIndex + 1; i < int(m_items.size()); ++i) {
        if (m_items[size_t(i)].keyword.contains(text, Qt::CaseInsensitive)) {
            SearchIndex = i;
            m_current = i;
            ShowCurrentKeyword();
            QApplication::beep();
            return true;
        }
    }
    ShowInfo(QStringLiteral("The search string [") + text.toUpper() + QStringLiteral("] was not found!"));
    return false;
}

// Runs on each typed change. Typing "50" stores 5 and then 50; a further 0 makes 500, which is
// refused, and the field returns to 50. Text that is no number, or is below 1, stores nothing and
// stays in the field so the user can go on typing.
void TKeyEditDlg::SetFillWidthText(const QString& text)
{
    if (m_current < 0)
        return;
    int v = 0;
    if (!TryTextToInt(text, v) || v < 1)
        return; // an empty width or 0 is taken only when complete (the field's limits)
    if (v > 100) {
        // The digit that made it more than 100 is refused: the field keeps
        // showing the width it stores.
        m_width->SetValue(m_items[size_t(m_current)].pattern->FillWidth);
        MarkRefusedInput(m_width);
        return;
    }
    StoreFillWidth(v);
    // What is stored is the field's accepted text: Escape has nothing to
    // take back and goes to the dialog.
    m_width->SetValue(v);
}

// Stores a width for the current keyword, brought into 1 to 100: 0 becomes 1 and 250 becomes 100.
// An equal width returns before m_modified is set, so leaving the field untouched causes no save
// question later.
void TKeyEditDlg::StoreFillWidth(int v)
{
    if (m_current < 0 || m_showing)
        return;
    int& w = m_items[size_t(m_current)].pattern->FillWidth;
    v = std::clamp(v, 1, 100);
    if (w == v)
        return;
    w = v;
    m_modified = true;
}

// Moves the width by one for the arrow buttons. At 1 or 100 a step outwards beeps and leaves both
// the width and m_modified unchanged.
void TKeyEditDlg::StepFillWidth(int delta)
{
    if (m_current < 0)
        return;
    int& w = m_items[size_t(m_current)].pattern->FillWidth;
    if ((delta > 0 && w >= 100) || (delta < 0 && w <= 1)) {
        QApplication::beep();
        return;
    }
    w += delta;
    m_modified = true;
    // The stored width is already the new one, so a change reported by the field finds nothing
    // left to store.
    m_width->SetValue(w);
}

// Writes copies of the patterns, so the editor's list stays whole whatever becomes of the save.
// False means the list was not written. m_modified is left to the callers, since a recovery copy
// does not count as saving.
bool TKeyEditDlg::SaveKeywords(const QString& file)
{
    TKeyList list;
    for (const Item& it : m_items)
        list.Add(it.keyword, std::make_unique<TKeyPattern>(*it.pattern));
    try {
        return list.SaveKeyFile(file, true);
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return false;
    }
}

// Asks what to do with unsaved edits; true means the caller may go on to replace the list or
// close. Without edits it returns true and asks nothing.
bool TKeyEditDlg::ConfirmSave()
{
    if (!m_modified)
        return true;
    // Yes goes on only when the list was saved; Cancel, and a question
    // nobody answers, keep the edits.
    const bool settled =
        ChangesSettledBeforeLoad(QStringLiteral("Save modifications to the current Keyword file?"), [this] {
            // A recovered list gets its file from the user. Cancelling that choice returns false
            // like a failed write, and m_modified stays set.
            if (m_recovered.Held() ? !saveAsChosen() : !SaveKeywords(gLogSettings.FilesKeyWords))
                return false;
            m_modified = false;
            return true;
        });
    // Saved, or discarded by the user's No: a recovered list's copy goes
    // (a discarded one once what asked goes through).
    if (settled)
        m_recovered.Discard();
    return settled;
}

void TKeyEditDlg::AddBtnClick()
{
    QString k;
    // Blanks at the ends are cut before the check, because keptAsTyped would refuse them: " Sand "
    // is added as "Sand". Blank input does nothing.
    if (AskInputText(QStringLiteral("New Keyword"), QStringLiteral("Enter a new keyword"), k, HelpTopic(255)) && !k.trimmed().isEmpty())
        AddUnique(k.trimmed());
}

void TKeyEditDlg::EditBtnClick()
{
    if (m_current < 0)
        return;
    QString k = m_items[size_t(m_current)].keyword;
    if (AskInputText(QStringLiteral("Edit Keyword"), QStringLiteral("Edit the keyword"), k, HelpTopic(255)) && !k.trimmed().isEmpty())
        RenameCurrent(k.trimmed());
}

void TKeyEditDlg::DeleteBTNClick() { DeleteCurrent(); }

// Opens the search so that it begins at the current row itself: with row 3 current, SearchIndex is
// 2 and FindNext looks at row 3 first. The window is made once and reused, so it still holds the
// last search text. A runner set through FindWindowRunner takes the place of the modal window.
void TKeyEditDlg::FindBTNClick()
{
    SearchIndex = m_current - 1;
    if (!m_find)
        m_find = new TFindKeyDlg(this);
    if (FindWindowRunner())
        FindWindowRunner()(*m_find);
    else if (plat::CurrentResponder().interactive())
        ExecModal(*m_find);
    ShowCurrentKeyword();
}

// Lets the user choose a pattern for the current keyword. The picker works on local copies of the
// fill and the library name, so a cancelled choice changes neither the keyword nor the settings.
// The pointer p is used again after the picker returns, so the list must not be changed while it
// is open.
void TKeyEditDlg::PatternBTNClick()
{
    TKeyPattern* p = m_current >= 0 && m_current < int(m_items.size()) ? m_items[size_t(m_current)].pattern.get() : nullptr;
    if (!p)
        return;
    TPatternFill fill;
    p->GetPatternFill(fill);
    // The dialog may also change the program's pattern library.
    QString library = gLogSettings.FilesVectorPatterns;
    const bool chosen = KeywordPatternPicker() ? KeywordPatternPicker()(library, fill)
                                               : SelectPattern(library, fill, nullptr, 0, 0, 0, 0);
    if (!chosen)
        return;
    gLogSettings.FilesVectorPatterns = library;
    p->SetPatternFill(fill);
    m_modified = true;
    ShowCurrentKeyword();
}

// The hook that replaces the pattern dialog in PatternBTNClick. It is returned by reference so
// that a caller can assign to it; while it is empty, SelectPattern is used.
std::function<bool(QString& library, TPatternFill& fill)>& KeywordPatternPicker()
{
    static std::function<bool(QString&, TPatternFill&)> picker;
    return picker;
}

// The hook that runs the search window in place of the modal call in FindBTNClick. It starts empty
// and is set by assigning to the returned reference.
std::function<void(TFindKeyDlg&)>& FindWindowRunner()
{
    static std::function<void(TFindKeyDlg&)> runner;
    return runner;
}

// The search window belonging to the keyword editor. It holds just the text and the buttons; the
// search and its position are kept in the editor, reached through m_editor, which is also its
// parent and so outlives it.
TFindKeyDlg::TFindKeyDlg(TKeyEditDlg* editor)
    : QDialog(editor, Qt::Dialog | Qt::WindowStaysOnTopHint), m_editor(editor)
{
    setObjectName(QStringLiteral("FindKeyDlg"));
    setWindowTitle(QStringLiteral("Search"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Find keyword with..."), this));
    SrchEDIT = new QLineEdit(this);
    SrchEDIT->setObjectName(QStringLiteral("SrchEDIT"));
    lay->addWidget(SrchEDIT);
    lay->addWidget(new QLabel(QStringLiteral("(not case sensitive)"), this));
    auto* row = new QHBoxLayout;
    NextBtn = new QPushButton(QStringLiteral("&Next"), this);
    NextBtn->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    row->addWidget(NextBtn);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(NextBtn, &QPushButton::clicked, this, [this] { Next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [] { ShowHelpContext(HelpTopic(2503)); });
}

// Searches for the next match and returns whether there was one. Blank text returns false without
// a message. A window that is not visible skips the raising and lowering and simply searches.
bool TFindKeyDlg::Next()
{
    const QString text = SrchEDIT->text().trimmed();
    if (text.isEmpty())
        return false;
    // The window steps behind while a "not found" message shows: it stays
    // on top only while no message is up, so the message is never hidden
    // under it.
    QWindow* window = isVisible() ? windowHandle() : nullptr;
    if (window) {
        // Set on the QWindow, since changing the flag through the QWidget would hide the dialog,
        // and it would have to be shown again.
        window->setFlag(Qt::WindowStaysOnTopHint, false);
        lower();
    }
    const bool found = m_editor->FindNext(text);
    if (window) {
        window->setFlag(Qt::WindowStaysOnTopHint, true);
        raise();
        activateWindow();
    }
    return found;
}

bool TFindKeyDlg::event(QEvent* e)
{
    // Each time the window becomes active the whole search text is selected, so typing replaces it
    // while Enter repeats the search.
    if (e->type() == QEvent::WindowActivate) {
        SrchEDIT->setFocus();
        SrchEDIT->selectAll();
    }
    return QDialog::event(e);
}

// Saves and closes; when a write fails or a file choice is cancelled, the dialog stays open. For a
// recovered list saveAsChosen has already put the chosen file into the settings, so the save below
// goes to that same file.
void TKeyEditDlg::OKBtnClick()
{
    // A recovered list is written where the user chooses; a cancelled
    // choice keeps the editor open with the list.
    if (m_recovered.Held() && !saveAsChosen())
        return;
    // Remembers the keyword the dialog was left on; empty when the list has none.
    m_selected = m_current >= 0 ? m_items[size_t(m_current)].keyword : QString();
    // A list that could not be written stays open with its edits.
    if (!SaveKeywords(gLogSettings.FilesKeyWords))
        return;
    m_modified = false;
    accept();
}

void TKeyEditDlg::Open1Click()
{
    const QString file = AskFileName(QStringLiteral("Open a Keyword File"), QString(),
                                     QStringLiteral("KeyWord file (*.key);;All Files (*)"), false, true, HelpTopic(426));
    if (file.isEmpty())
        return;
    // The file is read whole before the list is touched: a refused file
    // leaves the list, its file and its modified mark as they were.
    std::vector<Item> items;
    if (!readKeywordFile(file, items) || !ConfirmSave())
        return;
    // Changed only after ConfirmSave, which writes the old list to the file named here. Set
    // earlier, saving the old edits would overwrite the file just opened.
    gLogSettings.FilesKeyWords = file;
    takeKeywords(std::move(items));
    UpdateCaption();
}

void TKeyEditDlg::Save1Click()
{
    // A recovered list has no file of its own yet. A saved list is no
    // unsaved work: closing asks nothing and an end keeps no copy of it.
    if (m_recovered.Held())
        saveAsChosen();
    else if (SaveKeywords(gLogSettings.FilesKeyWords))
        m_modified = false;
}

void TKeyEditDlg::SaveAs1Click() { saveAsChosen(); }

// Asks for a file, writes the list there and makes it the settings' keyword file. Returns true
// only when the list was written, which ConfirmSave and OKBtnClick rely on before they go on.
bool TKeyEditDlg::saveAsChosen()
{
    const QString start = m_recovered.Held()
                              ? m_recovered.SaveProposal(QFileInfo(gLogSettings.FilesKeyWords).absolutePath())
                              : gLogSettings.FilesKeyWords;
    QString file = AskFileName(QStringLiteral("Save Keyword File As"), start,
                               QStringLiteral("KeyWord file (*.key);;All Files (*)"), true, true, HelpTopic(2507));
    if (file.isEmpty())
        return false;
    // A name without an extension gets one: "rocks" becomes "rocks.key", while "rocks.txt" stays
    // as typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".key");
    gLogSettings.FilesKeyWords = file;
    const bool saved = SaveKeywords(file);
    // The list is safe under its name: a recovered list's copy goes.
    if (saved) {
        m_modified = false;
        m_recovered.Release();
    }
    UpdateCaption();
    return saved;
}

// Adds another file's keywords to the list and keeps the current keyword current, remembering it
// by its pattern because its row may change in the sort.
void TKeyEditDlg::Append1Click()
{
    const QString file = AskFileName(QStringLiteral("Select File to Append Keywords From"), QString(),
                                     QStringLiteral("KeyWord file (*.key);;All Files (*)"), false, true, HelpTopic(426));
    if (file.isEmpty())
        return;
    std::vector<Item> items;
    if (!readKeywordFile(file, items))
        return;
    const TKeyPattern* current = CurrentPattern();
    // Moving empties the elements but not the vector, so items.empty() below still tells whether
    // the file held keywords.
    for (Item& it : items)
        m_items.push_back(std::move(it));
    sortKeeping(current);
    // The appended keywords exist in this list only until it is saved:
    // closing asks about them.
    if (!items.empty())
        m_modified = true;
    refill();
}

// Converts a keyword file of the older binary kind into one of the present format and then opens
// the result. Cancelling either file choice, or the save question, ends the import before anything
// is written to the target.
void TKeyEditDlg::ImportLegacyClick()
{
    const QString source = AskFileName(QStringLiteral("Import a Corvane Keyword File"), QString(),
                                       QStringLiteral("KeyWord file (*.key);;All Files (*)"), false, true, HelpTopic(426));
    if (source.isEmpty())
        return;
    // The source is read and checked whole before anything is asked or
    // written: a file of another kind leaves the list, its file and the
    // program's keyword file as they were.
    TKeyList list;
    try {
        // Zero is the success result here; anything else means the file could not be imported.
        if (list.ImportBinaryFile(source) != 0) {
            ShowWarningBox(QStringLiteral("Unable to import [") + source + QStringLiteral("]."));
            return;
        }
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return;
    }
    // Unsaved edits are offered for saving before the list is replaced; a
    // list the user discards stays until the imported one is written.
    programend::DiscardRound round;
    if (!ConfirmSave())
        return;
    const QString target = AskFileName(QStringLiteral("Save the Imported File As"), QString(),
                                       QStringLiteral("KeyWord file (*.key);;All Files (*)"), true, true, HelpTopic(427));
    if (target.isEmpty())
        return;
    try {
        list.SaveKeyFile(target, true);
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return;
    }
    round.GoesThrough();
    gLogSettings.FilesKeyWords = target;
    // Reads the written file back instead of using list directly, so the editor shows what the
    // file holds and counts as unmodified.
    LoadKeywords();
    UpdateCaption();
}

void TKeyEditDlg::Terravex20061Click()
{
    QString database = gLogSettings.FilesLastFolder, output = gLogSettings.FilesKeyWords;
    bool lith = true, strat = true, append = false;
    // The dialog and ImportProjectKeywords take the same values in a different order. The flags
    // are all bool, so the compiler would not notice two of them swapped.
    if (!ExecuteImportQW2006KeyDlg(this, database, lith, output, append, strat))
        return;
    ImportProjectKeywords(database, lith, strat, append, output);
}

// Reads keywords from a project database and either adds them to the open list or writes them to
// output and opens that file. True means the keywords are in the editor; the other outcomes return
// false.
bool TKeyEditDlg::ImportProjectKeywords(const QString& database, bool lithology, bool stratigraphy, bool append,
                                        const QString& output)
{
    QStringList lines, changed;
    try {
        TMDBKeyWordReader reader(database);
        if (lithology)
            reader.ReadTypeTable(QStringLiteral("LithType"));
        if (stratigraphy)
            reader.ReadTypeTable(QStringLiteral("StratType"));
        // Copied out because the reader ends with the try block.
        lines = reader.Lines;
        changed = reader.ChangedKeywords;
    } catch (const plat::JetError& e) {
        ShowWarningBox(e.message());
        return false;
    }
    // A single line alone counts as no keywords, so at least two lines are needed to go on.
    if (lines.size() <= 1) {
        ShowWarning(QStringLiteral("No keywords found in [") + database + QStringLiteral("]"));
        return false;
    }
    if (append) {
        SaveKeywords(gLogSettings.FilesKeyWords);
        // TKeyList takes its keywords from a file, so the lines pass through a temporary one and
        // are parsed just as a keyword file is.
        const QString temp = UniqueTempFileName(QStringLiteral("Key7"));
        TKeyList list;
        bool ok = false;
        QString error;
        try {
            ok = plat::WriteTextLines(temp, lines, &error);
            if (!ok)
                ShowWarningBox(error);
            ok = ok && list.LoadKeyFile(temp, true);
        } catch (const std::exception& e) {
            ShowWarningBox(QString::fromStdString(e.what()));
        }
        // Exceptions were caught above, so this is reached, and the temporary file removed,
        // whether or not the load worked.
        QFile::remove(temp);
        if (!ok)
            return false;
        for (int i = 0; i < list.Count(); ++i)
            m_items.push_back({list.Keyword(i), std::make_unique<TKeyPattern>(*list.Pattern(i))});
        m_current = m_items.empty() ? -1 : 0;
        refill();
        // The appended keywords are not saved yet.
        m_modified = true;
        WarnChangedAppendedKeywords(database, changed);
        return true;
    }
    // A list the user discards stays until the imported one is written.
    programend::DiscardRound round;
    if (!ConfirmSave())
        return false;
    QString error;
    // Written before the settings change: if the write fails, the settings and the editor still
    // hold the previous list.
    if (!plat::WriteTextLines(output, lines, &error)) {
        ShowWarningBox(error);
        return false;
    }
    round.GoesThrough();
    WarnChangedKeywords(output, changed);
    gLogSettings.FilesKeyWords = output;
    // Replaces the list with the file just written; the result tells whether it could be read
    // back.
    const bool loaded = LoadKeywords();
    UpdateCaption();
    return loaded;
}

// Gives the list as tab-separated text: title, a rule of 20 dashes, column heads, an empty line,
// then one line for each keyword in list order.
QStringList TKeyEditDlg::TextListing() const
{
    QStringList lines = {QStringLiteral("Corvane KeyWord List"), QString(20, QLatin1Char('-')),
                         QStringLiteral("KeyWord\tPattern\tDensity\tWidth(%)\tBorder\tColor\tFill Color"), QString()};
    for (const Item& it : m_items) {
        const TKeyPattern& p = *it.pattern;
        // A line might read Sand, 12, 1.50, 100, True, 0000FF, FFFFFF with tabs between. The
        // colours are upper-case hexadecimal, filled with zeros to six digits, so the value 255
        // gives 0000FF.
        lines.append(it.keyword + QLatin1Char('\t') + QString::number(p.Pattern) + QLatin1Char('\t') +
                     QString::number(p.Density, 'f', 2) + QLatin1Char('\t') + QString::number(p.FillWidth) +
                     QLatin1Char('\t') + (p.Border ? QStringLiteral("True") : QStringLiteral("False")) +
                     QLatin1Char('\t') + QStringLiteral("%1").arg(uint(p.Foreground), 6, 16, QLatin1Char('0')).toUpper() +
                     QLatin1Char('\t') + QStringLiteral("%1").arg(uint(p.Background), 6, 16, QLatin1Char('0')).toUpper());
    }
    return lines;
}

// Writes the text listing and opens it for viewing. This is no save of the keyword list:
// m_modified and the settings' file stay as they are.
void TKeyEditDlg::ExportBtnClick()
{
    QString file = AskFileName(QStringLiteral("Export Keyword File"), QStringLiteral("Keyword.txt"),
                               QStringLiteral("Text (*.txt);;All files (*)"), true, true, HelpTopic(2510));
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    // The writer's own reason names the file: read-only, a folder, a pipe,
    // a full disk.
    if (QString why; !plat::WriteTextLines(file, TextListing(), &why)) {
        ShowWarningBox(why);
        return;
    }
    ShellOpenFile(file);
}

void TKeyEditDlg::closeEvent(QCloseEvent* e)
{
    // After OK the list has been saved, so nothing is asked. Otherwise a refusal from ConfirmSave
    // ignores the event, which keeps the window open.
    if (result() != QDialog::Accepted && !ConfirmSave()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Cancel and Escape end here. If the edits are not settled, the base class is not called and the
// dialog stays open with its list.
void TKeyEditDlg::reject()
{
    if (!ConfirmSave())
        return;
    QDialog::reject();
}
