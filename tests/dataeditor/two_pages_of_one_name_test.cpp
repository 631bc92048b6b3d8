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
#include "dataeditor/LogEditFrm.h"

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
