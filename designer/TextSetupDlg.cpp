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

// ---- header and footer texts ----

void AddTextPages(TEntitySetupDlg& dlg, TldStaticText& t)
{
    const bool edit = t.type() == etEditText;
    const double ppi = plat::Screen::pixelsPerInch();
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    TJvValidateEdit* x = TEntitySetupDlg::LengthEdit();
    TJvValidateEdit* y = TEntitySetupDlg::LengthEdit();
    dlg.AddControl(QStringLiteral("XEd"), x);
    dlg.AddControl(QStringLiteral("YEd"), y);
    main->addRow(QStringLiteral("X"), x);
    main->addRow(QStringLiteral("Y"), y);
    x->SetValue(t.anchor().x / ppi / UnitFactor());
    y->SetValue(t.anchor().y / ppi / UnitFactor());

    auto* text = new QLineEdit;
    text->setMaxLength(edit ? 60 : 120);
    text->setText(t.text);
    QComboBox* group = nullptr;
    if (edit) {
        text->setToolTip(QStringLiteral("Text to be used unless replaced in the data file."));
        dlg.AddControl(QStringLiteral("DefaultEd"), text);
        main->addRow(QStringLiteral("Default Text"), text);
        group = new QComboBox;
        group->setEditable(true);
        group->lineEdit()->setMaxLength(60);
        group->addItem(QStringLiteral("Default"));
        if (!t.group.isEmpty() && group->findText(t.group) < 0)
            group->addItem(t.group);
        group->setCurrentText(t.group.isEmpty() ? QStringLiteral("Default") : t.group);
        dlg.AddControl(QStringLiteral("GroupCmb"), group);
        main->addRow(QStringLiteral("Group"), group);
    } else {
        text->setToolTip(QStringLiteral("Text to be displayed."));
        dlg.AddControl(QStringLiteral("StaticText"), text);
        main->addRow(QStringLiteral("Text"), text);
    }
    QObject::connect(text, &QLineEdit::editingFinished, text, [text] { text->setText(text->text().trimmed()); });

    auto* angle = new QSpinBox;
    angle->setRange(-90, 90);
    angle->setSingleStep(15);
    angle->setValue(t.angle);
    dlg.AddControl(QStringLiteral("AngleIe"), angle);
    main->addRow(QStringLiteral("Angle"), angle);

    QFormLayout* bg = Group(main, QStringLiteral("Background"));
    QRadioButton* transparent = Radio(QStringLiteral("TransparentRb"), QStringLiteral("Transparent"), dlg);
    transparent->setToolTip(QStringLiteral("Transparent background"));
    QRadioButton* opaque = Radio(QStringLiteral("OpaqueRb"), QStringLiteral("Opaque"), dlg);
    opaque->setToolTip(QStringLiteral("Filled background"));
    auto* fill = new TColorBtn;
    dlg.AddControl(QStringLiteral("FillColorBtn"), fill);
    auto* bgGroup = new QButtonGroup(&dlg);
    bgGroup->addButton(transparent), bgGroup->addButton(opaque);
    bg->addRow(transparent);
    bg->addRow(opaque);
    bg->addRow(fill);
    (t.fillBackground() ? opaque : transparent)->setChecked(true);
    fill->setColor(t.background());

    QFormLayout* align = Group(main, QStringLiteral("Alignment"));
    auto* horz = new QComboBox;
    horz->addItems({QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")});
    dlg.AddControl(QStringLiteral("HorzGRb"), horz);
    auto* vert = new QComboBox;
    vert->addItems({QStringLiteral("Top"), QStringLiteral("Bottom")});
    dlg.AddControl(QStringLiteral("VertGRb"), vert);
    align->addRow(QStringLiteral("Horizontal Alignment"), horz);
    align->addRow(QStringLiteral("Vertical Alignment"), vert);
    horz->setCurrentIndex((t.textAlign & 2) ? 2 : (t.textAlign & 1) ? 1 : 0);
    vert->setCurrentIndex((t.textAlign & 8) ? 1 : 0);

    auto* font = new TFontPicker;
    dlg.AddControl(QStringLiteral("FONT"), font);
    main->addRow(font);
    font->setFont(t.font);

    if (!edit) {
        QFormLayout* macros = Group(main, QStringLiteral("Macros"));
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("#p = Current page number."), QStringLiteral("#t = Total number of pages."),
                        QStringLiteral("#x = Easting from Setup"), QStringLiteral("#y = Northing from Setup."),
                        QStringLiteral("#z = Elevation from Setup"), QStringLiteral("#d = Today's date.")});
        list->setMaximumHeight(110);
        dlg.AddControl(QStringLiteral("MacroLb"), list);
        auto* add = new QPushButton(QStringLiteral("&Add Macro"));
        dlg.AddControl(QStringLiteral("MacroBtn"), add);
        macros->addRow(list);
        macros->addRow(add);
        auto insert = [list, text] {
            if (!list->currentItem())
                return void(ShowWarning(QStringLiteral("You must first select a macro item.")));
            const QString macro = list->currentItem()->text().left(2);
            const int at = text->cursorPosition();
            text->setText(text->text().left(at) + macro + text->text().mid(at));
            text->setFocus();
            text->setCursorPosition(text->text().size());
        };
        QObject::connect(add, &QPushButton::clicked, &dlg, insert);
        QObject::connect(list, &QListWidget::itemClicked, &dlg, insert);
        dlg.AddCheck([text] {
            return !text->text().trimmed().isEmpty() ||
                   TEntitySetupDlg::Refuse(text, QStringLiteral("The Text field can't be blank."));
        });
    }
    if (group) {
        // A typed group is offered in the list unless it is the reserved one.
        auto addGroup = [group] {
            const QString g = group->currentText().trimmed();
            if (g.isEmpty() || group->findText(g) >= 0)
                return;
            if (g.compare(QStringLiteral("E-TEXT"), Qt::CaseInsensitive) == 0)
                ShowWarning(QStringLiteral("E-TEXT is reserved for use by Corvane.\r\nChoose another group name."));
            else
                group->addItem(g);
        };
        QObject::connect(group->lineEdit(), &QLineEdit::editingFinished, &dlg, addGroup);
        dlg.AddCheck([addGroup] {
            addGroup();
            return true;
        });
    }
    dlg.AddStore([=, &t] {
        t.text = text->text().trimmed();
        t.angle = angle->value();
        t.setFillBackground(opaque->isChecked());
        t.setBackground(fill->color());
        t.font = font->font();
        StoreItemFont(t.font);
        t.textAlign = horz->currentIndex() + (vert->currentIndex() == 1 ? 8 : 0);
        if (group)
            t.group = group->currentText().trimmed();
    });
    dlg.AddAfterStore([=, &t] {
        t.setAnchorPoint(plat::Point{int(std::lround(x->Value() * ppi * UnitFactor())),
                                     int(std::lround(y->Value() * ppi * UnitFactor()))});
        t.UpdateInches();
    });
}

