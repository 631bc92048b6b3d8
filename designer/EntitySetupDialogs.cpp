/*
 * Finds, builds and runs the setup dialog that fits an entity's type. A table filled on first use
 * maps each type to a build function; most of these come from one template, which casts the entity
 * to its class, decides how its name is handled and lets a page function fill the dialog. Creation
 * looks up the table and adds the help topic, and one shared function then runs the dialog
 * modally. That function is registered for the types in the table and finds the right dialog again
 * from the entity itself. A separate helper fits a logarithmic scale to whole decades.
 */
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/HelpPages.h"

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

#include "designer/SetupPages.h"

// Keeps min and moves max to a whole number of decades from it. For 1 and 300 the logs differ by
// 2.48, which rounds to 2, so max becomes 100; 0.2 and 2000 are four decades apart and stay as
// they are.
void LogScaleRange(double& min, double& max)
{
    // Written as a negation so that NaN is replaced as well as zero and negative values; the
    // logarithm below needs a positive number.
    if (!(min > 0))
        min = 1.0;
    if (!(max > 0))
        max = 1.0;
    // The default rounding mode rounds halves to even.
    double n = std::nearbyint(std::log10(max) - std::log10(min));
    // Less than half a decade would leave min and max equal, so it becomes one decade upward: 1 to
    // 3 gives 0.48, rounded to 0, and max ends as 10.
    if (n == 0)
        n = 1;
    double m = min;
    // A negative n keeps a reversed scale reversed: min 100 and max 1 give n = -2, and two
    // divisions by 10 bring max to 1.
    for (int i = 0; i < int(std::fabs(n)); ++i)
        m = n > 0 ? m * 10.0 : m / 10.0;
    max = m;
}

namespace {

using TBuildFn = std::function<std::unique_ptr<TEntitySetupDlg>(TldBase&, QWidget*)>;

// How to make the dialog of one entity type. The function may return null when the entity does not
// fit.
struct TSetupKind {
    TBuildFn build;
};

// ---- the kinds ----

// True when the entity writes an entity name with its element.
bool SavesEntityName(TldBase& e)
{
    // Asks the entity itself by saving it into a scratch document, which is dropped afterwards, so
    // no separate list of named types has to be kept.
    QDomDocument doc;
    QDomElement sec = doc.createElement(QStringLiteral("BODY"));
    doc.appendChild(sec);
    // An entity that cannot be saved counts as one without a name, and the exception does not stop
    // the dialog from opening.
    try {
        e.SaveToXML(sec);
    } catch (...) {
        return false;
    }
    // Looks only inside the first element written under the section. If nothing was written, the
    // null element passes through both lookups and the answer is false.
    return !sec.firstChildElement().firstChildElement(QStringLiteral("ENTNAME")).isNull();
}

// Registers a build function for a type; nothing is built until a dialog is asked for. A second
// call for the same type replaces the first.
template <class T>
void AddKind(std::map<TEntityType, TSetupKind>& kinds, TEntityType type, const QString& caption, TSetupPlacement placement, bool nameRequired,
             std::function<void(TEntitySetupDlg&, T&)> pages = {})
{
    // Captures by value because the function lives on in the table long after the arguments of
    // this call are gone.
    kinds[type] = TSetupKind{[=](TldBase& e, QWidget* parent) -> std::unique_ptr<TEntitySetupDlg> {
        // Checks the object's real class against the registered one, since the type code alone
        // does not prove it. A mismatch gives no dialog.
        T* obj = dynamic_cast<T*>(&e);
        if (!obj)
            return nullptr;
        // The first match wins: the scale bar gets no name field whatever it saves, then comes a
        // required name, then an optional one for entities that save a name. This is worked out
        // for the entity at hand each time a dialog is built.
        const TNameMode name = placement == TSetupPlacement::Own && e.type() == etScaleBar ? TNameMode::None
                               : nameRequired                                             ? TNameMode::Required
                               : SavesEntityName(e)                                       ? TNameMode::Optional
                                                                                          : TNameMode::None;
        auto dlg = std::make_unique<TEntitySetupDlg>(e, caption, placement, name, parent);
        // Chosen at run time, so both branches compile for each T: a class registered here needs a
        // static Fields() even when it brings its own pages.
        if (pages)
            pages(*dlg, *obj);
        else
            dlg->AddFieldTable<T>(*obj, T::Fields(), QStringLiteral("Options"));
        // Adding pages may leave another one current; the dialog should open on the first.
        dlg->pages()->setCurrentIndex(0);
        return dlg;
    }};
}

// Filled on the first call and shared by reference afterwards. The map is ordered by type value,
// not by the order of the entries below.
std::map<TEntityType, TSetupKind>& Kinds()
{
    static std::map<TEntityType, TSetupKind> kinds;
    if (kinds.empty()) {
        using P = TSetupPlacement;
        AddKind<TldStaticText>(kinds, etStaticText, QStringLiteral("Static Text Setup"), P::Own, false,
                               [](TEntitySetupDlg& d, TldStaticText& t) { AddTextPages(d, t); });
        // Static and edit text share one class and the same pages; only the type code and the
        // caption differ.
        AddKind<TldStaticText>(kinds, etEditText, QStringLiteral("Edit Text Setup"), P::Own, false,
                               [](TEntitySetupDlg& d, TldStaticText& t) { AddTextPages(d, t); });
        AddKind<TldLine>(kinds, etHeaderLine, QStringLiteral("Header/Footer Line Setup"), P::Own, false,
                         [](TEntitySetupDlg& d, TldLine& l) { AddLinePages(d, l); });
        // The rectangle, the picture and the header symbol are the three kinds registered with
        // Rect placement.
        AddKind<TldRectangle>(kinds, etHeaderRectangle, QStringLiteral("Header/Footer Rectangle Setup"), P::Rect, false,
                              [](TEntitySetupDlg& d, TldRectangle& r) { AddRectanglePages(d, r); });
        AddKind<TldPicture>(kinds, etHeaderPicture, QStringLiteral("Header/Footer Graphic Setup"), P::Rect, false,
                            [](TEntitySetupDlg& d, TldPicture& p) { AddPicturePages(d, p); });
        // These dialogs check their name and edges themselves, in their own order.
        AddKind<TldLithology>(kinds, etLithology, QStringLiteral("Lith Column Setup"), P::Own, false,
                              [](TEntitySetupDlg& d, TldLithology& l) { AddLithologyPages(d, l); });
        AddKind<TldDescription>(kinds, etDescription, QStringLiteral("Description Column Setup"), P::Own, false,
                                [](TEntitySetupDlg& d, TldDescription& c) { AddDescriptionPages(d, c); });
        AddKind<TldScalebar>(kinds, etScaleBar, QStringLiteral("Scale Bar Options"), P::Own, false,
                             [](TEntitySetupDlg& d, TldScalebar& s) { AddScalebarPages(d, s); });
        AddKind<TldCurve>(kinds, etCurve, QStringLiteral("Curve Column Setup"), P::Own, false,
                          [](TEntitySetupDlg& d, TldCurve& c) { AddCurvePages(d, c); });
        AddKind<TldHistogram>(kinds, etHistogram, QStringLiteral("Bargraph Setup"), P::Own, false,
                              [](TEntitySetupDlg& d, TldHistogram& h) { AddHistogramPages(d, h); });
        AddKind<TldFillColumn>(kinds, etFillBar, QStringLiteral("Fill Bar Setup"), P::Own, false,
                               [](TEntitySetupDlg& d, TldFillColumn& f) { AddFillColumnPages(d, f); });
        AddKind<TldTextColumn>(kinds, etTextColumn, QStringLiteral("Text Column Options"), P::Own, false,
                               [](TEntitySetupDlg& d, TldTextColumn& c) { AddTextColumnPages(d, c); });
        AddKind<TldPatternPercent>(kinds, etPatternPercent, QStringLiteral("Pattern Percent Column Setup"), P::Own,
                                   false, [](TEntitySetupDlg& d, TldPatternPercent& p) { AddPatternPercentPages(d, p); });
        AddKind<TldSymbolColumn>(kinds, etSymbolColumn, QStringLiteral("Symbol Column Setup"), P::Own, false,
                                 [](TEntitySetupDlg& d, TldSymbolColumn& s) { AddSymbolColumnPages(d, s); });
        AddKind<TldVertLine>(kinds, etVertLine, QStringLiteral("Log Body Line Setup"), P::Own, false,
                             [](TEntitySetupDlg& d, TldVertLine& l) { AddVertLinePages(d, l); });
        AddKind<TldRasterColumn>(kinds, etRasterColumn, QStringLiteral("Bitmap Column Setup"), P::Own, false,
                                 [](TEntitySetupDlg& d, TldRasterColumn& r) { AddRasterColumnPages(d, r); });
        AddKind<TldWellColumn>(kinds, etWellColumn, QStringLiteral("Well Construction Setup"), P::Own, false,
                               [](TEntitySetupDlg& d, TldWellColumn& w) { AddWellPages(d, w); });
        AddKind<TldSymbol>(kinds, etHeaderSymbol, QStringLiteral("Header/Footer Symbol Setup"), P::Rect, false,
                           [](TEntitySetupDlg& d, TldSymbol& s) { AddSymbolPages(d, s); });
        AddKind<TldPattern>(kinds, etHeaderPattern, QStringLiteral("Header/Footer Pattern Setup"), P::Own, false,
                            [](TEntitySetupDlg& d, TldPattern& p) { AddPatternPages(d, p); });
        // Built by its own function, as are the notes and the legend below. These bypass AddKind,
        // so its class check and name choice do not apply to them.
        kinds[etHistText] = TSetupKind{CreateHistValueDlg};
        AddKind<TldVerticalText>(kinds, etVerticalText, QStringLiteral("Vertical Text Column Setup"), P::Own, false,
                                 [](TEntitySetupDlg& d, TldVerticalText& v) { AddVerticalTextPages(d, v); });
        AddKind<TldCrossFill>(kinds, etCrossPlot, QStringLiteral("Crossplot Curves Options"), P::Own, false,
                              [](TEntitySetupDlg& d, TldCrossFill& c) { AddCrossFillPages(d, c); });
        AddKind<TldHorzLine>(kinds, etHorzLine, QStringLiteral("Horizontal Body Line"), P::Own, false,
                             [](TEntitySetupDlg& d, TldHorzLine& l) { AddHorzLinePages(d, l); });
        kinds[etHeaderNote] = TSetupKind{CreateNoteDlg};
        kinds[etHeaderStaticNote] = TSetupKind{CreateNoteDlg};
        kinds[etHeaderLegend] = TSetupKind{CreateLegendDlg};
        AddKind<TldTadpole>(kinds, etTadpole, QStringLiteral("Tadpole Options"), P::Own, false,
                            [](TEntitySetupDlg& d, TldTadpole& t) { AddTadpolePages(d, t); });
        AddKind<TldIntervalText>(kinds, etIntervalText, QStringLiteral("Interval Text Options"), P::Own, false,
                                 [](TEntitySetupDlg& d, TldIntervalText& t) { AddIntervalTextPages(d, t); });
    }
    return kinds;
}

// The help topic of each kind's dialog. The symbol column and the pattern
// percent column share one dialog, whose topic follows the loaded type; the
// note dialog's topic follows the note's kind.
int SetupHelpTopic(TEntityType type)
{
    static const std::map<TEntityType, int> topics = {
        {etStaticText, HelpTopic(32)},      {etEditText, HelpTopic(25)},       {etHeaderLine, HelpTopic(28)},
        {etHeaderRectangle, HelpTopic(29)}, {etHeaderPicture, HelpTopic(147)}, {etLithology, HelpTopic(17)},
        {etDescription, HelpTopic(11)},     {etScaleBar, HelpTopic(12)},       {etCurve, HelpTopic(11)},
        {etHistogram, HelpTopic(14)},       {etFillBar, HelpTopic(13)},        {etTextColumn, HelpTopic(21)},
        {etPatternPercent, HelpTopic(18)},  {etSymbolColumn, HelpTopic(19)},   {etVertLine, HelpTopic(33)},
        {etRasterColumn, HelpTopic(8)},     {etWellColumn, HelpTopic(23)},     {etHeaderSymbol, HelpTopic(148)},
        {etHeaderPattern, HelpTopic(182)},  {etHistText, HelpTopic(15)},       {etVerticalText, HelpTopic(22)},
        {etCrossPlot, HelpTopic(10)},       {etHorzLine, HelpTopic(30)},       {etHeaderNote, HelpTopic(26)},
        {etHeaderStaticNote, HelpTopic(31)}, {etHeaderLegend, HelpTopic(27)},  {etTadpole, HelpTopic(20)},
        {etIntervalText, HelpTopic(24)},
    };
    // A type without an entry gets 0. A kind added to Kinds() needs its own line in this table as
    // well, because nothing links the two.
    const auto it = topics.find(type);
    return it == topics.end() ? 0 : it->second;
}

} // namespace

// Returns null for a type that is not in the table or an object of another class than the one
// registered. The caller owns the dialog, and the entity must outlive it because the dialog works
// on it by reference.
std::unique_ptr<TEntitySetupDlg> CreateEntitySetupDialog(TldBase& entity, QWidget* parent)
{
    auto it = Kinds().find(entity.type());
    if (it == Kinds().end() || !it->second.build)
        return nullptr;
    std::unique_ptr<TEntitySetupDlg> dlg = it->second.build(entity, parent);
    // The topic is set here, after building, so that dialogs from AddKind and from the separate
    // functions are treated alike.
    if (dlg)
        dlg->setHelpTopic(SetupHelpTopic(entity.type()));
    return dlg;
}

// Blocks until the dialog closes. False means either that it was not accepted or that there is no
// dialog for this entity.
bool SetupEntity(TldBase& entity)
{
    std::unique_ptr<TEntitySetupDlg> dlg = CreateEntitySetupDialog(entity);
    if (!dlg)
        return false;
    ExecModal(*dlg);
    // Read while dlg is still alive; the dialog is destroyed on return.
    return dlg->result();
}

// The types come out in ascending order of their values, as the map holds them.
std::vector<TEntityType> EntityTypesWithSetupDialog()
{
    std::vector<TEntityType> types;
    for (const auto& [type, kind] : Kinds())
        if (kind.build)
            types.push_back(type);
    return types;
}

void RegisterEntitySetupDialogs()
{
    // Each type gets the same function, which picks the dialog from entity.type() when it is
    // called. A new entry in Kinds() is therefore registered without a change here.
    for (TEntityType t : EntityTypesWithSetupDialog())
        RegisterEntitySetup(t, SetupEntity);
}
