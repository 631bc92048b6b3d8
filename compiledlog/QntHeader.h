#pragma once
// The header record of a compiled log (tag 303, 397-byte payload) and the
// conversion of the older 302, 301 and 300 headers.

#include <QByteArray>
#include <array>
#include <cstdint>

struct TQntHeader {
    double MinX = 0;              // 0
    double MaxX = 0;              // 8
    double BottomY = 0;           // 16
    double TopY = 0;              // 24
    std::uint8_t Continuous = 0;  // 32
    double Header1Height = 0;     // 33
    double Header2Height = 0;     // 41
    double ReportHeight = 0;      // 49
    double Footer1Height = 0;     // 57
    double Footer2Height = 0;     // 65
    double HeaderMargin = 0;      // 73
    std::uint8_t Report = 0;      // 81
    std::uint8_t HeaderFirst = 0; // 82: 0 none, 1 Header 1, 2 Header 2
    std::uint8_t HeaderMiddle = 0;
    std::uint8_t HeaderLast = 0;
    std::uint8_t FooterFirst = 0; // 85: 0 none, 1 Footer 1, 2 Footer 2
    std::uint8_t FooterMiddle = 0;
    std::uint8_t FooterLast = 0;
    double PageHeight = 0;        // 88
    double PageWidth = 0;         // 96
    double UnitsPerInch = 0;      // 104: horizontal units per inch
    double VerticalScale = 0;     // 112: y units per inch
    double Elevation = 0;         // 120
    std::uint8_t CustomPageLength = 0; // 128
    double CustomPageUnits = 0;   // 129: custom page length in y units
    std::int32_t FirstPage = 0;   // 137: number of the first page
    std::array<std::uint8_t, 256> Reserved{}; // 141

    // The 397-byte payload.
    QByteArray encode() const;
    // Reads a payload of up to 397 bytes; missing bytes read as zero.
    static TQntHeader decode(const char* payload, int length);

    // Older headers. `payload` must hold at least the old length (114 for
    // 301, 105 for 300); `unitsPerPage` is the settings' custom page length
    // that a 300 header lacks.
    static TQntHeader fromVersion301(const char* payload);
    static TQntHeader fromVersion300(const char* payload, double unitsPerPage);
};
