/*
 * Builds the setup pages of the header and footer items: rectangle, symbol, pattern, line and
 * picture. The page functions fill controls from the entity and register closures with the dialog:
 * checks that can refuse, stores that write the controls back, and after-stores that build on the
 * stored values. The symbol and pattern pages edit a shared working copy that preview, picker and
 * store all use, so the entity stays as it is until its store runs. A picked picture is different:
 * SelectPicture gives it to the item at once and then applies the dialog. The closures hold the
 * entity by reference, so it must outlive the dialog.
 */
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/InteractiveResponder.h"
#include "designer/SetupPages.h"
#include "designer/LibraryPickers.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolLibrary.h"
#include <QFileInfo>
#include <memory>


#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/Responder.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "design/TextColumns.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Screen.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <cfenv>
#include <cmath>
#include <map>

using namespace setupctl;

// ---- shared pieces ----

TColorBtn* AddCheckWithColor(TEntitySetupDlg& dlg, QFormLayout* form, QCheckBox* check, const QString& key,
                             plat::COLORREF color)
{
    // Only the colour button is registered here; the check box must already have its key from the
    // caller. The widgets start without a parent and get one when the layouts take them in.
    auto* btn = new TColorBtn;
    btn->setColor(color);
    dlg.AddControl(key, btn);
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(check);
    hl->addWidget(btn);
    hl->addStretch();
    form->addRow(row);
    return btn;
}

TPenPicker* AddLinePicker(TEntitySetupDlg& dlg, QFormLayout* form, const TPenRecord& pen)
{
    // One picker is registered under three keys, so a lookup by any of them finds the same widget.
    // Nothing is stored from here: the caller adds a store that reads pen() from the returned
    // picker.
    auto* picker = new TPenPicker;
    picker->setPen(pen);
    dlg.AddControl(QStringLiteral("PEN"), picker);
    dlg.AddControl(QStringLiteral("LineImg"), picker);
    dlg.AddControl(QStringLiteral("LineBtn"), picker);
    form->addRow(QStringLiteral("Line"), picker);
    return picker;
}

namespace {

// The four position edits of the location page under the names the item
// dialogs give them.
void NameRectEdits(TEntitySetupDlg& dlg)
{
    // Each pair is the key an edit already has and the extra name it gets. An edit that the dialog
    // does not have is skipped, so this must run after the position edits were registered.
    const char* names[4][2] = {{"LEFT", "LeftIe"}, {"TOP", "TopIe"}, {"RIGHT", "RightIe"}, {"BOTTOM", "BottomIe"}};
    for (const auto& n : names)
        if (QWidget* w = dlg.Control(QString::fromLatin1(n[0])))
            dlg.AddControl(QString::fromLatin1(n[1]), w);
}

// A preview with a "&Select" button beside it; both open the picker.
TPreviewImage* AddPreview(TEntitySetupDlg& dlg, QFormLayout* form, const QString& image, const QString& button,
                          const std::function<void(TPreviewImage*)>& select)
{
    const QString hint = QStringLiteral("Click here or on the symbol itself to bring up the symbol picker.");
    auto* preview = new TPreviewImage;
    preview->setFixedSize(96, 96);
    preview->setToolTip(hint);
    preview->setCursor(Qt::PointingHandCursor);
    dlg.AddControl(image, preview);
    auto* btn = new QPushButton(QStringLiteral("&Select"));
    btn->setToolTip(hint);
    dlg.AddControl(button, btn);
    auto* row = new QWidget;
    auto* hl = new QHBoxLayout(row);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(preview);
    hl->addWidget(btn, 0, Qt::AlignBottom);
    hl->addStretch();
    form->addRow(row);
    // Both closures keep their own copy of select, which therefore may not rely on locals of the
    // caller by reference. The preview is passed as an argument because it does not exist yet when
    // the caller writes select.
    preview->OnClick = [preview, select] { select(preview); };
    QObject::connect(btn, &QPushButton::clicked, &dlg, [preview, select] { select(preview); });
    return preview;
}

} // namespace

// ---- header and footer rectangle ----

void AddRectanglePages(TEntitySetupDlg& dlg, TldRectangle& r)
{
    NameRectEdits(dlg);
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    TPenPicker* pen = AddLinePicker(dlg, main, r.pen);
    QCheckBox* fill = Check(QStringLiteral("FillCb"), QStringLiteral("&Fill"), dlg);
    fill->setChecked(r.fillBackground());
    TColorBtn* fillColor = AddCheckWithColor(dlg, main, fill, QStringLiteral("FillColorBtn"), r.background());
    // The controls are read when the store runs, not now, so the entity gets what they show at
    // Apply. The colour is stored even when the fill is switched off and is there again when it is
    // switched on.
    dlg.AddStore([&r, pen, fill, fillColor] {
        r.pen = pen->pen();
        r.setFillBackground(fill->isChecked());
        r.setBackground(fillColor->color());
    });
}

// ---- header and footer symbol ----

namespace {

// The first letter tells the two kinds of reference apart: B or b means a raster symbol; anything
// else, the empty reference included, is taken as a vector symbol.
bool IsRasterReference(const QString& reference)
{
    return !reference.isEmpty() && (reference.at(0) == QLatin1Char('B') || reference.at(0) == QLatin1Char('b'));
}

RasterSymbolRef ParseRasterReference(const QString& reference)
{
    // Stands in while no raster symbol list is loaded, so that a reference can be parsed without a
    // null check at the callers.
    static const TBMPList none;
    RasterSymbolRef ref;
    (gRasterSymbols ? *gRasterSymbols : none).ParseSymbolRef(reference, ref);
    return ref;
}

// What the symbol dialog keeps while it is open.
struct TSymbolValues {
    QString rasterName;
    bool frame = true;
    int index = 1;
    plat::COLORREF foreground = 0;
    plat::COLORREF background = 0xFFFFFF;
    // Its first letter decides which kind Rebuild writes and Split reads, so it must be set before
    // either is called. Switching between raster and vector happens only by a new reference from
    // the picker.
    QString reference;

    // The reference from the values, of the kind the current one is.
    void Rebuild()
    {
        // A raster reference takes in name, both colours and frame. A vector one holds just index
        // and foreground as a signed 32-bit number: index 12 with foreground 255 gives "12\255".
        // Frame and background are lost in that form and live on only in the fields.
        if (IsRasterReference(reference))
            reference = TBMPList::MakeSymbolRef(RasterSymbolRef{rasterName, foreground, background, frame});
        else
            reference = QStringLiteral("%1\\%2").arg(index).arg(qint32(foreground));
    }
    // Takes the values a reference names.
    void Split()
    {
        if (IsRasterReference(reference)) {
            const RasterSymbolRef ref = ParseRasterReference(reference);
            rasterName = ref.name;
            frame = ref.border;
            background = ref.background;
            foreground = ref.foreground;
        } else {
            // Only index and foreground come from a vector reference; the raster name, the frame
            // and the background keep their values.
            ParseSymbolRef(reference, index, foreground);
        }
    }
};

} // namespace

void AddSymbolPages(TEntitySetupDlg& dlg, TldSymbol& s)
{
    NameRectEdits(dlg);
    // Shared by the picker, preview, check box and store closures, and alive as long as one of
    // them is. The reference is copied last but is what fixes the kind of symbol the dialog starts
    // with.
    auto v = std::make_shared<TSymbolValues>();
    v->rasterName = s.rasterName;
    v->frame = s.frame;
    v->index = s.index;
    v->foreground = s.foreground();
    v->background = s.background();
    v->reference = s.SymbolReference();

    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* frame = Check(QStringLiteral("SymFrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setToolTip(QStringLiteral("Place a border around the symbol."));
    frame->setChecked(v->frame);
    auto select = [v, frame](TPreviewImage* preview) {
        // Brings the reference up to date first, so the picker opens with the frame as it is
        // ticked now. The Split afterwards runs on a cancel too and then just reads back the
        // values the reference holds.
        v->Rebuild();
        QString file = gLogSettings.FilesVectorSymbols;
        if (SelectSymbol(file, v->reference, true, false))
            gLogSettings.FilesVectorSymbols = file;
        v->Split();
        // Only a raster reference carries a frame, so the check box follows the picker for that
        // kind alone. For a vector symbol the user's tick stays.
        if (IsRasterReference(v->reference))
            frame->setChecked(v->frame);
        preview->Redraw();
    };
    TPreviewImage* preview = AddPreview(dlg, main, QStringLiteral("SymbolImg"), QStringLiteral("SymbolBtn"), select);
    main->addRow(frame);
    preview->OnDraw = [v](plat::Canvas& canvas, const plat::Rect& clip) {
        v->Rebuild();
        const QString file = gLogSettings.FilesVectorSymbols;
        // A raster symbol is drawn without looking for the vector library; a vector symbol needs
        // the library to be an existing file, otherwise only the frame is drawn.
        if (IsRasterReference(v->reference) || (!file.isEmpty() && QFileInfo(file).isFile())) {
            try {
                DrawSymbolRef(file, canvas, clip, v->reference, true);
            } catch (const std::exception&) {
                // A damaged library leaves the preview empty.
            }
        }
        if (v->frame) {
            canvas.setPen(plat::Pen{plat::psSolid, 1, v->foreground});
            canvas.setBrush(plat::Brush::clear());
            canvas.rectangle(clip);
        }
    };
    // Connected after setChecked above, so loading the state does not set off a redraw. The first
    // drawing is the explicit Redraw below, once OnDraw is in place.
    QObject::connect(frame, &QCheckBox::toggled, &dlg, [v, preview](bool on) {
        v->frame = on;
        preview->Redraw();
    });
    preview->Redraw();

    dlg.AddStore([v, &s] {
        v->Rebuild();
        if (IsRasterReference(v->reference)) {
            const RasterSymbolRef ref = ParseRasterReference(v->reference);
            s.rasterName = ref.name;
            s.setBackground(ref.background);
            s.setForeground(ref.foreground);
            s.raster = true;
        } else {
            // Seeded with the entity's own values and copied back only when the parse succeeds, so
            // a reference that cannot be parsed changes neither index nor foreground.
            int index = s.index;
            plat::COLORREF color = s.foreground();
            if (ParseSymbolRef(v->reference, index, color)) {
                s.index = index;
                s.setForeground(color);
            }
            // The raster name and the background stay for a later switch back.
            s.raster = false;
        }
        // Taken from the working values for both kinds, because a vector reference has no frame in
        // it.
        s.frame = v->frame;
    });
}

// ---- header and footer pattern ----

void AddPatternPages(TEntitySetupDlg& dlg, TldPattern& p)
{
    // The pattern dialog checks top and bottom first, in words of its own.
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    const TInchRect loc = p.location();
    // Makes one edge edit, registers it under both names, sets its bounds for the direction and
    // then shows the length. It captures locals by reference and is used only within this
    // function.
    auto edit = [&](const char* key, const char* name, const char* label, double inches, bool vertical) {
        TJvValidateEdit* e = EdgeEdit(dlg, main, QString::fromLatin1(name), QString::fromLatin1(key),
                                      QString::fromLatin1(label), inches, true, 0);
        if (vertical)
            dlg.BoundVertical(e);
        else
            TEntitySetupDlg::BoundHorizontal(e);
        TEntitySetupDlg::ShowLength(e, inches);
        return e;
    };
    TJvValidateEdit* left = edit("LEFT", "LeftIe", "Left", loc.left, false);
    TJvValidateEdit* top = edit("TOP", "TopIe", "Top", loc.top, true);
    TJvValidateEdit* right = edit("RIGHT", "RightIe", "Right", loc.right, false);
    TJvValidateEdit* bottom = edit("BOTTOM", "BottomIe", "Bottom", loc.bottom, true);
    // Both edits show the same display unit, so their values are compared without conversion.
    // Equal values pass: top 2 with bottom 2 is accepted, top 2 with bottom 1.5 is refused at the
    // Top edit.
    dlg.AddCheck([top, bottom] {
        return top->Value() <= bottom->Value() ||
               TEntitySetupDlg::Refuse(top, QStringLiteral("The Bottom must be lower than the Top."));
    });
    dlg.AddCheck([left, right] {
        return left->Value() <= right->Value() ||
               TEntitySetupDlg::Refuse(left, QStringLiteral("The Left edge value must be lower than the Right edge value."));
    });

    struct TPatternValues {
        bool frame;
        TPatternFill fill;
    };
    // The working copy of the fill and the frame. The frame is held beside the fill because the
    // drawing call takes it as an argument of its own.
    auto v = std::make_shared<TPatternValues>(
        TPatternValues{p.frame, MakePatternFill(p.index, p.background(), p.foreground(), p.density, p.patternLineWidth)});
    QCheckBox* frame = Check(QStringLiteral("PatFrameCb"), QStringLiteral("&Frame"), dlg);
    frame->setToolTip(QStringLiteral("Place a border around the symbol."));
    frame->setChecked(v->frame);
    auto select = [v](TPreviewImage* preview) {
        QString file = gLogSettings.FilesVectorPatterns;
        // The picker works directly on the shared fill. The library path goes back to the settings
        // only when the picker returns true, while the preview is redrawn either way.
        if (SelectPattern(file, v->fill, nullptr, 0, 0, 0, 0))
            gLogSettings.FilesVectorPatterns = file;
        preview->Redraw();
    };
    TPreviewImage* preview = AddPreview(dlg, main, QStringLiteral("PatternImg"), QStringLiteral("PatternBtn"), select);
    main->addRow(frame);
    preview->OnDraw = [v](plat::Canvas& canvas, const plat::Rect& clip) {
        const QString file = gLogSettings.FilesVectorPatterns;
        // Without a library file nothing at all is drawn, not even the frame, as the frame is
        // drawn by the same call as the pattern.
        if (file.isEmpty() || !QFileInfo(file).isFile())
            return;
        try {
            // The call takes the last pixel, the clip rectangle ends one past it: a clip of 96 by
            // 96 from 0 is drawn from 0 to 95.
            DrawPatternFileClipped(file, canvas, v->fill, 0, 0, clip.right - 1, clip.bottom - 1, v->frame);
        } catch (const std::exception&) {
            // A damaged library leaves the preview empty.
        }
    };
    QObject::connect(frame, &QCheckBox::toggled, &dlg, [v, preview](bool on) {
        v->frame = on;
        preview->Redraw();
    });
    preview->Redraw();

    dlg.AddStore([v, &p] {
        p.frame = v->frame;
        p.index = v->fill.pattern;
        p.density = v->fill.density;
        p.patternLineWidth = v->fill.penWidth;
        p.setBackground(v->fill.background);
        p.setForeground(v->fill.foreground);
    });
    // This page makes its own edge edits, so it also has to register the storing of the location
    // itself.
    dlg.StoreLocation(left, top, right, bottom);
}

// ---- header and footer line ----

void AddLinePages(TEntitySetupDlg& dlg, TldLine& l)
{
    // The two end points; a rising line has its first point at the bottom.
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // The container rectangle has its top above its bottom whichever way the line runs, so the
    // direction comes from the descending flag. For a rectangle from 1 to 3 inches down, a
    // descending line shows Y1 = 1 and Y2 = 3, a rising one Y1 = 3 and Y2 = 1.
    TInchRect r = TldBase::PixelsToInches(l.GetContainerRect());
    if (!l.descending)
        std::swap(r.top, r.bottom);
    const double shown[4] = {r.left, r.top, r.right, r.bottom};
    const char* names[4] = {"X1Ie", "Y1Ie", "X2Ie", "Y2Ie"};
    const char* labels[4] = {"X1", "Y1", "X2", "Y2"};
    std::array<TJvValidateEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[i] = TEntitySetupDlg::LengthEdit();
        // Even positions are the X values and odd ones the Y values; the order of the arrays above
        // must keep to this.
        if (i % 2 == 0)
            TEntitySetupDlg::BoundHorizontal(edits[i]);
        else
            dlg.BoundVertical(edits[i]);
        TEntitySetupDlg::ShowLength(edits[i], shown[i]);
        dlg.AddControl(QString::fromLatin1(names[i]), edits[i]);
        main->addRow(QString::fromLatin1(labels[i]), edits[i]);
    }
    TPenPicker* pen = AddLinePicker(dlg, main, l.pen);
    dlg.AddStore([&l, pen] { l.pen = pen->pen(); });
    // The points are passed on in the order typed and converted from the display unit. No check
    // here orders them, so X1 may be greater than X2 and Y1 greater than Y2. The array is captured
    // by value, since the local one is gone by the time this runs.
    dlg.AddAfterStore([edits, &l] {
        l.SetEndPoints(TEntitySetupDlg::FromDisplay(edits[0]->Value()), TEntitySetupDlg::FromDisplay(edits[1]->Value()),
                       TEntitySetupDlg::FromDisplay(edits[2]->Value()), TEntitySetupDlg::FromDisplay(edits[3]->Value()));
    });
}


// ---- header and footer picture ----

bool SelectPicture(TEntitySetupDlg& dlg, TldPicture& picture, const QString& file)
{
    // The new file is read first, at the size the item keeps: the item
    // keeps its picture when the file cannot be read, and is told why.
    QString why;
    // A null image is the sign of failure. The reason in why may be empty, and the warning then
    // uses a text of its own in front of the file name.
    const QImage image = LoadHeaderPicture(file, &why);
    if (image.isNull()) {
        ShowWarning((why.isEmpty() ? QStringLiteral("The file holds no picture") : why) + QStringLiteral(": loading [") +
                    file + QStringLiteral("]."));
        return false;
    }
    // The picture must be set before Apply: the check in AddPicturePages looks at the item and
    // would otherwise still ask for a missing picture. Apply takes in the other edits of the
    // dialog as well. True means the item got the picture; the outcome of Apply does not enter
    // into it.
    picture.SetPicture(image);
    dlg.Apply();
    return true;
}


void AddPicturePages(TEntitySetupDlg& dlg, TldPicture& p)
{
    NameRectEdits(dlg);
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* stretch = Check(QStringLiteral("StretchCb"), QStringLiteral("Stretch To &Fit"), dlg);
    stretch->setToolTip(QStringLiteral("Maintains the pictures original aspect ratio"));
    stretch->setChecked(p.stretch);
    main->addRow(stretch);
    auto* select = new QPushButton(QStringLiteral("&Select"));
    dlg.AddControl(QStringLiteral("SelectBTN"), select);
    main->addRow(select);
    QObject::connect(select, &QPushButton::clicked, &dlg, [&dlg, &p] {
        const QString file = AskOpenFileName(
            &dlg, QString(), QString(),
            QStringLiteral("All Raster Images (*.bmp *.jpg *.jpeg *.tif *.tiff *.png *.emf *.wmf *.tga *.pcx);;"
                           "Bitmap (*.bmp);;JPEG (*.jpeg *.jpg);;Metafiles (*.wmf *.emf);;ZSoft PCX (*.pcx);;"
                           "PNG (*.png);;Targa (*.tga);;Tiff (*.tiff *.tif);;All Files (*)"));
        // An empty name means that the file choice was cancelled, and the item is left alone.
        if (!file.isEmpty())
            SelectPicture(dlg, p, file);
    });
    // After the edges are checked: an item without a picture asks first.
    dlg.AddCheck([&p] {
        if (!p.picture().isNull())
            return true;
        // Yes fails the check, so Apply stops and the user can pick a picture. No, the default
        // answer, lets the item be stored without one.
        return plat::Ask(plat::MessageKind::Warning, ApplicationTitle(),
                         QStringLiteral("No Picture has been selected.\r\n\r\nDo you want to select a picture?"),
                         plat::ansYes | plat::ansNo, plat::ansNo) != plat::ansYes;
    });
    dlg.AddStore([&p, stretch] { p.stretch = stretch->isChecked(); });
    // Without stretching the picture keeps its aspect: the bottom follows
    // the width.
    dlg.AddAfterStore([&p] {
        // A ratio of 0 or less would divide by zero or turn the rectangle upside down, and without
        // a picture there is no aspect to keep. In these cases the edges stay as typed.
        if (p.stretch || p.picture().isNull() || p.aspectRatio() <= 0)
            return;
        TInchRect r = p.location();
        // The ratio is width over height: from left 1 to right 5 with a ratio of 2 the height is 4
        // / 2 = 2, so a top of 1 gives a bottom of 3, whatever bottom was typed.
        r.bottom = r.top + (r.right - r.left) / p.aspectRatio();
        p.setLocation(r);
        // The pixel bounds are set from the same rectangle, so that they and the location in
        // inches agree.
        p.SetBoundsFromRect(TldBase::InchesToPixels(r));
    });
}

