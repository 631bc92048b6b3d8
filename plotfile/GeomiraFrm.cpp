/*
 * Builds and runs the modal options dialog of one plot object. The constructor copies the object
 * into the fields and connects the signals last. From then on Apply carries values back, in a
 * fixed order: complete the file name, check the fields, load the plot, store the settings,
 * redraw, refresh the read-only view. The object holds its scales and margins in inch terms, and
 * two factors of 1 or 2.54 convert them on the way in and out. Closing stores nothing and only
 * decides between OK and cancel. EditGeomiraOptions ties the dialog to the page by supplying the
 * redraw callback.
 */
#include "plotfile/GeomiraFrm.h"
#include "foundation/ui/DialogFields.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "foundation/HelpPages.h"
#include "pagelayout/FitFormDlg.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTricks.h"
#include "plotfile/PlotStream.h"
#include "plotfile/QWGeomira.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qw {

namespace {

constexpr int kHelpContext = HelpTopic(9521);

// Writes the user's decimal separator, since Value reads the same field back by the user's locale.
// With a comma locale, 2.5 at 6 decimals becomes 2,500000.
QString Fixed(double v, int decimals)
{
    QString s = plat::FloatToFixed(v, decimals);
    s.replace(QLatin1Char('.'), plat::UserLocale::current().decimalSeparator);
    return s;
}

// A field's number as the user typed it: no group separators, a lone ','
// or '.' is the decimal point.
bool Value(const QLineEdit* e, double& v) { return plat::UserLocale::current().parseTyped(e->text(), v); }

// The fallback matters for fields that CheckFields passes over, such as the scales in an automatic
// mode: text there that is no number leaves the stored value as it was.
double ValueOr(const QLineEdit* e, double fallback)
{
    double v = 0;
    return Value(e, v) ? v : fallback;
}

} // namespace

// The object and the layer tree are held by reference and pointer, so both must outlive the
// dialog. m_loading stays true until the fields are filled.
TGeomiraFrm::TGeomiraFrm(TQWGeomira& object, const TLayerTree* layers, int pageUnits, QWidget* parent)
    : QDialog(parent), m_object(object), m_layers(layers)
{
    Pages = new QTabWidget(this);
    auto* page = new QWidget;
    Pages->addTab(page, QStringLiteral("Geomira (*.Gm6)"));

    auto* scaling = new QGroupBox(QStringLiteral("Scaling"));
    BestFitRb = new QRadioButton(QStringLiteral("Best Fit (Equal)"));
    StretchRb = new QRadioButton(QStringLiteral("Stretch"));
    CustomRb = new QRadioButton(QStringLiteral("Custom - Units /"));
    auto* scaleGroup = new QButtonGroup(scaling);
    for (QRadioButton* b : {BestFitRb, StretchRb, CustomRb})
        scaleGroup->addButton(b);
    XScaleEd = new QLineEdit;
    YScaleEd = new QLineEdit;
    ExagEd = new QLineEdit;
    UnitsCb = new QComboBox;
    UnitsCb->addItems({QStringLiteral("Inch"), QStringLiteral("Centimeter")});
    CurrentViewMemo = new QPlainTextEdit(QStringLiteral("No File Loaded"));
    CurrentViewMemo->setReadOnly(true);
    auto* sg = new QGridLayout(scaling);
    sg->addWidget(BestFitRb, 0, 0);
    sg->addWidget(StretchRb, 1, 0);
    sg->addWidget(CustomRb, 2, 0);
    sg->addWidget(UnitsCb, 2, 1);
    const char* labels[] = {"Easting (X)", "Northing (Y)", "Exaggeration"};
    QLineEdit* edits[] = {XScaleEd, YScaleEd, ExagEd};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(labels[i]));
        m_scaleLabels << l;
        sg->addWidget(l, 3 + i, 0);
        sg->addWidget(edits[i], 3 + i, 1);
    }
    sg->addWidget(new QLabel(QStringLiteral("Current View")), 0, 2);
    sg->addWidget(CurrentViewMemo, 1, 2, 5, 1);

    auto* additional = new QGroupBox(QStringLiteral("Additional"));
    ClipCb = new QCheckBox(QStringLiteral("Clipping"));
    MonoCb = new QCheckBox(QStringLiteral("Force Black/White"));
    HMarginEd = new QLineEdit;
    VMarginEd = new QLineEdit;
    FixedPatternCb = new QCheckBox(QStringLiteral("Fixed Pattern Scaling"));
    PatternXEd = new QLineEdit;
    PatternYEd = new QLineEdit;
    auto* af = new QFormLayout(additional);
    af->addRow(ClipCb);
    af->addRow(MonoCb);
    af->addRow(QStringLiteral("Left Margin/Offset"), HMarginEd);
    af->addRow(QStringLiteral("Bottom Margin/Offset"), VMarginEd);
    af->addRow(FixedPatternCb);
    af->addRow(QStringLiteral("Horizontal Factor"), PatternXEd);
    af->addRow(QStringLiteral("Vertical Factor"), PatternYEd);

    auto* fileBox = new QGroupBox(QStringLiteral("Geomira File"));
    PfwFilenameEd = new QLineEdit;
    PfwFilenameEd->setObjectName(QStringLiteral("PfwFilenameEd"));
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    // These two radio buttons need no button group: they exclude each other because the file box
    // is their common parent.
    EmbedRb = new QRadioButton(QStringLiteral("Embed"));
    LinkRb = new QRadioButton(QStringLiteral("Link"));
    auto* fl = new QGridLayout(fileBox);
    fl->addWidget(PfwFilenameEd, 0, 0, 1, 2);
    fl->addWidget(browse, 0, 2);
    fl->addWidget(EmbedRb, 1, 0);
    fl->addWidget(LinkRb, 1, 1);

    auto* layerBox = new QGroupBox(QStringLiteral("Layer"));
    LayerList = new QListWidget;
    (new QVBoxLayout(layerBox))->addWidget(LayerList);

    auto* grid = new QGridLayout(page);
    grid->addWidget(scaling, 0, 0, 1, 2);
    grid->addWidget(additional, 1, 0);
    grid->addWidget(layerBox, 1, 1);
    grid->addWidget(fileBox, 2, 0, 1, 2);

    Pen = new TPenOptions;
    Pages->addTab(Pen, QStringLiteral("Outline"));
    Fill = new TBrushOptions;
    Pages->addTab(Fill, QStringLiteral("&Fill (Background)"));

    ApplyBtn = new QPushButton(QStringLiteral("Apply"));
    ApplyBtn->setDefault(true);
    CloseBtn = new QPushButton(QStringLiteral("Close"));
    auto* help = new QPushButton(QStringLiteral("Help"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ApplyBtn);
    buttons->addWidget(CloseBtn);
    buttons->addWidget(help);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addLayout(buttons);

    // Showing.
    m_marginFactor = pageUnits == 1 ? 2.54 : 1;
    // Scales are stored per inch and divided for display: 254 per inch shows as 100 per
    // centimetre. The margins go the other way, by multiplication, because they are lengths: 1
    // inch shows as 2.54. The margin factor follows the page's units and the scale factor the
    // object's own, so the two can differ.
    m_unitFactor = object.Units == 1 ? 2.54 : 1;
    m_unitName = object.Units == 1 ? QStringLiteral("CM's") : QStringLiteral("Inches");
    PfwFilenameEd->setText(object.PlotName);
    (object.Embedded ? EmbedRb : LinkRb)->setChecked(true);
    // Two flags hold three choices: AutoScale with EqualScale is best fit, AutoScale alone is
    // stretch, and without AutoScale the scales are custom whatever EqualScale says. Apply writes
    // the same mapping back.
    if (object.AutoScale)
        (object.EqualScale ? BestFitRb : StretchRb)->setChecked(true);
    else
        CustomRb->setChecked(true);
    XScaleEd->setText(Fixed(object.XScale / m_unitFactor, 6));
    YScaleEd->setText(Fixed(object.YScale / m_unitFactor, 6));
    HMarginEd->setText(Fixed(object.HMargin * m_marginFactor, 6));
    VMarginEd->setText(Fixed(object.VMargin * m_marginFactor, 6));
    ExagEd->setText(Fixed(object.VertExag, 6));
    UnitsCb->setCurrentIndex(object.Units == 1 ? 1 : 0);
    ClipCb->setChecked(object.Clip);
    MonoCb->setChecked(object.Monochrome);
    FixedPatternCb->setChecked(object.FixedPattern);
    PatternXEd->setText(Fixed(object.PatternFactorX, 2));
    PatternYEd->setText(Fixed(object.PatternFactorY, 2));
    LoadFillFrame(*Fill, object);
    LoadPenFrame(*Pen, object.Pen);
    // Without a layer tree the list stays empty, no row is current, and Apply leaves LayerId
    // unchanged.
    if (layers) {
        for (const TLayerNode& n : layers->Nodes) {
            auto* item = new QListWidgetItem(n.Text, LayerList);
            // The id travels with the row, so Apply reads it back without looking the layer up by
            // its text.
            item->setData(Qt::UserRole, n.Id);
            if (n.Id == object.LayerId)
                LayerList->setCurrentItem(item);
        }
    }
    Pages->setCurrentIndex(0);
    // Must come before FillCurrentView, which returns at once while loading. UpdateEnabled is
    // called by hand because the toggled signals are not connected yet.
    m_loading = false;
    FillCurrentView();
    UpdateEnabled();

    // textEdited comes from typing only, not from setText, so the fields that ScaleEdited writes
    // do not call it again.
    for (QLineEdit* e : {XScaleEd, YScaleEd, ExagEd})
        connect(e, &QLineEdit::textEdited, this, [this, e] { ScaleEdited(e); });
    // Switching a radio button fires toggled for the one left as well as the one chosen. The
    // handler just reads the current state, so running twice gives the same result.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{BestFitRb, StretchRb, CustomRb, FixedPatternCb,
                                                                      EmbedRb, LinkRb})
        connect(b, &QAbstractButton::toggled, this, [this] {
            UpdateEnabled();
            FillCurrentView();
        });
    // The scale fields keep their text, so the same number is now read in the new unit: 100 is
    // stored as 100 under inches and as 254 under centimetres. The view restates the object's
    // stored scales at once.
    connect(UnitsCb, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_unitFactor = i == 1 ? 2.54 : 1;
        m_unitName = i == 1 ? QStringLiteral("CM's") : QStringLiteral("Inch");
        FillCurrentView();
    });
    // editingFinished also fires when the field merely loses focus, so only a name the user has
    // changed starts an Apply. The modified flag is cleared first: a warning shown by Apply takes
    // the focus away, and with the flag still set that would start a second Apply.
    connect(PfwFilenameEd, &QLineEdit::editingFinished, this, [this] {
        if (!m_loading && PfwFilenameEd->isModified()) {
            PfwFilenameEd->setModified(false);
            Apply();
        }
    });
    connect(browse, &QToolButton::clicked, this, [this] {
        // The dialog starts beside the page's document, where a name typed
        // into the field lies.
        const QString f = AskOpenFileName(this, QString(), qw::FileDialogStart(PfwFilenameEd->text()),
                                          QStringLiteral("Geomira (*.gm6);;All Files (*.*)"));
        if (!f.isEmpty()) {
            // setText clears the modified flag, so leaving the field later does not load the
            // chosen file again.
            PfwFilenameEd->setText(f);
            Apply();
        }
    });
    connect(ApplyBtn, &QPushButton::clicked, this, [this] { Apply(); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
}

// The state set here is more than looks: CheckFields skips a disabled pattern factor, so
// unreadable text in it cannot block Apply while fixed pattern scaling is off.
void TGeomiraFrm::UpdateEnabled()
{
    const bool custom = CustomRb->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(XScaleEd), static_cast<QWidget*>(YScaleEd), static_cast<QWidget*>(ExagEd)})
        w->setEnabled(custom);
    for (QLabel* l : m_scaleLabels)
        l->setEnabled(custom);
    PatternXEd->setEnabled(FixedPatternCb->isChecked());
    PatternYEd->setEnabled(FixedPatternCb->isChecked());
    PfwFilenameEd->setEnabled(LinkRb->isChecked());
}

// Keeps exaggeration = X scale / Y scale. Typing an exaggeration recomputes Y from X: X 100 and
// exaggeration 5 give Y 20. Typing either scale recomputes the exaggeration: Y changed to 50 gives
// 2. A half-typed number or a zero divisor leaves the other fields alone.
void TGeomiraFrm::ScaleEdited(QLineEdit* which)
{
    if (m_linking)
        return;
    m_linking = true;
    double x = 0, y = 0, e = 0;
    if (which == ExagEd) {
        if (Value(ExagEd, e) && e != 0 && Value(XScaleEd, x))
            YScaleEd->setText(Fixed(x / e, 6));
    } else if (Value(XScaleEd, x) && Value(YScaleEd, y) && y != 0) {
        ExagEd->setText(Fixed(x / y, 6));
    }
    m_linking = false;
}

// The mode comes from the radio buttons, but the scales come from the object, so numbers typed
// into the fields show up here only after Apply.
void TGeomiraFrm::FillCurrentView()
{
    if (m_loading)
        return;
    if (LinkRb->isChecked() && !QFileInfo::exists(PfwFilenameEd->text())) {
        CurrentViewMemo->setPlainText(QStringLiteral("File Not Loaded"));
        return;
    }
    const QString mode = BestFitRb->isChecked() ? QStringLiteral("Best Fit")
                         : StretchRb->isChecked() ? QStringLiteral("Stretch")
                                                  : QStringLiteral("Custom");
    QStringList lines{mode, QString(), QStringLiteral("Scale in Units/%1").arg(m_unitName),
                      QStringLiteral("X Scale = %1").arg(Fixed(m_object.XScale / m_unitFactor, 6)),
                      QStringLiteral("Y Scale = %1").arg(Fixed(m_object.YScale / m_unitFactor, 6)), QString(),
                      QStringLiteral("Vert. Exag. = %1").arg(Fixed(m_object.VertExag, 4))};
    CurrentViewMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

// An object that has its embedded copy and stays embedded ignores the name field, so the answer is
// false whatever the field holds. Names differing only in case count as the same plot.
bool TGeomiraFrm::NamesAnotherPlot() const
{
    return (LinkRb->isChecked() || m_object.WorkingFile.isEmpty()) &&
           PfwFilenameEd->text().trimmed().compare(m_object.PlotName, Qt::CaseInsensitive) != 0;
}

QString TGeomiraFrm::DrawnFile() const
{
    // A new object to be embedded has no copy yet: the named file is the
    // one that will be copied and drawn.
    if (LinkRb->isChecked() || m_object.WorkingFile.isEmpty())
        return PfwFilenameEd->text();
    return m_object.WorkingFile;
}

// Stops at the first failure, so one warning is shown at a time. The version check comes last
// because it reads the plot file, by which time a newly named file has passed the checks on its
// name.
bool TGeomiraFrm::CheckFields(bool checkVersion)
{
    // Every field checked lies on the first page, which must be in front before the field can take
    // the focus. The false result lets callers refuse and return in one statement.
    auto refuse = [this](QLineEdit* field, const QString& text) {
        Pages->setCurrentIndex(0);
        field->selectAll();
        field->setFocus();
        qw::ShowWarning(text);
        return false;
    };
    if (LinkRb->isChecked() && !QFileInfo::exists(PfwFilenameEd->text()))
        return refuse(PfwFilenameEd, QStringLiteral("Invalid filename."));
    // Another plot is read only when it is a file: a folder, a pipe or a
    // device is refused by name before anything opens it (the load rule of
    // the file dialogs, which a typed name obeys as the "..." button's
    // does). The plot the object has is read as it is.
    if (NamesAnotherPlot() && QFileInfo::exists(PfwFilenameEd->text()) && !OpenSourceAccepted(PfwFilenameEd->text())) {
        Pages->setCurrentIndex(0);
        PfwFilenameEd->selectAll();
        PfwFilenameEd->setFocus();
        return false;
    }
    if (CustomRb->isChecked()) {
        for (QLineEdit* e : {XScaleEd, YScaleEd, ExagEd}) {
            double v = 0;
            // Written as a negated comparison so that a NaN is refused along with zero and
            // negative numbers.
            if (!Value(e, v) || !(v > 0))
                return refuse(e, QStringLiteral("Must be greater than 0."));
        }
    }
    // A margin or factor that is empty or no number is refused by name, as
    // every number field is, never replaced by the old value without a word.
    for (QLineEdit* e : {HMarginEd, VMarginEd, PatternXEd, PatternYEd}) {
        double v = 0;
        if (!e->isEnabled() || Value(e, v))
            continue;
        const QString typed = e->text().trimmed();
        const QString why = NumberFieldRefusal(typed.isEmpty() ? TNumberFault::Empty : TNumberFault::NotANumber, typed,
                                               NumberFieldTakes(false, std::nullopt, std::nullopt));
        return refuse(e, QStringLiteral("%1: %2").arg(FieldCaption(e), why));
    }
    if (checkVersion) {
        // Tests the file that will be drawn, which for an embedded object is its working copy and
        // not the name in the field.
        const QString file = DrawnFile();
        if (pfw::PlotFileVersion(file) != pfw::CurrentVersion()) {
            PfwFilenameEd->setFocus();
            qw::ShowWarning(file + QStringLiteral(" is not a current version Geomira file.") +
                        QStringLiteral("\r\n\r\nOpen in Geomira2D to convert."));
            return false;
        }
    }
    return true;
}

// The plot is loaded before any setting is stored, so a failed check or a plot file error returns
// with scales, margins, fill and pen as they were.
bool TGeomiraFrm::Apply()
{
    // A plot file name typed without a folder lies beside the page's
    // document, as the name the "..." button's dialog gives has its folder.
    if (NamesAnotherPlot()) {
        // Done before the checks, so that the existence test, the version test and the load all
        // see the same full name.
        const QString file = qw::TypedBesideDocument(PfwFilenameEd->text());
        if (file != PfwFilenameEd->text())
            PfwFilenameEd->setText(file);
    }
    if (!CheckFields(true))
        return false;
    try {
        // An object with an embedded copy is loaded under its own PlotName; the field's name
        // counts only when linking or when no copy exists yet.
        m_object.LoadPlotFile(LinkRb->isChecked() || m_object.WorkingFile.isEmpty() ? PfwFilenameEd->text()
                                                                                    : m_object.PlotName);
        m_object.SetEmbedded(EmbedRb->isChecked());
    } catch (const pfw::EPlotFileError& e) {
        qw::ShowWarning(e.message());
        return false;
    }
    m_object.AutoScale = BestFitRb->isChecked() || StretchRb->isChecked();
    m_object.EqualScale = BestFitRb->isChecked();
    // The fallback is divided by the unit factor because the product multiplies it back, which
    // returns the stored scale even after the units were switched.
    m_object.XScale = ValueOr(XScaleEd, m_object.XScale / m_unitFactor) * m_unitFactor;
    m_object.YScale = ValueOr(YScaleEd, m_object.YScale / m_unitFactor) * m_unitFactor;
    m_object.Units = std::uint8_t(UnitsCb->currentIndex() == 1 ? 1 : 0);
    m_object.Clip = ClipCb->isChecked();
    m_object.Monochrome = MonoCb->isChecked();
    // The reverse of the display conversion: 2.54 typed on a centimetre page is stored as 1.
    m_object.HMargin = ValueOr(HMarginEd, m_object.HMargin * m_marginFactor) / m_marginFactor;
    m_object.VMargin = ValueOr(VMarginEd, m_object.VMargin * m_marginFactor) / m_marginFactor;
    m_object.VertExag = ValueOr(ExagEd, m_object.VertExag);
    m_object.SetFixedPattern(FixedPatternCb->isChecked());
    m_object.SetPatternFactorX(ValueOr(PatternXEd, m_object.PatternFactorX));
    m_object.SetPatternFactorY(ValueOr(PatternYEd, m_object.PatternFactorY));
    StoreFillFrame(*Fill, m_object);
    StorePenFrame(*Pen, m_object.Pen);
    if (QListWidgetItem* item = LayerList->currentItem())
        m_object.LayerId = item->data(Qt::UserRole).value<int>();
    m_object.Changed = true;
    // The drawing fits the automatic scales to the box: the view shows them
    // as drawn.
    if (Redraw)
        Redraw();
    // Must follow Redraw, as the view reads the object's scales. The scale fields themselves keep
    // what was typed.
    FillCurrentView();
    return true;
}

// An object without a file is cancelled with no warning, since the field checks are then not run.
// Nothing is stored here: field edits made since the last Apply are lost even when the result is
// OK.
bool TGeomiraFrm::CloseAccepted() { return m_object.HasFile() && CheckFields(false); }

// QDialog sends Escape and the close box through reject, so this one override decides the result
// for them and for the Close button.
void TGeomiraFrm::reject()
{
    // Closing by the button, the close box or Escape: OK when the object
    // has its file and the fields pass.
    if (CloseAccepted())
        QDialog::accept();
    else
        QDialog::reject();
}

// Apply writes straight into the object, so a false result does not undo what was applied before
// the dialog closed.
bool EditGeomiraOptions(const QString& caption, const TPoint& screenPoint, TQWGeomira& object,
                        const TLayerTree* layers, int pageUnits)
{
    TGeomiraFrm dlg(object, layers, pageUnits, QApplication::activeWindow());
    // Apply redraws the page and then the object: an object the plot tool is
    // placing is not on the page before the dialog closes, and is drawn over
    // the page all the same.
    dlg.Redraw = [&object] {
        const TOptionsHost& host = OptionsHost();
        if (host.RedrawPage)
            host.RedrawPage();
        TQWPage* page = OptionsHostPage();
        // Without a page the object counts as not placed and is drawn by itself. One that is on
        // the page was drawn with it just before.
        const bool onPage = page && page->Objects.IndexOf(&object) >= 0;
        if (host.DrawObject && !onPage)
            host.DrawObject(object);
    };
    dlg.setWindowTitle(caption);
    dlg.adjustSize(); // its size is known before it is fitted to the work area
    dlg.move(screenPoint.x, screenPoint.y);
    FitFormToWorkArea(&dlg);
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qw
