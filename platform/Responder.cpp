#include "platform/Responder.h"

#include <QGuiApplication>
#include <cstdio>

namespace plat {

namespace {
UnattendedResponder g_unattended;
Responder* g_current = nullptr;
std::function<void(const QString&)> g_logSink;

const char* kindName(MessageKind k)
{
    switch (k) {
    case MessageKind::Information: return "Information";
    case MessageKind::Error: return "Error";
    case MessageKind::Warning: return "Warning";
    case MessageKind::Confirmation: return "Confirmation";
    }
    return "Message";
}
} // namespace

Answer UnattendedResponder::ask(const Message& m)
{
    QString line = QString::fromLatin1(kindName(m.kind));
    if (m.errorNumber != 0)
        line += QStringLiteral(" #") + QString::number(m.errorNumber);
    if (!m.caption.isEmpty())
        line += QStringLiteral(" [") + m.caption + QLatin1Char(']');
    line += QStringLiteral(": ") + m.text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    if (g_logSink)
        g_logSink(line);
    return m.defaultAnswer;
}

Responder& CurrentResponder() { return g_current ? *g_current : g_unattended; }
void SetResponder(Responder* r) { g_current = r; }
void SetMessageLogSink(std::function<void(const QString&)> sink) { g_logSink = std::move(sink); }

bool RunningUnattended()
{
    if (!qEnvironmentVariableIsEmpty("CORVANE_UNATTENDED"))
        return true;
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

Answer Ask(MessageKind kind, const QString& caption, const QString& text, unsigned buttons, Answer defaultAnswer)
{
    Message m;
    m.kind = kind;
    m.caption = caption;
    m.text = text;
    m.buttons = buttons;
    m.defaultAnswer = defaultAnswer;
    return CurrentResponder().ask(m);
}

} // namespace plat
