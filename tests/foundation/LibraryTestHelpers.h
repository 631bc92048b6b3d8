#pragma once
// Helpers of the library and picture tests: a responder that keeps the
// messages shown, and small file helpers.

#include "platform/Responder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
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
