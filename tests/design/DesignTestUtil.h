#pragma once
// Small helpers the design tests share: an element parsed from text, an
// entity saved alone into a section element, child names and pixels.

#include "design/TldBase.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"

#include <QDomDocument>
#include <QStringList>

namespace designtest {

// The document element of `xml`; `holder` keeps the document alive.
inline QDomElement ParseElement(QDomDocument& holder, const char* xml)
{
    holder = XmlParse(QByteArray(xml), QStringLiteral("test"));
    return holder.documentElement();
}

// The element `e` writes when saved into a fresh section element.
inline QDomElement SaveOne(TldBase& e, QDomDocument& doc, const char* section = "BODY")
{
    doc = QDomDocument();
    QDomElement sec = doc.createElement(QString::fromLatin1(section));
    doc.appendChild(sec);
    e.SaveToXML(sec);
    return sec.firstChildElement();
}

inline QStringList ChildNames(const QDomElement& e)
{
    QStringList names;
    for (const QDomElement& c : XmlChildElements(e))
        names << c.tagName();
    return names;
}

// A pixel's colour without the high byte.
inline plat::COLORREF Px(plat::BitmapCanvas& c, int x, int y)
{
    return c.getPixel(x, y) & 0xFFFFFF;
}

} // namespace designtest
