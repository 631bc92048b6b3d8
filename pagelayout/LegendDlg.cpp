/*
 * Edits one legend of the page in a dialog with three pages and writes the result back to the
 * legend it was given by reference. LoadFromObject fills the controls from the legend;
 * StoreToObject first runs Validate, then hands the table to the legend, and only then copies the
 * other fields and redraws. Apply and the choice of a file both go through StoreToObject, while
 * closing goes through reject, which decides between accepted and cancelled. Lengths pass through
 * Factor in both directions, so it must be set before the first load. The last functions install
 * the search dialog for a missing table and run the options dialog at a point.
 */
#include "pagelayout/LegendDlg.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "platform/Responder.h"

#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWDefaults.h"
#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qw {

const char* const kLegendTableFilter =
    "Terravex + Corvane (*.tab *.key);;Terravex Table (*.tab);;Corvane Key Words (*.key);;All Files (*)";

namespace {
// The range admits zero and negative numbers, so such an entry stays in the field until Validate
// refuses it with a message.
TRealSpinBox* Length()
{
    auto* s = new TRealSpinBox;
    s->setRange(-1000, 1000);
    s->setDecimals(2);
    return s;
}
} // namespace

TLegendDlg::TLegendDlg(const QString& kind, TQWLegend& legend, const TLayerTree* layers, QWidget* parent)
    : QDialog(parent), m_legend(legend), m_layers(layers)
{
    const bool pattern = kind == QLatin1String("Pattern");
    setWindowTitle(pattern ? QStringLiteral("Pattern Legend Options") : kind + QStringLiteral(" Legend Options"));
    SetDialogHelp(this, nullptr, kLegendOptionsHelp);
    Pages = new QTabWidget;

    auto* settings = new QWidget;
    auto* form = new QFormLayout(settings);
    FileGroup = new QGroupBox(pattern ? QStringLiteral("Stratigraphy. Lithology or Pattern Index File")
                                      : kind + QStringLiteral(" Index or ") + kind + QStringLiteral(" Range File"));
    auto* fileRow = new QHBoxLayout(FileGroup);
    FileEdit = new QLineEdit;
    BrowseBtn = new QPushButton(QStringLiteral("..."));
    Embed = new QRadioButton(QStringLiteral("Embed"));
    Link = new QRadioButton(QStringLiteral("Link"));
    fileRow->addWidget(FileEdit);
    fileRow->addWidget(BrowseBtn);
    fileRow->addWidget(Embed);
    fileRow->addWidget(Link);
    form->addRow(FileGroup);
    Columns = new TIntSpinBox;
    Columns->setRange(-1000, 1000);
    form->addRow(QStringLiteral("Columns per row"), Columns);
    EntryHeight = Length();
    EntryWidth = Length();
    HeightLabel = new QLabel(pattern ? QStringLiteral("Pattern  Height") : kind + QStringLiteral(" Height"));
    WidthLabel = new QLabel(pattern ? QStringLiteral("Pattern Width") : kind + QStringLiteral(" Width"));
    form->addRow(HeightLabel, EntryHeight);
    form->addRow(WidthLabel, EntryWidth);
    VMargin = Length();
    HMargin = Length();
    form->addRow(QStringLiteral("Vertical Margin"), VMargin);
    form->addRow(QStringLiteral("Horizontal Margin"), HMargin);
    Layer.Build(form);
    Pages->addTab(settings, QStringLiteral("Settings"));

    AddControlsPage(Pages, Font, QStringLiteral("Font"));
    AddControlsPage(Pages, Pen, QStringLiteral("Outline"));

    BuildApplyCloseRow(this, Pages, ApplyBtn, CloseBtn, [this] { StoreToObject(); });
    // The signal comes only when the button's state changes. A legend whose state matches the
    // button's present one raises none, so LoadFromObject sets both controls itself.
    connect(Link, &QRadioButton::toggled, this, [this](bool on) {
        FileEdit->setEnabled(on);
        BrowseBtn->setEnabled(on);
    });
    // Choosing a file applies the dialog at once.
    ChooseFile = [this](const QString& current) {
        return AskOpenFileName(this, QString(), current, QString::fromLatin1(kLegendTableFilter));
    };
    connect(BrowseBtn, &QPushButton::clicked, this, [this] {
        // The dialog starts beside the page's document, where a name typed
        // into the field lies.
        const QString chosen = ChooseFile ? ChooseFile(FileDialogStart(FileEdit->text())) : QString();
        // A cancelled dialog gives an empty name; that and a name that does not exist leave the
        // field and the legend as they were.
        if (chosen.isEmpty() || !QFileInfo::exists(chosen))
            return;
        // A device or a pipe is never a table: it is refused by name.
        QString why;
        if (!plat::IsRegularFile(chosen, &why)) {
            ShowWarning(why);
            return;
        }
        FileEdit->setText(chosen);
        StoreToObject();
    });
    // Stored lengths are whole hundredths, shown multiplied by Factor. With Units 1 a stored 50 is
    // shown as 50 * 2.54 / 100 = 1.27, and otherwise as 0.50.
    Factor = DrawDefaults().Units == 1 ? 2.54 : 1.0;
    Pages->setCurrentIndex(0);
    LoadFromObject();
}

void TLegendDlg::LoadFromObject()
{
    // While this is set StoreToObject returns at once, so a signal raised by filling the fields
    // cannot write a half-loaded dialog back into the legend.
    m_loading = true;
    FileEdit->setText(m_legend.FileName);
    (m_legend.Embedded ? Embed : Link)->setChecked(true);
    FileEdit->setEnabled(!m_legend.Embedded);
    BrowseBtn->setEnabled(!m_legend.Embedded);
    Columns->setValue(m_legend.Columns);
    EntryHeight->setValue(m_legend.EntryHeight * Factor / 100);
    EntryWidth->setValue(m_legend.EntryWidth * Factor / 100);
    VMargin->setValue(m_legend.VMargin * Factor / 100);
    HMargin->setValue(m_legend.HMargin * Factor / 100);
    Font.Load(m_legend.Font);
    Pen.Load(m_legend.Pen);
    Layer.Load(m_layers, m_legend.LayerId);
    m_loading = false;
}

// Answers the same question as Validate without a message, a change of focus or a changed field,
// so reject can ask it quietly. The typed name is resolved beside the document only for the test.
bool TLegendDlg::valid() const
{
    if (Link->isChecked() && !plat::IsRegularFile(TypedBesideDocument(FileEdit->text())))
        return false;
    return Columns->value() > 0 && EntryWidth->value() > 0 && EntryHeight->value() > 0 && VMargin->value() >= 0 &&
           HMargin->value() >= 0;
}

bool TLegendDlg::Validate()
{
    // Shows the first page before giving the focus, since a control on a hidden page cannot show
    // it, and selects the entry so that typing replaces it. It returns false so that each check
    // can return its result directly.
    auto fail = [this](QWidget* control, const char* text) {
        Pages->setCurrentIndex(0);
        control->setFocus();
        if (auto* s = qobject_cast<QAbstractSpinBox*>(control))
            s->selectAll();
        else if (auto* e = qobject_cast<QLineEdit*>(control))
            e->selectAll();
        ShowWarning(QString::fromLatin1(text));
        return false;
    };
    // A table named without a folder is the file beside the page's
    // document.
    if (Link->isChecked()) {
        // The full name is put back into the field because StoreToObject passes the field's text,
        // not this local value, to the legend.
        const QString file = TypedBesideDocument(FileEdit->text());
        if (file != FileEdit->text())
            FileEdit->setText(file);
    }
    QString why;
    // A name that exists but is no regular file gets its own reason here; a name that does not
    // exist falls through to the next check and its fixed message.
    if (Link->isChecked() && QFileInfo::exists(FileEdit->text()) && !plat::IsRegularFile(FileEdit->text(), &why)) {
        Pages->setCurrentIndex(0);
        FileEdit->setFocus();
        FileEdit->selectAll();
        ShowWarning(why);
        return false;
    }
    if (Link->isChecked() && !QFileInfo::exists(FileEdit->text()))
        return fail(FileEdit, "Select a Legend Table.");
    if (Columns->value() <= 0)
        return fail(Columns, "The Column Count must be greater than 0.");
    if (EntryWidth->value() <= 0)
        return fail(EntryWidth, "The Width must be greater than 0.");
    if (EntryHeight->value() <= 0)
        return fail(EntryHeight, "The Height must be greater than 0.");
    if (VMargin->value() < 0)
        return fail(VMargin, "The Vertical Margin cannot be less than 0.");
    if (HMargin->value() < 0)
        return fail(HMargin, "The Horizontal Margin cannot be less than 0.");
    return true;
}

bool TLegendDlg::StoreToObject()
{
    if (m_loading || !Validate())
        return false;
    // A table that is refused changes nothing: the legend keeps its table,
    // its entries and its embedded bytes, and the dialog stays open.
    QString why;
    // The table comes before the other fields because it is the step that can still fail after
    // Validate; nothing else has been written when it does.
    if (!m_legend.ApplyTable(FileEdit->text(), Embed->isChecked(), why)) {
        Pages->setCurrentIndex(0);
        ShowWarning(why);
        return false;
    }
    m_legend.Columns = Columns->value();
    // Rounding to whole hundredths can shift a length slightly. With Factor 2.54 a typed 1.25
    // gives 49.21, is stored as 49 and is shown as 1.24 at the next load.
    m_legend.EntryHeight = plat::RoundHalfEven(EntryHeight->value() * 100 / Factor);
    m_legend.EntryWidth = plat::RoundHalfEven(EntryWidth->value() * 100 / Factor);
    m_legend.VMargin = plat::RoundHalfEven(VMargin->value() * 100 / Factor);
    m_legend.HMargin = plat::RoundHalfEven(HMargin->value() * 100 / Factor);
    Font.Store(m_legend.Font);
    Pen.Store(m_legend.Pen);
    // With no layer selected the legend keeps the layer it has.
    if (Layer.Combo->currentIndex() >= 0)
        m_legend.LayerId = Layer.SelectedId();
    // The mark is set before Redraw, so the repaint already finds the legend changed.
    m_legend.Changed = true;
    if (Redraw)
        Redraw();
    return true;
}

void TLegendDlg::reject()
{
    // Closing counts as accepted when the legend has its table and the fields hold usable values,
    // so the caller can tell a finished legend from an abandoned one. The fields are not stored
    // here; that is the work of Apply.
    if (m_legend.TableAvailable() && valid())
        accept();
    else
        QDialog::reject();
}

void InstallLegendFileSearchDialog(QWidget* owner)
{
    // The function handed over keeps the plain pointer to the owner and runs later, so the owner
    // must live as long as the search stays installed.
    SetLegendFileSearch([owner](const QString& missing) {
        // Nobody to answer in an unattended run: the name stays as it is
        // (and the table is reported as missing).
        if (!plat::CurrentResponder().interactive())
            return missing;
        const QFileInfo info(missing);
        return AskOpenFileName(owner, QString(), QString(), QStringLiteral("Pattern Legend (*.tab);;All Files (*)"),
                               [info](QFileDialog& dialog) {
                                   dialog.setDefaultSuffix(QStringLiteral("tab"));
                                   dialog.setOption(QFileDialog::DontUseNativeDialog, true);
                                   // A folder that is gone leaves the dialog's own starting
                                   // folder. The folder is set before the name, which is looked up
                                   // within it.
                                   if (info.dir().exists())
                                       dialog.setDirectory(info.dir());
                                   dialog.selectFile(info.fileName());
                               });
    });
}

bool ShowLegendOptions(const QString& kind, const TPoint& screenPoint, TQWLegend& legend, const TLayerTree* layers,
                       QWidget* owner)
{
    TLegendDlg dlg(kind, legend, layers, owner);
    // Redraw is set and the size settled before the dialog runs, since Apply needs the first and
    // placing it at the point needs the second.
    dlg.Redraw = RedrawPageAndObject(legend);
    dlg.adjustSize();
    return ExecOptionsAt(dlg, screenPoint);
}

} // namespace qw
