/*
 * Converts drawing values (colours, locations, fonts, pens, brushes, pictures) to XML DOM nodes
 * and back, and loads and saves whole documents. The value-text functions are the base: the Add
 * and Write functions format through them, and the Read functions parse the same attribute names.
 * Loading runs from XmlLoadFile through XmlReadBounded to XmlParse, which calls XmlCheckBounds
 * before the parser sees the bytes. Saving runs from XmlSaveFile through XmlDocumentBytes, which
 * has its own recursive writer. Malformed values surface as EConvertError, unusable documents as
 * EXmlError.
 */
#include "foundation/XmlNodes.h"

#include "foundation/Base64.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QDomNamedNodeMap>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Names and children

bool XmlNameIs(const QDomNode& node, QStringView name)
{
    // The element test comes first, so a text or comment node does not match, whatever its node
    // name.
    return node.isElement() && node.nodeName().compare(name, Qt::CaseInsensitive) == 0;
}

// Looks at direct children and does not descend. A null parent has no first child, so it gives a
// null element too.
QDomElement XmlFindChild(const QDomElement& parent, QStringView name)
{
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
        if (XmlNameIs(n, name))
            return n.toElement();
    return {};
}

QList<QDomElement> XmlChildElements(const QDomElement& parent)
{
    QList<QDomElement> out;
    for (QDomNode n = parent.firstChild(); !n.isNull(); n = n.nextSibling())
        if (n.isElement())
            out.append(n.toElement());
    return out;
}

// ---------------------------------------------------------------------------
// Value texts

QString XmlIntText(std::int64_t v)
{
    return QString::number(v);
}

QString XmlFloatText(double v)
{
    return plat::FloatToText(plat::CheckFinite(v));
}

QString XmlBoolText(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// The words are tried before the number, on trimmed text: " TRUE " gives true, "0.0" false and "2"
// true. The error quotes the text as it came, untrimmed.
bool XmlTextToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double v = 0;
    if (plat::TextToFloat(t, v))
        return v != 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

int XmlTextToInt(const QString& text)
{
    return StrToIntStrict(text);
}

double XmlTextToFloat(const QString& text)
{
    return StrToFloatStrict(text);
}

// Only a missing attribute counts as false here. One that is present but malformed lets the
// EConvertError of XmlTextToBool through to the caller.
bool XmlAttrBool(const QDomElement& node, const QString& name)
{
    if (!node.hasAttribute(name))
        return false;
    return XmlTextToBool(node.attribute(name));
}

// ---------------------------------------------------------------------------
// Children with values

QDomElement XmlAddChild(QDomElement& parent, const QString& name)
{
    QDomElement e = parent.ownerDocument().createElement(name);
    parent.appendChild(e);
    return e;
}

QDomElement XmlAddText(QDomElement& parent, const QString& name, const QString& text)
{
    QDomElement e = XmlAddChild(parent, name);
    // Empty text adds no text node, so the element stays childless and WriteElement writes it as
    // <NAME/>.
    if (!text.isEmpty())
        e.appendChild(parent.ownerDocument().createTextNode(text));
    return e;
}

QDomElement XmlAddInt(QDomElement& parent, const QString& name, std::int64_t v)
{
    return XmlAddText(parent, name, XmlIntText(v));
}

QDomElement XmlAddFloat(QDomElement& parent, const QString& name, double v)
{
    return XmlAddText(parent, name, XmlFloatText(v));
}

QDomElement XmlAddBool(QDomElement& parent, const QString& name, bool v)
{
    return XmlAddText(parent, name, XmlBoolText(v));
}

// ---------------------------------------------------------------------------
// Colours, locations, fonts, text options, pens, brushes

QDomElement XmlAddColor(QDomElement& parent, const QString& name, plat::COLORREF color)
{
    QDomElement n = XmlAddChild(parent, name);
    WriteXmlColor(color, n);
    return n;
}

QDomElement XmlAddPen(QDomElement& parent, const QString& name, const TPenRecord& pen)
{
    QDomElement n = XmlAddChild(parent, name);
    WriteXmlPen(pen, n);
    return n;
}

QDomElement XmlAddFont(QDomElement& parent, const QString& name, const TFontSpec& font)
{
    QDomElement n = XmlAddChild(parent, name);
    WriteXmlFont(font, n);
    return n;
}

// COLORREF holds red in the low byte, then green, then blue. 0x00FF8040 is written as RED 64,
// GREEN 128, BLUE 255.
void WriteXmlColor(plat::COLORREF color, QDomElement& node)
{
    node.setAttribute(QStringLiteral("RED"), int(color & 0xFF));
    node.setAttribute(QStringLiteral("GREEN"), int((color >> 8) & 0xFF));
    node.setAttribute(QStringLiteral("BLUE"), int((color >> 16) & 0xFF));
}

plat::COLORREF ReadXmlColor(const QDomElement& node)
{
    // Going through uint32 makes the cut to a byte well defined for negative numbers too: 300
    // becomes 44 and -1 becomes 255. Text that is not an integer is not cut but raises
    // EConvertError.
    auto part = [&](const char* name) -> plat::COLORREF {
        const QString key = QString::fromLatin1(name);
        if (!node.hasAttribute(key))
            return 0;
        return plat::COLORREF(std::uint32_t(XmlTextToInt(node.attribute(key))) & 0xFF);
    };
    return part("RED") | (part("GREEN") << 8) | (part("BLUE") << 16);
}

void WriteXmlLocation(const TInchRect& rect, int section, QDomElement& node)
{
    node.setAttribute(QStringLiteral("LEFT"), XmlFloatText(rect.left));
    node.setAttribute(QStringLiteral("TOP"), XmlFloatText(rect.top));
    node.setAttribute(QStringLiteral("RIGHT"), XmlFloatText(rect.right));
    node.setAttribute(QStringLiteral("BOTTOM"), XmlFloatText(rect.bottom));
    node.setAttribute(QStringLiteral("LOCID"), int(section));
}

bool ReadXmlLocation(const QDomElement& node, TInchRect& rect, std::uint8_t& section)
{
    try {
        // Pairs each attribute name with the field it fills, so the coordinates are read in this
        // fixed order. If TOP is bad, left already holds its new value while right and bottom keep
        // their old ones.
        const struct {
            const char* name;
            double* field;
        } coords[] = {{"LEFT", &rect.left}, {"TOP", &rect.top}, {"RIGHT", &rect.right}, {"BOTTOM", &rect.bottom}};
        for (const auto& c : coords) {
            const QString key = QString::fromLatin1(c.name);
            // This error does not leave the function: the handler below turns it into false, the
            // same result as for a coordinate that does not parse.
            if (!node.hasAttribute(key))
                throw EConvertError(QStringLiteral("LOCATION missing ") + key + QStringLiteral(" coordinate"));
            *c.field = StrToFloatStrict(node.attribute(key));
        }
        // By now all four coordinates have been stored, so a node without LOCID returns false with
        // rect fully replaced.
        if (!node.hasAttribute(QStringLiteral("LOCID")))
            return false;
        // Keeps the low byte only, so LOCID 258 gives section 2. The overload with an int locId is
        // the one for larger values.
        section = std::uint8_t(std::uint32_t(XmlTextToInt(node.attribute(QStringLiteral("LOCID")))) & 0xFF);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// Lets the byte overload check the coordinates and LOCID, then reads LOCID again for the full
// value: 258 arrives as 258, not 2. On failure locId is untouched, though rect may have changed.
bool ReadXmlLocation(const QDomElement& node, TInchRect& rect, int& locId)
{
    std::uint8_t low = 0;
    if (!ReadXmlLocation(node, rect, low))
        return false;
    try {
        locId = XmlTextToInt(node.attribute(QStringLiteral("LOCID")));
    } catch (const EConvertError&) {
        return false;
    }
    return true;
}

namespace {
// Ties an attribute name to the flag bit it stands for. The same table drives WriteBits and
// ReadBits, so a flag added to a table is both written and read.
struct StyleAttr {
    const char* name;
    std::uint8_t bit;
};
const StyleAttr kFontStyles[] = {{"Bold", std::uint8_t(fsBold)}, {"Italic", std::uint8_t(fsItalic)}, {"Underline", std::uint8_t(fsUnderline)}, {"Strikeout", std::uint8_t(fsStrikeOut)}};
// The names are part of the file format and are matched exactly on reading. "AutoWarp" must keep
// this spelling, here and in kAttributeOrder; under another name, the flag in existing documents
// would read as false.
const StyleAttr kTextOptions[] = {{"AutoSize", tbAutoSize}, {"AutoWarp", tbAutoWrap}, {"CLIP", tbClip}, {"Border", tbBorder}, {"Opaque", tbOpaque}};

// Writes an attribute for each table entry, clear flags included as "false". Text options 5 give
// AutoSize and CLIP "true" and the other three "false". Bits without a table entry are not stored.
template <std::size_t N>
void WriteBits(std::uint8_t flags, const StyleAttr (&attrs)[N], QDomElement& node)
{
    for (const auto& a : attrs)
        node.setAttribute(QString::fromLatin1(a.name), XmlBoolText((flags & a.bit) != 0));
}

// Builds the byte from zero, so absent attributes leave their bits clear: AutoSize and CLIP alone
// give 1 | 4 = 5. The array size is deduced from the table, so the loop follows its length.
template <std::size_t N>
std::uint8_t ReadBits(const StyleAttr (&attrs)[N], const QDomElement& node)
{
    std::uint8_t flags = 0;
    for (const auto& a : attrs)
        if (XmlAttrBool(node, QString::fromLatin1(a.name)))
            flags |= a.bit;
    return flags;
}
} // namespace

void WriteXmlFontStyle(std::uint8_t style, QDomElement& node)
{
    WriteBits(style, kFontStyles, node);
}

std::uint8_t ReadXmlFontStyle(const QDomElement& node)
{
    return ReadBits(kFontStyles, node);
}

// Setting the attributes replaces earlier values, but the two children are appended each time.
// Call it once per node, or FONTSTYLE and COLOR will appear twice.
void WriteXmlFont(const TFontSpec& font, QDomElement& node)
{
    node.setAttribute(QStringLiteral("NAME"), font.name);
    node.setAttribute(QStringLiteral("SIZE"), font.size);
    QDomElement style = XmlAddChild(node, QStringLiteral("FONTSTYLE"));
    WriteXmlFontStyle(std::uint8_t(font.style), style);
    QDomElement color = XmlAddChild(node, QStringLiteral("COLOR"));
    WriteXmlColor(font.color, color);
}

void ReadXmlFont(const QDomElement& node, TFontSpec& font)
{
    if (node.hasAttribute(QStringLiteral("NAME")))
        font.name = node.attribute(QStringLiteral("NAME"));
    if (node.hasAttribute(QStringLiteral("SIZE")))
        font.size = XmlTextToInt(node.attribute(QStringLiteral("SIZE")));
    // With repeated children the last one wins, unlike the pen and brush readers, which take the
    // first COLOR. A child that is present replaces the whole value: a FONTSTYLE without
    // attributes clears the style, and a COLOR without attributes gives 0, black.
    for (const QDomElement& child : XmlChildElements(node)) {
        if (XmlNameIs(child, u"COLOR"))
            font.color = ReadXmlColor(child);
        else if (XmlNameIs(child, u"FONTSTYLE"))
            font.style = ReadXmlFontStyle(child);
    }
}

void WriteXmlTextOptions(std::uint8_t flags, QDomElement& node)
{
    WriteBits(flags, kTextOptions, node);
}

std::uint8_t ReadXmlTextOptions(const QDomElement& node)
{
    return ReadBits(kTextOptions, node);
}

namespace {
// A STYLE attribute within 0 to `last`; any other integer is refused with a
// conversion error naming the element, never cut to a byte.
std::uint8_t StyleAttribute(const QDomElement& node, int last)
{
    const QString text = node.attribute(QStringLiteral("STYLE"));
    const int v = XmlTextToInt(text);
    // The range is tested on the full int before the cast; otherwise 256 would become 0 and pass
    // as a valid style.
    if (v < 0 || v > last) {
        // For a root element the parent is the document, so toElement gives a null element and the
        // owner part is dropped. STYLE 9 on a pen element LINE inside BOX reads "BOX LINE STYLE
        // value 9 is outside 0 to 6."
        const QString owner = node.parentNode().toElement().tagName();
        throw EConvertError((owner.isEmpty() ? QString() : owner + QLatin1Char(' ')) + node.tagName()
                            + QStringLiteral(" STYLE value %1 is outside 0 to %2.").arg(text.trimmed()).arg(last));
    }
    return std::uint8_t(v);
}
} // namespace

void WriteXmlPen(const TPenRecord& pen, QDomElement& node)
{
    node.setAttribute(QStringLiteral("Width"), pen.width);
    node.setAttribute(QStringLiteral("STYLE"), int(pen.style));
    QDomElement color = XmlAddChild(node, QStringLiteral("COLOR"));
    WriteXmlColor(pen.color, color);
}

// Assigns all three fields, so nothing of the earlier pen survives a successful read, in contrast
// to ReadXmlFont. If STYLE is refused, the width has already been changed.
void ReadXmlPen(const QDomElement& node, TPenRecord& pen)
{
    pen.width = node.hasAttribute(QStringLiteral("Width")) ? XmlTextToInt(node.attribute(QStringLiteral("Width"))) : 0;
    pen.style = node.hasAttribute(QStringLiteral("STYLE")) ? StyleAttribute(node, kLastPenStyle) : std::uint8_t(0);
    QDomElement color = XmlFindChild(node, u"COLOR");
    pen.color = color.isNull() ? 0 : ReadXmlColor(color);
}

void WriteXmlBrush(const TBrushSpec& brush, QDomElement& node)
{
    node.setAttribute(QStringLiteral("STYLE"), int(brush.style));
    QDomElement color = XmlAddChild(node, QStringLiteral("COLOR"));
    WriteXmlColor(brush.color, color);
}

void ReadXmlBrush(const QDomElement& node, TBrushSpec& brush)
{
    // The default differs from the pen's: a brush without STYLE is clear (1), not solid (0).
    brush.style = node.hasAttribute(QStringLiteral("STYLE")) ? StyleAttribute(node, kLastBrushStyle) : std::uint8_t(1);
    QDomElement color = XmlFindChild(node, u"COLOR");
    brush.color = color.isNull() ? 0 : ReadXmlColor(color);
}

// ---------------------------------------------------------------------------
// Pictures

QByteArray BmpFromPicture32(const QImage& picture)
{
    // Format_ARGB32 stores each pixel as a QRgb with colours not multiplied by alpha, which the
    // cast of the scan lines below relies on.
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width();
    const int h = img.height();
    // Four bytes per pixel make each row a multiple of four bytes, so the row padding BMP asks for
    // is nil. A 2 x 3 picture has 24 pixel bytes and a file size of 14 + 40 + 24 = 78.
    const std::uint32_t imageSize = std::uint32_t(w) * std::uint32_t(h) * 4u;
    plat::ByteWriter out;
    // BITMAPFILEHEADER
    out.u8('B');
    out.u8('M');
    out.u32(14 + 40 + imageSize);
    out.u16(0);
    out.u16(0);
    // Offset of the pixels from the start of the file: 54, directly after the two headers.
    out.u32(14 + 40);
    // BITMAPINFOHEADER
    out.u32(40);
    out.i32(w);
    out.i32(h); // bottom-up
    out.u16(1);
    out.u16(32);
    out.u32(0); // BI_RGB
    out.u32(imageSize);
    out.i32(0);
    out.i32(0);
    out.u32(0);
    out.u32(0);
    // A positive height in the header means the bottom row comes first, so the rows are written
    // from h - 1 down to 0.
    for (int y = h - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = line[x];
            out.u8(std::uint8_t(qBlue(p)));
            out.u8(std::uint8_t(qGreen(p)));
            out.u8(std::uint8_t(qRed(p)));
            out.u8(std::uint8_t(qAlpha(p)));
        }
    }
    return out.data();
}

QImage PictureFromBmp(const QByteArray& bytes, QString* why)
{
    // Ends a failed read in one step: stores the reason if the caller asked for one and yields the
    // null image to return.
    auto refused = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    try {
        plat::ByteReader in(bytes, QStringLiteral("picture"));
        in.setRecord(QStringLiteral("BMP header"));
        if (in.u8() != 'B' || in.u8() != 'M')
            return refused(QStringLiteral("the bytes are not a BMP picture"));
        in.u32();
        in.u32();
        const std::uint32_t offBits = in.u32();
        const std::uint32_t headerSize = in.u32();
        // Headers longer than 40 bytes start with the same fields, so they are accepted here too.
        // The pixels are found through offBits, not by assuming they follow a 40-byte header.
        if (headerSize >= 40) {
            const std::int32_t w = in.i32();
            const std::int32_t h = in.i32();
            in.u16();
            const std::uint16_t bpp = in.u16();
            const std::uint32_t compression = in.u32();
            // Only plain 32-bit pictures are decoded here; the rest falls through to
            // plat::ReadBmp. INT32_MIN is excluded because its positive counterpart does not fit
            // an int.
            if (bpp == 32 && compression == 0 && w > 0 && h != 0 && h != INT32_MIN) {
                // A negative height marks rows stored top-down. The 64-bit type keeps both the
                // negation and the product with w from overflowing.
                const std::int64_t rows = h < 0 ? -std::int64_t(h) : h;
                // The limit is 2^28 pixels, which is 1 GiB at four bytes each: 16384 x 16384 just
                // passes.
                if (std::int64_t(w) * rows > (std::int64_t(1) << 28))
                    return refused(QStringLiteral("a picture of %1 x %2 pixels is too large").arg(w).arg(rows));
                in.seek(offBits);
                in.setRecord(QStringLiteral("BMP pixels"));
                // Checked before the image is created, so a short file that claims a huge size
                // does not cause a large allocation.
                in.require(std::size_t(std::int64_t(w) * rows * 4), "pixels");
                QImage img(w, int(rows), QImage::Format_ARGB32);
                if (img.isNull())
                    return refused(QStringLiteral("out of memory for %1 x %2 pixels").arg(w).arg(rows));
                bool anyAlpha = false;
                for (std::int64_t r = 0; r < rows; ++r) {
                    // Maps the file row to the image row. With 3 rows and positive height, file
                    // row 0 goes to y = 2; with negative height it goes to y = 0.
                    const int y = h > 0 ? int(rows - 1 - r) : int(r);
                    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                    for (int x = 0; x < w; ++x) {
                        // Declarators in one declaration are evaluated left to right, so the bytes
                        // are taken in file order B, G, R, A. They could not be read inside the
                        // qRgba call, whose arguments have no fixed order.
                        const std::uint8_t b = in.u8(), g = in.u8(), rr = in.u8(), a = in.u8();
                        anyAlpha = anyAlpha || a != 0;
                        line[x] = qRgba(rr, g, b, a);
                    }
                }
                // One non-zero alpha anywhere keeps all alpha values as read, so pixels with alpha
                // 0 then stay transparent.
                if (!anyAlpha) {
                    // A 32-bit bitmap without alpha values: the fourth byte is unused.
                    for (int y = 0; y < img.height(); ++y) {
                        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
                        for (int x = 0; x < w; ++x)
                            line[x] |= 0xFF000000u;
                    }
                }
                return img;
            }
        }
    } catch (const plat::FormatError& e) {
        // A damaged header or missing pixel bytes end the read here; the general reader below is
        // not tried.
        return refused(e.message());
    }
    // Every other form through the program's own BMP reader (compressed
    // rows and pictures up to the program's pixel limit included).
    try {
        // The result is converted so that both decoding paths hand back Format_ARGB32.
        const QImage other = plat::ReadBmp(bytes, QStringLiteral("picture"));
        return other.isNull() ? refused(QStringLiteral("the BMP picture cannot be read"))
                              : other.convertToFormat(QImage::Format_ARGB32);
    } catch (const plat::FormatError& e) {
        return refused(e.message());
    } catch (const std::bad_alloc&) {
        return refused(QStringLiteral("out of memory for the picture"));
    }
}

void WriteXmlBitmap(const QImage& picture, QDomElement& node)
{
    const QByteArray text = Base64Encode(BmpFromPicture32(picture));
    // Replace any text the node had.
    for (QDomNode n = node.firstChild(); !n.isNull();) {
        // The next sibling is fetched before the removal, because a removed node no longer leads
        // to its old siblings. Child elements and comments stay in place.
        QDomNode next = n.nextSibling();
        if (n.isText() || n.isCDATASection())
            node.removeChild(n);
        n = next;
    }
    node.appendChild(node.ownerDocument().createTextNode(QString::fromLatin1(text)));
    node.setAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
}

QImage ReadXmlBitmap(const QDomElement& node, QString* why)
{
    const QString text = node.text();
    const QByteArray bytes = Base64Decode(text.toLatin1());
    // No decoded bytes means either a node without a picture or unusable text. Only the second
    // sets a reason, so a caller can tell them apart by `why`.
    if (bytes.isEmpty()) {
        if (why && !text.trimmed().isEmpty())
            *why = QStringLiteral("the text is not a base64 picture");
        return {};
    }
    return PictureFromBmp(bytes, why);
}

// ---------------------------------------------------------------------------
// Documents

namespace {

// The encoding named by an XML declaration at the start, lower case; empty
// when there is none.
QByteArray DeclaredEncoding(const QByteArray& bytes)
{
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    if (end < 0)
        return {};
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    // Only the part before "?>" is searched, so the word encoding further on in the document
    // cannot match.
    const auto m = re.match(QString::fromLatin1(bytes.left(end)));
    return m.hasMatch() ? m.captured(1).toLower().toLatin1() : QByteArray();
}

} // namespace

// A single pass that follows tags just closely enough to count depth and lines. It does not check
// that the markup is well formed or that tag names pair up; that is left to the parser.
void XmlCheckBounds(const QByteArray& bytes, const QString& source)
{
    if (bytes.size() > kXmlMaxBytes)
        throw EXmlError(QStringLiteral("%1: the document is %2 bytes long; documents of more than %3 bytes are not read")
                            .arg(source).arg(bytes.size()).arg(kXmlMaxBytes));
    // A UTF-16 document is scanned by its low bytes: markup is ASCII.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    QByteArray narrow;
    if (utf16) {
        narrow.reserve(bytes.size() / 2);
        const int lo = bytes.startsWith("\xFF\xFE") ? 0 : 1;
        for (qsizetype i = 2 + lo; i < bytes.size(); i += 2)
            narrow.append(bytes[i - lo] == 0 ? bytes[i] : '\x80');
    }
    const QByteArray& b = utf16 ? narrow : bytes;
    const qsizetype n = b.size();
    int depth = 0;
    int line = 1;
    // Returns the position just after the end marker, or the end of the data when the marker is
    // missing, which ends the scan. Line feeds passed over are counted so that the reported line
    // stays right.
    auto skipTo = [&](qsizetype from, const char* end) {
        const qsizetype at = b.indexOf(end, from);
        const qsizetype stop = at < 0 ? n : at + qsizetype(std::strlen(end));
        for (qsizetype k = from; k < stop; ++k)
            if (b[k] == '\n')
                ++line;
        return stop;
    };
    for (qsizetype i = 0; i < n;) {
        const char c = b[i];
        if (c == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        // Comments and CDATA must be tested before the general "<!" case, which stops at the first
        // '>'. In <!-- a > <B> --> that would leave <B> to be counted as an element.
        if (b.mid(i, 4) == "<!--") {
            i = skipTo(i + 4, "-->");
        } else if (b.mid(i, 9) == "<![CDATA[") {
            i = skipTo(i + 9, "]]>");
        } else if (i + 1 < n && (b[i + 1] == '?' || b[i + 1] == '!')) {
            i = skipTo(i + 2, ">");
        } else if (i + 1 < n && b[i + 1] == '/') {
            --depth;
            i = skipTo(i + 2, ">");
        } else {
            // A start tag: find its end outside quoted attribute values.
            qsizetype k = i + 1;
            // Holds the quote character that opened the current value, or 0 outside one. The '>'
            // in <A T="x>y"> therefore does not end the tag, and an apostrophe inside double
            // quotes is plain text.
            char quote = 0;
            for (; k < n; ++k) {
                const char d = b[k];
                if (d == '\n')
                    ++line;
                if (quote) {
                    if (d == quote)
                        quote = 0;
                } else if (d == '"' || d == '\'') {
                    quote = d;
                } else if (d == '>') {
                    break;
                }
            }
            // A tag ending in "/>" has no end tag to lower the depth again, so it is not counted:
            // <A><B/></A> goes 1, 1, 0. Depth 256 is accepted and 257 refused. A tag cut off by
            // the end of the data counts as opened.
            if (k >= n || b[k - 1] != '/') {
                if (++depth > kXmlMaxDepth)
                    throw EXmlError(QStringLiteral("%1: elements are nested more than %2 levels deep (line %3)")
                                        .arg(source).arg(kXmlMaxDepth).arg(line));
            }
            i = k + 1;
        }
    }
}

QDomDocument XmlParse(const QByteArray& bytes, const QString& source)
{
    // Has to come first: it is what keeps oversized or deeply nested input away from setContent.
    XmlCheckBounds(bytes, source);
    QDomDocument doc;
    QString msg;
    int line = 0;
    int column = 0;
    bool ok = false;
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    const QByteArray enc = DeclaredEncoding(bytes);
    // A byte order mark outranks the declaration, and the raw bytes go to the parser, which
    // detects UTF-16 itself. The false argument turns namespace processing off, so a prefix stays
    // part of the tag name.
    if (utf16) {
        ok = bool(doc.setContent(bytes, false, &msg, &line, &column));
    } else if (enc.isEmpty() || enc == "utf-8" || enc == "utf8") {
        ok = bool(doc.setContent(plat::DecodeText(bytes), false, &msg, &line, &column));
    } else if (enc == "windows-1252" || enc == "iso-8859-1" || enc == "us-ascii" || enc == "cp1252") {
        // These declared encodings are all decoded as Windows-1252, which agrees with ISO-8859-1
        // except in 0x80 to 0x9F and contains ASCII.
        ok = bool(doc.setContent(plat::FromWindows1252(bytes), false, &msg, &line, &column));
    } else {
        ok = bool(doc.setContent(bytes, false, &msg, &line, &column));
    }
    if (!ok)
        throw EXmlError(QStringLiteral("%1: %2 (line %3, column %4)").arg(source, msg).arg(line).arg(column));
    return doc;
}

QByteArray XmlReadBounded(QIODevice& device, const QString& source, qint64 limit)
{
    auto refuse = [&](const QString& size) {
        return EXmlError(QStringLiteral("%1: the document is %2 bytes long; documents of more than %3 bytes are not read")
                             .arg(source, size)
                             .arg(limit));
    };
    // size() is a total only for random-access devices. For a sequential one it does not tell the
    // full length, so the loop below has to find out.
    if (!device.isSequential() && device.size() > limit)
        throw refuse(QString::number(device.size()));
    QByteArray bytes;
    while (bytes.size() <= limit) {
        // Takes at most 1 MiB at a time and at most one byte beyond the limit in total. With a
        // limit of 10, an eleventh byte proves the document too long without reading the rest.
        // This also catches a file that grew after the size check.
        const QByteArray part = device.read(std::min<qint64>(limit + 1 - bytes.size(), qint64(1) << 20));
        if (part.isEmpty() && !device.waitForReadyRead(0))
            break;
        bytes += part;
    }
    if (bytes.size() > limit)
        throw refuse(QStringLiteral("more than ") + QString::number(limit));
    return bytes;
}

QDomDocument XmlLoadFile(const QString& path)
{
    QFile f(path);
    // QFile's own error text is preferred; `why` serves when the file was refused although QFile
    // reports no error.
    if (QString why; !plat::OpenRegularFile(f, &why))
        throw EXmlError(f.error() == QFileDevice::NoError ? why : QStringLiteral("%1: %2").arg(path, f.errorString()));
    return XmlParse(XmlReadBounded(f, path), path);
}

namespace {

// Attributes are written in this order; others follow in name order.
const char* const kAttributeOrder[] = {
    "RED", "GREEN", "BLUE", "LEFT", "TOP", "RIGHT", "BOTTOM", "LOCID", "NAME", "SIZE",
    "Bold", "Italic", "Underline", "Strikeout", "AutoSize", "AutoWarp", "CLIP", "Border", "Opaque",
    "Width", "STYLE", "encoding", "CUT",
};

// Listed names rank by position, RED 0 to CUT 22. Unlisted names all get 23, and the sort in
// WriteElement then orders them by name. The comparison is case-sensitive.
int AttributeRank(const QString& name)
{
    for (int i = 0; i < int(std::size(kAttributeOrder)); ++i)
        if (name == QLatin1String(kAttributeOrder[i]))
            return i;
    return int(std::size(kAttributeOrder));
}

// Judges single UTF-16 units. Surrogate halves pass, so characters beyond U+FFFF keep both their
// units.
bool IsXmlChar(char16_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c != 0xFFFE && c != 0xFFFF);
}

// Characters XML 1.0 does not allow are dropped silently, since they cannot be written even as a
// reference.
QString Escape(const QString& text, bool attribute)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!IsXmlChar(c))
            continue;
        switch (c) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"':
            out += attribute ? QLatin1String("&quot;") : QLatin1String("\"");
            break;
        // A parser turns a literal tab or line feed in an attribute value into a space, so there
        // they are written as references.
        case '\t':
            out += attribute ? QLatin1String("&#9;") : QLatin1String("\t");
            break;
        case '\n':
            out += attribute ? QLatin1String("&#10;") : QLatin1String("\n");
            break;
        // Written as a reference in text as well, because a parser turns a literal carriage return
        // into a line feed.
        case '\r':
            out += QLatin1String("&#13;");
            break;
        default: out += ch;
        }
    }
    return out;
}

// Declared ahead because WriteElement and WriteNode call each other, one level of depth per nested
// element.
void WriteNode(const QDomNode& node, int depth, QString& out);

void WriteElement(const QDomElement& e, int depth, QString& out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    out += indent + QLatin1Char('<') + e.tagName();
    const QDomNamedNodeMap attrs = e.attributes();
    // The attribute map has no defined order, so the attributes are copied to a list and sorted;
    // without this the same document could save to different bytes.
    QList<QDomAttr> list;
    for (int i = 0; i < attrs.count(); ++i)
        list.append(attrs.item(i).toAttr());
    std::sort(list.begin(), list.end(), [](const QDomAttr& a, const QDomAttr& b) {
        const int ra = AttributeRank(a.name()), rb = AttributeRank(b.name());
        return ra != rb ? ra < rb : a.name() < b.name();
    });
    for (const QDomAttr& a : list)
        out += QLatin1Char(' ') + a.name() + QLatin1String("=\"") + Escape(a.value(), true) + QLatin1Char('"');
    // Decides the layout. With text alone the element goes on one line with no white space added,
    // so its text reads back unchanged; CDATA becomes escaped text. Any other child, even a
    // comment, puts each child on its own line.
    bool hasMarkup = false;
    QString text;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection())
            text += n.toCharacterData().data();
        else
            hasMarkup = true;
    }
    if (!hasMarkup) {
        if (text.isEmpty())
            out += QLatin1String("/>\r\n");
        else
            out += QLatin1Char('>') + Escape(text, false) + QLatin1String("</") + e.tagName() + QLatin1String(">\r\n");
        return;
    }
    out += QLatin1String(">\r\n");
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling())
        WriteNode(n, depth + 1, out);
    out += indent + QLatin1String("</") + e.tagName() + QLatin1String(">\r\n");
}

void WriteNode(const QDomNode& node, int depth, QString& out)
{
    const QString indent(depth * 2, QLatin1Char(' '));
    if (node.isElement()) {
        WriteElement(node.toElement(), depth, out);
    } else if (node.isText() || node.isCDATASection()) {
        // Text beside child elements: kept, trimmed of layout white space.
        const QString t = node.toCharacterData().data().trimmed();
        if (!t.isEmpty())
            out += indent + Escape(t, false) + QLatin1String("\r\n");
    } else if (node.isComment()) {
        QString t = node.toComment().data();
        t.replace(QLatin1String("--"), QLatin1String("- -"));
        out += indent + QLatin1String("<!--") + t + QLatin1String("-->\r\n");
    } else if (node.isProcessingInstruction()) {
        const QDomProcessingInstruction pi = node.toProcessingInstruction();
        // The parser keeps the XML declaration as a processing instruction named xml. It is
        // skipped because XmlDocumentBytes writes its own, and a second one would make the
        // document malformed.
        if (pi.target().compare(QLatin1String("xml"), Qt::CaseInsensitive) != 0)
            out += indent + QLatin1String("<?") + pi.target() + QLatin1Char(' ') + pi.data() + QLatin1String("?>\r\n");
    }
}

} // namespace

QByteArray XmlDocumentBytes(const QDomDocument& doc)
{
    // The declaration names UTF-8 whatever encoding the document was loaded from, matching the
    // toUtf8 call at the end.
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling())
        WriteNode(n, 0, out);
    return out.toUtf8();
}

bool XmlSaveFile(const QString& path, const QDomDocument& doc, QString* error)
{
    // The whole document is turned into bytes before WriteFileSafely is called, whose result and
    // error text go straight to the caller.
    return plat::WriteFileSafely(path, XmlDocumentBytes(doc), error);
}
