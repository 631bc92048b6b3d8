/*
 * Builds the setup page of a description column and writes the user's choices back to its
 * TldDescription. AddDescriptionPages creates the controls, fills them from d and gives the dialog
 * its checks and a store step that copies the values back. The yes/no options come from one table:
 * BuildOptionTree turns it into tree items, and the store step walks it again with the same
 * indexes. The check and store callbacks outlive the call that creates them, so they hold copies
 * of the control pointers.
 */
#include "designer/EntitySetupDialogs.h"
#include "foundation/ui/NumberFields.h"
#include "designer/SetupPages.h"
#include "designer/TextSetupParts.h"

#include "design/LithologyColumns.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/Responder.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <array>

using namespace setupctl;

namespace {

// The nodes of the option tree in their fixed order; a node without a
// value has no check box.
struct TOptionNode {
    const char* text;
    // The parent has to stand earlier in the table, because BuildOptionTree looks up its finished
    // item.
    int parent; // index of the parent node, -1 at the top
    bool TldDescription::*value;
};

// Must match the number of rows: more rows do not compile, and fewer leave entries with a null
// text.
constexpr int kNodeCount = 16;
// Indexes into OptionNodes, counted from 0: kOffset is 11 because "Offset Descriptions" is entry
// 11. A row inserted in the middle shifts these constants and the parent numbers after it.
constexpr int kTop = 1, kBase = 2, kAppearance = 3, kNewLine = 7, kKeyword = 8, kDescription = 10, kOffset = 11,
              kLines = 13;

const std::array<TOptionNode, kNodeCount>& OptionNodes()
{
    using D = TldDescription;
    static const std::array<TOptionNode, kNodeCount> nodes = {{
        {"Interval", -1, nullptr},
        {"Top", 0, &D::top},
        {"Base", 0, &D::base},
        {"Appearance", 0, nullptr},
        {"Positive Depth", kAppearance, &D::positiveDepth},
        {"Elevation", kAppearance, &D::elevation},
        {"Parentheses", kAppearance, &D::parentheses},
        {"New Line", kAppearance, &D::newLine},
        {"Keyword", -1, &D::plotKeyword},
        {"Colon (SAND:)", kKeyword, &D::keywordColon},
        {"Description", -1, &D::plotDescription},
        {"Offset Descriptions", -1, &D::offsetDescriptions},
        {"Move Up", kOffset, &D::moveUp},
        {"Lines", -1, nullptr},
        {"Column Outline", kLines, &D::border},
        {"Interval Dividers", kLines, &D::intervalDividers},
    }};
    return nodes;
}

// Nodes in tree order, so index n is the nth node of the tree.
std::array<QTreeWidgetItem*, kNodeCount> BuildOptionTree(QTreeWidget* tree, const TldDescription& d)
{
    std::array<QTreeWidgetItem*, kNodeCount> items{};
    for (int i = 0; i < kNodeCount; ++i) {
        const TOptionNode& n = OptionNodes()[std::size_t(i)];
        // The item belongs to the tree or to its parent item from here on, so nothing has to
        // delete it.
        auto* item = n.parent < 0 ? new QTreeWidgetItem(tree) : new QTreeWidgetItem(items[std::size_t(n.parent)]);
        item->setText(0, QString::fromLatin1(n.text));
        if (n.value) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // Setting a check state is what makes the box appear; d.*n.value reads the bool that
            // the row points to.
            item->setCheckState(0, d.*n.value ? Qt::Checked : Qt::Unchecked);
        } else {
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        }
        items[std::size_t(i)] = item;
    }
    return items;
}

// A heading has no check state, which Qt reports as Unchecked.
bool Checked(const QTreeWidgetItem* item)
{
    return item->checkState(0) == Qt::Checked;
}

} // namespace

// ---- description column ----

void AddDescriptionPages(TEntitySetupDlg& dlg, TldDescription& d)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    QComboBox* name = NameComboInNameRow(dlg, {etLithology, etDescription});

    auto* columns = new QWidget;
    auto* hl = new QHBoxLayout(columns);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* leftCol = new QVBoxLayout;
    auto* rightCol = new QVBoxLayout;
    hl->addLayout(leftCol, 1);
    hl->addLayout(rightCol, 1);
    main->addRow(columns);
    // The column's layout gives the box its parent, and the returned form layout belongs to the
    // box.
    auto group = [](QVBoxLayout* col, const QString& title) {
        auto* box = new QGroupBox(title);
        col->addWidget(box);
        return new QFormLayout(box);
    };

    const TColumnEdges edges =
        AddColumnEdges(dlg, group(leftCol, QStringLiteral("&Position")), QStringLiteral("LeftIe"), QStringLiteral("RightIe"));
    // Only the left edge is bounded: the column may run on past the page.
    edges.right->SetHasMaxValue(false);

    QFormLayout* appearance = group(leftCol, QStringLiteral("Appearance"));
    TFontPicker* font = NamedFontPicker(dlg, QStringLiteral("FontBtn"), QStringLiteral("ColorBtn"),
                                        QStringLiteral("Change the font to be used."), d.font);
    dlg.AddControl(QStringLiteral("FONT"), font);
    appearance->addRow(font);
    QRadioButton* hLeft = Radio(QStringLiteral("HLeftRB"), QStringLiteral("Left"), dlg);
    QRadioButton* hCenter = Radio(QStringLiteral("HCenterRb"), QStringLiteral("Center"), dlg);
    QRadioButton* hRight = Radio(QStringLiteral("HRightRb"), QStringLiteral("Right"), dlg);
    ExclusiveRow(dlg, appearance, {hLeft, hCenter, hRight});
    ((d.alignment & 1) ? hCenter : (d.alignment & 2) ? hRight : hLeft)->setChecked(true);
    TJvValidateEdit* margin = TEntitySetupDlg::FloatEdit(4);
    dlg.AddControl(QStringLiteral("MarginEd"), margin);
    appearance->addRow(QStringLiteral("Margin"), margin);
    // Shown in display units; the store step turns it back with FromDisplay.
    margin->SetValue(TEntitySetupDlg::ToDisplay(d.margin));

    QFormLayout* intervalForm = group(leftCol, QStringLiteral("Interval Options"));
    // Capturing by reference works here because the lambda is used only while this function runs,
    // unlike the callbacks further down.
    auto text = [&](const char* key, const char* label, const QString& value) {
        auto* e = new QLineEdit(value);
        dlg.AddControl(QString::fromLatin1(key), e);
        intervalForm->addRow(QString::fromLatin1(label), e);
        return e;
    };
    QLineEdit* prefix = text("LeftParenEd", "Prefix", d.prefix);
    QLineEdit* separator = text("SeperatorEd", "Separator", d.separator);
    QLineEdit* postfix = text("RightParenEd", "Postfix", d.postfix);
    auto* decimals = new TIntSpinBox;
    decimals->setRange(0, 9);
    // A stored value outside the range is pulled in: 12 is shown as 9, and 9 is what the store
    // step then writes.
    decimals->setValue(std::clamp(d.decimals, 0, 9));
    dlg.AddControl(QStringLiteral("IncludeDecsEd"), decimals);
    intervalForm->addRow(QStringLiteral("Decimal Places"), decimals);
    leftCol->addStretch();

    auto* optionsBox = new QGroupBox(QStringLiteral("Options"));
    auto* ol = new QVBoxLayout(optionsBox);
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    dlg.AddControl(QStringLiteral("TextOpsTree"), tree);
    ol->addWidget(tree);
    rightCol->addWidget(optionsBox);
    const std::array<QTreeWidgetItem*, kNodeCount> node = BuildOptionTree(tree, d);
    // Branches start open where their options matter: Appearance when the top or base depth is
    // plotted, and Interval along with it.
    node[kAppearance]->setExpanded(d.top || d.base);
    node[0]->setExpanded(node[kAppearance]->isExpanded());
    node[kKeyword]->setExpanded(d.plotKeyword);
    node[kOffset]->setExpanded(d.offsetDescriptions);
    node[kLines]->setExpanded(true);
    tree->setCurrentItem(node[0]);
    // Opens Interval with all the levels below it; the other branches keep the state set above.
    OnDialogShow(dlg, [tree, first = node[0]] { tree->expandRecursively(tree->indexFromItem(first)); });

    AddBlankNameCheck(dlg, name->lineEdit());
    // Passes at once when the description, the keyword, the top or the base is ticked. Otherwise
    // Yes accepts a column that shows none of them, and any other answer takes the user to the Top
    // node and returns false.
    dlg.AddCheck([tree, node] {
        if (Checked(node[kDescription]) || Checked(node[kKeyword]) || Checked(node[kTop]) || Checked(node[kBase]))
            return true;
        if (plat::Ask(plat::MessageKind::Warning, ApplicationTitle(),
                      QStringLiteral("Neither the keyword or the description will be displayed.\r\nDo you want to continue?"),
                      plat::ansYes | plat::ansNo, plat::ansNo) == plat::ansYes)
            return true;
        TEntitySetupDlg::FocusOnPage(tree, false);
        tree->scrollToItem(node[kTop]);
        tree->setCurrentItem(node[kTop]);
        return false;
    });
    AddEdgeOrderCheck(dlg, edges);
    // d is held by reference and must live as long as this callback; the control pointers and the
    // node array are copied.
    dlg.AddStore([=, &d] {
        // Headings have a null member pointer and are skipped. The loop copies New Line too, but
        // the assignment after it has the last word: New Line ticked with Description cleared is
        // stored as false.
        for (int i = 0; i < kNodeCount; ++i)
            if (bool TldDescription::*value = OptionNodes()[std::size_t(i)].value)
                d.*value = Checked(node[std::size_t(i)]);
        // A new line only separates the depths from a description.
        d.newLine = Checked(node[kNewLine]) && Checked(node[kDescription]);
        d.prefix = prefix->text();
        d.separator = separator->text();
        d.postfix = postfix->text();
        d.decimals = decimals->value();
        d.font = font->font();
        d.margin = TEntitySetupDlg::FromDisplay(margin->Value());
        // Writes plain 0, 1 or 2. On loading, bit 1 is tested before bit 2, so a stored 3 shows as
        // Center and is saved as 1.
        d.alignment = hLeft->isChecked() ? 0 : hCenter->isChecked() ? 1 : 2;
    });
    dlg.RememberItemFont(font);
}
