#pragma once
// Helpers of the setup dialog tests: a dialog's control by name, a design
// saved and read back, and the fixture that keeps the settings a dialog
// changes (display units, the next item's font) from one test to the next.

#include "DesignRoundTrip.h"
#include "design/DesignSettings.h"
#include "designer/SetupDialog.h"
#include "foundation/Utils.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

void RegisterBuiltInEntityClasses();

namespace setuptest {

// The control registered under a name, as the asked widget type (nullptr
// when there is none or it is of another type).
template <class W>
W* Ctl(TEntitySetupDlg& d, const char* name)
{
    return dynamic_cast<W*>(d.Control(QString::fromLatin1(name)));
}

// The same, failing the test when the dialog has no such control.
template <class W>
W* Must(TEntitySetupDlg& d, const char* name)
{
    W* w = Ctl<W>(d, name);
    EXPECT_TRUE(w) << "no control " << name;
    return w;
}

using designtest::SaveAndLoad;

// Types text into an edit key by key, as the user would.
inline void Type(QLineEdit* edit, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(edit, &press);
    }
}

// How many of `count` characters typed into the emptied edit it takes.
inline int TypedLength(QLineEdit* edit, int count)
{
    edit->clear();
    edit->setFocus();
    Type(edit, QString(count, QLatin1Char('x')));
    return int(edit->text().size());
}

// Sets a font picker's font name and size.
inline void ChangeFont(TFontPicker* picker, const QString& name, int size)
{
    TItemFont f = picker->font();
    f.name = name;
    f.size = size;
    picker->setFont(f);
}

// The entity classes registered, the designer in inches, and the next
// item's font kept; the responder records every message.
class SetupDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInEntityClasses();
        StoredDesignSettings().pageUnitsInchs = true;
        m_keptItemFont = gItemFont;
    }
    void TearDown() override
    {
        StoredDesignSettings().pageUnitsInchs = true;
        gItemFont = m_keptItemFont;
    }
    QString LastMessage() const { return responder.messages.empty() ? QString() : responder.messages.back().text; }
    test::ScopedRecordingResponder responder;

private:
    TItemFont m_keptItemFont;
};

} // namespace setuptest
