#pragma once
// Helpers of the compiled-log tests: a responder that keeps the messages, a
// status sink that can press Cancel, and playing a fixture log through the
// recording device.

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "compiledlog/RecordingDevice.h"
#include "platform/Responder.h"
#include "platform/Status.h"
#include "support/QntFixtureWriter.h"

namespace qnttest {

class CapturingResponder : public plat::Responder {
public:
    CapturingResponder() { plat::SetResponder(this); }
    ~CapturingResponder() override { plat::SetResponder(nullptr); }
    plat::Answer ask(const plat::Message& m) override
    {
        messages.push_back(m);
        return m.defaultAnswer;
    }
    std::vector<plat::Message> messages;
};

class RecordingStatus : public plat::StatusSink {
public:
    RecordingStatus() { plat::SetStatusSink(this); }
    ~RecordingStatus() override { plat::SetStatusSink(nullptr); }
    void statusMessage(const QString& text) override { lines << text; }
    void showProgress(double fraction) override { progress.push_back(fraction); }
    bool cancelRequested() override
    {
        ++polls;
        return cancelAfter >= 0 && polls > cancelAfter;
    }
    void hideStatus() override { ++hides; }
    QStringList lines;
    std::vector<double> progress;
    int polls = 0;
    int cancelAfter = -1; // answer true after this many polls
    int hides = 0;
};

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QString Num(double v) { return TRecordingDevice::num(v); }

// Writes the fixture to `name` in dir and plays it through a fresh recording
// device; returns the device's call texts.
inline QStringList PlayFixture(const QTemporaryDir& dir, const fixture::QntFixtureWriter& w,
                               const QString& name = QStringLiteral("log.qnt"), bool forward = false)
{
    const QString path = dir.filePath(name);
    w.save(path);
    TRecordingDevice dev;
    dev.forwardToBase = forward;
    dev.FileName = path;
    dev.PlayCommands();
    return dev.callTexts();
}

} // namespace qnttest
