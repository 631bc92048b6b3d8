#pragma once
// Helpers of the setup dialog tests: a dialog's control by name, a design
// saved and read back, and the fixture that keeps the settings a dialog
// changes (display units, the next item's font) from one test to the next.

#include "DesignRoundTrip.h"
#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "designer/SetupDialog.h"
#include "foundation/Utils.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>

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
        // The dialogs read the stored settings below, not the program
        // settings an earlier test's start-up linked in.
        SetDesignSettingsSource({});
        StoredDesignSettings() = TDesignSettings{};
        StoredDesignSettings().pageUnitsInchs = true;
        // Nor the page an earlier test's designer set.
        m_keptPageWidth = gPageWidthPixels;
        gPageWidthPixels = 0;
        m_keptItemFont = gItemFont;
    }
    void TearDown() override
    {
        StoredDesignSettings().pageUnitsInchs = true;
        gPageWidthPixels = m_keptPageWidth;
        gItemFont = m_keptItemFont;
    }
    QString LastMessage() const { return responder.messages.empty() ? QString() : responder.messages.back().text; }
    test::ScopedRecordingResponder responder;

private:
    TItemFont m_keptItemFont;
    int m_keptPageWidth = 0;
};

// A picture grabbed of `top` shows what `shown` (top itself or its current
// page) holds: it has the widget's size, and every visible label, edit,
// button and list box of `shown` is drawn where it lies (at least two
// colours inside it, so text or a frame). Returns how many were looked at.
inline int ExpectShown(const QImage& shot, QWidget& top, QWidget& shown)
{
    EXPECT_FALSE(shot.isNull());
    if (shot.isNull())
        return 0;
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_EQ(shot.width(), qRound(top.width() * ratio));
    EXPECT_EQ(shot.height(), qRound(top.height() * ratio));
    int looked = 0;
    for (QWidget* w : shown.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&top) || w->width() < 8 || w->height() < 8)
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        if (label && (label->text().trimmed().isEmpty() || label->pixmap().isNull() == false))
            continue;
        if (!label && !qobject_cast<QLineEdit*>(w) && !qobject_cast<QAbstractButton*>(w) &&
            !qobject_cast<QComboBox*>(w))
            continue;
        const QRect r(w->mapTo(&top, QPoint(0, 0)) * ratio, w->size() * ratio);
        QSet<QRgb> colours;
        for (int y = r.top(); y <= r.bottom() && colours.size() < 2; ++y)
            for (int x = r.left(); x <= r.right() && colours.size() < 2; ++x)
                if (shot.rect().contains(x, y))
                    colours.insert(shot.pixel(x, y));
        EXPECT_GE(colours.size(), 2) << "nothing drawn of " << w->metaObject()->className() << " "
                                     << w->objectName().toStdString();
        ++looked;
    }
    EXPECT_GT(looked, 0) << "no control to look at";
    return looked;
}

// Every page of a setup dialog grabbed in turn: each shows its own controls
// and differs from the page before. `each` gets the page's index and picture.
template <class F>
void ExpectEveryPageShown(QWidget& dialog, QTabWidget* pages, F&& each)
{
    ASSERT_TRUE(pages);
    QImage previous;
    for (int p = 0; p < pages->count(); ++p) {
        pages->setCurrentIndex(p);
        const QImage shot = dialog.grab().toImage();
        SCOPED_TRACE(pages->tabText(p).toStdString());
        ExpectShown(shot, dialog, *pages->currentWidget());
        if (p > 0)
            EXPECT_NE(shot, previous) << "page " << p << " shows the page before";
        previous = shot;
        each(p, shot);
    }
}

} // namespace setuptest
