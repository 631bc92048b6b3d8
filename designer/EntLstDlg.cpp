/*
 * Lists the entities of the open design in a sortable table, from which they are edited, deleted
 * or reported, and runs two small value dialogs. The design's entities become rows, the rows are
 * sorted, and the tree is rebuilt from them; the row vector is the master copy, while the tree
 * shows it and carries entity pointers back to the buttons. A column click re-sorts the rows held,
 * but an edit or a deletion reads the design again. The report uses the same rows, so it follows
 * the order on screen. The two value dialogs write to the caller's variables only on OK.
 */
#include "designer/EntLstDlg.h"
#include "foundation/ui/InteractiveResponder.h"
#include "platform/Numeric.h"
#include "foundation/ui/NumberFields.h"

#include "foundation/HelpPages.h"

#include "design/DesignGlobals.h"
#include "design/TldBase.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/Messages.h"

// An entity whose info list is empty gets no row, so the result can be shorter than the input.
// Rows borrow the entity pointers and do not own them.
std::vector<TEntityListRow> EntityListRows(const std::vector<TldBase*>& entities)
{
    std::vector<TEntityListRow> rows;
    for (TldBase* e : entities) {
        QStringList info = e->GetInfoList();
        if (info.isEmpty())
            continue;
        // Seven texts match the seven column headers. An entity that reports five gets two empty
        // ones, which the numeric columns sort as -1.0.
        while (info.size() < 7)
            info << QString();
        rows.push_back({e, info});
    }
    return rows;
}

// Ascending order puts empty or unreadable texts before 0, and they tie with a real "-1". As
// numbers "10" follows "9.5", where a text comparison would put it first.
int CompareNumberText(const QString& a, const QString& b)
{
    // The list shows numbers with '.', as the design holds them.
    const double x = plat::TextToFloatOr(a, -1.0);
    const double y = plat::TextToFloatOr(b, -1.0);
    return x > y ? 1 : x < y ? -1 : 0;
}

// Returns a negative number, zero or a positive number, as a text compare does. Columns 0 to 2
// hold words and compare without regard to case; 3 to 6 hold positions and compare as numbers.
int CompareEntityRows(const TEntityListRow& a, const TEntityListRow& b, int column, bool descending)
{
    // value() gives an empty text for a column past the end of the list, where [] would need a
    // valid index.
    auto text = [](const TEntityListRow& r, int c) { return r.texts.value(c); };
    int result = 0;
    if (column <= 2)
        result = text(a, column).compare(text(b, column), Qt::CaseInsensitive);
    else
        result = CompareNumberText(text(a, column), text(b, column));
    // The sign turns before the name tie-break below, so ties stay in A to Z order even in a
    // descending sort: entities A and B, both with Left 1.5, come out as A, B either way.
    if (descending)
        result = -result;
    // A sort by name has no second key; equal names return 0 and are left to the stable sort.
    if (result == 0 && column != 0)
        result = text(a, 0).compare(text(b, 0), Qt::CaseInsensitive);
    return result;
}

void SortEntityRows(std::vector<TEntityListRow>& rows, int column, bool descending)
{
    // Stable, so rows that compare as equal keep the order they had before.
    std::stable_sort(rows.begin(), rows.end(), [&](const TEntityListRow& a, const TEntityListRow& b) {
        // Strictly less than zero: the sort needs false for equal rows, and "<= 0" would break its
        // ordering rule.
        return CompareEntityRows(a, b, column, descending) < 0;
    });
}

// Writes the rows in the order given and adds no line of column titles. No rows give an empty
// text.
QByteArray EntityListReport(const std::vector<TEntityListRow>& rows, bool csv)
{
    QString out;
    for (const TEntityListRow& r : rows) {
        QString line;
        for (int c = 0; c < 7; ++c) {
            const QString t = r.texts.value(c);
            if (csv) {
                QString q = t;
                // Inner quotes are doubled before the outer ones are added, or the outer ones
                // would double too. The name 5" pipe is written as "5"" pipe", with its comma.
                q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                line += QLatin1Char('"') + q + QStringLiteral("\",");
            } else {
                line += (c == 0 ? QString() : QStringLiteral("\t")) + t;
            }
        }
        out += line + QStringLiteral("\r\n");
    }
    return plat::EncodeText(out);
}

// ---------------------------------------------------------------------------

TEntLstDlg::TEntLstDlg(TldController& controller, QWidget* parent) : QDialog(parent), m_controller(controller)
{
    setWindowTitle(QStringLiteral("Entity Listing"));
    setMinimumWidth(332);
    resize(652, 348);
    auto* lay = new QVBoxLayout(this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("EList"));
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Entity Type"), QStringLiteral("Location"),
                             QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Right"),
                             QStringLiteral("Bottom")});
    // The header emits sectionClicked only while its sections are clickable.
    m_list->header()->setSectionsClickable(true);
    m_list->setColumnWidth(2, 64);
    // (652 - 64) / 6 = 98 pixels each, so that with the 64 of Location the seven columns add up to
    // the dialog's initial width.
    for (int c : {0, 1, 3, 4, 5, 6})
        m_list->setColumnWidth(c, (652 - 64) / 6);
    // The tree's own sorting stays off. Clicks sort m_rows instead, which keeps the table and the
    // report in the same order.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int c) { EListColumnClick(c); });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { LoadBTNClick(); });
    lay->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setToolTip(QStringLiteral("Exit the Entity Listing."));
    auto* edit = new QPushButton(QStringLiteral("&Edit..."), this);
    edit->setToolTip(QStringLiteral("Load the settings for the highlighted entity."));
    auto* del = new QPushButton(QStringLiteral("&Delete"), this);
    del->setToolTip(QStringLiteral("Delete the highlighted item."));
    auto* report = new QPushButton(QStringLiteral("&Report"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("HelpBtn"));
    setProperty("helpContext", kEntityListHelp);
    for (QPushButton* b : {close, edit, del, report, help})
        buttons->addWidget(b);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kEntityListHelp); });
    buttons->addStretch(1);
    lay->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(edit, &QPushButton::clicked, this, [this] { LoadBTNClick(); });
    connect(del, &QPushButton::clicked, this, [this] { DeleteBTNClick(); });
    connect(report, &QPushButton::clicked, this, [this] {
        QString file;
        bool csv = true;
        // Each step runs only if the one before it succeeded: a cancelled dialog or a failed write
        // ends the chain without trying to open the file. The warning here is for a report that
        // was written but could not be opened; ExportTo reports its own failures.
        if (SaveDialog && SaveDialog(file, csv) && !file.isEmpty() && ExportTo(file, csv) &&
            !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            ShowWarning(QStringLiteral("Unable to open the file [") + file + QStringLiteral("]."));
    });
    // A replacement must keep this contract: fill in file and csv and return true, or return false
    // on cancel.
    SaveDialog = [this](QString& file, bool& csv) {
        const QString csvFilter = QStringLiteral("Comma Separted File (*.csv)");
        // Starts as the first filter in the list because filterSelected reports only a choice made
        // by the user; leaving the filter alone means CSV.
        QString chosenFilter = csvFilter;
        file = AskSaveFileName(this, QString(), QString(),
                               csvFilter + QStringLiteral(";;Text File (*.txt);;All Files (*.*)"), true,
                               [&chosenFilter](QFileDialog& dlg) {
                                   dlg.setDefaultSuffix(QStringLiteral("csv"));
                                   QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                                                    [&dlg, &chosenFilter](const QString& f) {
                                                        chosenFilter = f;
                                                        // The suffix added to a bare name follows the
                                                        // filter; "All Files" adds none.
                                                        dlg.setDefaultSuffix(
                                                            f.contains(QStringLiteral("*.csv"))   ? QStringLiteral("csv")
                                                            : f.contains(QStringLiteral("*.txt")) ? QStringLiteral("txt")
                                                                                                  : QString());
                                                    });
                               });
        if (file.isEmpty())
            return false;
        // The filter decides the format, not the typed extension: "list.txt" saved under the CSV
        // filter holds CSV, and "All Files" gives TAB-separated text.
        csv = chosenFilter.contains(QStringLiteral("*.csv"));
        return true;
    };
    // Comes last because it fills m_list, which must exist by then.
    FillList();
}

// Reads the design afresh and keeps the current sort column and direction. Without an open design
// the list is empty.
void TEntLstDlg::FillList()
{
    setWindowTitle(QStringLiteral("Entity Listing Loading..."));
    m_rows = EntityListRows(gDesignList ? gDesignList->items() : std::vector<TldBase*>{});
    // At first the column is 1 and its tag 0, so the list opens sorted by entity type, ascending.
    SortEntityRows(m_rows, m_sortColumn, m_tags[m_sortColumn] == 1);
    showRows();
    setWindowTitle(QStringLiteral("Entity Listing"));
}

void TEntLstDlg::showRows()
{
    // Deletes the old items and with them the current row, so item pointers must not be kept
    // across a rebuild.
    m_list->clear();
    for (const TEntityListRow& r : m_rows) {
        auto* item = new QTreeWidgetItem(m_list, r.texts);
        // Stored as void* and read back by selectedEntity, which has to use the same role, column
        // and pointer type.
        item->setData(0, Qt::UserRole, QVariant::fromValue<void*>(r.entity));
    }
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSortIndicator(m_sortColumn, m_tags[m_sortColumn] == 1 ? Qt::DescendingOrder
                                                                                : Qt::AscendingOrder);
}

// Sorts the rows already held, without reading the design again.
void TEntLstDlg::EListColumnClick(int column)
{
    if (column < 0 || column > 6)
        return;
    m_sortColumn = column;
    // A tag is -1 for an unsorted column, 0 for ascending and 1 for descending. The first click on
    // Left turns -1 into 0, the second gives 1, the third 0 again.
    m_tags[column] = m_tags[column] == 0 ? 1 : 0;
    // Resetting the others makes a column start ascending when the user comes back to it.
    for (int c = 0; c < 7; ++c)
        if (c != column)
            m_tags[c] = -1;
    SortEntityRows(m_rows, m_sortColumn, m_tags[column] == 1);
    showRows();
}

// Null when no row is current, as in an empty list; both callers check for that.
TldBase* TEntLstDlg::selectedEntity() const
{
    const QTreeWidgetItem* item = m_list->currentItem();
    return item ? static_cast<TldBase*>(item->data(0, Qt::UserRole).value<void*>()) : nullptr;
}

void TEntLstDlg::LoadBTNClick()
{
    TldBase* e = selectedEntity();
    if (!e)
        return;
    // Kept from before the dialog so that whatever happens to the flag during an edit without a
    // change can be undone.
    const bool saved = gDesignSaved;
    if (!m_controller.EditEntity(*e))
        gDesignSaved = saved; // a dialog closed without a change leaves the flag
    // Runs after a cancelled edit too, so the texts shown match the entity in either case.
    FillList();
}

void TEntLstDlg::DeleteBTNClick()
{
    TldBase* e = selectedEntity();
    if (!e)
        return;
    m_controller.DeleteEntity(e);
    // Follows the deletion at once, because m_rows and the tree items still hold the deleted
    // entity's pointer until they are rebuilt.
    FillList();
    gDesignSaved = false;
}

bool TEntLstDlg::ExportTo(const QString& file, bool csv)
{
    QString error;
    if (!plat::WriteFileSafely(file, EntityListReport(m_rows, csv), &error)) {
        ShowWarningBox(error);
        return false;
    }
    return true;
}

void TEntLstDlg::keyReleaseEvent(QKeyEvent* e)
{
    // Acts when the key is released, through the same path as the Delete button. Other keys go on
    // to QDialog.
    if (e->key() == Qt::Key_Delete)
        DeleteBTNClick();
    else
        QDialog::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------

namespace {
// A "Help" button for a dialog's button box, opening the help topic.
void AddHelpButton(QDialogButtonBox* buttons, int context)
{
    // The button box owns the button, and the connection ends with the button.
    QPushButton* help = buttons->addButton(QDialogButtonBox::Help);
    help->setObjectName(QStringLiteral("HelpBtn"));
    help->setToolTip(QStringLiteral("Help on these settings."));
    QObject::connect(help, &QPushButton::clicked, help, [context] { ShowHelpContext(context); });
}
} // namespace

bool ExecuteShiftDialog(TDesignSection section, TShiftRequest& request, QWidget* parent)
{
    // Indexed by the section's value, so the order here must follow TDesignSection.
    static const char* const captions[kSectionCount] = {"Shift Log Body Items", "Shift Header 1 Items",
                                                        "Shift Header 2 Items", "Shift Footer 1 Items",
                                                        "Shift Footer 2 Items", "Shift Report Items"};
    QDialog dlg(parent);
    dlg.setWindowTitle(QString::fromLatin1(captions[section]));
    auto* form = new QFormLayout(&dlg);
    // Both fields start at 0, so OK without typing asks for no shift in either direction.
    auto makeEdit = [&](const QString& hint) {
        auto* ed = new TRealSpinBox(&dlg);
        ed->setDecimals(4);
        ed->setRange(-1000, 1000);
        ed->setValue(0);
        ed->setToolTip(hint);
        return ed;
    };
    TRealSpinBox* x = makeEdit(QStringLiteral("+ moves right\r\n- moves left"));
    TRealSpinBox* y = makeEdit(QStringLiteral("+ moves down\r\n- moves up"));
    auto* dead = new QCheckBox(QStringLiteral("Eliminate dead space at top"), &dlg);
    dead->setToolTip(QStringLiteral("Move entities up."));
    form->addRow(QStringLiteral("X Shift:"), x);
    form->addRow(QStringLiteral("Y Shift:"), y);
    form->addRow(dead);
    // The body shifts sideways only: Y stays hidden at 0 and the check box cannot be ticked. This
    // must follow the addRow calls, since labelForField finds the label only once the row exists.
    if (section == dsBody) {
        y->setVisible(false);
        form->labelForField(y)->setVisible(false);
        dead->setEnabled(false);
    }
    // Disabling Y keeps its number: with 2 typed and the box then ticked, request gets both y = 2
    // and deadSpace = true.
    QObject::connect(dead, &QCheckBox::toggled, y, [y](bool on) { y->setEnabled(!on); });
    x->setObjectName(QStringLiteral("XShiftEd"));
    y->setObjectName(QStringLiteral("YShiftEd"));
    dead->setObjectName(QStringLiteral("DeadSpaceCb"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setToolTip(QStringLiteral("Save current settings and continue."));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(QStringLiteral("Cancel current seetings."));
    const int context = section == dsBody ? HelpTopic(181) : HelpTopic(180);
    dlg.setProperty("helpContext", context);
    AddHelpButton(buttons, context);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    form->addRow(buttons);
    // Cancel leaves request as the caller passed it.
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    request.x = x->value();
    request.y = y->value();
    request.deadSpace = dead->isChecked();
    return true;
}

bool EditSnapMargin(double& margin, QWidget* parent)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(QStringLiteral("Alignment Tool"));
    auto* lay = new QFormLayout(&dlg);
    auto* ed = new TRealSpinBox(&dlg);
    // Decimals and range come before the value because a spin box rounds and clamps what it is
    // given: 0.0625 survives with four decimals, but would become 0.06 with two.
    ed->setDecimals(4);
    ed->setRange(0, 100);
    ed->setValue(margin);
    lay->addRow(QStringLiteral("Snap Margin"), ed);
    // Close has the reject role, so it ends the dialog like Cancel and leaves margin unchanged.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, &dlg);
    dlg.setProperty("helpContext", kAlignmentHelp);
    AddHelpButton(buttons, kAlignmentHelp);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addRow(buttons);
    // With the old value selected and focused, typing replaces it straight away.
    ed->selectAll();
    ed->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    margin = ed->value();
    return true;
}
