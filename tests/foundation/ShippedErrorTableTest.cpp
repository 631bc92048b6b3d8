// The error table the programs ship: every entry is reachable by its number
// and every number the programs report has an entry.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "foundation/Messages.h"
#include "platform/TextCodec.h"

namespace {
const QString kShipped = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/Vesk.Err");
}

TEST(ShippedErrorTable, EveryEntryIsFoundByItsNumber)
{
    QStringList lines;
    ASSERT_TRUE(plat::ReadTextLines(kShipped, lines, plat::kTextRead));
    const QRegularExpression entry(QStringLiteral("^#(\\d+) (.+)$"));
    int entries = 0;
    for (const QString& line : lines) {
        const QRegularExpressionMatch m = entry.match(line);
        if (!m.hasMatch())
            continue;
        ++entries;
        const int number = m.captured(1).toInt();
        const QStringList shown = NotifierMemoLines(nkInformation, QString(), number, kShipped);
        // The first line holding the key must be the entry itself, and the
        // entry must explain something.
        EXPECT_EQ(shown.value(0), m.captured(2)) << number;
        EXPECT_GE(shown.size(), 3) << number;
        EXPECT_FALSE(shown.join(' ').contains("not defined within error table")) << number;
    }
    EXPECT_GT(entries, 0);
}

TEST(ShippedErrorTable, NumbersTheProgramsReport)
{
    // Library and file errors, the compile error numbers and the LAS codes.
    QList<int> numbers = {1033, 1034, 1035, 1037, 1085, 1, 2, 3, 4, 5, 101, 102, 103, 104, 105};
    for (int n = 10; n <= 48; ++n)
        numbers << n;
    for (int n : numbers) {
        const QStringList shown = NotifierMemoLines(nkError, QStringLiteral("caller's text"), n, kShipped);
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown[0].startsWith("Error: ")) << n;
        EXPECT_FALSE(shown.join(' ').contains("not defined within error table")) << n;
        EXPECT_TRUE(shown.contains("caller's text")) << n;
    }
}
