/*
 * Turns the lines of a page script into page objects one at a time, keeping the unit, pen, fill
 * and font between lines and copying them into an object when its opening line is run.
 * RunPageScript checks and loads the file, settles the layer, then pulls objects from NextObject
 * until it gives nullptr. NextObject cleans, splits and dispatches the line at CurrentLine, so
 * LoadScript or SetLines must first have placed CurrentLine just past the header. Text blocks and
 * polylines span several lines: they wait in m_openBlock and m_openPoly, while TextMode and
 * PolyMode tell which following lines are accepted.
 */
#include "pagelayout/QWRScripter.h"

#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "foundation/Messages.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace qw {

namespace {
const char* const kHeader = "BEGIN_QWR_SCRIPT";
// In these messages %1 is the command, %2 its line number counted from 1, and %3 the command and
// its items, one to a row, as Report fills them in.
const char* const kInvalidParameters = "Invalid %1 parameters on line %2.\r\n\r\n%3";
const char* const kNotInText = "Invalid %1 when expecting a TEXT-LINE or END-TEXT on line %2.\r\n\r\n%3";
const char* const kTextOutside = "Invalid %1 on line %2 when not expecting a TEXT-LINE or END-TEXT\r\n\r\n%3";
const char* const kNotInPoly = "Invalid %1 when expecting a VERTEX or END-POLY on line %2.\r\n\r\n%3";
const char* const kPolyOutside = "Invalid %1 on line %2 when not expecting a VERTEX or END-POLY.\r\n\r\n%3";
// The extra marker %4 is a type name that ReportUnavailable puts in beforehand, because Report
// supplies three values only.
const char* const kUnavailable = "%1 on line %2 makes a %4, which this version cannot place yet.\r\n\r\n%3";

// Only the first letter counts, in either case: "True", "yes" and "T" are true, while "1", "on"
// and an empty string are false.
bool IsTrueFlag(const QString& s)
{
    if (s.isEmpty())
        return false;
    const QChar c = s.front();
    return c == QLatin1Char('T') || c == QLatin1Char('t') || c == QLatin1Char('Y') || c == QLatin1Char('y');
}

// A whole number with an optional sign, nothing else.
bool WholeNumber(const QString& s, int& v)
{
    if (s.isEmpty())
        return false;
    // Parsed into a local, so that the caller's value is untouched when the text is no number.
    int n = 0;
    if (!plat::TextToInt(s, n))
        return false;
    v = n;
    return true;
}

// The pen styles 0 to 8, up to the user style (7) and the alternate dots
// (8), are kept; any other becomes solid.
int DocumentPenStyle(int style) { return style >= 0 && style <= 8 ? style : 0; }

// Bounds of a box from its corner and size, left above right and top above
// bottom.
TScriptPlotMaker& PlotMaker()
{
    // Built on first use, so a maker can be installed at any point of the start-up. It is shared
    // by all scripters, which look it up when a GEOMIRA line is run.
    static TScriptPlotMaker maker;
    return maker;
}

// A negative width or height is allowed: the far corner then lies before the given one, and
// NormalizeRect puts the two in order.
TRect BoxBounds(int x, int y, int w, int h)
{
    // Summed in 64 bits and then limited, since a corner near the end of the int range plus a size
    // would overflow: 2147483647 + 10 stays at 2147483647.
    const long long r = (long long)x + w, b = (long long)y + h;
    TRect out;
    NormalizeRect(TRect{x, y, int(std::clamp(r, -2147483647LL, 2147483647LL)),
                        int(std::clamp(b, -2147483647LL, 2147483647LL))},
                  out);
    return out;
}
} // namespace

TQWRScripter::TQWRScripter(int layerId) : LayerId(layerId)
{
    // The font of text made before the first TEXT-DEF line; the starting pen, brush and pattern
    // are set where the members are declared.
    Font.Name = QStringLiteral("Arial");
    Font.Size = 12;
    Font.Style = 0;
    Font.Color = 0;
}

TQWRScripter::~TQWRScripter() = default;

// Replaces the maker for scripts run from now on; an empty function takes it away again, and
// GEOMIRA lines are then reported as unavailable.
void SetScriptPlotMaker(TScriptPlotMaker maker) { PlotMaker() = std::move(maker); }

bool TQWRScripter::LoadScript(const QString& fileName, QString* error)
{
    QStringList lines;
    CurrentLine = 0;
    // Any file that is no picture or document may be run as a script: a
    // large one (or one that reads on past its size) is not read into
    // memory.
    if (!plat::ReadTextLines(fileName, lines, plat::kScriptRead, error))
        return false;
    // Relative picture names in the script are later resolved against this absolute folder, not
    // against the program's current one.
    return SetLines(lines, QFileInfo(fileName).absolutePath());
}

// Starts the script over at its header but leaves the pen, fill, font, unit and any open block as
// they are, so a scripter used a second time carries these on.
bool TQWRScripter::SetLines(const QStringList& lines, const QString& folder)
{
    m_lines = lines;
    m_folder = folder;
    CurrentLine = 0;
    for (int i = 0; i < m_lines.size(); ++i) {
        // Only a truly empty line or one with '|' in its first column is passed over. A line of
        // blanks counts as significant and fails as a header.
        const QString& l = m_lines[i];
        if (l.isEmpty() || l.startsWith(QLatin1Char('|')))
            continue;
        // The index of the line after the header, which is where NextObject starts. It is set even
        // when the header turns out to be wrong, so the result must be checked before going on.
        CurrentLine = i + 1;
        return l.trimmed().compare(QLatin1String(kHeader), Qt::CaseInsensitive) == 0;
    }
    return false;
}

// A '|' comments out the whole line only in the first column, before any trimming; a ';' ends the
// line wherever it stands. "LINE: 1,2,3,4 ; edge" becomes "LINE: 1,2,3,4".
QString TQWRScripter::CleanLine(const QString& line)
{
    if (line.startsWith(QLatin1Char('|')))
        return QString();
    const int semi = line.indexOf(QLatin1Char(';'));
    return (semi < 0 ? line : line.left(semi)).trimmed();
}

// The name ends at the first colon, so later colons stay in the parameters, as in a file name with
// a drive letter.
TQWRScripter::TCommand TQWRScripter::SplitLine(const QString& line)
{
    TCommand c;
    const int colon = line.indexOf(QLatin1Char(':'));
    // A line without a colon is no command. END, END-TEXT and END-POLY therefore need their colon
    // too, or they are skipped without a warning.
    if (line.isEmpty() || colon < 0) {
        c.Name = QStringLiteral("SKIP");
        return c;
    }
    c.Name = line.left(colon).trimmed();
    const QString rest = line.mid(colon + 1);
    // Nothing after the colon gives no parameters rather than a single empty one. Empty items
    // between commas are kept, so that positions hold: "1,,3" gives three items, and the reader of
    // the second one refuses it.
    if (!rest.trimmed().isEmpty())
        for (const QString& p : rest.split(QLatin1Char(',')))
            c.Params << p.trimmed();
    return c;
}

// CurrentLine is the zero-based index of the line being run, hence the added 1. This holds only
// while NextObject has not yet moved on, so a report must be made from within the handling of its
// line.
void TQWRScripter::Report(const QString& format, const TCommand& c) const
{
    QString items = c.Name + QStringLiteral("\r\n");
    for (const QString& p : c.Params)
        items += p + QStringLiteral("\r\n");
    // In one step: a '%' in the command or its items is text, not a marker.
    ShowWarning(format.arg(c.Name, QString::number(CurrentLine + 1), items));
}

void TQWRScripter::ReportInvalid(const TCommand& c) const { Report(QString::fromLatin1(kInvalidParameters), c); }

void TQWRScripter::ReportUnavailable(const TCommand& c, int typeId) const
{
    // %4 has to be gone before Report fills in the other markers.
    Report(QString::fromLatin1(kUnavailable).replace(QLatin1String("%4"), TypeIdName(typeId)), c);
}

// Reads a position or size in the script's unit and gives hundredths of an inch, the unit of
// object bounds. Widths, angles and alignments go through Integer instead and are never converted.
bool TQWRScripter::Coordinate(const TCommand& c, int i, int& v) const
{
    int n = 0;
    if (i >= c.Params.size() || !WholeNumber(c.Params[i], n))
        return false;
    // Metric numbers are tenths of a millimetre: 254 of them make an inch, so 254 becomes 100 and
    // 508 becomes 200.
    v = Metric ? plat::MulDiv(n, 100, 254) : n;
    return true;
}

bool TQWRScripter::Integer(const TCommand& c, int i, int& v)
{
    return i < c.Params.size() && WholeNumber(c.Params[i], v);
}

// A number outside the range is brought to its nearer end, not refused: 300 reads as 255 and -5 as
// 0. Only text that is no whole number fails.
bool TQWRScripter::Byte(const TCommand& c, int i, int& v)
{
    if (!Integer(c, i, v))
        return false;
    v = std::clamp(v, 0, 255);
    return true;
}

// Fails only when the item is missing or empty; any other text is accepted, and reads as false
// unless it starts with T or Y.
bool TQWRScripter::Boolean(const TCommand& c, int i, bool& v)
{
    if (i >= c.Params.size() || c.Params[i].isEmpty())
        return false;
    v = IsTrueFlag(c.Params[i]);
    return true;
}

bool TQWRScripter::Text(const TCommand& c, int i, QString& v)
{
    if (i >= c.Params.size() || c.Params[i].isEmpty())
        return false;
    v = c.Params[i];
    return true;
}

// Gives the resolved path only when it names an existing file. A missing picture is thus reported
// as a wrong parameter of its line, and v is left alone.
bool TQWRScripter::File(const TCommand& c, int i, QString& v) const
{
    QString name;
    if (!Text(c, i, name))
        return false;
    // Windows separators are read too; a relative name is taken from the
    // script's folder.
    QString path = QDir::fromNativeSeparators(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (QFileInfo(path).isRelative() && !m_folder.isEmpty())
        path = QDir(m_folder).filePath(path);
    if (!QFileInfo(path).isFile())
        return false;
    v = path;
    return true;
}

// Copies the current fill into an object. FillKind picks which settings count, so BRUSH-SYS and
// BRUSH-QWPAT lines show only once BRUSH-DEF has chosen 0 or 1.
void TQWRScripter::ApplyFill(TQWGObject& o) const
{
    if (FillKind == 0) {
        o.FillType = 0;
        o.BrushStyle = BrushStyle;
        o.BrushColor = BrushColor;
    } else if (FillKind == 1) {
        o.FillType = 1;
        o.Pattern = Pattern;
    } else {
        // Any other kind, the starting 3 included, means no fill: a plain brush in the clear
        // style.
        o.FillType = 0;
        o.BrushStyle = 1;
    }
}

// ---------------------------------------------------------------------------
// Settings

void TQWRScripter::DoInch(const TCommand& c)
{
    // Without a value the unit stays as it was, and no warning is given.
    if (c.Params.isEmpty() || c.Params[0].isEmpty())
        return;
    Metric = !IsTrueFlag(c.Params[0]);
}

void TQWRScripter::DoLineDef(const TCommand& c)
{
    int r, g, b, width, style;
    // The whole line is read before anything is stored, so a line with one bad item leaves the
    // former pen complete. The other definition lines work the same way.
    if (!Byte(c, 0, r) || !Byte(c, 1, g) || !Byte(c, 2, b) || !Integer(c, 3, width) || !Integer(c, 4, style))
        return ReportInvalid(c);
    Pen.color = plat::RGB(r, g, b);
    Pen.width = std::clamp(width, 0, kMaxDocumentPenWidth);
    Pen.style = DocumentPenStyle(style);
}

void TQWRScripter::DoBrushDef(const TCommand& c)
{
    int kind;
    if (!Integer(c, 0, kind))
        return ReportInvalid(c);
    // Limited before it is narrowed to a byte: 256 becomes 255, no fill, where a bare cast would
    // wrap it to 0, the system brush. Negative kinds become 0.
    FillKind = std::uint8_t(std::clamp(kind, 0, 255));
}

void TQWRScripter::DoBrushPattern(const TCommand& c)
{
    int index, density, width, fr, fg, fb, br, bg, bb;
    if (!Integer(c, 0, index) || !Integer(c, 1, density) || !Integer(c, 2, width) || !Byte(c, 3, fr) ||
        !Byte(c, 4, fg) || !Byte(c, 5, fb) || !Byte(c, 6, br) || !Byte(c, 7, bg) || !Byte(c, 8, bb))
        return ReportInvalid(c);
    Pattern.Index = index;
    // The script gives the density in hundredths: 300 is stored as 3.0.
    Pattern.Density = density / 100.0;
    Pattern.LineWidth = width;
    Pattern.ForeColor = plat::RGB(fr, fg, fb);
    Pattern.BackColor = plat::RGB(br, bg, bb);
}

void TQWRScripter::DoBrushSys(const TCommand& c)
{
    // Takes effect only while FillKind is 0; otherwise the values are kept until a BRUSH-DEF line
    // selects them.
    int style, r, g, b;
    if (!Integer(c, 0, style) || !Byte(c, 1, r) || !Byte(c, 2, g) || !Byte(c, 3, b))
        return ReportInvalid(c);
    // Styles past the diagonal cross draw nothing.
    BrushStyle = std::uint8_t(style >= 0 && style <= 7 ? style : 1);
    BrushColor = plat::RGB(r, g, b);
}

void TQWRScripter::DoTextDef(const TCommand& c)
{
    int size, r, g, b;
    bool bold, italic, underline, strike;
    QString name;
    if (!Integer(c, 0, size) || !Boolean(c, 1, bold) || !Boolean(c, 2, italic) || !Boolean(c, 3, underline) ||
        !Boolean(c, 4, strike) || !Byte(c, 5, r) || !Byte(c, 6, g) || !Byte(c, 7, b) || !Text(c, 8, name))
        return ReportInvalid(c);
    // The four flags are gathered into one set of style bits, which replaces the former style: a
    // flag given as false switches that style off.
    std::uint8_t style = bold ? fsBold : 0;
    if (italic)
        style |= fsItalic;
    if (underline)
        style |= fsUnderline;
    if (strike)
        style |= fsStrikeOut;
    Font.Name = name;
    Font.Size = size;
    Font.Style = style;
    Font.Color = plat::RGB(r, g, b);
}

// ---------------------------------------------------------------------------
// Objects

std::unique_ptr<TQWGObject> TQWRScripter::DoLine(const TCommand& c)
{
    int x1, y1, x2, y2;
    if (!Coordinate(c, 0, x1) || !Coordinate(c, 1, y1) || !Coordinate(c, 2, x2) || !Coordinate(c, 3, y2)) {
        ReportInvalid(c);
        return nullptr;
    }
    // The object copies the pen as it is now; later LINE-DEF lines do not change it.
    auto o = std::make_unique<TQWLine>(LayerId);
    o->Pen = Pen;
    o->AddVertex(x1, y1);
    o->AddVertex(x2, y2);
    o->Selected = false;
    // Comes last, once the points are in place, because the geometry is worked out from them.
    o->UpdateGeometry();
    return o;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoRectangle(const TCommand& c)
{
    int x, y, w, h;
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y) || !Coordinate(c, 2, w) || !Coordinate(c, 3, h)) {
        ReportInvalid(c);
        return nullptr;
    }
    auto o = std::make_unique<TQWRectangle>(LayerId);
    o->Pen = Pen;
    ApplyFill(*o);
    o->Bounds = BoxBounds(x, y, w, h);
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoRaster(const TCommand& c)
{
    QString file;
    int x, y, w, h;
    bool equal;
    if (!File(c, 0, file) || !Coordinate(c, 1, x) || !Coordinate(c, 2, y) || !Coordinate(c, 3, w) ||
        !Coordinate(c, 4, h) || !Boolean(c, 5, equal)) {
        ReportInvalid(c);
        return nullptr;
    }
    const TRect b = BoxBounds(x, y, w, h);
    // The final false links the picture instead of embedding a copy, so the object goes on reading
    // the script's file.
    std::unique_ptr<TQWRaster> o = CreateRasterObject(file, LayerId, b.left, b.top, b.right, b.bottom, false);
    if (!o)
        return nullptr;
    // Replaces the equal-scale default that the constructor took from the drawing defaults; the
    // margins keep theirs.
    o->EqualScale = equal;
    o->Pen = Pen;
    ApplyFill(*o);
    o->Bounds = b;
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoGeomira(const TCommand& c)
{
    QString file;
    int x, y, w, h;
    bool equal;
    if (!File(c, 0, file) || !Coordinate(c, 1, x) || !Coordinate(c, 2, y) || !Coordinate(c, 3, w) ||
        !Coordinate(c, 4, h) || !Boolean(c, 5, equal)) {
        ReportInvalid(c);
        return nullptr;
    }
    const TScriptPlotMaker& maker = PlotMaker();
    // Checked after the parameters, so a faulty line is reported as faulty even when no maker is
    // installed.
    if (!maker) {
        ReportUnavailable(c, qwGeomira);
        return nullptr;
    }
    const TRect b = BoxBounds(x, y, w, h);
    // The maker receives the bounds and the scale flag itself; only the pen and fill are added
    // here. When it gives nothing, no second warning follows.
    std::unique_ptr<TQWGObject> o = maker(file, LayerId, b, equal);
    if (!o)
        return nullptr;
    o->Pen = Pen;
    ApplyFill(*o);
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoSymbol(const TCommand& c)
{
    int x, y, w, h, style, index, r, g, b, fr, fg, fb;
    bool equal;
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y) || !Coordinate(c, 2, w) || !Coordinate(c, 3, h) ||
        !Integer(c, 4, style) || !Integer(c, 5, index) || !Byte(c, 6, r) || !Byte(c, 7, g) || !Byte(c, 8, b) ||
        !Byte(c, 9, fr) || !Byte(c, 10, fg) || !Byte(c, 11, fb) || !Boolean(c, 12, equal)) {
        ReportInvalid(c);
        return nullptr;
    }
    auto o = std::make_unique<TQWSymbol>(LayerId);
    o->Pen = Pen;
    // The fill from the brush lines belongs to the symbol's box; the symbol's own two colours come
    // from this line's items and are set below.
    ApplyFill(*o);
    o->Bounds = BoxBounds(x, y, w, h);
    // Limited before narrowing, so that a style of 256 does not wrap round to 0.
    o->SymStyle = std::uint8_t(std::clamp(style, 0, 255));
    o->SymIndex = index;
    o->Color = plat::RGB(r, g, b);
    o->FillColor = plat::RGB(fr, fg, fb);
    o->EqualScale = equal;
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoText(const TCommand& c)
{
    // h and v are alignment codes, not lengths, and are therefore read without unit conversion.
    // The text is the sixth item and ends at the next comma.
    int x, y, h, v, angle;
    QString text;
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y) || !Integer(c, 2, h) || !Integer(c, 3, v) ||
        !Integer(c, 4, angle) || !Text(c, 5, text)) {
        ReportInvalid(c);
        return nullptr;
    }
    auto o = std::make_unique<TQWText>(LayerId);
    o->Pen = Pen;
    ApplyFill(*o);
    o->Font = Font;
    o->Origin = TPoint{x, y};
    o->HorzAlign = h;
    o->VertAlign = v;
    o->SetAngle(angle);
    o->Text = text;
    // The box follows the text's size when it is first drawn.
    o->SetBounds(TRect{x, y, x, y});
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

void TQWRScripter::DoTextBlock(const TCommand& c)
{
    int x, y, w, fourth;
    // Any block still open is dropped before the parameters are read. After a faulty TEXT-BLOCK
    // line no block is open, and its TEXT-LINE lines are reported as out of place.
    TextMode = false;
    TextLines.clear();
    m_openBlock.reset();
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y) || !Coordinate(c, 2, w) || !Integer(c, 3, fourth))
        return ReportInvalid(c);
    // The fourth number is read but not used: the block is as tall as it is
    // wide until its text is edited.
    m_openBlock = std::make_unique<TQWTextBlock>(LayerId);
    m_openBlock->Font = Font;
    m_openBlock->Pen = Pen;
    ApplyFill(*m_openBlock);
    m_openBlock->Bounds = BoxBounds(x, y, w, w);
    TextMode = true;
}

std::unique_ptr<TQWGObject> TQWRScripter::DoEndText()
{
    TextMode = false;
    std::unique_ptr<TQWTextBlock> block = std::move(m_openBlock);
    // A block without a single TEXT-LINE makes no object and gives no warning. An empty TEXT-LINE
    // does count as a line, so one of them is enough to keep the block.
    if (!block || TextLines.isEmpty()) {
        TextLines.clear();
        return nullptr;
    }
    // Each line, the last one included, ends with a line break: the lines "a" and "b" become
    // "a\r\nb\r\n".
    QString text;
    for (const QString& line : TextLines)
        text += line + QStringLiteral("\r\n");
    TextLines.clear();
    block->Text = text;
    block->Selected = false;
    block->UpdateGeometry();
    return block;
}

void TQWRScripter::DoPoly(const TCommand& c, bool polygon)
{
    int x, y;
    // A new polyline or polygon discards one that is still open, and a faulty opening line leaves
    // none open. PolyMode is non-zero only while m_openPoly holds an object.
    m_openPoly.reset();
    PolyMode = 0;
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y))
        return ReportInvalid(c);
    // Only a polygon takes the fill; a polyline has just its pen. Both are held as a TQWLine, so
    // the vertices are added the same way.
    if (polygon) {
        m_openPoly = std::make_unique<TQWPolygon>(LayerId);
        ApplyFill(*m_openPoly);
    } else {
        m_openPoly = std::make_unique<TQWPolyline>(LayerId);
    }
    m_openPoly->Pen = Pen;
    // The opening line's own position is the first vertex, and VERTEX lines add those after it.
    m_openPoly->AddVertex(x, y);
    PolyMode = polygon ? 2 : 1;
}

// A faulty vertex is reported and left out, while the shape stays open for the vertices that
// follow.
void TQWRScripter::DoVertex(const TCommand& c)
{
    int x, y;
    if (!Coordinate(c, 0, x) || !Coordinate(c, 1, y))
        return ReportInvalid(c);
    if (m_openPoly)
        m_openPoly->AddVertex(x, y);
}

std::unique_ptr<TQWGObject> TQWRScripter::DoEndPoly()
{
    // Closed before the object is handed over, so a second END-POLY is reported as out of place.
    PolyMode = 0;
    if (!m_openPoly)
        return nullptr;
    std::unique_ptr<TQWGObject> o = std::move(m_openPoly);
    o->Selected = false;
    o->UpdateGeometry();
    return o;
}

// Runs lines until one of them yields an object; settings, opening lines and faulty lines yield
// none, so one call may pass over many. The order of the tests matters: settings and one-line
// objects come before the TextMode test and also work inside an open block, whereas POLYLINE,
// POLYGON and VERTEX come after it and are refused there. Names must be in capitals, unlike the
// header.
std::unique_ptr<TQWGObject> TQWRScripter::NextObject()
{
    while (CurrentLine < m_lines.size()) {
        const TCommand c = SplitLine(CleanLine(m_lines[CurrentLine]));
        const QString& n = c.Name;
        std::unique_ptr<TQWGObject> made;
        if (n == QLatin1String("SKIP")) {
        } else if (n == QLatin1String("END")) {
            // Moves past the last line, so that later calls give nullptr at once instead of
            // running what follows END.
            CurrentLine = int(m_lines.size());
            break;
        } else if (n == QLatin1String("INCH")) {
            DoInch(c);
        } else if (n == QLatin1String("LINE-DEF")) {
            DoLineDef(c);
        } else if (n == QLatin1String("BRUSH-DEF")) {
            DoBrushDef(c);
        } else if (n == QLatin1String("BRUSH-QWPAT")) {
            DoBrushPattern(c);
        } else if (n == QLatin1String("BRUSH-SYS")) {
            DoBrushSys(c);
        } else if (n == QLatin1String("TEXT-DEF")) {
            DoTextDef(c);
        } else if (n == QLatin1String("LINE")) {
            made = DoLine(c);
        } else if (n == QLatin1String("RASTER")) {
            made = DoRaster(c);
        } else if (n == QLatin1String("RECTANGLE")) {
            made = DoRectangle(c);
        } else if (n == QLatin1String("GEOMIRA")) {
            made = DoGeomira(c);
        } else if (n == QLatin1String("SYMBOL")) {
            made = DoSymbol(c);
        } else if (n == QLatin1String("TEXT")) {
            made = DoText(c);
        } else if (n == QLatin1String("TEXT-BLOCK")) {
            DoTextBlock(c);
        } else if (TextMode) {
            // Only the first item is taken, so the line's text ends at its first comma.
            if (n == QLatin1String("TEXT-LINE"))
                TextLines << (c.Params.isEmpty() ? QString() : c.Params.front());
            else if (n == QLatin1String("END-TEXT"))
                made = DoEndText();
            else
                Report(QString::fromLatin1(kNotInText), c);
        } else if (n == QLatin1String("TEXT-LINE") || n == QLatin1String("END-TEXT")) {
            Report(QString::fromLatin1(kTextOutside), c);
        } else if (n == QLatin1String("POLYLINE")) {
            DoPoly(c, false);
        } else if (n == QLatin1String("POLYGON")) {
            DoPoly(c, true);
        } else if (PolyMode != 0) {
            // While a shape is open an unknown name is reported; with nothing open the same name
            // is passed over silently.
            if (n == QLatin1String("VERTEX"))
                DoVertex(c);
            else if (n == QLatin1String("END-POLY"))
                made = DoEndPoly();
            else
                Report(QString::fromLatin1(kNotInPoly), c);
        } else if (n == QLatin1String("VERTEX") || n == QLatin1String("END-POLY")) {
            Report(QString::fromLatin1(kPolyOutside), c);
        }
        // Any other name is ignored.
        ++CurrentLine;
        // CurrentLine has already moved on, so the next call resumes at the line after this
        // object's.
        if (made)
            return made;
    }
    // Blocks and polylines left open are discarded.
    m_openPoly.reset();
    // Reached at the end of the lines or at END. Clearing everything keeps an unfinished block
    // from leaking into a further set of lines.
    m_openBlock.reset();
    PolyMode = 0;
    TextMode = false;
    TextLines.clear();
    return nullptr;
}

int RunPageScript(TQWPage& page, const QString& fileName)
{
    // The layer is not known yet: -1 holds its place until the script has been accepted.
    TQWRScripter scripter(-1);
    // A device or a pipe is refused by name, unread.
    if (QString why; QFileInfo::exists(fileName) && !plat::IsRegularFile(fileName, &why)) {
        ShowWarning(why);
        return -1;
    }
    // A missing file has size 0 and passes this test; LoadScript then gives the reason it cannot
    // be read.
    if (QFileInfo(fileName).size() > kMaxScriptBytes) {
        ShowWarning(QStringLiteral("The file [") + fileName + QStringLiteral("] is too large for a page script."));
        return -1;
    }
    if (QString why; !scripter.LoadScript(fileName, &why)) {
        // A reason means the file could not be read; failure without one means it was read but
        // lacks the header. The two get different messages.
        if (!why.isEmpty()) {
            ShowWarning(why);
            return -1;
        }
        ShowWarning(QStringLiteral("The file [") + fileName +
                  QStringLiteral("] is not a page script: its first line must read ") + QLatin1String(kHeader) +
                  QStringLiteral("."));
        return -1;
    }
    // Done only after the script is accepted, so a refused file leaves the page's layers
    // unchanged. With no active layer the first existing one is selected, and one is made only
    // when there is none.
    if (page.Layers.ActiveId() < 0) {
        if (page.Layers.Count() == 0)
            page.Layers.Add(QStringLiteral("Layer 1"), NewLayerId(), true);
        else
            page.Layers.Selected = 0;
    }
    // Must be set before the first NextObject call, since each object takes its layer when it is
    // constructed.
    scripter.LayerId = page.Layers.ActiveId();
    int added = 0;
    while (std::unique_ptr<TQWGObject> o = scripter.NextObject()) {
        o->Selected = false;
        // The scripter's ownership ends here and the page's list holds the object. Objects are
        // added as they are made, so those before a faulty line stay on the page.
        page.Objects.Add(o.release());
        ++added;
    }
    // A valid script that makes nothing gives 0, which callers can tell from the -1 of a refusal.
    return added;
}

} // namespace qw
