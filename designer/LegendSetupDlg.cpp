// The header and footer legend's dialog: the edges, the linked curve, bar
// graph or cross plot column, the frame and fill ("Main"), and the primary,
// secondary and min/max titles with their fonts ("Titles").
#include "designer/SetupPages.h"
#include "foundation/ui/NumberFields.h"

#include "design/HeaderItems.h"
#include "foundation/ui/ValidateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

using namespace setupctl;

// Returns null when the entity is not a TldLegend; otherwise the caller owns the dialog. The
// controls are filled here and the store step writes back through the raw pointer g, so the entity
// must outlive the dialog.
std::unique_ptr<TEntitySetupDlg> CreateLegendDlg(TldBase& e, QWidget* parent)
{
    auto* g = dynamic_cast<TldLegend*>(&e);
    if (!g)
        return nullptr;
    auto dlg = std::make_unique<TEntitySetupDlg>(e, QStringLiteral("Header/Footer Legend"), TSetupPlacement::Own,
                                                 TNameMode::None, parent);
    QTabWidget* pages = dlg->pages();

    // Main: position (left and right up to one and a half pages, top and
    // bottom without an upper bound), options and the linked column.
    QFormLayout* main = dlg->Page(QStringLiteral("Main"));
    // Kept so that the dialog can be switched back to this page once the Titles page has been
    // added.
    QWidget* mainPage = main->parentWidget();
    QFormLayout* position = Group(main, QStringLiteral("Position"));
    // A copy of the entity's location supplies the four starting values, so editing the fields
    // leaves the entity alone.
    const TInchRect loc = e.location();
    const double horzMax = TEntitySetupDlg::HorzPositionMax();
    TJvValidateEdit* left = EdgeEdit(*dlg, position, QStringLiteral("LeftIe"), QStringLiteral("LEFT"),
                                     QStringLiteral("Left"), loc.left, true, horzMax);
    TJvValidateEdit* top = EdgeEdit(*dlg, position, QStringLiteral("TopIe"), QStringLiteral("TOP"), QStringLiteral("Top"),
                                    loc.top, true, 0);
    TJvValidateEdit* right = EdgeEdit(*dlg, position, QStringLiteral("RightIe"), QStringLiteral("RIGHT"),
                                      QStringLiteral("Right"), loc.right, true, horzMax);
    TJvValidateEdit* bottom = EdgeEdit(*dlg, position, QStringLiteral("BottomIe"), QStringLiteral("BOTTOM"),
                                       QStringLiteral("Bottom"), loc.bottom, true, 0);

    QFormLayout* options = Group(main, QStringLiteral("Options"));
    QCheckBox* outline = Check(QStringLiteral("OutlineCb"), QStringLiteral("Outline"), *dlg);
    outline->setChecked(g->border);
    QCheckBox* fill = Check(QStringLiteral("FillCb"), QStringLiteral("&Fill"), *dlg);
    fill->setChecked(g->fillBackground());
    auto* fillColor = new TColorBtn;
    fillColor->setColor(g->background());
    dlg->AddControl(QStringLiteral("FillColorBtn"), fillColor);
    QCheckBox* graphic = Check(QStringLiteral("GraphicCb"), QStringLiteral("Plot Graphic"), *dlg);
    graphic->setChecked(g->graphic);
    options->addRow(outline);
    options->addRow(fill, fillColor);
    options->addRow(graphic);

    // The linked column: the body's curves, bar graphs and cross plot
    // curves. A stored name outside the list is shown but not listed.
    auto* column = new QComboBox;
    // Being editable lets the box show a stored name that the list lacks. NoInsert keeps typed
    // text out of the list; otherwise a name confirmed with Enter would become an item and pass
    // the check for an existing column below.
    column->setEditable(true);
    column->setInsertPolicy(QComboBox::NoInsert);
    column->addItems(EntityNamesOfTypes(dsBody, {etCurve, etHistogram, etCrossPlot}));
    column->setCurrentText(e.entityName());
    dlg->AddControl(QStringLiteral("CrvHistCmb"), column);
    Group(main, QStringLiteral("Curve/Bargraph"))->addRow(column);

    // Titles
    QFormLayout* titles = dlg->Page(QStringLiteral("Titles"));
    // Builds one title group and returns its edit and font picker for the store step. The prefix
    // forms the control names: "Prime" gives PrimeEd, PrimeFontBtn and PrimeColorBtn. Typing is
    // limited to 60 characters.
    auto title = [&](const QString& group, const QString& prefix, const QString& text, const TItemFont& font) {
        QFormLayout* f = Group(titles, group);
        auto* edit = new QLineEdit;
        SetTypingLimit(edit, 60);
        edit->setText(text);
        dlg->AddControl(prefix + QStringLiteral("Ed"), edit);
        f->addRow(edit);
        TFontPicker* picker = NamedFontPicker(*dlg, prefix + QStringLiteral("FontBtn"), prefix + QStringLiteral("ColorBtn"),
                                              QStringLiteral("Change the font to be used."), font);
        f->addRow(picker);
        return std::pair{edit, picker};
    };
    const auto [prime, primeFont] = title(QStringLiteral("Primary Title"), QStringLiteral("Prime"), g->text1, g->font1);
    const auto [second, secondFont] =
        title(QStringLiteral("Secondary Title"), QStringLiteral("Second"), g->text2, g->font2);
    QFormLayout* minMax = Group(titles, QStringLiteral("Min/Max Titles"));
    TFontPicker* minMaxFont = NamedFontPicker(*dlg, QStringLiteral("MinMaxFontBtn"), QStringLiteral("MinMaxColorBtn"),
                                              QStringLiteral("Change the font to be used."), g->scaleFont);
    minMax->addRow(minMaxFont);
    auto* decimals = new TIntSpinBox;
    decimals->setRange(0, 9);
    decimals->setValue(g->decimals);
    dlg->AddControl(QStringLiteral("DecPlacesEd"), decimals);
    minMax->addRow(QStringLiteral("Decimal Places"), decimals);

    // Leaving the column with no primary title names it after the column.
    QLineEdit* primeEd = prime;
    // A primary title that already has text is left alone, but one that has been cleared is filled
    // again the next time the column box is left or Enter is pressed in it. The dialog is the
    // context object, so the connection ends with it. primeEd is a plain copy because C++17 does
    // not let a lambda capture a structured binding.
    QObject::connect(column->lineEdit(), &QLineEdit::editingFinished, dlg.get(), [column, primeEd] {
        if (primeEd->text().isEmpty())
            primeEd->setText(column->currentText());
    });

    // The whole name must match a list item, though case is ignored: "gr" is accepted for "GR".
    // The store step then saves the text as typed, not the item's spelling. A stored name that is
    // no longer in the list is shown but has to be replaced before this check passes.
    dlg->AddCheck([column] {
        if (column->findText(column->currentText(), Qt::MatchFixedString) >= 0)
            return true;
        TEntitySetupDlg::Refuse(column, QStringLiteral("The legend must be linked to an existing Curve or Histogram column."));
        column->lineEdit()->selectAll();
        return false;
    });
    // Left and right are wrapped as column edges to reuse the shared order check; top and bottom
    // have their own check below.
    AddEdgeOrderCheck(*dlg, TColumnEdges{left, right});
    // The comparison is strict, so equal edges are refused as well: top 2.0 with bottom 2.0 does
    // not pass.
    dlg->AddCheck([=] {
        return top->Value() < bottom->Value() ||
               TEntitySetupDlg::Refuse(top, QStringLiteral("The top edge value cannot be greater than the bottom edge value."));
    });
    // Runs later than this function, so it copies the control pointers and g. The title bindings
    // are renamed in the capture list for the same reason as primeEd.
    dlg->AddStore([=, p = prime, pf = primeFont, s = second, sf = secondFont] {
        g->text1 = p->text();
        g->font1 = pf->font();
        // Works on the legend's own font1, so the picker's font has to be assigned first.
        StoreItemFont(g->font1);
        g->text2 = s->text();
        g->font2 = sf->font();
        g->decimals = decimals->value();
        g->scaleFont = minMaxFont->font();
        g->graphic = graphic->isChecked();
        g->setEntityName(column->currentText());
        g->border = outline->isChecked();
        g->setFillBackground(fill->isChecked());
        g->setBackground(fillColor->color());
    });
    // The store step above writes no position; the four edge fields are handed to the dialog
    // separately.
    dlg->StoreLocation(left, top, right, bottom);
    // Opens the dialog on Main whichever page was added last.
    pages->setCurrentWidget(mainPage);
    return dlg;
}
