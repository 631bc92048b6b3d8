// Window helpers of the dialogs.
#include <gtest/gtest.h>

#include "foundation/ui/WindowUtils.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

// Drives one group box off, on and off again and compares its caption and its children's colours
// with the window palette saved beforehand, so a colour leaking from the box to a child shows up.
TEST(WindowUtils, EnableGroupBoxRecoloursOnlyTheCaption)
{
    QWidget window;
    auto* box = new QGroupBox(QStringLiteral("Units per Page"), &window);
    auto* label = new QLabel(QStringLiteral("Depth"), box);
    auto* edit = new QLineEdit(box);
    const QPalette before = window.palette();
    const QColor grey = before.color(QPalette::Disabled, QPalette::WindowText);
    // The second false follows a true, so grey has to be put back after black and not merely left
    // in place.
    for (bool enabled : {false, true, false}) {
        SCOPED_TRACE(enabled);
        EnableGroupBox(box, enabled);
        EXPECT_EQ(box->isEnabled(), enabled);
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::WindowText), enabled ? QColor(Qt::black) : grey);
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            EXPECT_EQ(label->palette().color(g, QPalette::WindowText), before.color(g, QPalette::WindowText)) << g;
            EXPECT_EQ(edit->palette().color(g, QPalette::Text), before.color(g, QPalette::Text)) << g;
        }
    }
    // The loop leaves the box disabled, and a Qt child of a disabled parent counts as disabled
    // too.
    EnableGroupBoxAndChildren(box, true);
    EXPECT_TRUE(label->isEnabled());
    EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText),
              before.color(QPalette::Active, QPalette::WindowText));
}
