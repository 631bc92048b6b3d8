#pragma once
// Helpers of the library and picture tests: a responder that keeps the
// messages shown, the shipped files, small file and picture helpers, and a
// mouse drag.

#include "platform/Responder.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace libtest {

// Installs itself for its lifetime and keeps every message.
class MessageCapture : public plat::Responder {
public:
    MessageCapture() { plat::SetResponder(this); }
    ~MessageCapture() override { plat::SetResponder(nullptr); }
    plat::Answer ask(const plat::Message& m) override
    {
        messages.push_back(m);
        return m.defaultAnswer;
    }
    std::vector<plat::Message> messages;
};

// A shipped file of the System folder, in the source tree.
inline QString SystemFile(const QString& name)
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/") + name;
}

// The pixels of a picture that are not white.
inline int Ink(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

// A press at one pixel, a move to another and a release there.
inline void Drag(QWidget* w, QPoint from, QPoint to)
{
    for (auto [type, p] : {std::pair{QEvent::MouseButtonPress, from}, std::pair{QEvent::MouseMove, to},
                           std::pair{QEvent::MouseButtonRelease, to}}) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

inline void WriteBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace libtest
