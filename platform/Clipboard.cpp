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
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
} // namespace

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
    cb->setMimeData(md);
}

void ClearClipboard()
{
    if (QClipboard* cb = Board())
        cb->clear();
}

} // namespace plat
