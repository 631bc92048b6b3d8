#pragma once
// A responder for tests: records every message and answers with a fixed
// answer, or with the message's default answer when none is set. Install it
// with plat::SetResponder(&r) and restore with plat::SetResponder(nullptr).

#include <optional>
#include <vector>

#include "platform/Responder.h"

#include <QString>
#include <QStringList>

namespace test {

class RecordingResponder : public plat::Responder {
public:
    plat::Answer ask(const plat::Message& m) override
    {
        messages.push_back(m);
        return answer ? *answer : m.defaultAnswer;
    }
    std::vector<plat::Message> messages;
    std::optional<plat::Answer> answer;

    // The texts of the messages so far, in order.
    QStringList Texts() const
    {
        QStringList out;
        for (const plat::Message& m : messages)
            out << m.text;
        return out;
    }
    // The texts of those that name what.
    QStringList Naming(const QString& what) const
    {
        QStringList out;
        for (const plat::Message& m : messages)
            if (m.text.contains(what))
                out << m.text;
        return out;
    }
    // Every text on one line, for a failed expectation's message.
    QString All() const { return Texts().join(QStringLiteral(" | ")); }
};

// Installs a RecordingResponder for a scope.
class ScopedRecordingResponder : public RecordingResponder {
public:
    ScopedRecordingResponder() { plat::SetResponder(this); }
    ~ScopedRecordingResponder() override { plat::SetResponder(nullptr); }
};

} // namespace test
