#pragma once
// The keys a handler takes, found by offering it every key a user can press
// (letters, digits, function keys, the keys that move and edit, the signs
// that draw "<" or "]"), alone and with Ctrl (Backtab comes with Shift, as
// Tab pressed with Shift gives it): the keys a class lists in its "ownKeys"
// property must be the keys it takes. A class that takes every Ctrl key,
// also those it does nothing with, says so with its reason in its
// "takesEveryCtrlKey" property; "ownKeys" then still lists only the keys
// that act.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace testsupport {

struct OfferedKey {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    QString Portable() const { return QKeySequence(QKeyCombination(mods, key)).toString(QKeySequence::PortableText); }
};

inline std::vector<OfferedKey> KeysAUserPresses()
{
    std::vector<OfferedKey> keys;
    const auto add = [&](Qt::Key k, const QString& text) {
        keys.push_back({k, Qt::NoModifier, text});
        // With Ctrl a letter types a control character.
        QString ctrl;
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            ctrl = QString(QChar(char16_t(k - Qt::Key_A + 1)));
        keys.push_back({k, Qt::ControlModifier, ctrl});
    };
    for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
        add(Qt::Key(k), QString(QChar(char16_t(k - Qt::Key_A + 'a'))));
    for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
        add(Qt::Key(k), QString(QChar(char16_t(k))));
    for (int k = Qt::Key_F1; k <= Qt::Key_F12; ++k)
        add(Qt::Key(k), {});
    for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Insert,
                      Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Left, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down,
                      Qt::Key_PageUp, Qt::Key_PageDown})
        add(k, k == Qt::Key_Tab ? QStringLiteral("\t") : k == Qt::Key_Return || k == Qt::Key_Enter ? QStringLiteral("\r") : QString());
    add(Qt::Key_Space, QStringLiteral(" "));
    for (char c : {'<', '>', '[', ']', ',', '.', '/', ';', '\'', '-', '=', '+', '*'})
        add(Qt::Key(c), QString(QLatin1Char(c)));
    keys.push_back({Qt::Key_Backtab, Qt::ShiftModifier, {}});
    keys.push_back({Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, {}});
    return keys;
}

// The portable texts of the keys `takes` takes, sorted.
inline QStringList KeysTaken(const std::function<bool(const OfferedKey&)>& takes)
{
    QStringList out;
    for (const OfferedKey& k : KeysAUserPresses())
        if (takes(k))
            out << k.Portable();
    out.sort();
    out.removeDuplicates();
    return out;
}

// A list of keys as QKeySequence writes them, sorted.
inline QStringList Portable(const QStringList& keys)
{
    QStringList out;
    for (const QString& k : keys)
        out << QKeySequence::fromString(k, QKeySequence::PortableText).toString(QKeySequence::PortableText);
    out.sort();
    out.removeDuplicates();
    return out;
}

// The reason an object gives for taking every Ctrl key, or empty.
inline QString TakesEveryCtrlKey(const QObject* o)
{
    return o->property("takesEveryCtrlKey").toString();
}

// The keys an object says it takes, sorted: those it lists in "ownKeys",
// and every Ctrl key a user presses when it declares it takes them all.
inline QStringList KeysDeclared(const QObject* o)
{
    QStringList out = Portable(o->property("ownKeys").toStringList());
    if (!TakesEveryCtrlKey(o).isEmpty())
        for (const OfferedKey& k : KeysAUserPresses())
            if (k.mods & Qt::ControlModifier)
                out << k.Portable();
    out.sort();
    out.removeDuplicates();
    return out;
}

// Sends the key to w as a key press; whether w accepted it.
inline bool Accepted(QWidget* w, const OfferedKey& k)
{
    QKeyEvent e(QEvent::KeyPress, k.key, k.mods, k.text);
    e.ignore();
    QCoreApplication::sendEvent(w, &e);
    return e.isAccepted();
}

} // namespace testsupport
