#pragma once
// The items of a compile's store as text, one a column: its title, kind,
// column, width, the records' bytes in hex and the companion's lines. Two
// compiles that give the same list give the log the same data.
#include "compiler/BinaryData.h"

#include <QString>
#include <QStringList>

namespace test {

inline QStringList StoreItems(TBinaryData& store)
{
    QStringList out;
    for (const TBinaryData::Entry& e : store.Index()) {
        auto c = store.OpenColumnData(e.title, e.index.Kind);
        if (!c) {
            out << QStringLiteral("%1 %2 none").arg(e.title).arg(e.index.Kind);
            continue;
        }
        const qint64 bytes = c->recordCount(1);
        QByteArray data;
        if (bytes > 0)
            c->readRecord(int(bytes), data);
        QStringList texts;
        QString line;
        while (c->readTextLine(line))
            texts << line;
        out << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                   .arg(e.title.toUpper())
                   .arg(e.index.Kind)
                   .arg(c->Column)
                   .arg(c->Width)
                   .arg(QString::fromLatin1(data.toHex()))
                   .arg(texts.join(QLatin1Char('|')));
    }
    return out;
}

} // namespace test
