/*
 * Carries data between the program and the system clipboard under the program's own format names.
 * Each call gets the clipboard from Board and keys it by the MIME type that ClipboardMimeType
 * builds, so writers and readers agree. Without a GUI application the setters do nothing and the
 * readers give an empty answer. A payload travels inside PayloadMimeData, which makes its bytes
 * only on request and lets this process take the object back whole.
 */
#include "platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace plat {

QString ClipboardMimeType(const QString& formatName)
{
    return QStringLiteral("application/x-kelvane-format;name=") + formatName;
}

namespace {
QClipboard* Board()
{
    // Under a plain QCoreApplication, or with no application at all, the cast gives null and the
    // callers stop there.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

// The clipboard's contents under one format, held as the program's payload
// and made whole only when asked for.
class PayloadMimeData : public QMimeData {
public:
    PayloadMimeData(const QString& type, std::shared_ptr<ClipboardPayload> payload)
        : m_type(type), m_payload(std::move(payload))
    {
    }
    QStringList formats() const override { return {m_type}; }
    const QString& type() const { return m_type; }
    const std::shared_ptr<ClipboardPayload>& payload() const { return m_payload; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        if (mimeType != m_type || !m_payload)
            return {};
        return m_payload->wholeData();
    }

private:
    QString m_type;
    std::shared_ptr<ClipboardPayload> m_payload;
};
} // namespace

ClipboardPayload::~ClipboardPayload() = default;

bool ClipboardHasFormat(const QString& formatName)
{
    QClipboard* cb = Board();
    if (!cb)
        return false;
    const QMimeData* md = cb->mimeData();
    return md && md->hasFormat(ClipboardMimeType(formatName));
}

QByteArray ClipboardData(const QString& formatName)
{
    QClipboard* cb = Board();
    if (!cb)
        return {};
    const QMimeData* md = cb->mimeData();
    return md ? md->data(ClipboardMimeType(formatName)) : QByteArray();
}

void SetClipboardData(const QString& formatName, const QByteArray& data)
{
    QClipboard* cb = Board();
    if (!cb)
        return;
    auto* md = new QMimeData;
    md->setData(ClipboardMimeType(formatName), data);
    // The clipboard takes ownership of the object, so nothing deletes it here.
    cb->setMimeData(md);
}

void SetClipboardPayload(const QString& formatName, std::shared_ptr<ClipboardPayload> payload)
{
    if (QClipboard* cb = Board())
        cb->setMimeData(new PayloadMimeData(ClipboardMimeType(formatName), std::move(payload)));
}

std::shared_ptr<ClipboardPayload> ClipboardPayloadOf(const QString& formatName)
{
    QClipboard* cb = Board();
    // The cast succeeds only while the clipboard hands back the very object SetClipboardPayload
    // gave it; other contents give null.
    const auto* md = cb ? dynamic_cast<const PayloadMimeData*>(cb->mimeData()) : nullptr;
    if (!md || md->type() != ClipboardMimeType(formatName))
        return nullptr;
    return md->payload();
}

void ClearClipboard()
{
    if (QClipboard* cb = Board())
        cb->clear();
}

} // namespace plat
