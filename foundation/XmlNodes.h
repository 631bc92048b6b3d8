#pragma once
// XML node helpers of the design files. Entities store the common pieces of
// their element (a colour, the location, a pen, a brush, a font, text-box
// flags, a picture) through these routines.
//
// Reading: child elements are recognised by name without regard to letter
// case, attributes by their exact name. Writing: names exactly as given and
// elements in the order they are appended; attributes in a fixed order, so a
// document saves to the same bytes every time.
//
// Values: integers as decimal text, doubles in the general form with '.'
// (up to 15 significant digits), booleans "true" and "false".

#include "foundation/DrawRecords.h"
#include "foundation/NumberText.h"

#include <QByteArray>
#include <QDomDocument>
#include <QIODevice>
#include <QDomElement>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <stdexcept>

// A document that cannot be read or parsed; message() names the source.
class EXmlError : public std::runtime_error {
public:
    explicit EXmlError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// ---- names and children (reading) ----
bool XmlNameIs(const QDomNode& node, QStringView name);
// The first child element with the name (any letter case); null when none.
QDomElement XmlFindChild(const QDomElement& parent, QStringView name);
// The child elements in document order (comments and text skipped).
QList<QDomElement> XmlChildElements(const QDomElement& parent);

// ---- value texts ----
QString XmlIntText(std::int64_t v);
// General form with '.'; NaN and infinity are refused (plat::RangeError).
QString XmlFloatText(double v);
QString XmlBoolText(bool v);
// "true"/"false" in any letter case, or a number (0 false, other true);
// anything else throws EConvertError.
bool XmlTextToBool(const QString& text);
int XmlTextToInt(const QString& text);
double XmlTextToFloat(const QString& text);

// A boolean attribute; a missing one reads as false.
bool XmlAttrBool(const QDomElement& node, const QString& name);

// ---- children with values (writing) ----
QDomElement XmlAddChild(QDomElement& parent, const QString& name);
QDomElement XmlAddText(QDomElement& parent, const QString& name, const QString& text);
QDomElement XmlAddInt(QDomElement& parent, const QString& name, std::int64_t v);
QDomElement XmlAddFloat(QDomElement& parent, const QString& name, double v);
QDomElement XmlAddBool(QDomElement& parent, const QString& name, bool v);

// ---- the common pieces ----
// Attributes RED, GREEN, BLUE (the high byte is not kept).
void WriteXmlColor(plat::COLORREF color, QDomElement& node);
// Each present attribute cut to one byte, each missing one 0.
plat::COLORREF ReadXmlColor(const QDomElement& node);

// Attributes LEFT, TOP, RIGHT, BOTTOM and LOCID.
void WriteXmlLocation(const TInchRect& rect, int section, QDomElement& node);
// False when a coordinate or LOCID is missing or not a number; fields read
// before the failure keep their new values.
bool ReadXmlLocation(const QDomElement& node, TInchRect& rect, std::uint8_t& section);
// The same with LOCID kept whole, as the design entities store it.
bool ReadXmlLocation(const QDomElement& node, TInchRect& rect, int& locId);

// Attributes Bold, Italic, Underline, Strikeout.
void WriteXmlFontStyle(std::uint8_t style, QDomElement& node);
std::uint8_t ReadXmlFontStyle(const QDomElement& node);

// Attributes NAME and SIZE, children FONTSTYLE and COLOR.
void WriteXmlFont(const TFontSpec& font, QDomElement& node);
// NAME and SIZE when present, then COLOR and FONTSTYLE children; what is
// missing keeps the font's value.
void ReadXmlFont(const QDomElement& node, TFontSpec& font);

// Text-box flags: bit 0 AutoSize, 1 AutoWarp, 2 CLIP, 3 Border, 4 Opaque.
enum TTextBoxFlags : std::uint8_t {
    tbAutoSize = 1,
    tbAutoWrap = 2,
    tbClip = 4,
    tbBorder = 8,
    tbOpaque = 16,
};
void WriteXmlTextOptions(std::uint8_t flags, QDomElement& node);
std::uint8_t ReadXmlTextOptions(const QDomElement& node);

// Attributes Width and STYLE, child COLOR.
void WriteXmlPen(const TPenRecord& pen, QDomElement& node);

// A child `name` holding a colour, a pen or a font written as above.
QDomElement XmlAddColor(QDomElement& parent, const QString& name, plat::COLORREF color);
QDomElement XmlAddPen(QDomElement& parent, const QString& name, const TPenRecord& pen);
QDomElement XmlAddFont(QDomElement& parent, const QString& name, const TFontSpec& font);
// The last pen style (0 solid ... 6 inside frame) and the last brush style
// (0 solid, 1 clear, 2 to 7 the hatches) a file may hold.
constexpr int kLastPenStyle = 6;
constexpr int kLastBrushStyle = 7;
// Width 0 and STYLE 0 when missing; colour from the first COLOR child. A
// STYLE outside 0 to kLastPenStyle raises EConvertError naming the element.
void ReadXmlPen(const QDomElement& node, TPenRecord& pen);

// Attribute STYLE, child COLOR.
void WriteXmlBrush(const TBrushSpec& brush, QDomElement& node);
// STYLE 1 when missing; colour from the first COLOR child. A STYLE outside
// 0 to kLastBrushStyle raises EConvertError naming the element.
void ReadXmlBrush(const QDomElement& node, TBrushSpec& brush);

// A 32-bit picture as a BMP file image in base64 node text, with the
// attribute encoding="base64".
void WriteXmlBitmap(const QImage& picture, QDomElement& node);
// The picture (QImage::Format_ARGB32), or a null image when the text does
// not decode into a loadable picture; `why` then says what is wrong with a
// text that holds bytes (empty for a node without any).
QImage ReadXmlBitmap(const QDomElement& node, QString* why = nullptr);

// 32-bit BMP file images (BITMAPFILEHEADER, BITMAPINFOHEADER, 32 bits per
// pixel, bottom-up rows of B, G, R, A). Reading also accepts the other BMP
// forms; a 32-bit image whose fourth bytes are all zero is read as opaque.
QByteArray BmpFromPicture32(const QImage& picture);
// A null image when the bytes are no picture; `why` then says why.
QImage PictureFromBmp(const QByteArray& bytes, QString* why = nullptr);

// ---- documents ----
// The largest document and the deepest element nesting a document may have;
// real designs stay far below both (a design nests about five levels).
constexpr qsizetype kXmlMaxBytes = qsizetype(256) * 1024 * 1024;
constexpr int kXmlMaxDepth = 256;

// Refuses a document larger or nested deeper than the limits above before
// it reaches the parser (whose time grows with the square of the depth);
// throws EXmlError naming the source and the line where the limit is passed.
void XmlCheckBounds(const QByteArray& bytes, const QString& source);

// Parses a document after XmlCheckBounds; throws EXmlError naming the
// source, line and column.
QDomDocument XmlParse(const QByteArray& bytes, const QString& source);
// The bytes of a document from an open device, refusing one of more than
// `limit` bytes before reading it: a device that tells its size is refused
// by that size; any other is read up to one byte past the limit, never
// further. Throws EXmlError naming the source and the size.
QByteArray XmlReadBounded(QIODevice& device, const QString& source, qint64 limit = kXmlMaxBytes);
// Reads (XmlReadBounded) and parses a file.
QDomDocument XmlLoadFile(const QString& path);
// The document as UTF-8 text with a declaration, child elements indented,
// CR LF line ends, attributes in a fixed order.
QByteArray XmlDocumentBytes(const QDomDocument& doc);
// Writes safely (temporary file renamed over the old one).
bool XmlSaveFile(const QString& path, const QDomDocument& doc, QString* error = nullptr);
