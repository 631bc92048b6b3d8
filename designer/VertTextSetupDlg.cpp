// "Vertical Text Column Setup": the text direction, the arrows and their end
// style, the background fill and the font, with a preview of the column
// that follows every change.

#include "designer/SetupPages.h"

#include "design/ItemDrawing.h"
#include "design/Painters.h"
#include "design/TextColumns.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

using namespace setupctl;

namespace {

// A paint box: its picture comes from OnPaint on a canvas of its size.
class TPaintBox : public QWidget {
public:
    // Called on each paint event with a canvas and a rectangle that starts at 0, 0. While it is
    // empty the box paints nothing of its own.
    std::function<void(plat::Canvas&, const plat::Rect&)> OnPaint;

protected:
    // The painter and the canvas live only for this call, so OnPaint must not keep the canvas it
    // is handed. The canvas takes the widget's size as it is now and the screen's resolution.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const int ppi = plat::Screen::pixelsPerInch();
        plat::QPainterCanvas canvas(&painter, plat::Size{width(), height()}, ppi, ppi);
        if (OnPaint)
            OnPaint(canvas, plat::Rect{0, 0, width(), height()});
    }
};

} // namespace

// Fills the controls from v and leaves v alone until the store step, so the widgets hold the edits
// in between. The lambdas copy the widget pointers and read the widgets when they run; v itself is
// captured by reference and has to outlive them.
void AddVerticalTextPages(TEntitySetupDlg& dlg, TldVerticalText& v)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QLineEdit* name = ColumnNameEdit(dlg, QStringLiteral("NameEd"));
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));

    QCheckBox* frame = Check(QStringLiteral("FrameCb"), QStringLiteral("F&rame Column"), dlg);
    frame->setChecked(v.border);
    main->addRow(frame);
    QRadioButton* down = Radio(QStringLiteral("TextDownRb"), QStringLiteral("Text &Down"), dlg);
    down->setToolTip(QStringLiteral("From top to bottom."));
    QRadioButton* up = Radio(QStringLiteral("TextUpRb"), QStringLiteral("Text &Up"), dlg);
    up->setToolTip(QStringLiteral("From bottom to top."));
    ExclusiveRow(dlg, main, {down, up});
    (v.down ? down : up)->setChecked(true);

    QGroupBox* optionsBox = nullptr;
    QFormLayout* options = Group(main, QStringLiteral("&Options"), &optionsBox);
    QCheckBox* arrows = Check(QStringLiteral("PlotArrowsCb"), QStringLiteral("Plot Arrows"), dlg);
    arrows->setToolTip(QStringLiteral("Fill blank space with arrows."));
    arrows->setChecked(v.arrows);
    options->addRow(arrows);
    auto* arrowStyle = new QComboBox;
    arrowStyle->addItems({QStringLiteral("Arrow"), QStringLiteral("Bar")});
    // Only 0 and 1 have an entry in the list. A stored 2 gives index -1, an empty selection, which
    // the store step recognises.
    arrowStyle->setCurrentIndex(v.arrowStyle <= 1 ? v.arrowStyle : -1);
    dlg.AddControl(QStringLiteral("ArrowStyleCmb"), arrowStyle);
    options->addRow(QStringLiteral("End Style:"), arrowStyle);

    auto* font = new TFontPicker;
    font->setFont(v.font);
    dlg.AddControl(QStringLiteral("Button1"), font);
    TColorBtn* fontColor = font->colorButton();
    dlg.AddControl(QStringLiteral("FontColorBtn"), fontColor);
    fontColor->setToolTip(QStringLiteral("Font color."));
    QPushButton* fontButton = nullptr;
    // Looks for a button of the picker that is not the colour button. With several, the last one
    // found wins; with none, fontButton stays null, which is why both uses below test it.
    for (QPushButton* b : font->findChildren<QPushButton*>())
        if (b != fontColor)
            fontButton = b;
    if (fontButton)
        fontButton->setToolTip(QStringLiteral("Change the font settings."));
    options->addRow(font);

    QCheckBox* fill = Check(QStringLiteral("FillBGCb"), QStringLiteral("Fill Background"), dlg);
    fill->setChecked(v.fillBackground());
    auto* background = new TColorBtn;
    background->setColor(v.background());
    dlg.AddControl(QStringLiteral("BGColorBtn"), background);
    options->addRow(fill, background);

    // The preview in a lowered panel.
    auto* panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* pl = new QHBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    auto* pb = new TPaintBox;
    pb->setFixedSize(90, 220);
    dlg.AddControl(QStringLiteral("PB"), pb);
    pl->addWidget(pb);
    options->addRow(panel);
    // Reads the controls at paint time and not v, so the preview shows edits that have not been
    // stored yet.
    pb->OnPaint = [=](plat::Canvas& canvas, const plat::Rect& rect) {
        const TItemFont f = font->font();
        canvas.setFont(ItemCanvasFont(f, canvas));
        canvas.setTextColor(f.color);
        DrawVerticalText(canvas, rect, down->isChecked(), QStringLiteral("Vertical Text Col."), background->color(),
                         fill->isChecked(), arrowStyle->currentIndex(), arrows->isChecked());
    };

    auto updateCartoon = [=] {
        // The end style can be changed only while Plot Arrows is checked. The update() after it
        // queues a repaint instead of painting at once, so several changes in a row can share one.
        arrowStyle->setEnabled(arrows->isChecked());
        pb->update();
    };
    for (QCheckBox* c : {frame, arrows, fill})
        QObject::connect(c, &QCheckBox::toggled, &dlg, updateCartoon);
    // The two directions exclude each other, so choosing Up also toggles Down and one connection
    // covers both buttons.
    QObject::connect(down, &QRadioButton::toggled, &dlg, updateCartoon);
    QObject::connect(arrowStyle, &QComboBox::currentIndexChanged, &dlg, updateCartoon);
    background->OnChange = updateCartoon;
    fontColor->OnChange = [pb] { pb->update(); };
    if (fontButton) // runs after the font dialog has closed
        QObject::connect(fontButton, &QPushButton::clicked, pb, [pb] { pb->update(); });
    // The setChecked calls above ran before the signals were connected, so the end style's enabled
    // state has to be set here once.
    updateCartoon();

    dlg.AddCheck([name] {
        // A null name edit passes the check, and a name made of blanks counts as empty.
        if (!name || !name->text().trimmed().isEmpty())
            return true;
        // This dialog asks with a single Yes button.
        plat::Ask(plat::MessageKind::Warning, ApplicationTitle(), QStringLiteral("The entity name cannot be blank."),
                  plat::ansYes, plat::ansYes);
        TEntitySetupDlg::FocusOnPage(name, false);
        return false;
    });
    AddEdgeOrderCheck(dlg, edges);
    dlg.AddStore([=, &v] {
        v.border = frame->isChecked();
        v.down = down->isChecked();
        v.arrows = arrows->isChecked();
        // Without a selection the old style stays, so a stored 2 survives the dialog unchanged.
        // The test also keeps -1 from being cast to 255.
        if (arrowStyle->currentIndex() >= 0)
            v.arrowStyle = std::uint8_t(arrowStyle->currentIndex());
        v.font = font->font();
        v.setFillBackground(fill->isChecked());
        v.setBackground(background->color());
    });
    // The font becomes the font of the next new item.
    dlg.AddAfterStore([font] { StoreItemFont(font->font()); });
}
