// The compiler's reader of rows takes a row that the file's blocks part in
// two as it takes one that lies whole in a block: the rows read from a file
// are the rows read from the same lines held in memory.
#include <gtest/gtest.h>

#include "compiler/TextToBinary.h"
#include "foundation/DataFileLines.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

namespace {

// What the reader gives, step by step: the line's number, the step, how the
// next line stands, the line's start and each cell (a number's value, or a
// text's text).
QStringList ReadRows(TTextReader& reader)
{
    QStringList out;
    for (TDataWalkStep step = reader.Next(); step != TDataWalkStep::End; step = reader.Next()) {
        QString entry = QString::number(reader.LineIndex) + QLatin1Char('|') + QString::number(int(step)) +
                        QLatin1Char('|') + QString::number(int(reader.NextTextLine())) + QLatin1Char('|') +
                        reader.RestOfLine().left(40);
        for (int cell = 0; cell < 3; ++cell) {
            double v = 0;
            QString unread;
            if (reader.ReadFloat(v, unread))
                entry += QLatin1Char('|') + QString::number(v, 'g', 17);
            else
                entry += QLatin1Char('|') + unread.left(40) + QLatin1Char('#') + QString::number(unread.size());
        }
        out << entry;
    }
    return out;
}

} // namespace

TEST(RowsAcrossBlocks, ARowPartedByTheFilesBlocksReadsAsTheSameRow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Rows of one length across the end of the first block the reader reads
    // and of the fourth, over the shifts every byte of a row and of its line
    // end at the block's end in turn; a text row longer than two blocks
    // across the second and third.
    constexpr qsizetype kBlock = qsizetype(kDataLineBlockBytes), kRow = 12, kRows = 60;
    for (int shift = 0; shift < 14; ++shift) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        QStringList lines;
        qsizetype at = 0;
        const auto add = [&](const QString& line) {
            lines << line;
            at += line.size() + 2;
        };
        int row = 0;
        const auto rowsAcross = [&](qsizetype blockEnd) {
            add(QStringLiteral(":") + QString(blockEnd - at - kRows / 2 * (kRow + 2) - 3 + shift, QLatin1Char('c')));
            char text[32];
            for (int i = 0; i < kRows; ++i, ++row) {
                std::snprintf(text, sizeof text, "-%06d\t%04d", row, row % 10000);
                add(QString::fromLatin1(text));
            }
        };
        add(QStringLiteral("SETUP:\t0\t-100"));
        add(QStringLiteral("CURVE:\tGR"));
        rowsAcross(kBlock);
        add(QStringLiteral("-5\t") + QString(kBlock * 2 + kBlock / 3, QLatin1Char('w')));
        rowsAcross(4 * kBlock);
        add(QStringLiteral("END-DATA:"));
        add(QStringLiteral("END-LOG:"));
        const QString path = dir.filePath(QStringLiteral("rows.dat"));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        }
        TTextReader fromFile(path);
        TTextReader inMemory(lines, path);
        const QStringList read = ReadRows(fromFile);
        const QStringList expected = ReadRows(inMemory);
        ASSERT_EQ(read.size(), expected.size());
        for (qsizetype i = 0; i < read.size(); ++i)
            ASSERT_EQ(read[i], expected[i]) << "entry " << i;
    }
}
