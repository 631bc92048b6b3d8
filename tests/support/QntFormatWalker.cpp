/*
 * Checks a log's bytes in one forward pass and stops at the first broken rule. Walker::run() reads
 * the header, then takes each record's tag and length through next(), compares the length with
 * Lengths() and moves on. An expectation carried from one record to the next makes owners and
 * followers match, and data without a normal record head is stepped over where its owner is
 * handled. The outcome and the counts gathered so far come back in a QntWalk, with ok set only at
 * the very end.
 */
#include "support/QntFormatWalker.h"

#include <QFile>
#include <QtEndian>

namespace fixture {
namespace {

// Payload length of every record kind, as the format lists them. Tags 0 and
// 1022 carry text of varying length and are checked against their owners.
const std::map<std::uint16_t, int>& Lengths()
{
    // Built on the first call and shared afterwards. Keep one entry per tag: a repeated key
    // compiles, but only one of its two lengths stays in the map.
    static const std::map<std::uint16_t, int> table = {
        // state and runs
        {4, 4}, {6, 8}, {7, 1}, {12, 16}, {14, 8}, {19, 1}, {23, 4}, {25, 46}, {204, 50}, {210, 9},
        // lines and shapes
        {10, 48}, {252, 56}, {16, 32}, {17, 32}, {211, 8}, {250, 36}, {27, 38}, {2, 40}, {3, 24}, {224, 29},
        {226, 37},
        // runs and fills
        {11, 53}, {231, 66}, {203, 65}, {229, 206}, {1025, 49}, {13, 21}, {209, 25}, {1026, 25}, {207, 33},
        // text
        {208, 279}, {1024, 278}, {24, 98}, {26, 38}, {1023, 60}, {253, 295}, {201, 290}, {21, 105}, {22, 77},
        // symbols and pictures
        {20, 50}, {221, 50}, {227, 553}, {28, 290}, {220, 300}, {1027, 299},
        // sections
        {101, 33}, {205, 37}, {102, 86}, {1020, 146}, {251, 290}, {1021, 87}, {103, 38}, {206, 33}, {104, 51},
        {228, 554}, {105, 54}, {230, 67}, {202, 66}, {222, 42}, {223, 39}, {225, 30},
        // older geometric records
        {1, 82}, {5, 32}, {8, 48}, {15, 32}, {18, 40},
    };
    return table;
}

int HeaderLength(std::uint16_t tag)
{
    switch (tag) {
    case 303:
    case 302:
        return 397;
    case 301:
        return 114;
    case 300:
        return 105;
    default:
        // A length read from the file lies between 0 and 65535, so -1 matches none and an unknown
        // first tag is refused.
        return -1;
    }
}

class Walker {
public:
    explicit Walker(const QByteArray& b) : m_b(b) {}

    QntWalk run()
    {
        QntWalk w;
        std::uint16_t tag = 0;
        int len = 0;
        if (!next(tag, len, w))
            return w;
        if (HeaderLength(tag) != len)
            return fail(w, "first record has tag " + std::to_string(tag) + " and length " + std::to_string(len) +
                               ", not a header");
        w.headerTag = tag;
        m_pos += len;

        // What the previous record asks to follow it.
        enum class Expect { Nothing, Text, TextBoxText, PatternRecord, PointRun, LineRun, TwoPointRuns };
        // Only one expectation is open at a time. While it is, the next record must meet it, and
        // the continue statements below keep that record from being treated as an owner itself.
        Expect expect = Expect::Nothing;
        int expectedTextLength = 0;
        int runsLeft = 0;
        while (m_pos < m_b.size()) {
            // The offset of the record's head, kept for the messages; next() moves m_pos four
            // bytes further, to the payload.
            const qsizetype at = m_pos;
            if (!next(tag, len, w))
                return w;
            const char* p = m_b.constData() + m_pos;
            if (m_pos + len > m_b.size())
                return fail(w, "record " + std::to_string(tag) + " at " + std::to_string(at) + " runs past the end");
            ++w.records;
            ++w.tagCounts[tag];

            // Every listed kind has the format's length; the texts behind
            // their owners (tags 0 and 1022) are checked with them below.
            const bool textFollower = tag == 0 || tag == 1022;
            const auto it = Lengths().find(tag);
            if (it == Lengths().end()) {
                if (!textFollower)
                    ++w.unlistedTags;
            } else if (it->second != len) {
                return fail(w, "record " + std::to_string(tag) + " at " + std::to_string(at) + " has length " +
                                   std::to_string(len) + ", the format gives " + std::to_string(it->second));
            }
            // Has to happen before the owners are handled, because their extra data starts here. p
            // still points at this record's payload.
            m_pos += len;

            // Followers stand only behind their owners, and owners get theirs.
            switch (expect) {
            case Expect::Text:
                // The length is tested before p[len - 1], which would lie before the payload if
                // len were 0.
                if (tag != 0 || len < 1 || p[len - 1] != 0)
                    return fail(w, "no zero-terminated text behind the text owner before " + std::to_string(at));
                expect = Expect::Nothing;
                continue;
            case Expect::TextBoxText:
                // The box gives the length without the zero: for a text of 5 bytes the record must
                // have 6.
                if (tag != 1022 || len != expectedTextLength + 1 || p[len - 1] != 0)
                    return fail(w, "text-box text at " + std::to_string(at) + " does not match its box");
                expect = Expect::Nothing;
                continue;
            case Expect::PatternRecord:
                if (tag != 229)
                    return fail(w, "pattern record missing behind an embedded pattern at " + std::to_string(at));
                expect = Expect::Nothing;
                continue;
            case Expect::PointRun:
            case Expect::LineRun:
            case Expect::TwoPointRuns:
                if (tag == 7) {
                    // For a single run the first test already holds and runsLeft stays untouched.
                    // For a curve fill the first end record takes runsLeft from 2 to 1 and the run
                    // goes on; the second takes it to 0 and closes it.
                    if (expect != Expect::TwoPointRuns || --runsLeft == 0)
                        expect = Expect::Nothing;
                } else if (tag != (expect == Expect::LineRun ? 10 : 12)) {
                    return fail(w, "record " + std::to_string(tag) + " at " + std::to_string(at) +
                                       " inside an open run");
                }
                continue;
            case Expect::Nothing:
                // This also catches a 1022 record behind a text box whose stated length is 0,
                // since such a box opens no expectation.
                if (textFollower || tag == 229)
                    return fail(w, "follower record " + std::to_string(tag) + " at " + std::to_string(at) +
                                       " without its owner");
                break;
            }

            // Data that the format places directly behind some records.
            switch (tag) {
            case 26:
            case 1023:
                expect = Expect::Text;
                break;
            case 1021:
                // The length follows the box, section, flags, frame, opaque and fill fields: 32 +
                // 1 + 4 + 1 + 1 + 4 = 43. The read stays inside the payload because tag 1021 has
                // already been held to 87 bytes.
                expectedTextLength = qFromLittleEndian<qint32>(p + 43);
                if (expectedTextLength > 0)
                    expect = Expect::TextBoxText;
                break;
            case 231:
                if (p[65] == 1)
                    expect = Expect::PatternRecord;
                break;
            case 230:
                if (p[66] == 1)
                    expect = Expect::PatternRecord;
                break;
            case 14:
            case 13:
            case 209:
            case 1026:
                expect = Expect::PointRun;
                break;
            case 210:
                expect = Expect::LineRun;
                break;
            case 207:
                expect = Expect::TwoPointRuns;
                runsLeft = 2;
                break;
            case 220:
                if (p[298] == 1) {
                    // The count lies behind the rectangle and 256 more bytes, 32 + 256 = 288. It
                    // is read only if the flag at 298 says that the picture is embedded.
                    const qint64 n = qFromLittleEndian<qint64>(p + 288);
                    // Compared with the bytes left instead of added to m_pos, so a huge count
                    // cannot overflow the sum.
                    if (n < 0 || n > m_b.size() - m_pos)
                        return fail(w, "embedded picture at " + std::to_string(at) + " runs past the end");
                    m_pos += n;
                }
                break;
            case 103:
            case 206: {
                // The six bytes look like the head of a tag 0 record, but the count has 32 bits.
                // next() would read only its lower half, 4464 for a picture of 70000 bytes, and
                // lose its place.
                if (m_b.size() - m_pos < 6 || qFromLittleEndian<quint16>(m_b.constData() + m_pos) != 0)
                    return fail(w, "section picture at " + std::to_string(at) + " lacks its byte count");
                const qint32 n = qFromLittleEndian<qint32>(m_b.constData() + m_pos + 2);
                m_pos += 6;
                if (n < 0 || n > m_b.size() - m_pos)
                    return fail(w, "section picture at " + std::to_string(at) + " runs past the end");
                m_pos += n;
                break;
            }
            default:
                break;
            }
        }
        if (expect != Expect::Nothing)
            return fail(w, "the file ends inside a record's run or before its follower");
        w.ok = true;
        return w;
    }

private:
    bool next(std::uint16_t& tag, int& len, QntWalk& w)
    {
        // Also the answer for an empty file, which fails here with offset 0.
        if (m_b.size() - m_pos < 4) {
            fail(w, "record head cut off at " + std::to_string(m_pos));
            return false;
        }
        tag = qFromLittleEndian<quint16>(m_b.constData() + m_pos);
        len = qFromLittleEndian<quint16>(m_b.constData() + m_pos + 2);
        m_pos += 4;
        return true;
    }
    static QntWalk& fail(QntWalk& w, const std::string& why)
    {
        // Returns the walk it was given, so run() can report and leave in one statement; records
        // and tagCounts keep what was counted up to then.
        w.ok = false;
        w.error = why;
        return w;
    }

    // Not a copy: the array must outlive the walker. In WalkQnt() both last until run() has
    // returned.
    const QByteArray& m_b;
    qsizetype m_pos = 0;
};

} // namespace

QntWalk WalkQnt(const QByteArray& bytes) { return Walker(bytes).run(); }

QntWalk WalkQntFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QntWalk w;
        w.error = "cannot open " + path.toStdString();
        return w;
    }
    return WalkQnt(f.readAll());
}

} // namespace fixture
