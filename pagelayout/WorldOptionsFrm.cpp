/*
 * Shows a world raster's scale, margins, files, pen and layer in a dialog and writes them into the
 * object when Apply is pressed. The constructor builds the controls, fills them from the object
 * and connects the signals last. A changed file name goes through filesChanged to AutoScale, which
 * proposes a scale from the extent the two files give. Apply stores only after check has passed,
 * and done runs check again to choose the dialog's result. Stored and shown numbers differ by two
 * unit factors, so loading and storing must use the same ones.
 */
#include "pagelayout/WorldOptionsFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "pagelayout/FitFormDlg.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/RasterOptionsFrm.h"
#include "pagelayout/RasterTools.h"
#include "foundation/HelpPages.h"
#include "pagelayout/QWTricks.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qw {

namespace {
constexpr int kWorldHelp = HelpTopic(9523);

// An empty name and the name of a folder both count as no file.
bool IsFile(const QString& name) { return !name.isEmpty() && QFileInfo(name).isFile(); }
} // namespace

TWorldOptionsFrm::TWorldOptionsFrm(TQWWorldRaster& object, const TLayerTree& layers, int pageUnits, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    setWindowTitle(QStringLiteral("World Options"));
    // Margins are stored in inches and shown in centimetres when pageUnits is 1: a stored 0.5
    // appears as 1.27, and Apply divides by the same factor to get 0.5 back.
    m_marginFactor = pageUnits == 1 ? 2.54 : 1.0;
    // The object keeps its scale per inch, the field shows it per chosen unit: with centimetres a
    // stored 254 is shown as 100, and Apply multiplies 100 back to 254.
    m_unitFactor = object.Units == 1 ? 2.54 : 1.0;
    auto* top = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    top->addWidget(Pages);

    auto* raster = new QWidget(Pages);
    auto* rl = new QVBoxLayout(raster);
    auto* scaling = new QGroupBox(QStringLiteral("Scaling"), raster);
    auto* sl = new QHBoxLayout(scaling);
    ScaleEdit = new TRealSpinBox(scaling);
    // Set before the range, because a Qt double spin box rounds its limits to the decimals in
    // force; with the usual two, the minimum would become 0.
    ScaleEdit->setDecimals(6);
    ScaleEdit->setRange(0.000001, 1e12);
    ScaleEdit->setValue(0.000001);
    UnitList = new QComboBox(scaling);
    UnitList->addItems({QStringLiteral("Inch"), QStringLiteral("Centimeter")});
    AutoScaleButton = new QPushButton(QStringLiteral("Auto Scale"), scaling);
    AutoScaleButton->setEnabled(false);
    sl->addWidget(ScaleEdit);
    sl->addWidget(new QLabel(QStringLiteral("Units"), scaling));
    sl->addWidget(new QLabel(QStringLiteral("per"), scaling));
    sl->addWidget(UnitList);
    sl->addWidget(AutoScaleButton);
    rl->addWidget(scaling);

    rl->addWidget(BuildMarginsGroup(raster, HorzEdit, VertEdit));

    auto* files = new QGroupBox(QStringLiteral("Files"), raster);
    auto* fl = new QFormLayout(files);
    PictureEdit = new QLineEdit(files);
    WorldEdit = new QLineEdit(files);
    auto* pictureBrowse = new QPushButton(QStringLiteral("..."), files);
    auto* worldBrowse = new QPushButton(QStringLiteral("..."), files);
    auto* pictureRow = new QHBoxLayout;
    pictureRow->addWidget(PictureEdit);
    pictureRow->addWidget(pictureBrowse);
    auto* worldRow = new QHBoxLayout;
    worldRow->addWidget(WorldEdit);
    worldRow->addWidget(worldBrowse);
    fl->addRow(QStringLiteral("Picture"), pictureRow);
    fl->addRow(QStringLiteral("World"), worldRow);
    fl->addRow(BuildEmbedLinkRow(files, Embed, Link));
    rl->addWidget(files);
    rl->addWidget(BuildLayerGroup(raster, LayerList));
    Pages->addTab(raster, QStringLiteral("Raster"));
    QPushButton* help =
        BuildOutlineAndButtons(this, Pages, top, Outline, ApplyButton, CancelButton, QStringLiteral("Cancel"));

    // The scale field holds as many characters as letters "O" fit in it.
    const int letters = ScaleEdit->width() / std::max(1, QFontMetrics(ScaleEdit->font()).horizontalAdvance(QLatin1Char('O')));
    ScaleEdit->findChild<QLineEdit*>()->setMaxLength(letters + 1);

    // Showing.
    PictureEdit->setText(object.PictureName);
    WorldEdit->setText(object.WorldName);
    (object.WorldEmbedded ? Embed : Link)->setChecked(true);
    UnitList->setCurrentIndex(object.Units == 1 ? 1 : 0);
    ScaleEdit->setValue(object.Scale / m_unitFactor);
    HorzEdit->setValue(object.HMargin * m_marginFactor);
    VertEdit->setValue(object.VMargin * m_marginFactor);
    Outline->SetPen(object.Pen.color, object.Pen.style, object.Pen.width);
    FillLayerList(LayerList, layers, object.LayerId);
    updateEnabled();
    AutoScaleButton->setEnabled(false);
    Pages->setCurrentIndex(0);
    // The signals are connected only below this point, so filling the controls runs no handler and
    // the stored scale isn't replaced by an automatic one. From here on the flag is raised only
    // inside Apply.
    m_loading = false;

    // The number in the scale field is read in the new unit, not converted.
    connect(UnitList, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_unitFactor = index == 1 ? 2.54 : 1.0; });
    connect(Embed, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(PictureEdit, &QLineEdit::textChanged, this, [this] { filesChanged(); });
    connect(WorldEdit, &QLineEdit::textChanged, this, [this] { filesChanged(); });
    connect(pictureBrowse, &QPushButton::clicked, this, [this] {
        const QString f = AskOpenFileName(this, QStringLiteral("Open Picture"), FileDialogStart(PictureEdit->text()),
                                          DialogFilter(kRasterFilter));
        if (!f.isEmpty())
            PictureEdit->setText(f);
    });
    connect(worldBrowse, &QPushButton::clicked, this, [this] {
        const QString f = AskOpenFileName(this, QStringLiteral("Open World File"), FileDialogStart(WorldEdit->text()),
                                          DialogFilter(kWorldFilter));
        if (!f.isEmpty())
            WorldEdit->setText(f);
    });
    // The button says why the files give no scale: a warning with OK.
    connect(AutoScaleButton, &QPushButton::clicked, this, [this] {
        const QString problem = TryAutoScale();
        if (!problem.isEmpty())
            qw::ShowWarning(problem);
    });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kWorldHelp); });
}

// With Embed chosen on an object that is already embedded, its own working file is the source,
// whatever the name field says. Otherwise, and so also for Embed on an object that is still
// linked, the typed name is used.
QString TWorldOptionsFrm::workingPicture() const
{
    return Embed->isChecked() && m_object.WorldEmbedded ? m_object.WorkingFile : TypedBesideDocument(PictureEdit->text());
}

QString TWorldOptionsFrm::workingWorld() const
{
    return Embed->isChecked() && m_object.WorldEmbedded ? m_object.WorkingWorld : TypedBesideDocument(WorldEdit->text());
}

void TWorldOptionsFrm::updateEnabled()
{
    PictureEdit->setEnabled(Link->isChecked());
    WorldEdit->setEnabled(Link->isChecked());
}

void TWorldOptionsFrm::filesChanged()
{
    if (m_loading)
        return;
    const bool both = IsFile(workingPicture()) && IsFile(workingWorld());
    AutoScaleButton->setEnabled(both);
    // While a name is typed the scale follows silently; a picture or world
    // file that cannot be read is reported by Auto Scale and Apply.
    if (both)
        TryAutoScale();
}

// The result is also empty when AutoScale left the scale alone without an error: no extent, or a
// box no larger than its margins.
QString TWorldOptionsFrm::TryAutoScale()
{
    try {
        AutoScale();
    } catch (const ERasterError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return QString();
}

void TWorldOptionsFrm::AutoScale()
{
    double l = 0, t = 0, r = 0, b = 0;
    if (!m_object.GetWorldExtent(workingPicture(), workingWorld(), l, t, r, b))
        return;
    const TRect& box = m_object.Bounds;
    // Box and margins go in as inches: Bounds holds hundredths, so a box 850 wide passes 8.5, and
    // a margin shown as 1.27 centimetres passes 0.5. The scale that comes back is per inch.
    const double scale = WorldAutoScale(l, t, r, b, (box.right - box.left) / 100.0, (box.bottom - box.top) / 100.0,
                                        HorzEdit->value() / m_marginFactor, VertEdit->value() / m_marginFactor);
    // An object no larger than its margins has no scale to offer.
    if (scale > 0)
        ScaleEdit->setValue(scale / m_unitFactor);
}

// The tests run from access to the files, through their contents, to the scale; the first that
// fails is the only one reported.
bool TWorldOptionsFrm::check()
{
    auto refuse = [this](QWidget* field, const QString& text) {
        Pages->setCurrentIndex(0);
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        else if (auto* s = qobject_cast<QDoubleSpinBox*>(field))
            s->selectAll();
        qw::ShowWarning(text);
        return false;
    };
    // A file named that is there but cannot be read is named first.
    for (QLineEdit* edit : {PictureEdit, WorldEdit})
        if (const QString why = qw::FileCannotBeRead(TypedBesideDocument(edit->text())); !why.isEmpty())
            return refuse(edit, why);
    // Only Link demands that the named files exist. An object already embedded works from its own
    // files, so its names may be of files that are gone.
    if (Link->isChecked() && !IsFile(TypedBesideDocument(PictureEdit->text())))
        return refuse(PictureEdit, QStringLiteral("You must select a valid image file."));
    if (Link->isChecked() && !IsFile(TypedBesideDocument(WorldEdit->text())))
        return refuse(WorldEdit, QStringLiteral("You must select a valid world file."));
    // Files that are there but cannot be read are named before they are used.
    if (IsFile(workingPicture()) && IsFile(workingWorld())) {
        try {
            // The extent is thrown away; the call is made for the exceptions a bad file raises. A
            // plain false return isn't treated as a problem.
            double l = 0, t = 0, r = 0, b = 0;
            m_object.GetWorldExtent(workingPicture(), workingWorld(), l, t, r, b);
        } catch (const ERasterError& e) {
            // The text of the message decides which field is marked, so a world file error worded
            // without "World File" would send the focus to the picture field.
            return refuse(e.message().contains(QStringLiteral("World File")) ? WorldEdit : PictureEdit, e.message());
        } catch (const std::exception& e) {
            return refuse(PictureEdit, QString::fromStdString(e.what()));
        }
    }
    if (!(ScaleEdit->value() > 0))
        return refuse(ScaleEdit, QStringLiteral("The scale must be gretaer than 0."));
    return true;
}

bool TWorldOptionsFrm::Apply()
{
    // Comes before the first assignment, so a refusal leaves the stored settings as they were, and
    // before the wait cursor, so no warning is shown under it.
    if (!check())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Names typed without a folder are the files beside the page's document
    // (shown so, the scale left as it is); the names of files embedded
    // already stay as they are.
    if (!(Embed->isChecked() && m_object.WorldEmbedded)) {
        // setText emits textChanged at once; without the flag filesChanged would run AutoScale and
        // overwrite the scale the user typed.
        m_loading = true;
        for (QLineEdit* edit : {PictureEdit, WorldEdit})
            if (const QString file = TypedBesideDocument(edit->text()); file != edit->text())
                edit->setText(file);
        m_loading = false;
    }
    m_object.PictureName = PictureEdit->text();
    m_object.WorldName = WorldEdit->text();
    // Asked before SetEmbedded, while the flag still tells the state before this Apply: a linked
    // object takes the typed names as its working files, an embedded one keeps those it has.
    if (!m_object.WorldEmbedded) {
        m_object.WorkingFile = m_object.PictureName;
        m_object.WorkingWorld = m_object.WorldName;
    }
    m_object.SetEmbedded(Embed->isChecked());
    m_object.Units = std::uint8_t(UnitList->currentIndex() == 1 ? 1 : 0);
    m_object.Scale = ScaleEdit->value() * m_unitFactor;
    m_object.HMargin = HorzEdit->value() / m_marginFactor;
    m_object.VMargin = VertEdit->value() / m_marginFactor;
    StoreOutlineAndLayer(m_object, Outline, LayerList);
    m_object.Changed = true;
    // Called once the fields are written and Changed is set, so the callback sees the finished
    // object.
    if (OnApplied)
        OnApplied();
    QApplication::restoreOverrideCursor();
    return true;
}

void TWorldOptionsFrm::done(int result)
{
    // The result tells whether the object has files and the fields pass, not which button was
    // used: Cancel then ends as Accepted too. HasFiles comes first so that an object without files
    // closes without a warning. If check fails, its warning appears and the dialog still closes,
    // with the result passed in.
    const bool ok = m_object.HasFiles() && check();
    QDialog::done(ok ? QDialog::Accepted : result);
}

bool EditWorldOptions(const QString& caption, const TPoint& screenPoint, TQWWorldRaster& object,
                      const TLayerTree& layers, int pageUnits,
                       std::function<void()> onApplied)
{
    TWorldOptionsFrm dlg(object, layers, pageUnits);
    dlg.OnApplied = std::move(onApplied);
    dlg.setWindowTitle(caption);
    dlg.move(screenPoint.x, screenPoint.y);
    FitFormToWorkArea(&dlg);
    // False doesn't mean the object is untouched, since Apply may have stored settings while the
    // dialog was open.
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qw
