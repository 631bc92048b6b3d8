#include "designer/EntitySetupDialogs.h"
#include "designer/SetupPages.h"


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

// ---- bar graph ----

void AddHistogramPages(TEntitySetupDlg& dlg, TldHistogram& h)
{
    QFormLayout* g = Group(dlg.Page(QStringLiteral("Main")), QStringLiteral("&Scaling"));
    QCheckBox* log = AddScaling(dlg, g, h.leftValue, h.rightValue, h.linear,
                                QStringLiteral("Plot the bars from left to right"),
                                QStringLiteral("Plot the curve from high to low values"));
    dlg.AddFieldTable<TldHistogram>(h, TldHistogram::Fields(), QStringLiteral("Appearance"),
                                    {QStringLiteral("MIN"), QStringLiteral("MAX"), QStringLiteral("LINEAR"),
                                     QStringLiteral("HORZGRID")});
    dlg.AddValueGrid(h.valueGrid, log);
}

