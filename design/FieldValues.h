#pragma once
// The checked readers of the stored design fields whose width is smaller
// than the text they are written as: a value outside a field's range is
// refused on load (EDesignError naming the element, the field and the value)
// rather than cut to fit, so a design never saves what it did not load.

#include "design/DesignTypes.h"

#include <QDomElement>
#include <QVariant>
#include <cstdint>

// A stored value outside its field's range. The design readers put the
// file's name in front of the message.
class EFieldRangeError : public EDesignError {
public:
    using EDesignError::EDesignError;
};

// A byte field: an integer from lo to hi (0 to 255 unless given).
std::uint8_t XmlFieldByte(const QDomElement& child, int lo = 0, int hi = 255);
// A 32-bit flag word, written as it was read: any integer from -2147483648
// to 4294967295 (both forms of the same 32 bits are kept apart).
std::int64_t XmlFieldFlags32(const QDomElement& child);
// The farthest an entity's edge may lie from the page's corner; far beyond
// any page, and small enough for every device's pixels.
constexpr double kMaxLocationInches = 100000.0;
// A location read from the element: every edge a finite number within
// kMaxLocationInches, or EFieldRangeError naming the element and the value.
void XmlCheckLocation(const QDomElement& child, const TInchRect& rect);
// The 32 bits of a flag word as a signed integer (what drawing and the
// compiler read).
inline std::int32_t Flags32Bits(std::int64_t v)
{
    return std::int32_t(std::uint32_t(std::uint64_t(v)));
}
inline QVariant Flags32Field(std::int64_t v)
{
    return int(Flags32Bits(v));
}
