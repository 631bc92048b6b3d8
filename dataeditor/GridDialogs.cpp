/*
 * Runs the small modal questions of the data editor and hands the answers back through reference
 * parameters or return values. Most of the Execute and Ask functions first look for a hook in one
 * shared set; a hook that is set replaces the window and its answer is returned directly.
 * Otherwise a dialog is built, run, and read after OK, so a cancelled dialog leaves the caller's
 * values alone. Two larger dialogs are classes: one edits column titles in a table through a
 * floating combo box, the other edits a keyword list that the keyword picker can append to. Yes/No
 * questions go through the current responder instead of a dialog built here.
 */
#include "dataeditor/GridDialogs.h"
#include "foundation/ui/NumberFields.h"
#include "foundation/ui/InteractiveResponder.h"

#include "dataeditor/DataPage.h"
#include "dataeditor/KeySelectFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "platform/Responder.h"
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <QComboBox>
#include <cmath>
#include <QFontMetrics>
#include <QLineEdit>
#include <QDialog>
#include <QFileInfo>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

// One function-local instance serves the whole program and is returned by reference, so a hook
// assigned by a caller stays in force until it is replaced or cleared. An empty std::function
// means that the real window is shown.
TDataEditorDialogHooks& DataEditorDialogHooks()
{
    static TDataEditorDialogHooks hooks;
    return hooks;
}

// Yes and Cancel are tested by name and everything else becomes 0, so an unexpected answer counts
// as No.
int AskYesNoCancel(const QString& text)
{
    plat::Message m;
    m.kind = plat::MessageKind::Confirmation;
    m.text = text;
    m.buttons = plat::ansYes | plat::ansNo | plat::ansCancel;
    m.defaultAnswer = plat::ansNo;
    const plat::Answer a = plat::CurrentResponder().ask(m);
    return a == plat::ansYes ? 1 : a == plat::ansCancel ? -1 : 0;
}

// Takes a double so that a row count worked out from user input can be judged before it is
// converted to an integer, where a huge value would overflow.
bool ConfirmRowCount(double rows)
{
    // Written as a negated "<=" so that NaN, which fails every comparison, is refused along with
    // counts that are too large.
    if (!(rows <= double(kMaxPageRows))) {
        const QString count =
            std::isfinite(rows) && rows < 1e15 ? QString::number(qint64(rows)) : QStringLiteral("too many");
        ShowWarning(QStringLiteral("This would make %1 rows; a page holds at most %2 rows.\r\n"
                                   "Please check the values you entered.")
                        .arg(count, QString::number(kMaxPageRows)));
        return false;
    }
    // Zero and negative counts also pass here without a question; a caller that needs at least one
    // row has to check that itself.
    if (rows <= double(kAskPageRows))
        return true;
    plat::Message m;
    m.kind = plat::MessageKind::Confirmation;
    m.text = QStringLiteral("This will make %1 rows.\r\nDo you want to go on?").arg(QString::number(qint64(rows)));
    m.buttons = plat::ansYes | plat::ansNo;
    m.defaultAnswer = plat::ansNo;
    return plat::CurrentResponder().ask(m) == plat::ansYes;
}

// The comparison is case-sensitive: "Sand" and "sand" are both kept. TMultiColF::addName, in
// contrast, ignores case.
void AddUniqueName(const QString& name, QStringList& list)
{
    if (!list.contains(name))
        list.append(name);
}

// One form serves four modes. Go To uses the number box for the row and leaves count untouched;
// the other modes use it for the count, and Insert and Delete add a second box for the row.
bool ExecuteRowsDialog(int mode, int& row, int& count)
{
    if (DataEditorDialogHooks().rows)
        return DataEditorDialogHooks().rows(mode, row, count);
    static const char* const words[] = {"Append", "Insert", "Delete", "Go To"};
    // The clamp keeps an out-of-range mode from reading past the word table: mode 7 would show "Go
    // To" as its title, though the comparisons below still use the unclamped value.
    const QString word = QString::fromLatin1(words[std::clamp(mode, 0, 3)]);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("AppendRowsDlg"));
    dlg.setWindowTitle(word);
    auto* form = new QFormLayout(&dlg);
    auto* number = new TIntSpinBox(&dlg);
    number->setRange(1, 9999999);
    number->setValue(std::max(1, count));
    // The row box exists only where the form shows it: a box outside the
    // layout would sit over the first label.
    QSpinBox* rowEdit = nullptr;
    if (mode == rdGoTo) {
        number->setValue(std::max(1, row));
        form->addRow(QStringLiteral("Go to row:"), number);
    } else {
        form->addRow(QStringLiteral("Number of rows to %1:").arg(word), number);
        if (mode != rdAppend) {
            rowEdit = new TIntSpinBox(&dlg);
            rowEdit->setRange(1, 9999999);
            rowEdit->setValue(std::max(1, row));
            form->addRow(mode == rdInsert ? QStringLiteral("Before Row:") : QStringLiteral("Starting At Row:"), rowEdit);
        }
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dlg, [] { ShowHelpContext(HelpTopic(149)); });
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    if (mode == rdGoTo) {
        row = number->value();
    } else {
        count = std::abs(number->value());
        // Append has no row box, so the caller's row is kept, raised to 1 if it was lower.
        row = rowEdit ? rowEdit->value() : std::max(1, row);
    }
    return true;
}

// A null groups pointer means that no group is asked for: the group box is not created and the
// caller's group stays unchanged. The name is trimmed before it is checked and again when it is
// returned.
bool ExecuteEntityNameDialog(QString& name, QString& group, const QStringList& names, const QString& caption,
                             const QStringList* groups)
{
    if (DataEditorDialogHooks().entityName)
        return DataEditorDialogHooks().entityName(name, group, names, caption, groups);
    QDialog dlg;
    dlg.setObjectName(QStringLiteral("EntNameFrm"));
    dlg.setWindowTitle(caption.isEmpty() ? QStringLiteral("Entity Name") : caption);
    auto* form = new QFormLayout(&dlg);
    auto* nameCmb = new QComboBox(&dlg);
    nameCmb->setObjectName(QStringLiteral("NameEdCmb"));
    nameCmb->setEditable(true);
    // With no names to offer, the list starts as the proposed name alone, and AddUniqueName then
    // finds it already there. Otherwise the proposed name goes to the end of the list if it is
    // missing.
    QStringList list = names.isEmpty() ? QStringList{name} : names;
    if (!name.isEmpty())
        AddUniqueName(name, list);
    nameCmb->addItems(list);
    form->addRow(QStringLiteral("Entity Name"), nameCmb);
    QComboBox* groupCmb = nullptr;
    if (groups) {
        groupCmb = new QComboBox(&dlg);
        groupCmb->setEditable(true);
        QStringList g = *groups;
        if (!group.isEmpty())
            AddUniqueName(group, g);
        groupCmb->addItems(g);
        form->addRow(QStringLiteral("Group Name"), groupCmb);
    }
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &dlg, [] { ShowHelpContext(HelpTopic(78)); });
    // Shown with the proposed name selected and focused: typing replaces it.
    QTimer::singleShot(0, &dlg, [nameCmb] {
        nameCmb->setFocus(Qt::OtherFocusReason);
        if (nameCmb->lineEdit())
            nameCmb->lineEdit()->selectAll();
    });
    // OK is wired to this check and not straight to accept, so a refused name shows its warning
    // and leaves the dialog open with the text still in place. Capturing by reference works
    // because the dialog runs and ends within this function.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        const QString n = nameCmb->currentText().trimmed();
        if (n.isEmpty()) {
            ShowWarning(QStringLiteral("The entity name cannot be blank."));
            return;
        }
        if (n.contains(QLatin1Char(':'))) {
            ShowWarning(QStringLiteral("The entity name cannot have a colon in it."));
            return;
        }
        dlg.accept();
    });
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    name = nameCmb->currentText().trimmed();
    if (groupCmb)
        group = groupCmb->currentText().trimmed();
    return true;
}

// The table itself cannot be edited; NameCmb is the editor and is moved from row to row. Its text
// belongs to row m_comboRow and reaches the table through commitName, when the current cell
// changes, the box loses focus or OK is pressed.
TMultiColF::TMultiColF(const QStringList& titles, int pageType, const QStringList& designNames, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MultiColF"));
    setWindowTitle(QStringLiteral("Multi-Data Column Editor"));
    const QString word = pageType == 18 ? QStringLiteral("Interval Data") : QStringLiteral("Curve");
    auto* lay = new QVBoxLayout(this);
    HeaderGrd = new QTableWidget(kRows, 2, this);
    HeaderGrd->setObjectName(QStringLiteral("HeaderGrd"));
    HeaderGrd->setHorizontalHeaderLabels({QStringLiteral("Order"), word + QStringLiteral(" Name")});
    HeaderGrd->verticalHeader()->hide();
    HeaderGrd->setSelectionMode(QAbstractItemView::SingleSelection);
    HeaderGrd->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QFontMetrics fm(HeaderGrd->font());
    HeaderGrd->setColumnWidth(0, 2 * fm.horizontalAdvance(QStringLiteral("Order")));
    HeaderGrd->setColumnWidth(1, 22 * fm.horizontalAdvance(QLatin1Char('0')));
    for (int r = 0; r < kRows; ++r) {
        auto* order = new QTableWidgetItem(QString::number(r + 1));
        order->setFlags(Qt::ItemIsEnabled);
        HeaderGrd->setItem(r, 0, order);
        // Every row gets an item in the name column, even an empty one. The other methods use
        // item(row, 1) without a null check and depend on this.
        HeaderGrd->setItem(r, 1, new QTableWidgetItem(r < titles.size() ? titles[r] : QString()));
    }
    lay->addWidget(HeaderGrd);
    // The name list floats over the current name cell: the design's names
    // of this kind, and every title of the page.
    NameCmb = new QComboBox(HeaderGrd->viewport());
    NameCmb->setObjectName(QStringLiteral("NameCmb"));
    NameCmb->setEditable(true);
    // Pressing Enter must not add raw text to the list; addName does that after trimming and
    // checking for duplicates.
    NameCmb->setInsertPolicy(QComboBox::NoInsert);
    NameCmb->addItems(designNames);
    for (const QString& t : titles)
        addName(t);
    NameCmb->installEventFilter(this);
    // The old row is committed before placeCombo loads the new row's text, or the typed name would
    // be lost. A click in the Order column calls this handler again through setCurrentCell: going
    // from row 3 to the order cell of row 5 first commits row 3, then the nested call, whose old
    // column is 0, commits nothing and places the box on row 5.
    connect(HeaderGrd, &QTableWidget::currentCellChanged, this, [this](int row, int col, int oldRow, int oldCol) {
        if (oldRow >= 0 && oldCol == 1)
            commitName(oldRow);
        if (row < 0)
            return;
        if (col != 1) {
            // Only the names can be chosen.
            HeaderGrd->setCurrentCell(row, 1);
            return;
        }
        placeCombo(row);
    });
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(HelpTopic(80)); });
    resize(std::max(360, HeaderGrd->columnWidth(0) + HeaderGrd->columnWidth(1) + 40), 480);
    HeaderGrd->setCurrentCell(0, 1);
    placeCombo(0);
}

// Blank names are skipped. MatchFixedString ignores case, so "GAMMA" is not added when "Gamma" is
// already listed.
void TMultiColF::addName(const QString& name)
{
    if (!name.trimmed().isEmpty() && NameCmb->findText(name.trimmed(), Qt::MatchFixedString) < 0)
        NameCmb->addItem(name.trimmed());
}

// The box is a child of the table's viewport, and visualItemRect gives viewport coordinates, so
// the rectangle can be used unchanged. If the rectangle is not valid, the box goes to the top left
// corner at a fixed height.
void TMultiColF::placeCombo(int row)
{
    const QRect cell = HeaderGrd->visualItemRect(HeaderGrd->item(row, 1));
    NameCmb->setGeometry(cell.isValid() ? cell : QRect(0, 0, HeaderGrd->columnWidth(1), 22));
    const QString text = HeaderGrd->item(row, 1)->text();
    // An empty cell starts with the first listed name as a proposal; a filled cell shows its own
    // text, whether or not the list holds it.
    if (text.isEmpty() && NameCmb->count() > 0)
        NameCmb->setCurrentIndex(0);
    else
        NameCmb->setCurrentText(text);
    // Set together with the text above: from here on commitName writes the box's text to this row.
    m_comboRow = row;
    NameCmb->show();
    NameCmb->setFocus();
    if (NameCmb->lineEdit())
        NameCmb->lineEdit()->selectAll();
}

void TMultiColF::commitName(int row)
{
    // A row other than the one the box stands on is refused, since the box's text would overwrite
    // a title it does not belong to. The initial -1 is refused as well.
    if (row < 0 || row != m_comboRow)
        return;
    const QString text = NameCmb->currentText().trimmed();
    HeaderGrd->item(row, 1)->setText(text);
    addName(text);
}

// Catches the focus leaving the box, for instance to a button, which does not change the table's
// current cell. The event is passed on so that the combo box still handles it.
bool TMultiColF::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == NameCmb && e->type() == QEvent::FocusOut)
        commitName(m_comboRow);
    return QDialog::eventFilter(watched, e);
}

// Blank rows between names are kept as empty strings so that later names keep their column: "A",
// blank, "B" gives three titles, while blank rows after the last name are dropped. A table without
// names gives an empty list.
QStringList TMultiColF::Titles() const
{
    int last = -1;
    for (int r = 0; r < kRows; ++r)
        if (!HeaderGrd->item(r, 1)->text().trimmed().isEmpty())
            last = r;
    QStringList out;
    for (int r = 0; r <= last; ++r)
        out.append(HeaderGrd->item(r, 1)->text().trimmed());
    return out;
}

// Checks all rows before closing. The first bad row gets a warning and becomes the current cell,
// and the dialog stays open.
void TMultiColF::accept()
{
    // Pressing Enter can trigger OK while the name box still has the focus, so its text is fetched
    // here before the rows are checked.
    commitName(m_comboRow);
    for (int r = 0; r < kRows; ++r) {
        const QString name = HeaderGrd->item(r, 1)->text().trimmed();
        // A name of exactly 64 characters passes; 65 is refused.
        if (name.size() > kMaxNameLength) {
            ShowWarning(QStringLiteral("The header name on line ") + QString::number(r + 1) +
                        QStringLiteral(" is longer than 64 characters."));
            HeaderGrd->setCurrentCell(r, 1);
            return;
        }
        // The data file writes these names between double quotes.
        if (name.contains(QLatin1Char('"'))) {
            ShowWarning(QStringLiteral("The header name on line ") + QString::number(r + 1) +
                        QStringLiteral(" holds a double quote (\"), which a data file uses to mark a name; use two "
                                       "single quotes ('') instead."));
            HeaderGrd->setCurrentCell(r, 1);
            return;
        }
    }
    QDialog::accept();
}

// Row 0 of the page holds the titles. For type 18 they start at column 2, so a page of 5 columns
// offers the titles of columns 2 to 4; if four names come back, the page is set to 6 columns. The
// page is not touched until the dialog or the hook has said OK.
bool ExecuteMultiColumnDialog(TDataPage& page, int pageType, const QStringList& designNames)
{
    const int first = pageType == 18 ? 2 : 1;
    QStringList titles;
    for (int c = first; c < page.ColCount(); ++c)
        titles.append(page.Cell(0, c));
    bool ok = false;
    if (DataEditorDialogHooks().multiColumn) {
        ok = DataEditorDialogHooks().multiColumn(titles, pageType, designNames);
    } else {
        TMultiColF dlg(titles, pageType, designNames);
        ok = ExecModal(dlg) == QDialog::Accepted;
        if (ok)
            titles = dlg.Titles();
    }
    if (!ok)
        return false;
    // The column count comes first so that each title below is written to a column the page has.
    // An empty title list leaves just the columns before the first data column.
    page.SetColCount(first + int(titles.size()));
    for (int i = 0; i < titles.size(); ++i)
        page.SetCell(0, first + i, titles[i]);
    return true;
}

// The list widget holds the working copy: dragging, deleting and adding change its items, and
// Names reads them back in their shown order.
TPatPercFrm::TPatPercFrm(const QStringList& names, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PatPercFrm"));
    setWindowTitle(QStringLiteral("Pattern Percentage Editor"));
    auto* lay = new QVBoxLayout(this);
    PercentLb = new QListWidget(this);
    PercentLb->setObjectName(QStringLiteral("PercentLb"));
    PercentLb->addItems(names);
    PercentLb->setDragDropMode(QAbstractItemView::InternalMove);
    PercentLb->installEventFilter(this);
    // Delete in the list removes the chosen rows (eventFilter).
    PercentLb->setProperty("ownKeys", QStringList{QStringLiteral("Del")});
    lay->addWidget(PercentLb);
    AddBtn = new QPushButton(QStringLiteral("&Add Keywords"), this);
    AddBtn->setToolTip(QStringLiteral("Add additional keywords."));
    DeleteBtn = new QPushButton(QStringLiteral("&Delete  [Del]"), this);
    DeleteBtn->setToolTip(QStringLiteral("Removes the selected item."));
    lay->addWidget(AddBtn);
    lay->addWidget(DeleteBtn);
    lay->addWidget(new QLabel(QStringLiteral("Drag items to change the order."), this));
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddKeywordsClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help | QDialogButtonBox::Cancel, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { ShowHelpContext(HelpTopic(81)); });
    // The size has to be settled before the position, because centring uses width and height.
    adjustSize();
    // The remembered position, or the screen centre.
    if (gLogSettings.ColumnEditLeft >= 0) {
        move(gLogSettings.ColumnEditLeft, gLogSettings.ColumnEditTop);
    } else if (const QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
}

TPatPercFrm::~TPatPercFrm() = default;

QStringList TPatPercFrm::Names() const
{
    QStringList out;
    for (int i = 0; i < PercentLb->count(); ++i)
        out.append(PercentLb->item(i)->text());
    return out;
}

// Deleting a QListWidgetItem also takes it out of its list. With no current item the pointer is
// null and the delete does nothing.
void TPatPercFrm::DeleteSelected()
{
    delete PercentLb->currentItem();
}

// The limit is checked for each keyword added, so the 120th is taken and the next is refused.
// Duplicates are accepted, and the names given to the constructor are not counted against the
// limit there.
bool TPatPercFrm::AddKeyword(const QString& keyword)
{
    if (PercentLb->count() >= kMaxPercentKeywords) {
        ShowWarning(QStringLiteral("Can't add [%1], the maximum (%2) has been reached.").arg(keyword).arg(kMaxPercentKeywords));
        return false;
    }
    PercentLb->addItem(keyword);
    return true;
}

void TPatPercFrm::AddKeywordsClick()
{
    // The keyword picker appends what the user selects to the list.
    if (TKeySelectFrm* picker = CreateKeySelectForm()) {
        // This editor runs modally: the picker opens modal over it, so that
        // clicks and keys reach the picker; closing the picker hands them
        // back (the picker is modeless again the next time it opens).
        picker->ShowModalOver();
        // The callback is handed to the picker, which is not owned by this dialog. The QPointer
        // turns null when the dialog is destroyed, and the callback then returns false instead of
        // using a dead object.
        QPointer<TPatPercFrm> self(this);
        const QListWidgetItem* current = PercentLb->currentItem();
        picker->PutKeyword(current ? current->text() : QString(),
                           [self](const QString& keyword, int) { return self && self->AddKeyword(keyword); }, 0);
    }
}

// Returning true ends the handling of the Delete key here, so the list does not process it a
// second time. Other keys pass through.
bool TPatPercFrm::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == PercentLb && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

// accept and reject both end in done, so the position is stored after Cancel as well as after OK.
void TPatPercFrm::done(int result)
{
    // The position is remembered and the picker let go.
    gLogSettings.ColumnEditLeft = x();
    gLogSettings.ColumnEditTop = y();
    // The picker's target may be this dialog's callback, so it is cleared before the dialog
    // closes. A picker without a target is left as it is.
    if (gKeySelectFrm && gKeySelectFrm->HasTarget()) {
        gKeySelectFrm->ClearTarget();
        gKeySelectFrm->hide();
    }
    QDialog::done(result);
}

// The dialog works on its own copy of the names; the caller's list is replaced, order included,
// after OK.
bool ExecutePercentHeadersDialog(QStringList& names)
{
    if (DataEditorDialogHooks().percentHeaders)
        return DataEditorDialogHooks().percentHeaders(names);
    TPatPercFrm dlg(names);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    names = dlg.Names();
    return true;
}

// A hook receives neither confirmReplace nor helpContext, so its file name comes back without a
// question about replacing a file.
QString AskFileName(const QString& title, const QString& start, const QString& filter, bool save, bool confirmReplace,
                    int helpContext)
{
    // A hook stands in for the dialog and the question it asks.
    if (DataEditorDialogHooks().fileName)
        return DataEditorDialogHooks().fileName(title, start, filter, save);
    // The help setup is passed as a callback because the file dialog is created inside the called
    // functions. A context of 0 or less leaves the dialog without its own help section.
    const auto help = [helpContext](QFileDialog& dlg) {
        if (helpContext > 0)
            SetDialogHelp(&dlg, nullptr, helpContext);
    };
    if (!save)
        return AskOpenFileName(nullptr, title, start, filter, help);
    return AskSaveFileName(nullptr, title, start, filter, confirmReplace, help);
}

bool ConfirmReplaceFile(const QString& file)
{
    return SaveTargetAccepted(file);
}

// value is both the text handed in and the place for the answer; the hook gets the same reference,
// but not the help context.
bool AskInputText(const QString& caption, const QString& prompt, QString& value, int helpContext)
{
    if (DataEditorDialogHooks().inputText)
        return DataEditorDialogHooks().inputText(caption, prompt, value);
    return AskUserText(nullptr, caption, prompt, value, helpContext);
}
