// Designs save what they loaded: the shipped designs and designs the program
// wrote save to the same bytes, entities stay in the section they were read
// from with the LOCID they were read with.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "foundation/XmlNodes.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

using namespace designtest;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Loads the bytes into an owning list and saves the list again.
QByteArray LoadAndSave(const QByteArray& bytes)
{
    TBaseList list(true);
    TXLDFHeader header;
    QStringList groups;
    EXPECT_TRUE(list.LoadFromLDFX(XmlParse(bytes, QStringLiteral("design")), header, &groups))
        << list.GetLoadError().toStdString();
    return XmlDocumentBytes(BuildDesignDocument(header, list));
}

// The (section element, entity element, LOCID) of every entity of a saved
// design, in file order.
std::vector<std::tuple<QString, QString, QString>> Entities(const QByteArray& bytes)
{
    std::vector<std::tuple<QString, QString, QString>> out;
    const QDomDocument doc = XmlParse(bytes, QStringLiteral("design"));
    for (const QDomElement& sec : XmlChildElements(doc.documentElement()))
        for (const QDomElement& e : XmlChildElements(sec))
            if (sec.tagName() != QLatin1String("LDFX_HEADER"))
                out.emplace_back(sec.tagName(), e.tagName(),
                                 e.firstChildElement(QStringLiteral("LOCATION")).attribute(QStringLiteral("LOCID")));
    return out;
}

} // namespace

TEST(SaveAsLoaded, ShippedDesignsSaveToTheirOwnBytes)
{
    const QDir samples(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples"));
    const QStringList files = samples.entryList({QStringLiteral("*.ldfx")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray original = ReadAll(samples.filePath(name));
        EXPECT_EQ(LoadAndSave(original), original)
            << "a shipped design is kept in the form the program writes: after editing it by hand, "
               "re-save it with corvane_design FILE FILE";
    }
}

// The test designs are written by hand (comments, mixed-case names, other
// layouts): the first save writes them in the program's form, and from then
// on every load and save gives the same bytes.
class SaveAsLoadedTestDesigns : public EntityClassesFixture {};

TEST_F(SaveAsLoadedTestDesigns, SaveToTheSameBytesOnceWritten)
{
    ScriptedResponder ignore(plat::ansIgnore);
    QStringList files;
    QDirIterator it(QStringLiteral(CORVANE_SOURCE_DIR "/tests"), {QStringLiteral("*.ldfx")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    ASSERT_GE(files.size(), 2);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray first = LoadAndSave(ReadAll(path));
        EXPECT_FALSE(Entities(first).empty());
        EXPECT_EQ(LoadAndSave(first), first);
    }
}

TEST(SaveAsLoaded, EntitiesStayInTheirSectionWithTheLocidTheyWereReadWith)
{
    const QByteArray text = R"(<LDFX><LDFX_HEADER/>
  <HEADER_1>
    <HEADER_RECTANGLE><LOCATION LEFT="0.5" TOP="0.5" RIGHT="1.5" BOTTOM="1" LOCID="9"/></HEADER_RECTANGLE>
    <HEADER_RECTANGLE><LOCATION LEFT="0.5" TOP="0.5" RIGHT="1.5" BOTTOM="1" LOCID="300"/></HEADER_RECTANGLE>
    <HEADER_RECTANGLE><LOCATION LEFT="0.5" TOP="0.5" RIGHT="1.5" BOTTOM="1" LOCID="-1"/></HEADER_RECTANGLE>
  </HEADER_1>
  <HEADER_2>
    <HEADER_RECTANGLE><LOCATION LEFT="0.1" TOP="0.1" RIGHT="2" BOTTOM="0.4" LOCID="1"/></HEADER_RECTANGLE>
  </HEADER_2>
  <BODY>
    <CURVE><LOCATION LEFT="1" TOP="0" RIGHT="2.5" BOTTOM="2" LOCID="3"/><ENTNAME>GR</ENTNAME></CURVE>
  </BODY></LDFX>)";
    const QByteArray saved = LoadAndSave(text);
    using E = std::tuple<QString, QString, QString>;
    const std::vector<E> want{
        E{"HEADER_1", "HEADER_RECTANGLE", "9"}, E{"HEADER_1", "HEADER_RECTANGLE", "300"},
        E{"HEADER_1", "HEADER_RECTANGLE", "-1"}, E{"HEADER_2", "HEADER_RECTANGLE", "1"},
        E{"BODY", "CURVE", "3"},
    };
    EXPECT_EQ(Entities(saved), want);
    EXPECT_EQ(LoadAndSave(saved), saved);

    // The location as read is written as read while the entity stays put; a
    // moved entity writes where it is now.
    TBaseList list(true);
    TXLDFHeader header;
    ASSERT_TRUE(list.LoadFromLDFX(XmlParse(text, "design"), header, nullptr));
    TldBase* curve = list.GetEntity(4);
    EXPECT_EQ(curve->section(), dsBody);
    EXPECT_EQ(curve->locId(), 3);
    TldBase* box = list.GetEntity(3);
    box->MoveBy(96, 0);
    const QDomDocument moved = BuildDesignDocument(header, list);
    const QDomElement loc = XmlChildElements(moved.documentElement())[3].firstChildElement().firstChildElement();
    EXPECT_EQ(loc.attribute("LEFT"), XmlFloatText(1.0 + RoundToPixel(0.1 * 96) / 96.0));
    EXPECT_EQ(loc.attribute("LOCID"), "1");
}

// Flag words keep the 32 bits in the form they were written: -1 stays -1,
// 3000000000 loads and stays 3000000000.
TEST(SaveAsLoaded, TextAlignmentsKeepTheFormTheyWereWrittenIn)
{
    for (const char* value : {"-1", "3000000000", "9"}) {
        SCOPED_TRACE(value);
        const QByteArray text = QByteArray(R"(<LDFX><LDFX_HEADER/><HEADER_1>
      <HEADER_STATIC_TEXT><LOCATION LEFT="1" TOP="1" RIGHT="1" BOTTOM="1" LOCID="1"/><TEXTALIGN>)") + value + R"(</TEXTALIGN></HEADER_STATIC_TEXT>
      <HEADER_STATIC_NOTE><LOCATION LEFT="1" TOP="1" RIGHT="3" BOTTOM="2" LOCID="1"/><TEXTALIGN>)" + value + R"(</TEXTALIGN></HEADER_STATIC_NOTE>
    </HEADER_1><BODY>
      <TEXT><LOCATION LEFT="1" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/><ALIGN>)" + value + R"(</ALIGN></TEXT>
    </BODY></LDFX>)";
        const QByteArray saved = LoadAndSave(text);
        const QDomDocument doc = XmlParse(saved, "saved");
        int found = 0;
        for (const QDomElement& sec : XmlChildElements(doc.documentElement()))
            for (const QDomElement& e : XmlChildElements(sec))
                for (const char* key : {"TEXTALIGN", "ALIGN"}) {
                    const QDomElement c = e.firstChildElement(QString::fromLatin1(key));
                    if (!c.isNull()) {
                        EXPECT_EQ(c.text(), QString::fromLatin1(value)) << e.tagName().toStdString();
                        ++found;
                    }
                }
        EXPECT_EQ(found, 3);
        EXPECT_EQ(LoadAndSave(saved), saved);
    }
}

// A value outside a byte field is refused on load with the file, the
// element and the value named, never cut to fit.
TEST(SaveAsLoaded, ByteFieldsRefuseValuesOutsideTheirRange)
{
    QTemporaryDir dir;
    const struct {
        const char* element;
        const char* body;
        const char* named;
    } cases[] = {
        {"SCALEBAR", "<STYLE>300</STYLE>", "SCALEBAR STYLE value 300"},
        {"SCALEBAR", "<LABEL_LOCATION>-1</LABEL_LOCATION>", "SCALEBAR LABEL_LOCATION value -1"},
        {"CURVE", "<WRAP>-1</WRAP>", "CURVE WRAP value -1"},
        {"CURVE", "<WRAP>256</WRAP>", "CURVE WRAP value 256"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        const QString path = dir.filePath(QStringLiteral("bytes.ldfx"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<LDFX><LDFX_HEADER/><BODY><") + c.element
                + "><LOCATION LEFT=\"1\" TOP=\"0\" RIGHT=\"2\" BOTTOM=\"2\" LOCID=\"0\"/>" + c.body + "</"
                + c.element + "></BODY></LDFX>");
        f.close();
        try {
            LoadDesignList(path);
            ADD_FAILURE() << "loaded";
        } catch (const EDesignError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("bytes.ldfx"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << e.message().toStdString();
        }
    }
    // In range they load and save as written.
    const QByteArray ok = LoadAndSave(R"(<LDFX><LDFX_HEADER/><BODY><SCALEBAR><LOCATION LEFT="1" TOP="0" RIGHT="1" BOTTOM="2" LOCID="0"/><STYLE>255</STYLE></SCALEBAR></BODY></LDFX>)");
    EXPECT_TRUE(ok.contains("<STYLE>255</STYLE>"));
}

// A location no device can hold refuses the design,
// naming the file, the element and the value, where pixel rounding used to
// raise an error nothing caught.
TEST(SaveAsLoaded, LocationsBeyondAnyPageAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("far.ldfx"));
    for (const char* left : {"88888888888888888888888888888881.5", "-1e300"}) {
        SCOPED_TRACE(left);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(R"(<LDFX><LDFX_HEADER/><BODY><CURVE><LOCATION LEFT=")") + left
                + R"(" TOP="0" RIGHT="2" BOTTOM="2" LOCID="0"/></CURVE></BODY></LDFX>)");
        f.close();
        try {
            LoadDesignList(path);
            ADD_FAILURE() << "loaded";
        } catch (const EDesignError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("far.ldfx"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("LOCATION"))) << e.message().toStdString();
        }
    }
    // The edge of the allowed range still loads.
    const QByteArray ok = LoadAndSave(R"(<LDFX><LDFX_HEADER/><BODY><CURVE><LOCATION LEFT="-100000" TOP="0" RIGHT="100000" BOTTOM="2" LOCID="0"/></CURVE></BODY></LDFX>)");
    EXPECT_TRUE(ok.contains("100000"));
}

// A design nested far past any real design is refused quickly, the file
// named, before the parser sees it.
TEST(SaveAsLoaded, DeeplyNestedDesignsAreRefusedQuickly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep.ldfx"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray text = "<LDFX><LDFX_HEADER/><BODY><CURVE>";
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    for (int i = 0; i < 100000; ++i)
        text += "</a>";
    text += "</CURVE></BODY></LDFX>";
    f.write(text);
    f.close();
    QElapsedTimer clock;
    clock.start();
    try {
        LoadDesignList(path);
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("deep.ldfx"))) << e.what();
    }
    // A hang's bound, not a speed test: the benchmarks measure speed.
    EXPECT_LT(clock.elapsed(), 60000);
}
