/*
 * Moves string[n] fields and zero-terminated text between QString and Windows-1252 bytes, holding
 * a field to its room in both directions.
 */
#include "compiledlog/Payload.h"

#include "platform/TextCodec.h"

namespace qnt {

void PayloadOut::str(int off, int room, const QString& text)
{
    QByteArray b = plat::ToWindows1252(text.left(room));
    if (b.size() > room)
        b.truncate(room);
    // Checks the length byte plus the whole room, so a misplaced field throws even when its text
    // is short or empty.
    check(off, room + 1);
    u8(off, std::uint8_t(b.size()));
    raw(off + 1, b.constData(), int(b.size()));
}

QString PayloadIn::str(int off, int room) const
{
    QString s;
    str(off, room, s);
    return s;
}

void PayloadIn::str(int off, int room, QString& out) const
{
    check(off, room + 1);
    int n = u8(off);
    if (n > room)
        n = room;
    plat::FromWindows1252(m_data + off + 1, n, out);
}

QString TextFromZeroTerminated(const char* data, int length)
{
    int n = 0;
    while (n < length && data[n] != 0)
        ++n;
    return plat::FromWindows1252(QByteArray(data, n));
}

} // namespace qnt
