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

// ---- header and footer line ----

void AddLinePages(TEntitySetupDlg& dlg, TldLine& l)
{
    // The two end points; a rising line has its first point at the bottom.
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    TInchRect r = TldBase::PixelsToInches(l.GetContainerRect());
    if (!l.descending)
        std::swap(r.top, r.bottom);
    const double shown[4] = {r.left, r.top, r.right, r.bottom};
    const char* names[4] = {"X1Ie", "Y1Ie", "X2Ie", "Y2Ie"};
    const char* labels[4] = {"X1", "Y1", "X2", "Y2"};
    std::array<TJvValidateEdit*, 4> edits{};
    for (int i = 0; i < 4; ++i) {
        edits[i] = TEntitySetupDlg::LengthEdit();
        edits[i]->SetValue(TEntitySetupDlg::ToDisplay(shown[i]));
        dlg.AddControl(QString::fromLatin1(names[i]), edits[i]);
        main->addRow(QString::fromLatin1(labels[i]), edits[i]);
    }
    dlg.AddFieldTable<TldLine>(l, TldLine::Fields(), QStringLiteral("Main"));
    dlg.AddAfterStore([edits, &l] {
        l.SetEndPoints(TEntitySetupDlg::FromDisplay(edits[0]->Value()), TEntitySetupDlg::FromDisplay(edits[1]->Value()),
                       TEntitySetupDlg::FromDisplay(edits[2]->Value()), TEntitySetupDlg::FromDisplay(edits[3]->Value()));
    });
}


// ---- header and footer picture ----

bool SelectPicture(TEntitySetupDlg& dlg, TldPicture& picture, const QString& file)
{
    // The new file is read first: the item keeps its picture when the file
    // cannot be read (LoadBitmap32 has said why).
    const QImage image = LoadBitmap32(file);
    if (image.isNull())
        return false;
    picture.SetPicture(image);
    dlg.Apply();
    return true;
}


void AddPicturePages(TEntitySetupDlg& dlg, TldPicture& p)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QCheckBox* stretch = Check(QStringLiteral("StretchCb"), QStringLiteral("&Stretch To &Fit"), dlg);
    stretch->setToolTip(QStringLiteral("Maintains the pictures original aspect ratio"));
    stretch->setChecked(p.stretch);
    main->addRow(stretch);
    auto* select = new QPushButton(QStringLiteral("&Select"));
    dlg.AddControl(QStringLiteral("SelectBTN"), select);
    main->addRow(select);
    QObject::connect(select, &QPushButton::clicked, &dlg, [&dlg, &p] {
        const QString file = QFileDialog::getOpenFileName(
            &dlg, QString(), QString(),
            QStringLiteral("All Raster Images (*.bmp *.jpg *.jpeg *.tif *.tiff *.png *.emf *.wmf *.tga *.pcx);;"
                           "Bitmap (*.bmp);;JPEG (*.jpeg *.jpg);;Metafiles (*.wmf *.emf);;ZSoft PCX (*.pcx);;"
                           "PNG (*.png);;Targa (*.tga);;Tiff (*.tiff *.tif);;All Files (*)"));
        if (!file.isEmpty())
            SelectPicture(dlg, p, file);
    });
    // After the edges are checked: an item without a picture asks first.
    dlg.AddCheck([&p] {
        if (!p.picture().isNull())
            return true;
        return plat::Ask(plat::MessageKind::Warning, ApplicationTitle(),
                         QStringLiteral("No Picture has been selected.\r\n\r\nDo you want to select a picture?"),
                         plat::ansYes | plat::ansNo, plat::ansNo) != plat::ansYes;
    });
    dlg.AddStore([&p, stretch] { p.stretch = stretch->isChecked(); });
    // Without stretching the picture keeps its aspect: the bottom follows
    // the width.
    dlg.AddAfterStore([&p] {
        if (p.stretch || p.picture().isNull() || p.aspectRatio() <= 0)
            return;
        TInchRect r = p.location();
        r.bottom = r.top + (r.right - r.left) / p.aspectRatio();
        p.setLocation(r);
        p.SetBoundsFromRect(TldBase::InchesToPixels(r));
    });
}

