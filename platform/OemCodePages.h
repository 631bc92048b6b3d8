#pragma once
// The DOS (OEM) code pages that older dBASE tables use for their character
// fields: 437 (United States) and 850 (Western European).

#include <QByteArray>
#include <QString>

namespace plat {

// Decodes bytes of code page 437 or 850 (any other number reads as 437).
QString FromOemCodePage(const QByteArray& bytes, int codePage);

} // namespace plat
