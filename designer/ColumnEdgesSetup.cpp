// The pieces the body-column dialogs share when they check their own edges
// and name in the order their forms ask for.

#include "designer/SetupPages.h"

#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabWidget>

TColumnEdges AddColumnEdges(TEntitySetupDlg& dlg, QFormLayout* form, const QString& leftName,
                            const QString& rightName, int decimals)
{
    // The two edits go back to the caller, which registers the edge order check itself and so
    // decides where it comes among the others.
    TColumnEdges edges;
    const TInchRect loc = dlg.entity().location();
    // A column may reach half a page beyond the page's right edge.
    const double max = TEntitySetupDlg::HorzPositionMax();
    edges.left = EdgeEdit(dlg, form, leftName, QStringLiteral("LEFT"), QStringLiteral("Left"), loc.left, true, max,
                          decimals);
    edges.right = EdgeEdit(dlg, form, rightName, QStringLiteral("RIGHT"), QStringLiteral("Right"), loc.right, true,
                           max, decimals);
    // Only the left and right edits are passed; the other two places stay null, as this form has
    // no edits for them.
    dlg.StoreLocation(edges.left, nullptr, edges.right, nullptr);
    return edges;
}

void AddBlankNameCheck(TEntitySetupDlg& dlg, QLineEdit* name, bool selectText)
{
    // A null edit passes, so a dialog without a name edit can still be applied. A name of spaces
    // alone counts as blank.
    dlg.AddCheck([name, selectText] {
        return !name || !name->text().trimmed().isEmpty() ||
               TEntitySetupDlg::Refuse(name, QStringLiteral("The Entity Name can't be blank."), selectText);
    });
}

void AddEdgeOrderCheck(TEntitySetupDlg& dlg, const TColumnEdges& edges)
{
    // Equal edges are refused too, since they would leave a column without width. The edits are
    // captured by copying the struct, which may be a local of the caller.
    dlg.AddCheck([edges] {
        return edges.left->Value() < edges.right->Value() ||
               TEntitySetupDlg::Refuse(edges.left, QStringLiteral("The left edge value cannot be greater than the right edge value."));
    });
}

QLineEdit* ColumnNameEdit(TEntitySetupDlg& dlg, const QString& name)
{
    // Null when the dialog has no such line edit, so callers must test the result. Otherwise the
    // same edit also becomes reachable under the dialog's own key.
    auto* edit = qobject_cast<QLineEdit*>(dlg.Control(QStringLiteral("ENTNAME")));
    if (edit)
        dlg.AddControl(name, edit);
    return edit;
}

