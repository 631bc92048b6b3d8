#pragma once
// Plot files for tests, written byte by byte at the offsets of the record
// tables (not through the program's own record code), so a field the
// program reads from the wrong place shows up.
#include <QByteArray>
#include <QString>
#include <cstdint>

namespace plotfixture {

// A payload of a fixed size; each setter writes one field at its offset.
class Payload {
public:
    explicit Payload(int size) : m_bytes(size, '\0') {}
    Payload& u8(int at, std::uint8_t v);
    Payload& i16(int at, std::int16_t v);
    Payload& i32(int at, std::int32_t v);
    Payload& i64(int at, std::int64_t v);
    Payload& f64(int at, double v);
    // Pen record: style byte, width int32, colour int32.
    Payload& pen(int at, int style, int width, std::int32_t color);
    // Short string: length byte and the Latin-1 characters.
    Payload& str(int at, const QByteArray& text);
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A plot file: records appended in order.
class PlotFile {
public:
    // Starts with the version record ("QW32F" and three NULs unless given)
    // and the dimensions record.
    explicit PlotFile(double xmin = 0, double xmax = 100, double ymin = 0, double ymax = 100,
                      const QByteArray& version = QByteArray("QW32F\0\0\0", 8));
    // An empty file (no records).
    static PlotFile empty() { return PlotFile(Empty{}); }
    PlotFile& record(std::uint16_t type, const QByteArray& payload, const QByteArray& trailing = {});
    PlotFile& record(std::uint16_t type, const Payload& p, const QByteArray& trailing = {})
    {
        return record(type, p.bytes(), trailing);
    }
    // A record whose length field is given apart from the bytes that follow.
    PlotFile& rawRecord(std::uint16_t type, std::uint16_t length, const QByteArray& bytes);
    PlotFile& raw(const QByteArray& bytes);
    PlotFile& layer(std::int32_t id, std::uint8_t visible);
    const QByteArray& bytes() const { return m_bytes; }
    bool save(const QString& path) const;

private:
    struct Empty {};
    explicit PlotFile(Empty) {}
    QByteArray m_bytes;
};

QByteArray Points(std::initializer_list<std::pair<double, double>> pts);
QByteArray Doubles(std::initializer_list<double> values);

// Payloads of the simple records.
Payload Line(std::int32_t layer, double x1, double y1, double x2, double y2, int penStyle = 0, int penWidth = 1,
             std::int32_t color = 0, std::uint8_t visible = 1);
// A polyline without label or decoration.
Payload Polyline(std::int32_t layer, std::int64_t pointBytes, int smoothing = 0, std::uint8_t visible = 1);

} // namespace plotfixture
