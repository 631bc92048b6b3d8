// Every key a window or a part of one takes itself is in the walk's net: a
// class of the programs that handles keys (it overrides keyPressEvent, or
// its eventFilter or event() looks at key presses) lists the keys it takes
// in its "ownKeys" property, which the walk of everything a user reaches
// presses with its load, save, field and Help checks after each. The scan
// finds the handlers in the sources, so a new one is found by itself; a
// class that takes keys only for the editing of its own field is an
// exception with its reason. What the scan could not look into (a filter
// whose body it did not find) is printed, not passed over in silence.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QMap>
#include <QSet>
#include <QRegularExpression>

#include <cstdio>

namespace {

// The classes that take keys without listing them, and why.
const QMap<QString, QString> kExceptions = {
    {"TGridLineEdit", "the data grid's in-cell editor: a paste of several cells goes to the grid's Paste, the "
                      "Edit menu's twin"},
    {"TRealSpinBox", "a number field: the keys edit its number (a comma typed as the point); the field checks "
                     "walk it"},
    {"TIntSpinBox", "a number field: the keys edit its number; the field checks walk it"},
    {"TJvValidateEdit", "a number or text field: the keys edit its text; the field checks walk it"},
    {"TTypedNumberValidator", "the number rule on a line edit: a key that corrects a refused text clears its mark; "
                              "the field checks walk it"},
    {"TDialogFieldGuard", "the shared field guard: Return on OK is the OK button's, checked as its click is; the "
                          "field checks walk it"},
};

struct KeyHandler {
    QString cls;
    QString file;
    int line = 0;
    QString how;            // "keyPressEvent", "eventFilter", "event"
    bool publishes = false; // lists "ownKeys"
    bool reached = true;    // the handler's body was found and looked at
};

// The offset just past the brace that closes the one at `open`, or -1.
qsizetype CloseOf(const QString& code, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == QLatin1Char('{'))
            ++depth;
        else if (code[i] == QLatin1Char('}') && --depth == 0)
            return i + 1;
    }
    return -1;
}

// The body of a function whose declaration starts at `at`, when it is
// defined there (inline): from its "{" to its closing brace; else empty.
QString InlineBody(const QString& code, qsizetype at)
{
    const qsizetype paren = code.indexOf(QLatin1Char(')'), at);
    if (paren < 0)
        return {};
    qsizetype i = paren + 1;
    static const QRegularExpression tail(QStringLiteral(R"(^\s*(?:const\s*)?(?:override\s*)?(?:final\s*)?)"));
    i += tail.match(code.mid(i, 64)).capturedLength();
    if (i >= code.size() || code[i] != QLatin1Char('{'))
        return {};
    const qsizetype end = CloseOf(code, i);
    return end < 0 ? QString() : code.mid(i, end - i);
}

// The body of Cls::fn defined in `code`, or empty.
QString OutOfLineBody(const QString& code, const QString& cls, const QString& fn)
{
    const QRegularExpression def(QStringLiteral(R"(\b%1\s*::\s*%2\s*\()").arg(cls, fn));
    const QRegularExpressionMatch m = def.match(code);
    if (!m.hasMatch())
        return {};
    const qsizetype open = code.indexOf(QLatin1Char('{'), m.capturedEnd());
    const qsizetype end = open < 0 ? -1 : CloseOf(code, open);
    return end < 0 ? QString() : code.mid(open, end - open);
}

// The classes of a source file that take keys. `other` is the code of the
// file beside it (a header's .cpp), where its handlers may be defined.
std::vector<KeyHandler> KeyHandlersIn(const sourcescan::SourceFile& f, const QString& other)
{
    static const QRegularExpression decl(
        QStringLiteral(R"(\b(?:class|struct)\s+(?:\w+\s+)?(\w+)\s*(?:final\s*)?:\s*[^{;()]*\{)"));
    static const QRegularExpression handler(
        QStringLiteral(R"(\b(?:void\s+(keyPressEvent)|bool\s+(eventFilter)|bool\s+(event))\s*\()"));
    static const QRegularExpression keys(QStringLiteral(R"(\bQEvent::(?:KeyPress|ShortcutOverride)\b|\bQKeyEvent\b)"));
    static const QRegularExpression property(QStringLiteral(R"(Q_PROPERTY\s*\(\s*QStringList\s+ownKeys\b)"));
    std::vector<KeyHandler> out;
    for (auto it = decl.globalMatch(f.code); it.hasNext();) {
        const QRegularExpressionMatch d = it.next();
        const QString cls = d.captured(1);
        const qsizetype open = d.capturedEnd() - 1;
        const qsizetype end = CloseOf(f.code, open);
        if (end < 0)
            continue;
        const QString body = f.code.mid(open, end - open);
        KeyHandler h;
        h.cls = cls;
        h.file = f.rel;
        h.line = f.LineAt(d.capturedStart());
        for (auto hm = handler.globalMatch(body); hm.hasNext();) {
            const QRegularExpressionMatch m = hm.next();
            const QString fn = m.captured(1) + m.captured(2) + m.captured(3);
            if (fn == QLatin1String("keyPressEvent")) {
                h.how = fn;
                break;
            }
            QString fnBody = InlineBody(body, m.capturedStart());
            if (fnBody.isEmpty())
                fnBody = OutOfLineBody(f.code, cls, fn);
            if (fnBody.isEmpty())
                fnBody = OutOfLineBody(other, cls, fn);
            if (fnBody.isEmpty()) {
                h.how = fn;
                h.reached = false;
            } else if (keys.match(fnBody).hasMatch()) {
                h.how = fn;
                h.reached = true;
                break;
            }
        }
        if (h.how.isEmpty())
            continue;
        const QRegularExpression set(QStringLiteral(R"(\b%1\s*::\s*\w+[\s\S]*setProperty\s*\(\s*"ownKeys")").arg(cls));
        h.publishes = property.match(body).hasMatch() || set.match(f.code).hasMatch() || set.match(other).hasMatch();
        out.push_back(h);
    }
    return out;
}

std::vector<KeyHandler> KeyHandlersUnder(const QString& root, const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    std::vector<KeyHandler> out;
    sourcescan::ForEachFile(root, scan, [&](const sourcescan::SourceFile& f) {
        const QString other = f.rel.endsWith(QLatin1String(".h"))
                                  ? sourcescan::BlankSource(f.Sibling(QStringLiteral(".cpp")), sourcescan::Blank::Comments)
                                  : QString();
        for (const KeyHandler& h : KeyHandlersIn(f, other))
            out.push_back(h);
    });
    return out;
}

const QStringList kProductFolders = {QStringLiteral("apps"),       QStringLiteral("compiledlog"), QStringLiteral("compiler"),
                                     QStringLiteral("dataeditor"), QStringLiteral("design"),      QStringLiteral("designer"),
                                     QStringLiteral("foundation"), QStringLiteral("pagelayout"),  QStringLiteral("platform"),
                                     QStringLiteral("plotfile"),   QStringLiteral("shell"),       QStringLiteral("tools")};

} // namespace

// The scan on small sources: which classes it takes for key handlers, and
// whether it sees their list.
TEST(OwnKeysScan, TellsAKeyHandlerThatListsNoKeysFromOneThatDoes)
{
    struct Case {
        const char* what;
        const char* header;
        const char* cpp;
        const char* cls; // the handler found, or "" for none
        bool publishes;
        bool reached;
    };
    const Case cases[] = {
        {"a keyPressEvent, no list", "class A : public QWidget {\n    void keyPressEvent(QKeyEvent* e) override;\n};\n", "",
         "A", false, true},
        {"a keyPressEvent with its list",
         "class B : public QWidget {\n    Q_OBJECT\n    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)\n"
         "    void keyPressEvent(QKeyEvent* e) override;\n};\n",
         "", "B", true, true},
        {"a filter of key presses defined beside", "class C : public QDialog {\n    bool eventFilter(QObject* o, QEvent* e) override;\n};\n",
         "bool C::eventFilter(QObject* o, QEvent* e)\n{\n    if (e->type() == QEvent::KeyPress)\n        return true;\n    return false;\n}\n",
         "C", false, true},
        {"a filter of resizes only", "class D : public QDialog {\n    bool eventFilter(QObject* o, QEvent* e) override;\n};\n",
         "bool D::eventFilter(QObject* o, QEvent* e)\n{\n    return e->type() == QEvent::Resize;\n}\n", "", false, true},
        {"an inline filter of key presses, listed with setProperty",
         "class E : public QMainWindow {\n    bool eventFilter(QObject*, QEvent* e) override\n    {\n"
         "        return e->type() == QEvent::KeyPress;\n    }\n};\n",
         "E::E() { setProperty(\"ownKeys\", QStringList{\"F2\"}); }\n", "E", true, true},
        {"a filter whose body is nowhere", "class F : public QWidget {\n    bool eventFilter(QObject*, QEvent*) override;\n};\n",
         "", "F", false, false},
    };
    for (const Case& c : cases) {
        const sourcescan::SourceFile f = sourcescan::MakeSourceFile(QStringLiteral("x/x.h"), QString::fromLatin1(c.header),
                                                                    sourcescan::Blank::Comments);
        const std::vector<KeyHandler> found =
            KeyHandlersIn(f, sourcescan::BlankSource(QString::fromLatin1(c.cpp), sourcescan::Blank::Comments));
        if (*c.cls == 0) {
            EXPECT_TRUE(found.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << c.what;
        EXPECT_EQ(found[0].cls, QString::fromLatin1(c.cls)) << c.what;
        EXPECT_EQ(found[0].publishes, c.publishes) << c.what;
        EXPECT_EQ(found[0].reached, c.reached) << c.what;
    }
}

// Every class of the programs that takes keys lists them, or is an
// exception with its reason; an exception that no longer takes keys is
// dropped from the list.
TEST(OwnKeysScan, EveryClassThatTakesKeysListsThem)
{
    const std::vector<KeyHandler> handlers = KeyHandlersUnder(sourcescan::SourceRoot(), kProductFolders);
    ASSERT_FALSE(handlers.empty()) << "the scan found no key handler at all";
    QStringList faults, notReached, listed, excused;
    QSet<QString> seen;
    for (const KeyHandler& h : handlers) {
        const QString where = QStringLiteral("%1:%2: %3 (%4)").arg(h.file).arg(h.line).arg(h.cls, h.how);
        seen << h.cls;
        if (!h.reached)
            notReached << where;
        else if (h.publishes)
            listed << where;
        else if (kExceptions.contains(h.cls))
            excused << where + QStringLiteral(": ") + kExceptions.value(h.cls);
        else
            faults << where + QStringLiteral(" takes keys and lists none in \"ownKeys\"");
    }
    for (auto it = kExceptions.begin(); it != kExceptions.end(); ++it)
        if (!seen.contains(it.key()))
            faults << QStringLiteral("exception %1 names no class that takes keys any more").arg(it.key());
    std::printf("key handlers %d: listing their keys %d, exceptions %d, not looked into %d\n", int(handlers.size()),
                int(listed.size()), int(excused.size()), int(notReached.size()));
    for (const QString& l : listed)
        std::printf("  lists its keys: %s\n", qPrintable(l));
    for (const QString& l : excused)
        std::printf("  exception: %s\n", qPrintable(l));
    for (const QString& l : notReached)
        std::printf("  not reached (its handler's body was not found): %s\n", qPrintable(l));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
