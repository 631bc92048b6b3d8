// A data file may hold two pages of one name (written by hand, or joined
// from two files). Each is a page of its own to the editor's Open, as to the
// compile: the second page's rows are not added to the first's, the Save
// writes both, and the compile of the saved file makes two columns of the
// pages' own rows.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"
#include "support/FileBytes.h"
#include "support/RealInput.h"

#include "compiler/BinaryData.h"
#include "compiler/TextToBinary.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogEditFrm.h"
#include <QTabWidget>
#include "shell/QN2007MainFrm.h"

#include <QFile>

#include <cstring>

namespace {

class TwoPagesOfOneName : public test::EditorInTheProgram {};

// The depths of each page of the name, in the order of the pages.
std::vector<QStringList> editorPages(const TDataDocument& doc, const QString& name)
{
    std::vector<QStringList> out;
    for (int i = 0; i < doc.PageCount(); ++i) {
        const TDataPage* p = doc.Page(i);
        if (p->Role != TPageRole::Data || p->Caption.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        QStringList depths;
        for (int r = 1; r <= p->LastUsedRow(); ++r)
            depths << p->Cell(r, 0);
        out.push_back(depths);
    }
    return out;
}

} // namespace

TEST_F(TwoPagesOfOneName, AreTwoPagesToTheEditorsOpenItsSaveAndTheCompile)
{
    QByteArray data = testsupport::ReadBytes(file);
    ASSERT_TRUE(data.contains("CURVE:\tGAMMA"));
    const int firstRows = int(data.mid(data.indexOf("CURVE:\tGAMMA"), data.indexOf("END-DATA:", data.indexOf("CURVE:\tGAMMA")) -
                                                                             data.indexOf("CURVE:\tGAMMA"))
                                  .count('\n')) -
                          1;
    ASSERT_GT(firstRows, 10);
    // A second GAMMA page (its name in other letters) after the others.
    data.replace("END-LOG:", "CURVE:\tGamma\r\n-1.25\t7\r\n-2.25\t8\r\n-3.25\t9\r\nEND-DATA:\r\nEND-LOG:");
    testsupport::WriteBytes(file, data);

    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    std::vector<QStringList> pages = editorPages(ed->Document(), QStringLiteral("GAMMA"));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].size(), firstRows);
    EXPECT_EQ(pages[1].join(QLatin1Char(' ')).toStdString(), "-1.25 -2.25 -3.25");

    // File > Save writes both pages, each with its own rows (the file is
    // written anew: its date line and widths are the editor's).
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Save1")));
    const QByteArray saved = testsupport::ReadBytes(file);
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_NE(saved, data);
    EXPECT_EQ(saved.count("CURVE:\tGAMMA"), 1) << saved.left(400).toStdString();
    EXPECT_EQ(saved.count("CURVE:\tGamma"), 1);

    // The compile of the saved file: two columns of GAMMA, of the same rows.
    TBinaryData store(true, 0, 0, 0, 0, 0);
    TTextToBinary parser(file, &store);
    parser.Convert();
    ASSERT_EQ(parser.ErrorCode, 0) << "line " << parser.ErrorLine;
    std::vector<qint64> compiled;
    for (const TBinaryData::Entry& e : store.Index()) {
        if (e.index.Kind != 8 || e.title.compare(QLatin1String("GAMMA"), Qt::CaseInsensitive) != 0)
            continue;
        auto c = store.OpenColumnData(e);
        ASSERT_TRUE(c);
        compiled.push_back(c->recordCount(16));
    }
    std::sort(compiled.begin(), compiled.end());
    ASSERT_EQ(compiled.size(), 2u);
    EXPECT_EQ(compiled[0], 3);
    EXPECT_EQ(compiled[1], firstRows);
}

// A borehole file of two blocks of one tag, imported by File > Import >
// Terravex Boreholes in the started program: two lithology pages, each of its
// block's rows (the second block's rows not written over the first's).
TEST_F(TwoPagesOfOneName, TwoBoreholeBlocksOfOneTagAreTwoPagesThroughTheImportMenu)
{
    const QString bh = dir.filePath("two.bh");
    testsupport::WriteBytes(bh, "<ID>\r\nBH-7\r\n</ID>\r\n<LITHOLOGY>\r\n0\t10\tSand\tfine\r\n10\t20\tClay\tstiff\r\n"
                                "</LITHOLOGY>\r\n<Lithology>\r\n20\t30\tSilt\tgrey\r\n</Lithology>\r\n");
    TLogEditFrm* ed = openEditor();
    ASSERT_NE(ed, nullptr);
    // The file question is answered with the file (the editor's file
    // dialog hook).
    DataEditorDialogHooks().fileName = [bh](const QString&, const QString&, const QString&, bool) { return bh; };
    ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("File"), QStringLiteral("Import"),
                                                   QStringLiteral("Terravex Boreholes")}));
    const auto importedEditor = [&]() -> TLogEditFrm* {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* e = qobject_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (!e->Document().Comments.isEmpty() && e->Document().Comments.last() == bh)
                    return e;
        return nullptr;
    };
    ASSERT_TRUE(test::RunUntil([&] { return importedEditor() != nullptr; }, 30000));
    TLogEditFrm* imported = importedEditor();
    std::vector<QStringList> keywords;
    for (int i = 0; i < imported->Document().PageCount(); ++i) {
        const TDataPage* p = imported->Document().Page(i);
        if (p->Role != TPageRole::Data || p->Type != 5)
            continue;
        EXPECT_EQ(p->Caption.compare(QLatin1String("LITHOLOGY"), Qt::CaseInsensitive), 0) << p->Caption.toStdString();
        QStringList k;
        for (int r = 1; r <= p->LastUsedRow(); ++r)
            k << p->Cell(r, 2);
        keywords.push_back(k);
    }
    EXPECT_EQ(keywords, (std::vector<QStringList>{{"Sand", "Clay"}, {"Silt"}}));
}
