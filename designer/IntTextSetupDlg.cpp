/*
 * Builds the Main page of an interval text column's setup dialog: name, edges, frame and font, the
 * two alignments, the sample frame and the margin. The controls are filled from the
 * TldIntervalText at once, while edits reach it through the store step registered last. That step
 * holds the column by reference, so the column must outlive the dialog's use of it.
 */
#include "designer/EntitySetupDialogs.h"
#include "designer/SetupPages.h"
#include "designer/TextSetupParts.h"

#include "design/TextColumns.h"
#include "foundation/ui/ValidateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

using namespace setupctl;

// ---- interval text column ----

void AddIntervalTextPages(TEntitySetupDlg& dlg, TldIntervalText& t)
{
    QFormLayout* main = dlg.Page(QStringLiteral("Main"));
    // Named after the bar graph whose intervals it writes.
    QComboBox* name = NameComboInNameRow(dlg, {etHistogram, etHistText, etIntervalText});
    const TColumnEdges edges = AddColumnEdges(dlg, main, QStringLiteral("LeftIe"), QStringLiteral("RightIe"));

    const TFrameAndFont ff = AddFrameAndFont(dlg, main, t.border, t.font);
    QCheckBox* frame = ff.frame;
    TFontPicker* font = ff.font;

    // The position of a caption in these lists is what the store step saves, so reordering them
    // would change the meaning of alignments already stored.
    const QStringList horzItems{QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")};
    const QStringList vertItems{QStringLiteral("Top"), QStringLiteral("Center"), QStringLiteral("Bottom")};
    TRadioGroup* horz = AddRadioGroup(dlg, main, QStringLiteral("HorzGrp"), QStringLiteral("&Horizontal Alignment"),
                                      horzItems, 3, t.horizontalAlign);
    TRadioGroup* vert = AddRadioGroup(dlg, main, QStringLiteral("VertGrp"), QStringLiteral("&Vertical Alignment"),
                                      vertItems, 3, t.verticalAlign);

    QCheckBox* sample = Check(QStringLiteral("FrameSampleCb"), QStringLiteral("Frame &Sample"), dlg);
    main->addRow(sample);
    sample->setChecked(t.frameSample);

    TJvValidateEdit* margin = TEntitySetupDlg::LengthEdit();
    margin->setToolTip(QStringLiteral("Left and right margins in in. or cm."));
    dlg.AddControl(QStringLiteral("MarginEd"), margin);
    main->addRow(QStringLiteral("Margin"), margin);
    // The margin is converted for display here and converted back in the store step; the two calls
    // must stay a pair.
    margin->SetValue(TEntitySetupDlg::ToDisplay(t.margin));

    AddBlankNameCheck(dlg, name->lineEdit());
    AddEdgeOrderCheck(dlg, edges);
    // The control pointers are copied because these locals are gone once the function returns,
    // whereas the column is captured by reference so that the edits land in it.
    dlg.AddStore([=, &t] {
        t.border = frame->isChecked();
        t.frameSample = sample->isChecked();
        // An alignment read from a file beyond the three choices stays as it
        // is until one is chosen.
        if (vert->itemIndex() >= 0)
            t.verticalAlign = std::uint8_t(vert->itemIndex());
        if (horz->itemIndex() >= 0)
            t.horizontalAlign = std::uint8_t(horz->itemIndex());
        t.font = font->font();
        t.margin = TEntitySetupDlg::FromDisplay(margin->Value());
    });
}
