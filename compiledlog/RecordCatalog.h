#pragma once
// The catalogue of compiled-log record kinds: every tag the player knows, its
// payload length, and the data that follows some records directly. One table
// serves the writers, the player and the tests.
//
// A record is: uint16 tag, uint16 payload length, payload (little-endian, no
// padding). The first record of a file is the header.

#include <cstdint>

namespace qnt {

enum Tag : std::uint16_t {
    tagTextPayload = 0,
    tagLegacyAxis = 1,
    tagArc = 2,
    tagCircle = 3,
    tagColor = 4,
    tagLegacyOrientation = 5,
    tagLegacySymbolScale = 6,
    tagEndOfRun = 7,
    tagLegacyGrid = 8,
    tagOldVersion = 9, // first tag of files of a much older version
    tagLine = 10,
    tagPatternFill = 11,
    tagPoint = 12,
    tagPolygonFill = 13,
    tagPolyline = 14,
    tagLegacyRadialLine = 15,
    tagRectLines = 16,
    tagRectOutline = 17,
    tagLegacySector = 18,
    tagPenStyle = 19,
    tagVectorSymbol = 20,
    tagSymbolString = 21,
    tagLegacy22 = 22,
    tagPenWidth = 23,
    tagLabel = 24,
    tagLegacyFont = 25,
    tagWrappedText = 26,
    tagHatch = 27,
    tagPictureFile = 28,
    tagSectionLine = 101,
    tagSectionText = 102,
    tagSectionPicture = 103,
    tagSectionSymbol = 104,
    tagSectionPattern = 105,
    tagLegacyIntervalText = 201,
    tagLegacySectionPatternColored = 202,
    tagLegacyPatternColored = 203,
    tagFont = 204,
    tagSectionRect = 205,
    tagSectionBitmap = 206,
    tagCurveFill = 207,
    tagDepthText = 208,
    tagPolygonColor = 209,
    tagLineRun = 210,
    tagColumnLine = 211,
    tagRasterImage = 220,
    tagSymbolInInterval = 221,
    tagSectionColorRamp = 222,
    tagSectionHatch = 223,
    tagMarker = 224,
    tagSectionMarker = 225,
    tagTadpole = 226,
    tagRasterSymbol = 227,
    tagSectionRasterSymbol = 228,
    tagPatternRecord = 229,
    tagSectionPatternColored = 230,
    tagPatternColored = 231,
    tagFilledRect = 250,
    tagSectionStaticText = 251,
    tagArrow = 252,
    tagIntervalText = 253,
    tagHeader300 = 300,
    tagHeader301 = 301,
    tagHeader302 = 302,
    tagHeader303 = 303,
    tagSectionLongText = 1020,
    tagSectionTextBox = 1021,
    tagSectionTextPayload = 1022,
    tagTextBox = 1023,
    tagClampedText = 1024,
    tagColorRamp = 1025,
    tagPolygonColorRamp = 1026,
    tagRasterStrip = 1027,
};

// Payload lengths of the header records.
constexpr int kHeaderLength = 397;   // 303 and 302
constexpr int kHeader301Length = 114;
constexpr int kHeader300Length = 105;
constexpr int kPatternRecordLength = 206;
constexpr int kRasterImageBytes = 512; // 64 x 64 one-bit image, 8 bytes a row

// What follows a record directly, outside its payload.
enum class Trailer : std::uint8_t {
    None,
    TextRecord,           // always a tag-0 record with zero-terminated text (26, 1023)
    SectionTextRecord,    // a tag-1022 record when the int32 at `trailerOffset` is above 0 (1021)
    PatternRecordIfFlag,  // a tag-229 record when the byte at `trailerOffset` is set (231, 230)
    EmbeddedBytesIfFlag,  // int64 count at 288 raw bytes when the byte at `trailerOffset` is set (220)
    CountedBlob,          // uint16 0, int32 count n, then n raw bytes (103, 206)
    PointRun,             // Point records up to EndOfRun (14, 13, 209, 1026)
    TwoPointRuns,         // two such runs (207)
    LineRun,              // Line records up to EndOfRun (210)
};

struct RecordKind {
    std::uint16_t tag;
    const char* name;
    int length; // fixed payload length; -1: the record's own length (text records)
    Trailer trailer;
    int trailerOffset; // payload offset of the flag or count that governs the trailer
};

// The kind of a tag, or nullptr for a tag the player does not know (skipped
// by its length). Header tags (300 to 303) are not drawing records and give
// nullptr.
const RecordKind* FindRecordKind(std::uint16_t tag);

// Every known record kind, in tag order.
const RecordKind* RecordKinds(int* count);

// The payload length of a fixed-length tag; throws std::logic_error for an
// unknown or variable-length tag. Writers use it so that no payload length
// is written twice.
int FixedLength(std::uint16_t tag);

} // namespace qnt
