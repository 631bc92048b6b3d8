/*
 * Maps a record tag to the facts needed to write its payload or step over it. One table, kKinds,
 * has a row for each known tag. A second, kByTag, is derived from it at compile time and holds one
 * pointer per tag value, null where there is no row. FindRecordKind indexes kByTag, FixedLength
 * goes through FindRecordKind, and RecordKinds hands out kKinds itself for walking. Both tables
 * are constant, so the pointers given out stay valid for the whole run and the functions can be
 * called in any order.
 */
#include "compiledlog/RecordCatalog.h"

#include <array>
#include <stdexcept>
#include <string>

namespace qnt {

namespace {

// The columns are tag, name, payload length, trailer kind and trailer offset. The offset counts
// only for trailers governed by a flag or count: PatternColored has 66 payload bytes and its flag
// is the last one, at 65. Keep the rows in tag order, because RecordKinds promises it, and give a
// tag one row only, because a second row would replace the first in kByTag.
constexpr RecordKind kKinds[] = {
    // state and run records
    {tagTextPayload, "TextPayload", -1, Trailer::None, 0},
    {tagLegacyAxis, "LegacyAxis", 82, Trailer::None, 0},
    {tagArc, "Arc", 40, Trailer::None, 0},
    {tagCircle, "Circle", 24, Trailer::None, 0},
    {tagColor, "Color", 4, Trailer::None, 0},
    {tagLegacyOrientation, "LegacyOrientation", 32, Trailer::None, 0},
    {tagLegacySymbolScale, "LegacySymbolScale", 8, Trailer::None, 0},
    {tagEndOfRun, "EndOfRun", 1, Trailer::None, 0},
    {tagLegacyGrid, "LegacyGrid", 48, Trailer::None, 0},
    {tagLine, "Line", 48, Trailer::None, 0},
    {tagPatternFill, "PatternFill", 53, Trailer::None, 0},
    {tagPoint, "Point", 16, Trailer::None, 0},
    {tagPolygonFill, "PolygonFill", 21, Trailer::PointRun, 0},
    {tagPolyline, "Polyline", 8, Trailer::PointRun, 0},
    {tagLegacyRadialLine, "LegacyRadialLine", 32, Trailer::None, 0},
    {tagRectLines, "RectLines", 32, Trailer::None, 0},
    {tagRectOutline, "RectOutline", 32, Trailer::None, 0},
    {tagLegacySector, "LegacySector", 40, Trailer::None, 0},
    {tagPenStyle, "PenStyle", 1, Trailer::None, 0},
    {tagVectorSymbol, "VectorSymbol", 50, Trailer::None, 0},
    {tagSymbolString, "SymbolString", 105, Trailer::None, 0},
    {tagLegacy22, "Legacy22", 77, Trailer::None, 0},
    {tagPenWidth, "PenWidth", 4, Trailer::None, 0},
    {tagLabel, "Label", 98, Trailer::None, 0},
    {tagLegacyFont, "LegacyFont", 46, Trailer::None, 0},
    {tagWrappedText, "WrappedText", 38, Trailer::TextRecord, 0},
    {tagHatch, "Hatch", 38, Trailer::None, 0},
    {tagPictureFile, "PictureFile", 290, Trailer::None, 0},
    // section records
    {tagSectionLine, "SectionLine", 33, Trailer::None, 0},
    {tagSectionText, "SectionText", 86, Trailer::None, 0},
    {tagSectionPicture, "SectionPicture", 38, Trailer::CountedBlob, 0},
    {tagSectionSymbol, "SectionSymbol", 51, Trailer::None, 0},
    {tagSectionPattern, "SectionPattern", 54, Trailer::None, 0},
    {tagLegacyIntervalText, "LegacyIntervalText", 290, Trailer::None, 0},
    {tagLegacySectionPatternColored, "LegacySectionPatternColored", 66, Trailer::None, 0},
    {tagLegacyPatternColored, "LegacyPatternColored", 65, Trailer::None, 0},
    {tagFont, "Font", 50, Trailer::None, 0},
    {tagSectionRect, "SectionRect", 37, Trailer::None, 0},
    {tagSectionBitmap, "SectionBitmap", 33, Trailer::CountedBlob, 0},
    {tagCurveFill, "CurveFill", 33, Trailer::TwoPointRuns, 0},
    {tagDepthText, "DepthText", 279, Trailer::None, 0},
    {tagPolygonColor, "PolygonColor", 25, Trailer::PointRun, 0},
    {tagLineRun, "LineRun", 9, Trailer::LineRun, 0},
    {tagColumnLine, "ColumnLine", 8, Trailer::None, 0},
    {tagRasterImage, "RasterImage", 300, Trailer::EmbeddedBytesIfFlag, 298},
    {tagSymbolInInterval, "SymbolInInterval", 50, Trailer::None, 0},
    {tagSectionColorRamp, "SectionColorRamp", 42, Trailer::None, 0},
    {tagSectionHatch, "SectionHatch", 39, Trailer::None, 0},
    {tagMarker, "Marker", 29, Trailer::None, 0},
    {tagSectionMarker, "SectionMarker", 30, Trailer::None, 0},
    {tagTadpole, "Tadpole", 37, Trailer::None, 0},
    {tagRasterSymbol, "RasterSymbol", 553, Trailer::None, 0},
    {tagSectionRasterSymbol, "SectionRasterSymbol", 554, Trailer::None, 0},
    {tagPatternRecord, "PatternRecord", 206, Trailer::None, 0},
    {tagSectionPatternColored, "SectionPatternColored", 67, Trailer::PatternRecordIfFlag, 66},
    {tagPatternColored, "PatternColored", 66, Trailer::PatternRecordIfFlag, 65},
    {tagFilledRect, "FilledRect", 36, Trailer::None, 0},
    {tagSectionStaticText, "SectionStaticText", 290, Trailer::None, 0},
    {tagArrow, "Arrow", 56, Trailer::None, 0},
    {tagIntervalText, "IntervalText", 295, Trailer::None, 0},
    {tagSectionLongText, "SectionLongText", 146, Trailer::None, 0},
    {tagSectionTextBox, "SectionTextBox", 87, Trailer::SectionTextRecord, 43},
    {tagSectionTextPayload, "SectionTextPayload", -1, Trailer::None, 0},
    {tagTextBox, "TextBox", 60, Trailer::TextRecord, 0},
    {tagClampedText, "ClampedText", 278, Trailer::None, 0},
    {tagColorRamp, "ColorRamp", 49, Trailer::None, 0},
    {tagPolygonColorRamp, "PolygonColorRamp", 25, Trailer::PointRun, 0},
    {tagRasterStrip, "RasterStrip", 299, Trailer::None, 0},
};

constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
// The highest tag in kKinds. A row with a larger tag would index past the end of byTag, which is
// not allowed in a constant expression, so the build stops until this is raised.
constexpr int kMaxTag = 1027;

// The kinds by tag, built when the program is compiled: a look-up (once a
// record played) is one load, with no guard of a first use.
constexpr std::array<const RecordKind*, kMaxTag + 1> kByTag = [] {
    // The empty braces set all entries to null, so tags without a row, such as 9 or the headers
    // 300 to 303, stay null.
    std::array<const RecordKind*, kMaxTag + 1> byTag{};
    // The loop variable must be a reference: the address stored is that of the row in kKinds, not
    // of a copy that ends with the loop.
    for (const auto& k : kKinds)
        byTag[k.tag] = &k;
    return byTag;
}();

} // namespace

const RecordKind* FindRecordKind(std::uint16_t tag)
{
    // The tag is unsigned, so the upper bound is the only check needed before indexing; 1027 is
    // still looked up and 1028 gives nullptr.
    if (tag > kMaxTag)
        return nullptr;
    return kByTag[tag];
}

const RecordKind* RecordKinds(int* count)
{
    // A caller that does not need the count may pass null.
    if (count)
        *count = kKindCount;
    return kKinds;
}

int FixedLength(std::uint16_t tag)
{
    const RecordKind* k = FindRecordKind(tag);
    // The null test must come first, as an unknown tag has no row to read. Tag 14 gives 8; tags 0
    // and 1022 throw because their length is -1, and 303 throws because headers have no row.
    if (!k || k->length < 0)
        throw std::logic_error("no fixed payload length for tag " + std::to_string(tag));
    return k->length;
}

} // namespace qnt
