/*
 * Turns the text of design XML elements into range-checked values and throws rather than narrow a
 * number that does not fit. The byte and flag readers parse into 64 bits first and compare there,
 * so the test sees the number as written; XmlCheckLocation applies the same rule to edges already
 * read. A failed range test ends in the one helper that words the error.
 */
#include "design/FieldValues.h"

#include "design/DesignTypes.h"
#include "foundation/XmlNodes.h"

#include <cmath>

namespace {

[[noreturn]] void Refuse(const QDomElement& child, const QString& value, const QString& range)
{
    // A parent that is no element gives an empty tag name, and the message then starts with the
    // field.
    const QString owner = child.parentNode().toElement().tagName();
    throw EFieldRangeError((owner.isEmpty() ? QString() : owner + QLatin1Char(' ')) + child.tagName()
                       + QStringLiteral(" value ") + value + QStringLiteral(" is outside ") + range
                       + QLatin1Char('.'));
}

// The integer of the child's text in the forms integers are read in; a
// plain decimal beyond 32 bits too. Text that is no integer raises the
// conversion error integers raise.
std::int64_t WholeNumber(const QDomElement& child)
{
    const QString text = child.text();
    try {
        return XmlTextToInt(text);
    } catch (const EConvertError&) {
        bool ok = false;
        const qlonglong v = text.trimmed().toLongLong(&ok);
        if (ok)
            return v;
        throw;
    }
}

} // namespace

std::uint8_t XmlFieldByte(const QDomElement& child, int lo, int hi)
{
    const QString range = QStringLiteral("%1 to %2").arg(lo).arg(hi);
    const std::int64_t v = WholeNumber(child);
    if (v < lo || v > hi)
        Refuse(child, QString::number(v), range);
    // Cast only after the test: 256 would otherwise become 0.
    return std::uint8_t(v);
}

void XmlCheckLocation(const QDomElement& child, const TInchRect& rect)
{
    // The negated comparison also refuses NaN, which compares false with everything.
    for (const double v : {rect.left, rect.top, rect.right, rect.bottom})
        if (!(std::abs(v) <= kMaxLocationInches))
            Refuse(child, QString::number(v, 'g', 15),
                   QStringLiteral("%1 to %2 inches").arg(-kMaxLocationInches).arg(kMaxLocationInches));
}

std::int64_t XmlFieldFlags32(const QDomElement& child)
{
    const QString range = QStringLiteral("-2147483648 to 4294967295");
    const std::int64_t v = WholeNumber(child);
    if (v < -2147483648LL || v > 4294967295LL)
        Refuse(child, QString::number(v), range);
    return v;
}
