#include "compiledlog/viewer/SelectDepthFrm.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/HelpPages.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Numeric.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// "%g": up to 15 significant digits, the shortest form.
QString G(double v)
{
    return plat::FloatToG15(v);
}

// A depth of the log as its file holds it: the log keeps single-precision
// depths, so one that is a single-precision number is shown with the digits
// that number holds (-327.474, not -327.473968505859); others as G.
QString DepthText(double v)
{
    const float single = float(v);
    if (!std::isfinite(v) || double(single) != v)
        return G(v);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, single);
    return r.ec == std::errc() ? QString::fromLatin1(buf, int(r.ptr - buf)) : G(v);
}

// The number DepthText shows (-327.47397 for the single-precision base
// -327.473968505859...), which the fields are given: they show every digit
// a value holds, so OK on the dialog as it opens applies the log's depths.
double ShownDepth(double v)
{
    double shown = v;
    return plat::TextToFloat(DepthText(v), shown) ? shown : v;
}

TJvValidateEdit* DepthEdit(QWidget* parent, double value)
{
    auto* e = new TJvValidateEdit(parent);
    e->SetLoading(true);
    e->SetDisplayFormat(dfFloat);
    e->SetDecimalPlaces(4);
    e->SetLoading(false);
    e->SetValue(ShownDepth(value));
    return e;
}

// Whether a typed depth is beyond the log's depth `bound` in the direction
// `sign` (+1 above, -1 below): the log keeps single-precision depths, so a
// depth that is the bound's single-precision number is the bound.
bool Beyond(double depth, double bound, int sign)
{
    if (float(depth) == float(bound))
        return false;
    return sign > 0 ? depth > bound + 0.000001 : depth < bound - 0.000001;
}

} // namespace

QString CheckDepthInterval(double start, double end, double initialTop, double initialBase, int& field)
{
    if (start <= end) {
        field = 0;
        return QStringLiteral("The Starting Depth (%1) must be greater than the Ending Depth (%2)").arg(G(start), G(end));
    }
    if (Beyond(start, initialTop, +1)) {
        field = 0;
        return QStringLiteral("The Starting Depth (%1) is higher than the log's top (%2)")
            .arg(G(start), DepthText(initialTop));
    }
    if (Beyond(end, initialBase, -1)) {
        field = 1;
        return QStringLiteral("The Ending Depth (%1) is lower than the log's base (%2)")
            .arg(G(end), DepthText(initialBase));
    }
    field = -1;
    return QString();
}

TSelectDepthFrm::TSelectDepthFrm(QWidget* parent, double top, double base, double initialTop, double initialBase)
    : QDialog(parent, Qt::Tool), m_initialTop(initialTop), m_initialBase(initialBase)
{
    setWindowTitle(QStringLiteral("Depth Interval"));
    auto* grid = new QGridLayout(this);
    StartLbl = new QLabel(QStringLiteral("New Starting Depth (%1)").arg(DepthText(initialTop)), this);
    EndLbl = new QLabel(QStringLiteral("New Ending Depth (%1)").arg(DepthText(initialBase)), this);
    StartEd = DepthEdit(this, top);
    EndEd = DepthEdit(this, base);
    auto* resetStart = new QPushButton(QStringLiteral("Reset"), this);
    auto* resetEnd = new QPushButton(QStringLiteral("Reset"), this);
    resetStart->setToolTip(QStringLiteral("Reset depth to the original value."));
    resetEnd->setToolTip(QStringLiteral("Reset depth to the original value."));
    connect(resetStart, &QPushButton::clicked, this, [this] { StartEd->SetValue(ShownDepth(m_initialTop)); });
    connect(resetEnd, &QPushButton::clicked, this, [this] { EndEd->SetValue(ShownDepth(m_initialBase)); });
    grid->addWidget(StartLbl, 0, 0, 1, 2);
    grid->addWidget(StartEd, 1, 0);
    grid->addWidget(resetStart, 1, 1);
    grid->addWidget(EndLbl, 2, 0, 1, 2);
    grid->addWidget(EndEd, 3, 0);
    grid->addWidget(resetEnd, 3, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    grid->addWidget(buttons, 4, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSelectDepthFrm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSelectDepthFrm::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { MainWindowServices().HelpTopicSearch(HelpTopic(83)); });
}

double TSelectDepthFrm::Start() const
{
    return StartEd->Value();
}

double TSelectDepthFrm::End() const
{
    return EndEd->Value();
}

void TSelectDepthFrm::accept()
{
    int field = -1;
    const QString problem = CheckDepthInterval(Start(), End(), m_initialTop, m_initialBase, field);
    if (!problem.isEmpty()) {
        ShowWarning(problem);
        SelectAllAndFocus(field == 0 ? StartEd : EndEd);
        return;
    }
    QDialog::accept();
}

bool ExecuteDepthInterval(QWidget* parent, double& top, double& base, double initialTop, double initialBase)
{
    TSelectDepthFrm dlg(parent, top, base, initialTop, initialBase);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    top = dlg.Start();
    base = dlg.End();
    return true;
}
