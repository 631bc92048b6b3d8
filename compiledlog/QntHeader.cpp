/*
 * Converts the log's header record between TQntHeader and its packed bytes. encode and decode
 * mirror each other offset for offset, so a field moved in one must move in the other. Payloads of
 * the 301 and 300 layouts go through fromOldLayout, which reads what they share and derives the
 * per-page header and footer choices; each caller then fills in the custom page length.
 */
#include "compiledlog/QntHeader.h"

#include "compiledlog/Payload.h"
#include "compiledlog/RecordCatalog.h"

#include <algorithm>
#include <cstring>

using qnt::PayloadIn;
using qnt::PayloadOut;

QByteArray TQntHeader::encode() const
{
    PayloadOut p(qnt::kHeaderLength);
    p.f64(0, MinX);
    p.f64(8, MaxX);
    p.f64(16, BottomY);
    p.f64(24, TopY);
    p.u8(32, Continuous);
    p.f64(33, Header1Height);
    p.f64(41, Header2Height);
    p.f64(49, ReportHeight);
    p.f64(57, Footer1Height);
    p.f64(65, Footer2Height);
    p.f64(73, HeaderMargin);
    p.u8(81, Report);
    p.u8(82, HeaderFirst);
    p.u8(83, HeaderMiddle);
    p.u8(84, HeaderLast);
    p.u8(85, FooterFirst);
    p.u8(86, FooterMiddle);
    p.u8(87, FooterLast);
    p.f64(88, PageHeight);
    p.f64(96, PageWidth);
    p.f64(104, UnitsPerInch);
    p.f64(112, VerticalScale);
    p.f64(120, Elevation);
    p.u8(128, CustomPageLength);
    p.f64(129, CustomPageUnits);
    p.i32(137, FirstPage);
    p.raw(141, Reserved.data(), int(Reserved.size()));
    return p.bytes();
}

TQntHeader TQntHeader::decode(const char* payload, int length)
{
    // A short payload is padded with zeros and a long one cut, so fields beyond the end read as 0
    // rather than keeping the defaults of TQntHeader.
    char buf[qnt::kHeaderLength] = {};
    std::memcpy(buf, payload, std::size_t(std::clamp(length, 0, qnt::kHeaderLength)));
    PayloadIn p(buf, qnt::kHeaderLength);
    TQntHeader h;
    h.MinX = p.f64(0);
    h.MaxX = p.f64(8);
    h.BottomY = p.f64(16);
    h.TopY = p.f64(24);
    h.Continuous = p.u8(32);
    h.Header1Height = p.f64(33);
    h.Header2Height = p.f64(41);
    h.ReportHeight = p.f64(49);
    h.Footer1Height = p.f64(57);
    h.Footer2Height = p.f64(65);
    h.HeaderMargin = p.f64(73);
    h.Report = p.u8(81);
    h.HeaderFirst = p.u8(82);
    h.HeaderMiddle = p.u8(83);
    h.HeaderLast = p.u8(84);
    h.FooterFirst = p.u8(85);
    h.FooterMiddle = p.u8(86);
    h.FooterLast = p.u8(87);
    h.PageHeight = p.f64(88);
    h.PageWidth = p.f64(96);
    h.UnitsPerInch = p.f64(104);
    h.VerticalScale = p.f64(112);
    h.Elevation = p.f64(120);
    h.CustomPageLength = p.u8(128);
    h.CustomPageUnits = p.f64(129);
    h.FirstPage = p.i32(137);
    std::memcpy(h.Reserved.data(), buf + 141, h.Reserved.size());
    return h;
}

namespace {

// The fields shared by the 301 and 300 layouts, and the page sections
// derived from the page-sections byte.
TQntHeader fromOldLayout(const PayloadIn& p)
{
    // These offsets part from the current layout at 32: no Continuous byte is stored there, so
    // Header1Height sits at 32, not 33.
    TQntHeader h;
    h.MinX = p.f64(0);
    h.MaxX = p.f64(8);
    h.BottomY = p.f64(16);
    h.TopY = p.f64(24);
    h.Header1Height = p.f64(32);
    h.Header2Height = p.f64(40);
    h.Footer1Height = p.f64(48);
    h.HeaderMargin = p.f64(56);
    const std::uint8_t sections = p.u8(64);
    h.PageHeight = p.f64(65);
    h.PageWidth = p.f64(73);
    h.UnitsPerInch = p.f64(81);
    h.VerticalScale = p.f64(89);
    h.Elevation = p.f64(97);
    // The old layouts carry one footer height and no report, so the second footer and the report
    // get zero height.
    h.Footer2Height = 0;
    h.ReportHeight = 0;
    h.Report = 0;
    h.FirstPage = 1;
    if (sections != 0) {
        h.Continuous = 0;
        h.HeaderFirst = 1;
        // Without a second header the later pages repeat the first: Header2Height 1.5 gives kinds
        // 1, 2, 2 for first, middle and last, while 0 gives 1, 1, 1.
        h.HeaderMiddle = h.HeaderLast = h.Header2Height > 0 ? 2 : 1;
        h.FooterFirst = h.FooterMiddle = h.FooterLast = h.Footer1Height > 0 ? 1 : 0;
    } else {
        // A zero sections byte means a continuous log: only the first header and last footer are
        // chosen, by height, and the other page kinds keep their defaults.
        h.Continuous = 1;
        h.CustomPageLength = 0;
        h.HeaderFirst = h.Header1Height > 0 ? 1 : 0;
        h.FooterLast = h.Footer1Height > 0 ? 1 : 0;
    }
    return h;
}

} // namespace

TQntHeader TQntHeader::fromVersion301(const char* payload)
{
    // The payload must hold at least kHeader301Length bytes, as the reader checks offsets against
    // that constant, not a passed length.
    PayloadIn p(payload, qnt::kHeader301Length);
    TQntHeader h = fromOldLayout(p);
    h.CustomPageLength = p.u8(105);
    h.CustomPageUnits = p.f64(106);
    return h;
}

TQntHeader TQntHeader::fromVersion300(const char* payload, double unitsPerPage)
{
    PayloadIn p(payload, qnt::kHeader300Length);
    TQntHeader h = fromOldLayout(p);
    h.CustomPageLength = 0;
    // This layout has no page length of its own, so the caller supplies it.
    h.CustomPageUnits = unitsPerPage;
    return h;
}
