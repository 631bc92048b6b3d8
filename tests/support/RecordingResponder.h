#pragma once
// A responder for tests: records every message and answers with a fixed
// answer, or with the message's default answer when none is set. Install it
// with plat::SetResponder(&r) and restore with plat::SetResponder(nullptr).

#include <optional>
#include <vector>

#include "platform/Responder.h"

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
};

// Installs a RecordingResponder for a scope.
class ScopedRecordingResponder : public RecordingResponder {
public:
    ScopedRecordingResponder() { plat::SetResponder(this); }
    ~ScopedRecordingResponder() override { plat::SetResponder(nullptr); }
};

} // namespace test
