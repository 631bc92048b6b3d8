/*
 * Builds a plot file with one record for each row of a layout table, together with a text account
 * of what was put in it, so that a reader's result can be compared field by field. A single
 * counter runs through all the fields of all the records and supplies the values, which makes a
 * field read from the wrong place likely to show. Each record is a fixed-size payload filled from
 * the table, followed by whatever variable data its type has. The bytes and their text are made
 * side by side from the same value.
 */
#include "EveryRecord.h"

#include "platform/Numeric.h"

#include <optional>

namespace plotfixture {

namespace {

// One field of a payload: its name in the text account, its byte offset from the start of the
// payload, and the kind that selects how it is encoded. Offsets are packed without alignment, so a
// four-byte integer may start at byte 5.
struct FieldSpec {
    const char* name;
    int at;
    char kind; // b u8, h i16, i i32, l i64, d double, p pen, s short string
    // Replaces the counter's value for kinds b and i, and is required for kind l, which reads it
    // without testing. The other kinds ignore it.
    std::optional<double> fixed = std::nullopt;
};

// The size is that of the fixed payload alone, without trailing data, and may reach past the last
// listed field.
struct RecordSpec {
    std::uint16_t type;
    int size;
    std::vector<FieldSpec> fields;
};

// The record tables, field by field.
const std::vector<RecordSpec>& Specs()
{
    // Offsets show the widths: in type 36 a pen at 10 is followed by a field at 19, so it takes 9
    // bytes, and a string takes 256. Bytes with no entry, such as 52 to 59 of type 40, are left
    // out of the text account. Row and field order matter as well as offsets, because the counter
    // follows them: inserting a field changes the generated values of those after it.
    static const std::vector<RecordSpec> specs = {
        {34, 56, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                  {"x3", 36, 'd'}, {"y3", 44, 'd'}, {"fill", 52, 'i'}}},
        {35, 72, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                  {"x3", 36, 'd'}, {"y3", 44, 'd'}, {"x4", 52, 'd'}, {"y4", 60, 'd'}, {"fill", 68, 'i'}}},
        {36, 96, {{"layer", 0, 'i'}, {"solid", 4, 'b'}, {"fill", 5, 'i'}, {"outline", 9, 'b'}, {"pen", 10, 'p'},
                  {"patternfill", 19, 'b'}, {"pattern", 20, 'h'}, {"patternpen", 22, 'p'}, {"density", 31, 'd'},
                  {"pointbytes", 39, 'l', 48}, {"visible", 47, 'b'}}},
        {37, 358, {{"layer", 0, 'i'}, {"x", 4, 'd'}, {"y", 12, 'd'}, {"height", 20, 'd'}, {"angle", 28, 'd'},
                   {"halign", 36, 'i'}, {"valign", 40, 'i'}, {"color", 44, 'i'}, {"opaque", 48, 'b'},
                   {"background", 49, 'i'}, {"text", 53, 's'}, {"visible", 309, 'b'}}},
        {38, 92, {{"layer", 0, 'i'}, {"x", 4, 'd'}, {"y", 12, 'd'}, {"radius", 20, 'd'}, {"fillflag", 28, 'b'},
                  {"fill", 29, 'i'}, {"outline", 33, 'b'}, {"pen", 34, 'p'}, {"visible", 43, 'b'}}},
        {39, 419, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                   {"swatchsolid", 36, 'b'}, {"frame", 37, 'b'}, {"pen", 38, 'p'}, {"titleflag", 47, 'b'},
                   {"title", 48, 's'}, {"swatchpattern", 304, 'b'}, {"titlewidth", 305, 'd'},
                   {"titleband", 313, 'd'}, {"swatchwidth", 321, 'd'}, {"rowgap", 329, 'd'},
                   {"leftmargin", 337, 'd'}, {"labelgap", 345, 'd'}, {"rightmargin", 353, 'd'},
                   {"rowlines", 361, 'b'}, {"entrybytes", 362, 'l', 296}, {"visible", 370, 'b'}}},
        {40, 703, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                   {"value1", 36, 'd'}, {"value2", 44, 'd'}, {"pen", 60, 'p'}, {"labelcolor", 69, 'i'},
                   {"labelopaque", 73, 'b'}, {"labelbackground", 74, 'i'}, {"side", 78, 'b'},
                   {"endtext", 79, 's'}, {"labelheight", 335, 'd'}, {"labelsparallel", 343, 'b'},
                   {"ticklength", 344, 'd'}, {"intervalsgiven", 352, 'b'}, {"tickinterval", 353, 'd'},
                   {"labelinterval", 361, 'd'}, {"titlecolor", 369, 'i'}, {"titleopaque", 373, 'b'},
                   {"titlebackground", 374, 'i'}, {"titleheight", 378, 'd'}, {"titleparallel", 386, 'b'},
                   {"title", 387, 's'}, {"labelledticks", 643, 'b'}, {"fixeddecimals", 644, 'b'},
                   {"decimals", 645, 'i', 2}, {"skipcrossing", 649, 'b'}, {"tickstyle", 650, 'i', 3},
                   {"visible", 654, 'b'}}},
        {41, 104, {{"layer", 0, 'i'}, {"pen", 4, 'p'}, {"x", 13, 'd'}, {"y", 21, 'd'}, {"symbol", 29, 'h'},
                   {"width", 31, 'd'}, {"height", 39, 'd'}, {"angle", 47, 'd'}, {"visible", 55, 'b'}}},
        {42, 377, {{"layer", 0, 'i'}, {"name", 4, 's'}, {"x1", 260, 'd'}, {"y1", 268, 'd'}, {"x2", 276, 'd'},
                   {"y2", 284, 'd'}, {"picturebytes", 292, 'l', 5}, {"crop", 300, 'b'}, {"srcleft", 301, 'i'},
                   {"srctop", 305, 'i'}, {"srcright", 309, 'i'}, {"srcbottom", 313, 'i'}, {"frame", 317, 'b'},
                   {"framepen", 318, 'p'}, {"resample", 327, 'b'}, {"visible", 328, 'b'}}},
        {43, 94, {{"layer", 0, 'i'}, {"pen", 4, 'p'}, {"x1", 13, 'd'}, {"y1", 21, 'd'}, {"x2", 29, 'd'},
                  {"y2", 37, 'd'}, {"visible", 45, 'b'}}},
        {44, 387, {{"layer", 0, 'i'}, {"pen", 4, 'p'}, {"label", 13, 's'}, {"labelcolor", 269, 'i'},
                   {"labelheight", 273, 'd'}, {"labelopaque", 281, 'b'}, {"labelbackground", 282, 'i'},
                   {"labelspacing", 286, 'd'}, {"smoothing", 302, 'i'}, {"decoration", 306, 'i'},
                   {"decorationsize", 310, 'd'}, {"decorationspacing", 318, 'd'}, {"decorationsymbol", 326, 'i'},
                   {"pointbytes", 330, 'l', 32}, {"visible", 338, 'b'}}},
        {45, 400, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                   {"frame", 36, 'b'}, {"framepen", 37, 'p'}, {"titleflag", 46, 'b'}, {"title", 47, 's'},
                   {"titlecolor", 303, 'i'}, {"rowlines", 307, 'b'}, {"rowpen", 308, 'p'},
                   {"columnline", 317, 'b'}, {"columnpen", 318, 'p'}, {"leftalign", 327, 'i'},
                   {"leftcolor", 331, 'i'}, {"rightalign", 335, 'i'}, {"rightcolor", 339, 'i'},
                   {"rowbytes", 343, 'l', 512}, {"visible", 351, 'b'}}},
        {46, 158, {{"layer", 0, 'i'}, {"xmin", 4, 'd'}, {"xmax", 12, 'd'}, {"ymin", 20, 'd'}, {"ymax", 28, 'd'},
                   {"a", 36, 'd'}, {"b", 44, 'd'}, {"c", 52, 'd'}, {"d", 60, 'd'}, {"drawd", 68, 'b'},
                   {"drawc", 69, 'b'}, {"drawb", 70, 'b'}, {"drawa", 71, 'b'}, {"pena", 72, 'p'},
                   {"penb", 81, 'p'}, {"penc", 90, 'p'}, {"pend", 99, 'p'}, {"compute", 108, 'b'},
                   {"visible", 109, 'b'}}},
        {47, 353, {{"layer", 0, 'i'}, {"zmin", 4, 'd'}, {"zmax", 12, 'd'}, {"mode", 20, 'i', 2},
                   {"interval", 24, 'd'}, {"table", 40, 's'}, {"trianglebytes", 296, 'l', 72},
                   {"visible", 304, 'b'}}},
        {48, 725, {{"layer", 0, 'i'}, {"x1", 4, 'd'}, {"y1", 12, 'd'}, {"x2", 20, 'd'}, {"y2", 28, 'd'},
                   {"frame", 36, 'b'}, {"pen", 37, 'p'}, {"titleflag", 46, 'b'}, {"title", 47, 's'},
                   {"titlewidth", 303, 'd'}, {"titleband", 311, 'd'}, {"swatchwidth", 319, 'd'},
                   {"rowgap", 327, 'd'}, {"leftmargin", 335, 'd'}, {"labelgap", 343, 'd'},
                   {"rightmargin", 351, 'd'}, {"zmin", 359, 'd'}, {"zmax", 367, 'd'}, {"mode", 375, 'i', 3},
                   {"interval", 379, 'd'}, {"falsecolor", 387, 'i'}, {"truecolor", 391, 'i'},
                   {"table", 395, 's'}, {"swatchoutline", 651, 'b'}, {"outlinepen", 652, 'p'},
                   {"leader", 661, 'b'}, {"leaderpen", 662, 'p'}, {"fixeddecimals", 671, 'b'},
                   {"decimals", 672, 'i', 1}, {"visible", 676, 'b'}}},
        {49, 121, {{"layer", 0, 'i'}, {"pen", 4, 'p'}, {"x1", 13, 'd'}, {"y1", 21, 'd'}, {"x2", 29, 'd'},
                   {"y2", 37, 'd'}, {"solid", 45, 'b'}, {"fill", 46, 'i'}, {"patternfill", 50, 'b'},
                   {"pattern", 51, 'i'}, {"patternpen", 55, 'p'}, {"density", 64, 'd'}, {"visible", 72, 'b'}}},
        {50, 48, {{"xmin", 0, 'd'}, {"xmax", 8, 'd'}, {"ymin", 16, 'd'}, {"ymax", 24, 'd'}, {"zmin", 32, 'd'},
                  {"zmax", 40, 'd'}}},
        {400, 262, {{"id", 0, 'i'}, {"name", 4, 's'}, {"visible", 260, 'b', 1}, {"extra", 261, 'b'}}},
        {500, 371, {{"layer", 0, 'i'}, {"zmin", 4, 'd'}, {"zmax", 12, 'd'}, {"mode", 20, 'i', 6},
                    {"interval", 24, 'd'}, {"table", 40, 's'}, {"trianglebytes", 296, 'l', 72},
                    {"visible", 304, 'b'}, {"lowerflag", 353, 'b'}, {"lower", 354, 'd'}, {"upperflag", 362, 'b'},
                    {"upper", 363, 'd'}}},
    };
    return specs;
}

// Returns the data that follows the fixed payload and appends its description to items. The length
// must agree with the fixed byte count in the table for the same type, so the two are changed
// together. Types without such data return an empty array and leave items alone.
QByteArray Trailing(std::uint16_t type, QStringList& items)
{
    switch (type) {
    case 36:
        // Three points of two doubles make 3 x 2 x 8 = 48 bytes, the pointbytes of type 36; the
        // two points of type 44 make 32.
        items << "(1,2)" << "(3,4)" << "(5,1)";
        return Points({{1, 2}, {3, 4}, {5, 1}});
    case 44:
        items << "(0,0)" << "(10,10)";
        return Points({{0, 0}, {10, 10}});
    case 39: {
        // One legend entry fills the whole entrybytes of 296. The text below repeats these values
        // by hand, so a change here needs the same change there.
        Payload e(296);
        e.i32(0, 255).i32(4, 65280).i16(8, 3).f64(24, 1.5).i32(32, 2).str(36, "Sandstone");
        items << "{background=255 patterncolor=65280 pattern=3 density=1.5 penwidth=2 label=\"Sandstone\"}";
        return e.bytes();
    }
    case 45: {
        // One row is two 256-byte strings, the left text at 0 and the right at 256, which gives
        // the 512 of rowbytes.
        Payload row(512);
        row.str(0, "Depth").str(256, "12 m");
        items << "{left=\"Depth\" right=\"12 m\"}";
        return row.bytes();
    }
    case 47:
    case 500:
        // One triangle is described as one item: three corners of x, y and z, nine doubles or 72
        // bytes, as trianglebytes says for both types.
        items << "(0,0,1 10,0,2 0,10,3)";
        return Doubles({0, 0, 1, 10, 0, 2, 0, 10, 3});
    case 42:
        // Only the length is described, and the content is plain text, not a picture that could be
        // decoded.
        items << "picture=5 bytes";
        return QByteArray("abcde");
    default: return {};
    }
}

} // namespace

// Walks the table once, writing each field into the payload and its text into the record's
// description. Records enter the file and the list in the same order, so the same position in both
// refers to the same record.
EveryRecordFile MakeEveryRecordFile()
{
    EveryRecordFile out{PlotFile(0, 50, 0, 40), {}};
    // Declared outside the loop over records so that it is not restarted: type 34 uses 2 to 9 for
    // its eight fields and type 35 begins at 10.
    int k = 1;
    for (const RecordSpec& spec : Specs()) {
        Payload p(spec.size);
        WrittenRecord rec;
        rec.type = spec.type;
        for (const FieldSpec& f : spec.fields) {
            // Advances for fields with a fixed value too, so fixing or freeing one value leaves
            // the others as they were.
            ++k;
            QString value;
            switch (f.kind) {
            case 'b': {
                // Stays within 1 to 200, which fits a byte and is never zero: a counter of 199
                // gives 200, and 200 gives 1 again.
                const int v = f.fixed ? int(*f.fixed) : k % 200 + 1;
                p.u8(f.at, std::uint8_t(v));
                value = QString::number(v);
                break;
            }
            // The text takes the counter before it is narrowed, so the two agree only while it
            // stays within 16 bits, as it does with this table.
            case 'h': p.i16(f.at, std::int16_t(k)); value = QString::number(k); break;
            case 'i': {
                // The first field of all, the layer of type 34, has counter 2 and so the value 6.
                const int v = f.fixed ? int(*f.fixed) : k * 3;
                p.i32(f.at, v);
                value = QString::number(v);
                break;
            }
            // These fields hold the byte count of the trailing data, which the counter cannot
            // supply; a table entry of this kind without a fixed value would read an empty
            // optional.
            case 'l': p.i64(f.at, std::int64_t(*f.fixed)); value = QString::number(std::int64_t(*f.fixed)); break;
            case 'd': {
                // A quarter is exact in binary, so no rounding enters the value: counter 3 gives
                // 3.25.
                const double v = k + 0.25;
                p.f64(f.at, v);
                value = plat::FloatToText(v);
                break;
            }
            case 'p':
                // The three parts differ so that a swap shows: the first pen of type 36 has
                // counter 24 and becomes 4/24/168.
                p.pen(f.at, k % 5, k, k * 7);
                value = QStringLiteral("%1/%2/%3").arg(k % 5).arg(k).arg(k * 7);
                break;
            case 's': {
                // The quotes go into the text only, not into the payload: counter 41 stores t41
                // and describes it as "t41".
                const QByteArray t = "t" + QByteArray::number(k);
                p.str(f.at, t);
                value = QLatin1Char('"') + QString::fromLatin1(t) + QLatin1Char('"');
                break;
            }
            }
            rec.fields << QString::fromLatin1(f.name) + QLatin1Char('=') + value;
        }
        // Has to come before the record is added to the list, since it fills the items and the
        // list takes a copy.
        const QByteArray trailing = Trailing(spec.type, rec.items);
        out.file.record(spec.type, p, trailing);
        out.records.push_back(rec);
    }
    return out;
}

} // namespace plotfixture
