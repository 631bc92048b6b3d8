/*
 * Edits one raster object in place through a modal dialog, and supplies the groups, rows and lists
 * it is built from. The constructor copies the object's settings into the controls; Apply checks
 * the picture and the margins before it writes to the object, then tells the caller through
 * OnApplied. Since Apply writes straight into the object, closing the dialog afterwards takes
 * nothing back, and done decides between OK and rejection by whether the object has its picture.
 * The object keeps its margins in inches; one factor multiplies them on the way to the fields and
 * divides them on the way back.
 */
#include "pagelayout/RasterOptionsFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ui/NumberFields.h"

#include "pagelayout/FitFormDlg.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWSetupDlg.h"
#include "pagelayout/QWTricks.h"
#include "foundation/HelpPages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qw {

namespace {
constexpr int kRasterHelp = HelpTopic(9522);
}

void FillLayerList(QComboBox* list, const TLayerTree& layers, int layerId)
{
    // Starting from an empty list lets the same box be filled again without doubling its entries.
    list->clear();
    int selected = -1;
    for (const TLayerNode& n : layers.Nodes) {
        list->addItem(n.Text, n.Id);
        // The first node with the id wins, so a repeated id further down does not move the
        // selection.
        if (n.Id == layerId && selected < 0)
            selected = list->count() - 1;
    }
    // With no match this sets index -1, which StoreOutlineAndLayer reads as "leave the object's
    // layer alone".
    list->setCurrentIndex(selected);
}

QString DialogFilter(const char* pipeFilter)
{
    const QStringList parts = QString::fromLatin1(pipeFilter).split(QLatin1Char('|'));
    QStringList filters;
    // The parts come in pairs of caption and patterns, and a caption left without patterns at the
    // end is dropped. "Bitmap|*.bmp|JPEG|*.jpg;*.jpeg" becomes "Bitmap (*.bmp);;JPEG (*.jpg
    // *.jpeg)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// Radio buttons under one parent exclude each other, so the parent passed here must not hold
// another pair. The dialog gives this row the Picture group, while Best Fit and Stretch live in
// the Scaling group.
QHBoxLayout* BuildEmbedLinkRow(QWidget* parent, QRadioButton*& embed, QRadioButton*& link)
{
    auto* row = new QHBoxLayout;
    embed = new QRadioButton(QStringLiteral("Embed"), parent);
    link = new QRadioButton(QStringLiteral("Link"), parent);
    row->addWidget(embed);
    row->addWidget(link);
    return row;
}

QGroupBox* BuildMarginsGroup(QWidget* parent, TRealSpinBox*& horizontal, TRealSpinBox*& vertical)
{
    auto* margins = new QGroupBox(QStringLiteral("Margin/Offsets"), parent);
    auto* ml = new QFormLayout(margins);
    horizontal = new TRealSpinBox(margins);
    vertical = new TRealSpinBox(margins);
    for (TRealSpinBox* e : {horizontal, vertical}) {
        e->setDecimals(6);
        // The range applies to the number as shown, so it means 1000 inches or 1000 centimetres
        // depending on the page units.
        e->setRange(0, 1000);
    }
    ml->addRow(QStringLiteral("Horizontal"), horizontal);
    ml->addRow(QStringLiteral("Vertical"), vertical);
    return margins;
}

QGroupBox* BuildLayerGroup(QWidget* parent, QComboBox*& list)
{
    auto* layer = new QGroupBox(QStringLiteral("Layer"), parent);
    auto* ll = new QVBoxLayout(layer);
    list = new QComboBox(layer);
    ll->addWidget(list);
    return layer;
}

QPushButton* BuildOutlineAndButtons(QDialog* dialog, QTabWidget* pages, QBoxLayout* top, TPenOptions*& outline,
                                    QPushButton*& apply, QPushButton*& second, const QString& secondCaption)
{
    // The page is appended, so the caller has to add its own tab first: Apply goes to tab 0 to
    // show a refused field.
    outline = new TPenOptions(pages);
    pages->addTab(outline, QStringLiteral("Outline"));
    auto* buttons = new QHBoxLayout;
    apply = new QPushButton(QStringLiteral("Apply"), dialog);
    // Being the default button, Apply also answers the Enter key.
    apply->setDefault(true);
    second = new QPushButton(secondCaption, dialog);
    auto* help = new QPushButton(QStringLiteral("Help"), dialog);
    buttons->addStretch();
    buttons->addWidget(apply);
    buttons->addWidget(second);
    buttons->addWidget(help);
    top->addLayout(buttons);
    return help;
}

void StoreOutlineAndLayer(TQWGObject& object, const TPenOptions* outline, const QComboBox* layers)
{
    outline->GetPen(object.Pen);
    // Without a selected layer the object keeps the id it had, for instance one that FillLayerList
    // did not find.
    if (layers->currentIndex() >= 0)
        object.LayerId = layers->currentData().value<int>();
}

// ---------------------------------------------------------------------------
// Raster options

TRasterOptionsFrm::TRasterOptionsFrm(TQWRaster& object, const TLayerTree& layers, int pageUnits, QWidget* parent)
    : QDialog(parent), m_object(object)
{
    setWindowTitle(QStringLiteral("Raster Options"));
    // Centimetres per inch, or 1 when inches are shown. A stored margin of 0.5 appears as 1.27 in
    // centimetres, and Apply divides it back to 0.5.
    m_factor = pageUnits == 1 ? 2.54 : 1.0;
    auto* top = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    top->addWidget(Pages);

    auto* raster = new QWidget(Pages);
    auto* rl = new QVBoxLayout(raster);
    auto* scaling = new QGroupBox(QStringLiteral("Scaling"), raster);
    auto* sl = new QHBoxLayout(scaling);
    BestFit = new QRadioButton(QStringLiteral("Best Fit (Equal)"), scaling);
    Stretch = new QRadioButton(QStringLiteral("Stretch"), scaling);
    sl->addWidget(BestFit);
    sl->addWidget(Stretch);
    rl->addWidget(scaling);

    rl->addWidget(BuildMarginsGroup(raster, HorzEdit, VertEdit));

    auto* picture = new QGroupBox(QStringLiteral("Picture"), raster);
    auto* pl = new QVBoxLayout(picture);
    auto* fileRow = new QHBoxLayout;
    FileEdit = new QLineEdit(picture);
    BrowseButton = new QPushButton(QStringLiteral("..."), picture);
    fileRow->addWidget(FileEdit);
    fileRow->addWidget(BrowseButton);
    pl->addLayout(fileRow);
    pl->addLayout(BuildEmbedLinkRow(picture, Embed, Link));
    rl->addWidget(picture);
    rl->addWidget(BuildLayerGroup(raster, LayerList));
    Pages->addTab(raster, QStringLiteral("Raster"));
    QPushButton* help =
        BuildOutlineAndButtons(this, Pages, top, Outline, ApplyButton, CloseButton, QStringLiteral("Close"));

    // Showing.
    FileEdit->setText(object.PictureName);
    (object.Embedded ? Embed : Link)->setChecked(true);
    (object.EqualScale ? BestFit : Stretch)->setChecked(true);
    HorzEdit->setValue(object.HMargin * m_factor);
    VertEdit->setValue(object.VMargin * m_factor);
    Outline->SetPen(object.Pen.color, object.Pen.style, object.Pen.width);
    FillLayerList(LayerList, layers, object.LayerId);
    updateEnabled();
    Pages->setCurrentIndex(0);
    // Cleared here and set by Apply, so that after closing the flag tells whether anything was
    // applied in this dialog.
    object.Changed = false;
    m_loading = false;

    // The signals are connected only after the fields are filled, so showing the object's values
    // does not set off the handlers.
    connect(Embed, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(BrowseButton, &QPushButton::clicked, this, [this] {
        const QString f = AskOpenFileName(this, QStringLiteral("Open Picture"), FileDialogStart(FileEdit->text()),
                                          DialogFilter(kRasterFilter));
        // An empty name means that the file dialog was cancelled; the field and the object stay as
        // they are.
        if (!f.isEmpty()) {
            // setText also clears the field's modified mark, so the editingFinished handler does
            // not apply the same name a second time.
            FileEdit->setText(f);
            Apply();
        }
    });
    // A new file name applies at once.
    connect(FileEdit, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses the focus; the modified mark lets
        // only a name typed by the user through.
        if (!m_loading && FileEdit->isModified()) {
            // Cleared before Apply, because its warning box takes the focus from the field and
            // could bring the same signal again while Apply is still running.
            FileEdit->setModified(false);
            Apply();
        }
    });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { Apply(); });
    // Rejected is only a proposal: done turns it into Accepted when the object has its picture.
    connect(CloseButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kRasterHelp); });
}

void TRasterOptionsFrm::updateEnabled()
{
    // Embed and Link both take a picture: the field stays open for either.
    FileEdit->setEnabled(true);
    BrowseButton->setEnabled(true);
}

bool TRasterOptionsFrm::Apply()
{
    // Whichever is chosen, the object needs a picture: a file on disk, or
    // the picture it already holds embedded.
    const bool keepsEmbedded = Embed->isChecked() && m_object.Embedded &&
                               FileEdit->text().trimmed() == m_object.PictureName && m_object.HasFile();
    // A name typed without a folder is the file beside the page's document.
    const QString file = keepsEmbedded ? m_object.PictureName : TypedBesideDocument(FileEdit->text());
    // The field then shows the full name that is checked and stored, not the short one that was
    // typed.
    if (!keepsEmbedded && file != FileEdit->text())
        FileEdit->setText(file);
    const QString unreadable = keepsEmbedded ? QString() : qw::FileCannotBeRead(file);
    // A folder fails isFile as well as a missing file does. When there is no particular reason to
    // show, the general message is used.
    if (!keepsEmbedded && (!unreadable.isEmpty() || !QFileInfo(file).isFile())) {
        Pages->setCurrentIndex(0);
        FileEdit->setFocus();
        FileEdit->selectAll();
        qw::ShowWarning(unreadable.isEmpty() ? QStringLiteral("You must select a valid image file.") : unreadable);
        return false;
    }
    // Margins that meet or cross leave no picture to show.
    const double hMargin = HorzEdit->value() / m_factor, vMargin = VertEdit->value() / m_factor;
    const TRect& b = m_object.Bounds;
    // Bounds without a width or height give nothing to compare with, so the margins of such an
    // object are not checked.
    if (b.right > b.left && b.bottom > b.top) {
        // Bounds are in hundredths of an inch and the margin counts on both sides. For an object
        // 800 wide, a margin of 4 inches gives 800 >= 800 and is refused, while 3.99 gives 798 and
        // passes.
        const bool noWidth = 2.0 * hMargin * 100.0 >= double(b.right) - double(b.left);
        const bool noHeight = 2.0 * vMargin * 100.0 >= double(b.bottom) - double(b.top);
        if (noWidth || noHeight) {
            const QString unit = m_factor == 1.0 ? QStringLiteral("inches") : QStringLiteral("cm");
            // The object's size in the unit shown: 800 gives 8 inches, or 20.32 in centimetres.
            // When both directions fail, the width is reported first.
            const double side = (noWidth ? double(b.right) - double(b.left) : double(b.bottom) - double(b.top)) / 100.0 *
                                m_factor;
            Pages->setCurrentIndex(0);
            TRealSpinBox* edit = noWidth ? HorzEdit : VertEdit;
            edit->setFocus();
            edit->selectAll();
            qw::ShowWarning(QStringLiteral("The %1 margins (%2 %3 on each side) leave no picture in an object %4 %3 %5.")
                                .arg(noWidth ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                                .arg(QLocale().toString(edit->value(), 'f', 2), unit,
                                     QLocale().toString(side, 'f', 2),
                                     noWidth ? QStringLiteral("wide") : QStringLiteral("high")));
            return false;
        }
    }
    // Writing starts only here, after the last check, so a refused Apply leaves the object
    // untouched.
    m_object.SetPictureFile(file);
    m_object.SetEmbedded(Embed->isChecked());
    m_object.EqualScale = BestFit->isChecked();
    m_object.HMargin = HorzEdit->value() / m_factor;
    m_object.VMargin = VertEdit->value() / m_factor;
    StoreOutlineAndLayer(m_object, Outline, LayerList);
    m_object.Changed = true;
    // Called last, so the redraw it causes sees the complete new settings.
    if (OnApplied)
        OnApplied();
    return true;
}

// The result passed in counts only when the object has no picture. OK therefore does not prove
// that something was applied, since an object that had its picture from the start gives OK too.
void TRasterOptionsFrm::done(int result)
{
    // Closing is OK whenever the object has its picture.
    QDialog::done(m_object.HasFile() ? QDialog::Accepted : result);
}

bool EditRasterOptions(const QString& caption, const TPoint& screenPoint, TQWRaster& object,
                       const TLayerTree& layers, int pageUnits,
                       std::function<void()> onApplied)
{
    // The dialog keeps a reference to the object, which must therefore live until the modal run
    // ends.
    TRasterOptionsFrm dlg(object, layers, pageUnits);
    dlg.OnApplied = std::move(onApplied);
    // Replaces the title set by the constructor.
    dlg.setWindowTitle(caption);
    dlg.move(screenPoint.x, screenPoint.y);
    // Fitting comes after the move, because the wanted screen point may push part of the dialog
    // out of the work area.
    FitFormToWorkArea(&dlg);
    return ExecModal(dlg) == QDialog::Accepted;
}

} // namespace qw
