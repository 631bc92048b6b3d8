// The .ldfx design file: reading, canonical writing, header access and the
// queries over a design.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace designtest;

namespace {

// The macro must expand to a string literal, since it is joined to the slash by the compiler
// before the name is added.
QString DataFile(const char* name)
{
    return QStringLiteral(CORVANE_TEST_DATA "/") + QString::fromLatin1(name);
}

// Puts text into the test's own folder and returns its full path. Opening for writing cuts an
// existing file to nothing, so the loops below can reuse one name for every case. The local QFile
// closes on return, so the bytes are on disk before a caller loads the path.
QString Write(const QTemporaryDir& dir, const char* name, const QByteArray& text)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Reads raw bytes with no line-end translation, so two results can be compared byte for byte. A
// file that cannot be opened gives an empty array, which the contains checks on the base text
// would then catch.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

class DesignFile : public EntityClassesFixture {
protected:
    // Each test gets a new fixture object and with it a new folder, deleted at the end, so equal
    // file names in different tests never meet.
    QTemporaryDir dir;
};

} // namespace

// Loads a design typed by hand, checks what was read, saves it and checks the order of the
// elements, then loads and saves the result once more. The second save must repeat the first
// exactly, which shows that the written form is stable.
TEST_F(DesignFile, HandWrittenDesignLoadsAndSavesInCanonicalForm)
{
    ScriptedResponder responder; // the unattended answer: Ignore
    QString error;
    std::unique_ptr<TBaseList> list = LoadDesignList(DataFile("handwritten.ldfx"), &error);
    ASSERT_TRUE(list) << error.toStdString();
    EXPECT_TRUE(list->ownsEntities());
    // The unknown item is not among the four: it is reported once through the responder and leaves
    // no placeholder in the list.
    ASSERT_EQ(list->count(), 4);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Unidentified item [Mystery_Item] will be skipped.");
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansAbort | plat::ansIgnore));

    // The cast gives null for an entity of another class, so the assertion after it has to stop
    // the test before the fields are read.
    auto* curve = dynamic_cast<TestCurve*>(list->GetEntity(0));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->entityName(), "GR");
    EXPECT_EQ(curve->maxValue, 150);
    EXPECT_TRUE(curve->horz.plot);
    EXPECT_EQ(curve->horz.minorCount, 4);
    EXPECT_EQ(curve->GetContainerRect(), (plat::Rect{96, 5, 240, 200}));
    auto* box = dynamic_cast<TestBox*>(list->GetEntity(2));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->section(), dsHeader1);
    EXPECT_EQ(box->pen, MakePen(1, 0x0000FF, 2));

    TXLDFHeader header;
    QDomDocument doc = XmlLoadFile(DataFile("handwritten.ldfx"));
    // LoadDesignList hands back only the entities. To see the header as well, the same file is
    // loaded again through the list's own method, which fills a header passed in by the caller.
    TBaseList again(true);
    ASSERT_TRUE(again.LoadFromLDFX(doc, header, nullptr));
    EXPECT_EQ(header.pageHeight, 11);
    EXPECT_EQ(header.header1Height, 1.25);
    EXPECT_FALSE(header.unitsInches);
    EXPECT_EQ(header.snapGrid, 10); // a default

    const QString out = dir.filePath("saved.ldfx");
    ASSERT_TRUE(SaveDesignDocument(out, BuildDesignDocument(header, *list)));
    const QByteArray first = ReadAll(out);
    const QDomDocument saved = XmlParse(first, out);
    // String lists compare in order, so this fixes the sequence of the sections as well as their
    // presence: the header first and the body last.
    EXPECT_EQ(ChildNames(saved.documentElement()),
              (QStringList{"LDFX_HEADER", "REPORT", "HEADER_1", "HEADER_2", "FOOTER_1", "FOOTER_2", "BODY"}));
    EXPECT_EQ(ChildNames(XmlFindChild(saved.documentElement(), u"LDFX_HEADER")),
              (QStringList{"ID", "PAGEHEIGHT", "PAGEWIDTH", "HDR1_HT", "HDR2_HT", "FTR1_HT", "FTR2_HT", "RPT",
                           "RPT_HT", "ORIENTATION", "SNAP_GRID", "SNAP_GRID_ON", "SNAP_ON", "INCHS"}));
    EXPECT_EQ(ChildNames(XmlFindChild(saved.documentElement(), u"HEADER_1")), (QStringList{"TEST_BOX", "TEST_EDIT"}));
    const QDomElement savedBox = XmlFindChild(XmlFindChild(saved.documentElement(), u"HEADER_1"), u"TEST_BOX");
    // LOCATION and then ENTNAME come ahead of the fields that belong to the entity's class. Moving
    // them would change the bytes of saved designs.
    EXPECT_EQ(ChildNames(savedBox).first(), "LOCATION");
    EXPECT_EQ(ChildNames(savedBox).at(1), "ENTNAME");
    // An item skipped on loading is gone after a save, because the document is built from the
    // header and the list and not from the text that was read.
    EXPECT_FALSE(first.contains("Mystery"));

    // Read back and saved again: the same bytes.
    TXLDFHeader header2;
    // A separate list and header take the second load, so a value that was not written to the file
    // cannot survive from the first one.
    TBaseList list2(true);
    ASSERT_TRUE(list2.LoadFromLDFX(saved, header2, nullptr));
    const QString out2 = dir.filePath("saved2.ldfx");
    ASSERT_TRUE(SaveDesignDocument(out2, BuildDesignDocument(header2, list2)));
    EXPECT_EQ(ReadAll(out2), first);
}

// Refusal takes different forms. The list method returns false and leaves a status and a text;
// LoadDesignList returns null and copies that text to the caller; a wrong section name or broken
// XML throws instead. Callers have to be ready for both null and exceptions.
TEST_F(DesignFile, RefusedDocumentsGiveTheirMessages)
{
    ScriptedResponder responder;
    // In the first case a comment does not count as content, so the root is empty. In the second
    // the root has the wrong name although a header is present. In the third the root is right but
    // holds sections without a header.
    const struct {
        const char* text;
        int status;
        const char* error;
    } cases[] = {
        {"<LDFX><!-- only a comment --></LDFX>", lsEmptyDocument, "is an Empty Document"},
        {"<DESIGN><LDFX_HEADER/></DESIGN>", lsNotLdfx, "is not an LDFX Header"},
        {"<LDFX><BODY/><HEADER_1/></LDFX>", lsNoHeader, "has an invalid header"},
    };
    for (const auto& c : cases) {
        // List and header are made anew for each case, so a status left by the case before cannot
        // satisfy the check.
        TBaseList list(true);
        TXLDFHeader header;
        EXPECT_FALSE(list.LoadFromLDFX(XmlParse(c.text, "case"), header, nullptr)) << c.text;
        EXPECT_EQ(list.loadStatus, c.status);
        EXPECT_EQ(list.GetLoadError(), QString(c.error));
    }
    // The entity in this file is complete, so the missing header alone is what stops the load.
    const QString noHeader = Write(dir, "noheader.ldfx",
                                   "<LDFX><HEADER_1><TEST_BOX><LOCATION LEFT=\"0\" TOP=\"0\" RIGHT=\"1\" BOTTOM=\"1\" "
                                   "LOCID=\"1\"/></TEST_BOX></HEADER_1></LDFX>");
    QString error;
    EXPECT_FALSE(LoadDesignList(noHeader, &error));
    EXPECT_EQ(error, "has an invalid header");

    // The header is valid here, so reading gets as far as the sections, where a name that is no
    // section throws rather than asking the user.
    const QString badParent = Write(dir, "parent.ldfx", "<LDFX><LDFX_HEADER/><PICTURES/></LDFX>");
    try {
        LoadDesignList(badParent);
        // Reached only if nothing was thrown. FAIL also leaves the test at once.
        FAIL();
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.message(), "PICTURES is not a valid parent.");
    }
    // BODY is never closed, so the XML parser rejects the text before any rule of the design
    // format is applied.
    EXPECT_THROW(LoadDesignList(Write(dir, "broken.ldfx", "<LDFX><BODY></LDFX>")), EXmlError);
    // This name was never written and does not end in .ldfx. The answer is null and not an
    // exception, and the error argument may be left out.
    EXPECT_FALSE(LoadDesignList(dir.filePath("design.txt")));

    // An empty design: only the header.
    std::unique_ptr<TBaseList> empty = LoadDesignList(Write(dir, "empty.ldfx", "<LDFX><LDFX_HEADER/></LDFX>"));
    // A design without entities is valid: the result is a real list with a count of 0, which
    // callers must tell apart from the null of a refused file.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->count(), 0);
}

// Abort on an unknown element ends that section only: the rest of the
// section is skipped, the following sections load.
TEST_F(DesignFile, AbortOnAnUnknownElementEndsOnlyThatSection)
{
    // The unknown element stands ahead of the box on purpose. What happens to that box shows
    // whether the rest of the section was still read.
    const QByteArray text = "<LDFX><LDFX_HEADER/><HEADER_1><ODD_ONE/><TEST_BOX><LOCATION LEFT=\"0\" TOP=\"0\" "
                            "RIGHT=\"1\" BOTTOM=\"1\" LOCID=\"1\"/></TEST_BOX></HEADER_1><BODY/></LDFX>";
    {
        ScriptedResponder abort(plat::ansAbort);
        // The replacement works on a copy, so the plain text stays as it is for the second block.
        // The added section gives the load something to find after the aborted one.
        const QByteArray twoSections = QByteArray(text).replace(
            "<BODY/>", "<HEADER_2><TEST_BOX><LOCATION LEFT=\"0\" TOP=\"0\" RIGHT=\"1\" BOTTOM=\"1\" "
                       "LOCID=\"2\"/></TEST_BOX></HEADER_2>");
        QString error;
        std::unique_ptr<TBaseList> list = LoadDesignList(Write(dir, "abort.ldfx", twoSections), &error);
        ASSERT_TRUE(list) << error.toStdString();
        ASSERT_EQ(list->count(), 1);
        // The count of 1 could also mean that the first box was kept and the second lost. The
        // section settles it: the survivor is the box of HEADER_2.
        EXPECT_EQ(list->GetEntity(0)->section(), dsHeader2);
    }
    {
        // With Ignore only ODD_ONE is dropped and the box behind it in the same section loads,
        // hence again a count of 1.
        ScriptedResponder ignore(plat::ansIgnore);
        std::unique_ptr<TBaseList> list = LoadDesignList(Write(dir, "ignore.ldfx", text));
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 1);
    }
}

// A known entity that lacks its position costs only itself: the design still loads, here with an
// empty list.
TEST_F(DesignFile, EntityWithoutLocationIsDroppedWithAWarning)
{
    ScriptedResponder responder;
    std::unique_ptr<TBaseList> list = LoadDesignList(Write(dir, "noloc.ldfx",
        "<LDFX><LDFX_HEADER/><BODY><test_curve><ENTNAME>GR</ENTNAME></test_curve></BODY></LDFX>"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 0);
    ASSERT_EQ(responder.messages.size(), 1u);
    // The wording shows that the lower-case tag was recognised, as an unknown one would be called
    // unidentified. The tag is quoted as it is spelled in the file.
    EXPECT_EQ(responder.messages[0].text, "Unable to load [test_curve].");
}

// Styles and the page orientation are kept in one byte each: a value outside
// what they mean is refused with the file and the element, never cut to a
// byte (300 would come back as 44, 257 as 1).
TEST_F(DesignFile, StylesAndOrientationOutsideTheirRangeAreRefused)
{
    const QByteArray base = ReadAll(DataFile("body_columns.ldfx"));
    // These three checks guard the cases below. If the data file changed and a pattern were
    // missing, the replacement would do nothing and the cases that expect success would pass
    // without testing anything.
    ASSERT_TRUE(base.contains("<PEN Width=\"2\" STYLE=\"1\">"));
    ASSERT_TRUE(base.contains("<BRUSH STYLE=\"7\">"));
    ASSERT_TRUE(base.contains("<MINPEN Width=\"0\" STYLE=\"4\">"));
    // The cases sit on both sides of each limit: pens accept 6 and refuse 7, brushes accept 7 in
    // the base file and refuse 8. A value of 256 would turn into 0 if it were cut to a byte, so a
    // check made after the cut would miss it.
    const struct {
        const char* from;
        const char* to;
        const char* element; // empty: the design loads
    } cases[] = {
        {"<PEN Width=\"2\" STYLE=\"1\">", "<PEN Width=\"2\" STYLE=\"300\">", "PEN STYLE value 300 is outside 0 to 6"},
        {"<PEN Width=\"2\" STYLE=\"1\">", "<PEN Width=\"2\" STYLE=\"7\">", "PEN STYLE value 7 is outside 0 to 6"},
        {"<PEN Width=\"2\" STYLE=\"1\">", "<PEN Width=\"2\" STYLE=\"-1\">", "PEN STYLE value -1 is outside 0 to 6"},
        {"<PEN Width=\"2\" STYLE=\"1\">", "<PEN Width=\"2\" STYLE=\"6\">", ""},
        {"<MINPEN Width=\"0\" STYLE=\"4\">", "<MINPEN Width=\"0\" STYLE=\"256\">",
         "MINPEN STYLE value 256 is outside 0 to 6"},
        {"<BRUSH STYLE=\"7\">", "<BRUSH STYLE=\"8\">", "BRUSH STYLE value 8 is outside 0 to 7"},
        {"<BRUSH STYLE=\"7\">", "<BRUSH STYLE=\"300\">", "BRUSH STYLE value 300 is outside 0 to 7"},
        {"<BRUSH STYLE=\"7\">", "<BRUSH STYLE=\"0\">", ""},
        {"<LDFX_HEADER>", "<LDFX_HEADER><ORIENTATION>257</ORIENTATION>", "ORIENTATION value 257 is outside 0 to 1"},
        {"<LDFX_HEADER>", "<LDFX_HEADER><ORIENTATION>2</ORIENTATION>", "ORIENTATION value 2 is outside 0 to 1"},
        {"<LDFX_HEADER>", "<LDFX_HEADER><ORIENTATION>-1</ORIENTATION>", "ORIENTATION value -1 is outside 0 to 1"},
        {"<LDFX_HEADER>", "<LDFX_HEADER><ORIENTATION>1</ORIENTATION>", ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(base.contains(c.from)) << c.from;
        const QString path = Write(dir, "styles.ldfx", QByteArray(base).replace(c.from, c.to));
        QString error;
        // An empty text marks a value at the edge of the range that must still load.
        if (!*c.element) {
            EXPECT_TRUE(LoadDesignList(path, &error)) << c.to << ": " << error.toStdString();
            continue;
        }
        try {
            LoadDesignList(path, &error);
            // This failure does not end the test, so the remaining cases still run and are
            // reported together.
            ADD_FAILURE() << c.to << " was read";
        } catch (const EDesignError& e) {
            // The message may show the path with the platform's own separators or with forward
            // slashes, and either form is accepted.
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path)) || e.message().contains(path))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.element))) << e.message().toStdString();
        }
    }
}

// A page wider or longer than any the program draws (or of no size,
// negative, or no number) refuses the design with the file and the
// element, both when the design is read and when only its header is.
TEST_F(DesignFile, PageSizesBeyondTheBoundAreRefused)
{
    const QByteArray base = ReadAll(DataFile("body_columns.ldfx"));
    // The opening tag is not self-closing, so a closing tag must exist too, and that is where the
    // loop puts its field.
    ASSERT_TRUE(base.contains("<LDFX_HEADER>"));
    // Both limits belong to the range: 1 and 200 load, while 0.99 and 200.01 do not. Negative zero
    // equals zero and so falls below 1. The very large and very small exponents are valid numbers
    // that only the range check can stop.
    const struct {
        const char* element;
        const char* value;
        bool refused;
    } cases[] = {
        {"PAGEWIDTH", "1e12", true},   {"PAGEWIDTH", "100000", true}, {"PAGEWIDTH", "200.01", true},
        {"PAGEWIDTH", "-8.5", true},   {"PAGEHEIGHT", "1e300", true}, {"PAGEHEIGHT", "-1", true},
        {"PAGEWIDTH", "200", false},   {"PAGEWIDTH", "8.5", false},   {"PAGEHEIGHT", "0", true},
        {"PAGEWIDTH", "0", true},      {"PAGEWIDTH", "-0", true},     {"PAGEHEIGHT", "0.01", true},
        // Below an inch no log has room to draw.
        {"PAGEWIDTH", "0.001", true},  {"PAGEWIDTH", "1e-300", true}, {"PAGEHEIGHT", "0.99", true},
        {"PAGEWIDTH", "1", false},     {"PAGEHEIGHT", "1", false},
    };
    for (const auto& c : cases) {
        const QByteArray field = QByteArray("<") + c.element + ">" + c.value + "</" + c.element + ">";
        QByteArray text = base;
        // The element is given last, so it wins over one the file holds.
        text.replace("</LDFX_HEADER>", field + "</LDFX_HEADER>");
        const QString path = Write(dir, "page.ldfx", text);
        QString error;
        if (!c.refused) {
            EXPECT_TRUE(LoadDesignList(path, &error)) << field.constData() << ": " << error.toStdString();
            continue;
        }
        // The value is expected as the file spells it, such as 1e12 or -0, so the message has to
        // quote the text and not the number made from it.
        const QString expected = QStringLiteral("%1 value %2 is no page size: a page is at least 1 and at most 200 inches")
                                     .arg(QLatin1String(c.element), QLatin1String(c.value));
        try {
            LoadDesignList(path, &error);
            ADD_FAILURE() << field.constData() << " was read";
        } catch (const EDesignError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        // The same file goes through the reader that takes only the header, so neither way in can
        // let a bad size pass.
        TXLDFHeader header;
        QString name = path;
        try {
            ReadDesignHeader(name, header);
            ADD_FAILURE() << field.constData() << " header was read";
        } catch (const EDesignError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
    }
}

TEST_F(DesignFile, HeaderReadAndWrittenInPlace)
{
    // The header stands after the body here: reading has to find it by name and not by position.
    const QString path = Write(dir, "header.ldfx",
        "<LDFX><BODY/><LDFX_HEADER><PAGEWIDTH>11</PAGEWIDTH><ORIENTATION>1</ORIENTATION></LDFX_HEADER></LDFX>");
    QString name = path;
    TXLDFHeader h;
    // A value that the file does not hold is planted, to show that reading clears what the
    // caller's header had before.
    h.pageHeight = 99;
    ASSERT_TRUE(ReadDesignHeader(name, h));
    EXPECT_EQ(h.pageWidth, 11);
    EXPECT_EQ(h.orientation, 1);
    EXPECT_EQ(h.pageHeight, CurrentDesignSettings().pageHeight); // reset to defaults first
    h.pageWidth = 14;
    ASSERT_TRUE(WriteDesignHeader(path, h));
    const QDomDocument doc = XmlLoadFile(path);
    // Writing the header moves it to the front and keeps the other sections of the file.
    EXPECT_EQ(ChildNames(doc.documentElement()), (QStringList{"LDFX_HEADER", "BODY"}));
    TXLDFHeader back;
    ASSERT_TRUE(ReadDesignHeader(name, back));
    EXPECT_EQ(back.pageWidth, 14);
    // A file without a header gets none added: the call reports false.
    EXPECT_FALSE(WriteDesignHeader(Write(dir, "nohdr.ldfx", "<LDFX><BODY/></LDFX>"), h));
}

TEST_F(DesignFile, SavingKeepsABackupAndSkipsUnchangedFiles)
{
    const QString path = dir.filePath("d.ldfx");
    TXLDFHeader header;
    TBaseList list(true);
    ASSERT_TRUE(SaveDesignDocument(path, BuildDesignDocument(header, list)));
    // The first save had no earlier file to keep, so no backup appears.
    EXPECT_FALSE(QFile::exists(dir.filePath("d.~ldx")));
    const QByteArray first = ReadAll(path);
    header.pageWidth = 17;
    ASSERT_TRUE(SaveDesignDocument(path, BuildDesignDocument(header, list)));
    // The backup holds the bytes from before the second save, not a copy of the new ones.
    EXPECT_EQ(ReadAll(dir.filePath("d.~ldx")), first);
    EXPECT_NE(ReadAll(path), first);
    // The old backup is removed so that a new one would be noticed. The next save has the same
    // content, and if it rewrote the file the backup would come back.
    QFile::remove(dir.filePath("d.~ldx"));
    ASSERT_TRUE(SaveDesignDocument(path, BuildDesignDocument(header, list)));
    EXPECT_FALSE(QFile::exists(dir.filePath("d.~ldx"))); // nothing changed: not rewritten
    EXPECT_EQ(PreviewFileName("/x/lithology1.ldfx"), "/x/lithology1.preview.jpg");
}

TEST_F(DesignFile, NamesAndDataEntitiesOfADesign)
{
    // The entries differ in small ways that matter below: names and groups that repeat in another
    // case, one curve with TRUEDEPTH, one with SCALE, and a cross whose second name is empty.
    const QString path = Write(dir, "names.ldfx", R"(<LDFX><LDFX_HEADER/>
<HEADER_1>
 <TEST_EDIT><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/><ENTNAME>well</ENTNAME><GROUP>Site</GROUP></TEST_EDIT>
 <TEST_EDIT><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/><ENTNAME>County</ENTNAME><GROUP>Default</GROUP></TEST_EDIT>
 <TEST_EDIT><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/><ENTNAME>WELL</ENTNAME><GROUP>site</GROUP></TEST_EDIT>
</HEADER_1>
<BODY>
 <TEST_CURVE><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="0"/><ENTNAME>GR</ENTNAME></TEST_CURVE>
 <TEST_CURVE><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="0"/><ENTNAME>DIP</ENTNAME><TRUEDEPTH>true</TRUEDEPTH></TEST_CURVE>
 <TEST_CURVE><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="0"/><ENTNAME>SP</ENTNAME><SCALE>2</SCALE></TEST_CURVE>
 <TEST_CROSS><LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="0"/><ENTNAME_1>NPHI</ENTNAME_1><ENTNAME_2></ENTNAME_2></TEST_CROSS>
</BODY></LDFX>)");
    QStringList groups;
    // Names are sorted and those that differ only in case are merged. Of well and WELL the later
    // spelling stays, while of the groups Site and site the first one does.
    EXPECT_EQ(GetDesignEntityNames(path, etEditText, &groups), (QStringList{"County", "WELL"}));
    EXPECT_EQ(groups, (QStringList{"Default", "Site"}));
    // This type gathers the curves and the names inside the cross. The empty second name adds
    // nothing to the list.
    EXPECT_EQ(GetDesignEntityNames(path, etMultiCurve, &groups), (QStringList{"DIP", "GR", "NPHI", "SP"}));
    // The groups of the call before are cleared, although no curve here has a group.
    EXPECT_TRUE(groups.isEmpty());
    EXPECT_TRUE(GetDesignEntityNames(path, etHistogram).isEmpty());
    // A missing file gives an empty list and no exception.
    EXPECT_TRUE(GetDesignEntityNames(dir.filePath("missing.ldfx"), etCurve).isEmpty());

    std::vector<TDataEntity> items;
    GetDesignDataEntities(path, items);
    // Unlike the name query, this one keeps the order of the file and both spellings of well. The
    // type depends on the fields too: TRUEDEPTH turns DIP into a scale bar, and SCALE makes SP
    // appear twice, first as a user scale table and then as a curve.
    const std::vector<TDataEntity> expected = {
        {"well", etEditText}, {"County", etEditText}, {"WELL", etEditText}, {"GR", etCurve}, {"DIP", etScaleBar},
        {"SP", etUserScaleTable}, {"SP", etCurve}, {"NPHI", etCrossPlot},
    };
    EXPECT_EQ(items, expected);
}

TEST(CheckHeaderFooterFit, AsksWhichPageKindsDoNotFit)
{
    // This is a reference to the settings shared by the whole program, so the test keeps a copy
    // and puts it back at the end. Otherwise later tests would run with these margins.
    TDesignSettings& s = StoredDesignSettings();
    const TDesignSettings saved = s;
    s.headerMargin = 0.25; // 24 pixels
    s.headerPage2 = 2;
    s.footerPageLast = 0;
    {
        ScriptedResponder no(plat::ansNo);
        // First page: 500 + 24 + 300 + 24 = 848 > 800; middle: 100 + 24 + 324 = 448; last: 524.
        EXPECT_FALSE(CheckHeaderFooterFit(500, 100, 300, 801, 50, 800));
        ASSERT_EQ(no.messages.size(), 1u);
        // Only the page kind that is too long is named. The fourth height, 801, is longer than the
        // page by itself, yet with these settings it enters none of the sums and is not reported.
        EXPECT_EQ(no.messages[0].text,
                  "The following page's combination of header and footer are longer than the page length:\r\n"
                  "Report Header, First Page\r\n\r\nDo you want to continue?");
        EXPECT_EQ(no.messages[0].buttons, unsigned(plat::ansYes | plat::ansNo));
        // Everything fits, so nothing is asked. The responder would answer No, and the result is
        // true all the same.
        EXPECT_TRUE(CheckHeaderFooterFit(100, 100, 100, 0, 100, 800));
        EXPECT_EQ(no.messages.size(), 1u);
    }
    {
        ScriptedResponder yes(plat::ansYes);
        // The page is far too long, but Yes lets the caller go on: the result tells whether to
        // continue, not whether the parts fit.
        EXPECT_TRUE(CheckHeaderFooterFit(5000, 100, 300, 0, 50, 800));
    }
    // Continuous paper has no page end to run over, so even these heights are accepted.
    s.continuous = true;
    EXPECT_TRUE(CheckHeaderFooterFit(5000, 5000, 5000, 5000, 5000, 800));
    s = saved;
}
