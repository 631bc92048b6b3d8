#pragma once
// The stored fields of the design entities as tables: one row per XML child
// (its name, its value form with its width and range, and the member that
// holds it), in write order. An entity's SaveChildren, LoadChild and
// FieldValue walk its table, so the element, its child order, the keys the
// compiler reads and the values a field accepts stay one list. Every entity
// kind keeps its fields here (a picture's bitmap, a note's margins and the
// edit items' group are written beside the table); the older binary reader
// and the setup dialogs fill entities through them.

#include "design/ColumnGrids.h"
#include "design/CurveLegend.h"
#include "design/FieldValues.h"
#include "foundation/DescriptionEdit.h"
#include "foundation/XmlNodes.h"

#include <QDomElement>
#include <QString>
#include <QVariant>
#include <span>
#include <variant>

// How a field is written and read.
enum class TFieldKind {
    Bool,     // "true"/"false"
    Int,      // decimal integer (int32)
    Byte,     // decimal integer kept in one byte: lo to hi, others refused on load
    Flags32,  // 32 flag bits written as read: -2147483648 to 4294967295
    Float,    // general decimal text, read strictly with '.'
    Text,     // the text as it is
    LineText, // a text whose line breaks are stored in their encoded form
    TextOptions, // text-box flags as attributes AutoSize ... Opaque (one byte)
    Color,    // a colour element with RED, GREEN and BLUE attributes
    ColorInt, // a colour as a decimal integer
    Pen,      // pen element (Width, STYLE, COLOR)
    Brush,    // brush element (STYLE, COLOR)
    Font,     // font element (NAME, SIZE, FONTSTYLE, COLOR)
    HorzGrid, // HORZGRID element of the grid
    VertGrid, // VERTGRID element of the grid
    Legend,   // LEGEND element of a curve legend
};

template <class T>
struct TFieldDef {
    const char16_t* key;
    TFieldKind kind;
    std::variant<bool T::*, int T::*, std::uint8_t T::*, std::int64_t T::*, double T::*, QString T::*, plat::COLORREF T::*,
                 TPenRecord T::*, TBrushSpec T::*, TFontSpec T::*, THorzGrid T::*, TVertGrid T::*,
                 TCurveLegend T::*>
        member;
    // The range of a Byte field (0 to 255 unless given).
    int lo = 0;
    int hi = 255;
};

namespace bodyfields {

template <class T, class M>
const M& Get(const T& obj, const TFieldDef<T>& def)
{
    return obj.*std::get<M T::*>(def.member);
}
template <class T, class M>
M& Ref(T& obj, const TFieldDef<T>& def)
{
    return obj.*std::get<M T::*>(def.member);
}

} // namespace bodyfields

// Appends one child per row, in table order.
// A suffix (e.g. "_1") is appended to every key.
template <class T>
void SaveFieldTable(const T& obj, std::span<const TFieldDef<T>> table, QDomElement& e, QStringView suffix = {})
{
    using namespace bodyfields;
    for (const TFieldDef<T>& def : table) {
        const QString key = QString::fromUtf16(def.key) + suffix.toString();
        switch (def.kind) {
        case TFieldKind::Bool:
            XmlAddBool(e, key, Get<T, bool>(obj, def));
            break;
        case TFieldKind::Int:
            XmlAddInt(e, key, Get<T, int>(obj, def));
            break;
        case TFieldKind::Byte:
            XmlAddInt(e, key, Get<T, std::uint8_t>(obj, def));
            break;
        case TFieldKind::Flags32:
            XmlAddInt(e, key, Get<T, std::int64_t>(obj, def));
            break;
        case TFieldKind::Float:
            XmlAddFloat(e, key, Get<T, double>(obj, def));
            break;
        case TFieldKind::Text:
            XmlAddText(e, key, Get<T, QString>(obj, def));
            break;
        case TFieldKind::LineText:
            XmlAddText(e, key, EncodeLineBreaks(Get<T, QString>(obj, def)));
            break;
        case TFieldKind::TextOptions: {
            QDomElement c = XmlAddChild(e, key);
            WriteXmlTextOptions(Get<T, std::uint8_t>(obj, def), c);
            break;
        }
        case TFieldKind::Color:
            XmlAddColor(e, key, Get<T, plat::COLORREF>(obj, def));
            break;
        case TFieldKind::ColorInt:
            XmlAddInt(e, key, std::int32_t(Get<T, plat::COLORREF>(obj, def)));
            break;
        case TFieldKind::Pen:
            XmlAddPen(e, key, Get<T, TPenRecord>(obj, def));
            break;
        case TFieldKind::Brush: {
            QDomElement c = XmlAddChild(e, key);
            WriteXmlBrush(Get<T, TBrushSpec>(obj, def), c);
            break;
        }
        case TFieldKind::Font:
            XmlAddFont(e, key, Get<T, TFontSpec>(obj, def));
            break;
        case TFieldKind::HorzGrid:
            Get<T, THorzGrid>(obj, def).SaveToXML(e);
            break;
        case TFieldKind::VertGrid:
            Get<T, TVertGrid>(obj, def).SaveToXML(e);
            break;
        case TFieldKind::Legend:
            Get<T, TCurveLegend>(obj, def).SaveToXML(e);
            break;
        }
    }
}

// Reads a child into the row of its name (any letter case); false when no
// row has the name. Conversion errors propagate.
template <class T>
bool LoadFieldTable(T& obj, std::span<const TFieldDef<T>> table, const QDomElement& c, QStringView suffix = {})
{
    using namespace bodyfields;
    for (const TFieldDef<T>& def : table) {
        if (!XmlNameIs(c, QString(QString::fromUtf16(def.key) + suffix.toString())))
            continue;
        switch (def.kind) {
        case TFieldKind::Bool:
            Ref<T, bool>(obj, def) = XmlTextToBool(c.text());
            break;
        case TFieldKind::Int:
            Ref<T, int>(obj, def) = XmlTextToInt(c.text());
            break;
        case TFieldKind::Byte:
            Ref<T, std::uint8_t>(obj, def) = XmlFieldByte(c, def.lo, def.hi);
            break;
        case TFieldKind::Flags32:
            Ref<T, std::int64_t>(obj, def) = XmlFieldFlags32(c);
            break;
        case TFieldKind::Float:
            Ref<T, double>(obj, def) = StrToFloatStrict(c.text());
            break;
        case TFieldKind::Text:
            Ref<T, QString>(obj, def) = c.text();
            break;
        case TFieldKind::LineText:
            Ref<T, QString>(obj, def) = DecodeLineBreaks(c.text());
            break;
        case TFieldKind::TextOptions:
            Ref<T, std::uint8_t>(obj, def) = ReadXmlTextOptions(c);
            break;
        case TFieldKind::Color:
            Ref<T, plat::COLORREF>(obj, def) = ReadXmlColor(c);
            break;
        case TFieldKind::ColorInt:
            Ref<T, plat::COLORREF>(obj, def) = plat::COLORREF(std::uint32_t(XmlTextToInt(c.text())));
            break;
        case TFieldKind::Pen:
            ReadXmlPen(c, Ref<T, TPenRecord>(obj, def));
            break;
        case TFieldKind::Brush:
            ReadXmlBrush(c, Ref<T, TBrushSpec>(obj, def));
            break;
        case TFieldKind::Font:
            ReadXmlFont(c, Ref<T, TFontSpec>(obj, def));
            break;
        case TFieldKind::HorzGrid:
            Ref<T, THorzGrid>(obj, def).LoadFromXML(c);
            break;
        case TFieldKind::VertGrid:
            Ref<T, TVertGrid>(obj, def).LoadFromXML(c);
            break;
        case TFieldKind::Legend:
            Ref<T, TCurveLegend>(obj, def).LoadFromXML(c);
            break;
        }
        return true;
    }
    return false;
}

// The value of a scalar row by its key (any letter case): bool, int (bytes
// too), double, QString, colours as quint32, a pen as its line-style
// text "style/width/colour". Element-valued rows (brush,
// font, grids, legend) and unknown keys give an invalid variant; the
// compiler reads those through the column's members.
template <class T>
QVariant FieldTableValue(const T& obj, std::span<const TFieldDef<T>> table, QStringView key, QStringView suffix = {})
{
    using namespace bodyfields;
    for (const TFieldDef<T>& def : table) {
        if (key.compare(QString(QString::fromUtf16(def.key) + suffix.toString()), Qt::CaseInsensitive) != 0)
            continue;
        switch (def.kind) {
        case TFieldKind::Bool:
            return Get<T, bool>(obj, def);
        case TFieldKind::Int:
            return Get<T, int>(obj, def);
        case TFieldKind::Byte:
            return int(Get<T, std::uint8_t>(obj, def));
        case TFieldKind::Flags32:
            return Flags32Field(Get<T, std::int64_t>(obj, def));
        case TFieldKind::Float:
            return Get<T, double>(obj, def);
        case TFieldKind::Text:
        case TFieldKind::LineText:
            return Get<T, QString>(obj, def);
        case TFieldKind::TextOptions:
            return int(Get<T, std::uint8_t>(obj, def));
        case TFieldKind::Color:
        case TFieldKind::ColorInt:
            return QVariant::fromValue<quint32>(Get<T, plat::COLORREF>(obj, def));
        case TFieldKind::Pen: {
            const TPenRecord& p = Get<T, TPenRecord>(obj, def);
            return QStringLiteral("%1/%2/%3").arg(p.style).arg(p.width).arg(std::int32_t(p.color));
        }
        case TFieldKind::Brush:
            return QVariant::fromValue(Get<T, TBrushSpec>(obj, def));
        case TFieldKind::Font:
            return QVariant::fromValue(Get<T, TFontSpec>(obj, def));
        default:
            return {};
        }
    }
    return {};
}

// SaveChildren, LoadChild and FieldValue of a class that keeps all its
// stored fields in its table Fields().
#define CORVANE_FIELD_TABLE_METHODS(Class, Base)                                                    \
    void Class::SaveChildren(QDomElement& element) const                                            \
    {                                                                                               \
        SaveFieldTable<Class>(*this, Fields(), element);                                            \
    }                                                                                               \
    void Class::LoadChild(const QDomElement& child)                                                 \
    {                                                                                               \
        LoadFieldTable<Class>(*this, Fields(), child);                                              \
    }                                                                                               \
    QVariant Class::FieldValue(QStringView key) const                                               \
    {                                                                                               \
        const QVariant v = FieldTableValue<Class>(*this, Fields(), key);                            \
        return v.isValid() ? v : Base::FieldValue(key);                                             \
    }
