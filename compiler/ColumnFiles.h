#pragma once
// Record layouts of the temporary column files through which one borehole's
// data travels from the column store's writers to the compiler's column
// handlers. Little-endian; a short text[N] takes N+1 bytes (length byte and
// Windows-1252 characters, zero padded); "no value" doubles are 1e308 and
// readers treat anything above 1e300 as no value; a lithology base of 1e27 or
// more is missing (2e27 is written).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/Bytes.h"

namespace colfile {

constexpr double kNoValue = 1e308;
constexpr double kNoValueLimit = 1e300;
constexpr double kNoBase = 2e27;
constexpr double kNoBaseLimit = 1e27;
constexpr double kDegToRad = 0.017453292519943295;

inline bool IsNoValue(double v) { return v > kNoValueLimit; }
inline bool IsNoBase(double v) { return v >= kNoBaseLimit; }

void WriteShortText(plat::ByteWriter& w, const QString& text, int maxLen);
QString ReadShortText(plat::ByteReader& r, int maxLen);

// Kind 1, Edit-Text: 186 bytes.
struct EditTextRecord {
    static constexpr int kSize = 186;
    QString name; // 64
    QString text; // 120
    QByteArray encode() const;
    static EditTextRecord decode(plat::ByteReader& r);
};

// Kind 5 (lithology) and 27 (interbed): 96 bytes.
struct LithRecord {
    static constexpr int kSize = 96;
    double top = 0;
    double base = kNoBase;
    QString keyword; // 60
    std::int32_t contactColor = 0;
    std::int32_t contactWidth = 0;
    std::uint8_t contactStyle = 0;
    QByteArray encode() const;
    static LithRecord decode(plat::ByteReader& r);
};

// Kind 7, orientation: 24 bytes (angles in radians).
struct OrientationRecord {
    static constexpr int kSize = 24;
    double depth = 0, bearing = 0, inclination = 0;
    QByteArray encode() const;
    static OrientationRecord decode(plat::ByteReader& r);
};

// Kind 9 rows: top, base, then (n-2) short text[255] values.
struct IntervalRow {
    double top = 0, base = 0;
    QStringList values;
    static int rowSize(int width) { return 16 + 256 * (width - 2); }
    QByteArray encode(int width) const;
    static IntervalRow decode(plat::ByteReader& r, int width);
};

// Kind 10, fill bar: 80 bytes.
struct FillBarRecord {
    static constexpr int kSize = 80;
    double top = 0, base = 0;
    QString keyword; // 60
    QByteArray encode() const;
    static FillBarRecord decode(plat::ByteReader& r);
};

// Kind 13, symbol column: 296 bytes.
struct SymbolRecord {
    static constexpr int kSize = 296;
    double depth = 0, base = 0;
    std::int32_t index = 0;
    QString rasterName; // 255
    std::int32_t color = 0;
    std::int32_t background = 0xFFFFFF;
    std::uint8_t frame = 0;
    double size = 0;
    QByteArray encode() const;
    static SymbolRecord decode(plat::ByteReader& r);
};

// Kind 15, bitmap column: 1056 bytes.
struct BitmapRecord {
    static constexpr int kSize = 1056;
    static constexpr int kMaxName = 1024;
    double top = 0, base = 0;
    std::int32_t headerBase = -1, footerTop = -1;
    QString fileName;
    QByteArray encode() const;
    static BitmapRecord decode(plat::ByteReader& r);
};

// Kind 16, well column: 360 bytes.
struct WellRecord {
    static constexpr int kSize = 360;
    double top = 0, base = 0, outer = 0, inner = 0, offset = 0;
    QString material; // 60
    QString caption;  // 255
    QByteArray encode() const;
    static WellRecord decode(plat::ByteReader& r);
};

// Kind 23, vertical text: 272 bytes.
struct VertTextRecord {
    static constexpr int kSize = 272;
    double top = 0, base = 0;
    QString text; // 255
    QByteArray encode() const;
    static VertTextRecord decode(plat::ByteReader& r);
};

// Kind 26, horizontal line: 16 bytes.
struct HorzLineRecord {
    static constexpr int kSize = 16;
    double left = 0, right = 0;
    QByteArray encode() const;
    static HorzLineRecord decode(plat::ByteReader& r);
};

// Kind 28, note: 65 bytes (name); the text is in the companion.
struct NoteRecord {
    static constexpr int kSize = 65;
    QString name; // 64
    QByteArray encode() const;
    static NoteRecord decode(plat::ByteReader& r);
};

// Kind 32, tadpole: 40 bytes.
struct TadpoleRecord {
    static constexpr int kSize = 40;
    double depth = 0, azimuth = 0, dip = 0;
    std::int32_t color = -1;
    double value = kNoValue;
    QByteArray encode() const;
    static TadpoleRecord decode(plat::ByteReader& r);
};

// Kind 34, user scale table: 32 bytes.
struct ScaleTableRecord {
    static constexpr int kSize = 32;
    double top = 0, base = 0, left = 0, right = 0;
    QByteArray encode() const;
    static ScaleTableRecord decode(plat::ByteReader& r);
};

// Fixed record size of a kind without a width header; 0 for kinds with a
// header (8, 9, 12: rows depend on the width) or without records.
int RecordSize(int kind);
bool HasWidthHeader(int kind);
bool HasTextCompanion(int kind);

} // namespace colfile
