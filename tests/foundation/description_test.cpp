// The "/*" line-break codec and the Description Editor.
#include <gtest/gtest.h>

#include "foundation/DescriptionEdit.h"
#include "foundation/Settings.h"
#include "support/ModalDriver.h"
#include "support/TestSettings.h"
#include "foundation/Text2KFrm.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// A responder that claims a user is present and keeps the messages it gets.
class WatchingResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override
    {
        // A copy of each message is kept, so a test can still read its text and kind after the
        // dialog that sent it is gone.
        messages.push_back(m);
        return m.defaultAnswer;
    }
    bool interactive() const override { return true; }
    std::vector<plat::Message> messages;
};

// The destructor sets the responder to null and does not bring back an earlier one, so these
// scopes must not be nested. Declare the scope after its responder: it is then destroyed first,
// and no dangling pointer stays installed.
struct ResponderScope {
    explicit ResponderScope(plat::Responder* r) { plat::SetResponder(r); }
    ~ResponderScope() { plat::SetResponder(nullptr); }
};

// Runs `action` on the Description Editor once it is open and modal.
void WhenEditorOpens(std::function<void(TText2KFrm*)> action)
{
    // Call this before EditDescription, which does not return until the dialog has closed; the
    // action has to be waiting by then.
    test::WhenModalOpens<TText2KFrm>(std::move(action));
}

QString Repeat(QChar c, int n) { return QString(n, c); }

} // namespace

TEST(LineBreakCodec, DecodeAndEncode)
{
    struct Case {
        QString stored, edited;
    } roundTrips[] = {
        {"", ""},
        {"plain", "plain"},
        {"one/*two", "one\r\ntwo"},
        {"ends with a break/*", "ends with a break\r\n"},
        {"/*/*starts", "\r\n\r\nstarts"},
    };
    for (const Case& c : roundTrips) {
        EXPECT_EQ(DecodeLineBreaks(c.stored), c.edited) << c.stored.toStdString();
        EXPECT_EQ(EncodeLineBreaks(c.edited), c.stored) << c.stored.toStdString();
        EXPECT_EQ(c.stored.size(), c.edited.size()); // CR LF and "/*" have the same length
    }
    // A "/" and a "*" typed next to each other come back as a line break.
    EXPECT_EQ(DecodeLineBreaks(EncodeLineBreaks("a/*b")), "a\r\nb");
    // Line ends typed on this system (lone LF), and lone CRs, are stored as
    // "/*" as well: a stored text never holds a line end.
    EXPECT_EQ(EncodeLineBreaks("sand\nsilt"), "sand/*silt");
    EXPECT_EQ(EncodeLineBreaks("sand\rsilt"), "sand/*silt");
    // Two lone LFs give two marks, while CR LF CR LF also gives two and not four, since a pair
    // counts as one break. The LF at the very end is kept as a mark too.
    EXPECT_EQ(EncodeLineBreaks("a\n\nb\r\n\r\nc\n"), "a/*/*b/*/*c/*");
}

TEST(LineBreakCodec, StoredDescriptionsStayOneRecord)
{
    // A data file written with descriptions typed here reads back with the
    // same records.
    QTemporaryDir dir;
    const QString path = dir.filePath("lith.dat");
    // The texts mix LF, CR LF and lone CR. If one of them got through unencoded, the file would
    // read back with more than these two lines.
    const QStringList records = {
        "10.0 12.5 " + EncodeLineBreaks("Sandstone, fine.\nSome shale.\n\nPyrite."),
        "12.5 20.0 " + EncodeLineBreaks("Shale\r\nbrown\rgrey"),
    };
    ASSERT_TRUE(plat::WriteTextLines(path, records));
    QStringList back;
    ASSERT_TRUE(plat::ReadTextLines(path, back, plat::kTextRead));
    EXPECT_EQ(back, records);
    // The prefix "10.0 12.5 " is 10 characters long, so mid(10) starts at the description. The
    // breaks were typed as LF but decode as CR LF.
    EXPECT_EQ(DecodeLineBreaks(back[0].mid(10)), "Sandstone, fine.\r\nSome shale.\r\n\r\nPyrite.");
}

TEST(LineBreakCodec, LengthCountsEachLineBreakOnce)
{
    EXPECT_EQ(DescriptionLength(""), 0);
    EXPECT_EQ(DescriptionLength("ab"), 2);
    EXPECT_EQ(DescriptionLength("a\r\nb"), 3);
    EXPECT_EQ(DescriptionLength("a\nb"), 3);
    EXPECT_EQ(DescriptionLength("a\rb"), 3);
    // The count is not exact for very long texts: 10000 characters give 3071. That is still above
    // the limit, so a comparison with kMaxDescriptionLength comes out right.
    EXPECT_EQ(DescriptionLength(Repeat('x', 10000)), 3071);
    EXPECT_GT(DescriptionLength(Repeat('x', 10000)), kMaxDescriptionLength);
}

TEST(DescriptionEditor, RefusesMoreThan2048Characters)
{
    WatchingResponder watch;
    ResponderScope scope(&watch);
    QString breaks2048; // 2000 characters and 48 line breaks
    for (int i = 0; i < 48; ++i)
        breaks2048 += Repeat('a', 40) + "\r\n";
    // Each of the 48 rows counts 40 letters and one break, 41 in all, which makes 1968; the
    // remaining 80 are filled with "b". The raw string is 2096 characters long, so a check on its
    // plain size would refuse it.
    breaks2048 += Repeat('b', 2048 - 48 * 41);
    ASSERT_EQ(DescriptionLength(breaks2048), 2048);

    struct Case {
        const char* name;
        QString text;
        bool accepted;
    } cases[] = {
        {"exactly 2048", Repeat('x', 2048), true},
        {"2048 with line breaks counted once", breaks2048, true},
        {"2049", Repeat('x', 2049), false},
        {"2048 and one more line break", breaks2048 + "\r\n", false},
        {"label's 2000 is not enforced", Repeat('x', 2001), true},
    };
    for (const Case& c : cases) {
        // The responder is shared by all cases, so a warning from an earlier case must not be
        // counted in this one.
        watch.messages.clear();
        TText2KFrm dlg;
        dlg.setText(c.text);
        dlg.show();
        dlg.OKBtn->click();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(dlg.isVisible(), !c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_TRUE(watch.messages.empty()) << c.name;
        } else {
            ASSERT_EQ(watch.messages.size(), 1u) << c.name;
            EXPECT_EQ(watch.messages[0].text, "There are more than 2048 characters in this description.");
            EXPECT_EQ(watch.messages[0].kind, plat::MessageKind::Warning);
        }
        // A refused OK leaves the dialog open; it is closed here before the next case starts.
        dlg.reject();
    }
}

TEST(DescriptionEditor, EditDescriptionStoresEncodedTextOnOk)
{
    WatchingResponder watch;
    ResponderScope scope(&watch);
    QString stored = "Sandstone/*grey";
    WhenEditorOpens([](TText2KFrm* d) {
        EXPECT_EQ(d->windowTitle(), "Description Editor");
        // The editor's plain text has lone LFs, although the decoder produces CR LF, so the
        // encoder has to accept both forms.
        EXPECT_EQ(d->TextEditMem->toPlainText(), "Sandstone\ngrey");
        d->TextEditMem->setPlainText("Sandstone\ngrey\nsilty");
        d->OKBtn->click();
    });
    EXPECT_TRUE(EditDescription(stored));
    EXPECT_EQ(stored, "Sandstone/*grey/*silty");
}

TEST(DescriptionEditor, CancelAfterARefusedOkLeavesTheText)
{
    WatchingResponder watch;
    ResponderScope scope(&watch);
    QString stored = "short";
    WhenEditorOpens([](TText2KFrm* d) {
        d->setText(QString(3000, 'z'));
        d->OKBtn->click(); // refused: stays open
        EXPECT_TRUE(d->isVisible());
        d->CancelBtn->click();
    });
    EXPECT_FALSE(EditDescription(stored));
    EXPECT_EQ(stored, "short");
    // The one message is the refusal of the 3000 characters; Cancel adds none.
    EXPECT_EQ(watch.messages.size(), 1u);
}

TEST(DescriptionEditor, UnattendedRunsLeaveTheTextAlone)
{
    // No responder is installed and no action is queued here, so a dialog that did open would have
    // nothing to close it.
    QString stored = "text/*more";
    EXPECT_FALSE(EditDescription(stored));
    EXPECT_EQ(stored, "text/*more");
}

TEST(DescriptionEditor, PlacementIsKeptAndButtonsFollowTheRightEdge)
{
    TTextEditPlacement saved;
    SetTextEditPlacementStore([] { return TTextEditPlacement{40, 50, 700, 400}; },
                              [&](const TTextEditPlacement& p) { saved = p; });
    {
        TText2KFrm dlg;
        dlg.show();
        EXPECT_EQ(dlg.geometry().width(), 700);
        EXPECT_EQ(dlg.geometry().height(), 400);
        dlg.resize(800, 420);
        // Lets pending resize and layout events run before the button positions are read.
        QApplication::processEvents();
        const int panelW = dlg.OKBtn->parentWidget()->width();
        // QRect::right() is x + width - 1, hence the + 1 to get the true edge. OK ends 4 pixels
        // before the panel's edge, and each button to its left ends 4 pixels before its neighbour.
        EXPECT_EQ(dlg.OKBtn->geometry().right() + 1, panelW - 4);
        EXPECT_EQ(dlg.CancelBtn->geometry().right() + 1, dlg.OKBtn->x() - 4);
        EXPECT_EQ(dlg.HelpBtn->geometry().right() + 1, dlg.CancelBtn->x() - 4);
        // Room for three buttons of OK's width and three gaps of 4 pixels.
        EXPECT_GE(dlg.minimumWidth(), 3 * dlg.OKBtn->width() + 12);
        dlg.reject();
    }
    EXPECT_EQ(saved.width, 800);
    EXPECT_EQ(saved.height, 420);
    // The store's lambda refers to the local "saved", so it must be removed before this test
    // returns. The next test also expects the placement to come from gLogSettings.
    SetTextEditPlacementStore({}, {});
}

TEST(DescriptionEditor, PlacementIsStoredInTheLogEditSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    gLogSettings.TextEditLeft = 30;
    gLogSettings.TextEditTop = 40;
    gLogSettings.TextEditWidth = 600;
    gLogSettings.TextEditHeight = 380;
    {
        TText2KFrm dlg;
        dlg.show();
        EXPECT_EQ(dlg.geometry().width(), 600);
        EXPECT_EQ(dlg.geometry().height(), 380);
        dlg.resize(650, 400);
        QApplication::processEvents();
        dlg.reject();
    }
    EXPECT_EQ(gLogSettings.TextEditWidth, 650);
    EXPECT_EQ(gLogSettings.TextEditHeight, 400);
    // The settings file gets it when the settings are written back.
    SaveSettings();
    // The default of 0 differs from the expected sizes, so a missing key fails the test.
    EXPECT_EQ(ReadIniInteger("LOGEDIT", "Text Edit Width", 0), 650);
    EXPECT_EQ(ReadIniInteger("LOGEDIT", "Text Edit Height", 0), 400);
}
