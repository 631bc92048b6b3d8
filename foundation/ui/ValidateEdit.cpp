#include "foundation/ui/ValidateEdit.h"

#include "foundation/ui/NumberFields.h"

#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>
#include <cmath>

namespace {

// The general form with at least `digits` significant digits and as many
// more (up to 15) as the value holds, so that it reads back as the value.
QString GeneralText(double v, int digits)
{
    double target = 0, back = 0;
    if (!plat::TextToFloat(QString::number(v, 'g', 15), target))
        return QString::number(v, 'g', 15);
    for (int p = std::clamp(digits, 1, 15); p < 15; ++p) {
        const QString s = QString::number(v, 'g', p);
        if (plat::TextToFloat(s, back) && back == target)
            return s;
    }
    return QString::number(v, 'g', 15);
}

} // namespace

TJvValidateEdit::TJvValidateEdit(QWidget* parent) : QLineEdit(parent)
{
    setAcceptDrops(false);
    // While typing, the edit text follows the control's text; no limits yet.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_editText = StripDecoration(t);
        m_typed = true;
    });
}

bool TJvValidateEdit::GroupingShown() const
{
    // A thousands separator that the reading of a typed number takes for the
    // decimal point ('.' or ',') is never shown: "200,000" would read back
    // as 200 when edited in place.
    const plat::UserLocale& loc = plat::UserLocale::current();
    return !loc.thousandsSeparator.isNull() && loc.thousandsSeparator != loc.decimalSeparator &&
           !loc.isDecimalCandidate(loc.thousandsSeparator);
}

QChar TJvValidateEdit::decimalSeparator() const
{
    return plat::UserLocale::current().decimalSeparator;
}

void TJvValidateEdit::SetDisplayFormat(TJvValidateDisplayFormat f)
{
    m_format = f;
    SetEditText(m_editText);
}

void TJvValidateEdit::SetDecimalPlaces(int n)
{
    m_decimals = std::max(0, n);
    SetEditText(m_editText);
}

void TJvValidateEdit::SetTrimDecimals(bool on)
{
    m_trim = on;
    SetEditText(m_editText);
}

void TJvValidateEdit::SetDisplayPrefix(const QString& s)
{
    m_prefix = s;
    SetEditText(m_editText);
}

void TJvValidateEdit::SetDisplaySuffix(const QString& s)
{
    m_suffix = s;
    SetEditText(m_editText);
}

void TJvValidateEdit::SetCurrencySymbol(const QString& s)
{
    m_currency = s;
    SetEditText(m_editText);
}

void TJvValidateEdit::SetHasMinValue(bool on)
{
    m_hasMin = on;
    if (on)
        enforceLimits();
}

void TJvValidateEdit::SetHasMaxValue(bool on)
{
    m_hasMax = on;
    if (on)
        enforceLimits();
}

void TJvValidateEdit::SetMinValue(double v)
{
    if (v > m_max)
        m_max = v;
    m_min = v;
    enforceLimits();
}

void TJvValidateEdit::SetMaxValue(double v)
{
    if (v < m_min)
        m_min = v;
    m_max = v;
    enforceLimits();
}

void TJvValidateEdit::enforceLimits()
{
    if (!m_loading)
        applyEditText(m_editText);
}

// ---------------------------------------------------------------------------
// Rules

double TJvValidateEdit::TolerantParse(const QString& text, QChar d)
{
    const QChar sep = (text.contains(QLatin1Char('.')) && !text.contains(d)) ? QLatin1Char('.') : d;
    QString kept;
    for (QChar c : text)
        if (c == QLatin1Char('+') || c == QLatin1Char('-') || c.isDigit() || c == QLatin1Char('E')
            || c == QLatin1Char('e') || c == sep)
            if (c.unicode() < 128 || c == sep)
                kept += c;
    if (kept.endsWith(QLatin1Char('-')) || kept.endsWith(sep))
        kept += QLatin1Char('0');
    if (sep != QLatin1Char('.'))
        kept.replace(sep, QLatin1Char('.'));
    double v = 0;
    if (!plat::TextToFloat(kept, v) || !std::isfinite(v))
        return 0;
    return v;
}

bool TJvValidateEdit::IsValidChar(QChar ch, const QString& text, int pos, bool hasSelection) const
{
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
        return true;
    // A number with decimals may have an exponent ("1e3", "2,5E-4"), as the
    // rule for typed numbers reads it: one, after a digit, with a sign of its
    // own right after it. Dropped, its digits would join the number's
    // ("1e400" would be 1400).
    const auto isExponent = [](QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); };
    const qsizetype exponent = m_format == dfInteger ? -1 : std::max(text.indexOf(QLatin1Char('e')), text.indexOf(QLatin1Char('E')));
    const QChar before = pos > 0 && pos <= text.size() ? text.at(pos - 1) : QChar();
    if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
        if (exponent >= 0 && pos == exponent + 1)
            return pos >= text.size() || (text.at(pos) != QLatin1Char('+') && text.at(pos) != QLatin1Char('-'));
        const QString mantissa = exponent >= 0 ? text.left(exponent) : text;
        return pos == 0
               && ((!mantissa.contains(QLatin1Char('+')) && !mantissa.contains(QLatin1Char('-'))) || hasSelection);
    }
    if (m_format != dfInteger && isExponent(ch))
        return exponent < 0 && before.isDigit() && before.unicode() < 128;
    if (m_format != dfInteger && ch == decimalSeparator())
        return !text.contains(ch) && (exponent < 0 || pos <= exponent);
    return false;
}

QString TJvValidateEdit::StripDecoration(const QString& text) const
{
    QString s = text;
    if (!m_prefix.isEmpty() && s.startsWith(m_prefix))
        s.remove(0, m_prefix.size());
    if (!m_suffix.isEmpty() && s.endsWith(m_suffix))
        s.chop(m_suffix.size());
    if (!m_currency.isEmpty()) {
        if (s.startsWith(m_currency))
            s.remove(0, m_currency.size());
        if (s.endsWith(m_currency))
            s.chop(m_currency.size());
    }
    return s;
}

QString TJvValidateEdit::DotAsDecimal(const QString& text, const QString& whole) const
{
    // The rule for typed numbers: where whole holds no decimal separator of
    // the user's, its only '.' or ',' is the decimal point.
    const plat::UserLocale& loc = plat::UserLocale::current();
    const QChar d = loc.decimalSeparator;
    QString out = text;
    if (m_format == dfInteger || whole.contains(d))
        return out;
    int candidates = 0;
    for (QChar c : whole)
        candidates += loc.isDecimalCandidate(c) ? 1 : 0;
    if (candidates != 1)
        return out;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (loc.isDecimalCandidate(out.at(i)))
            out[i] = d;
    return out;
}

QString TJvValidateEdit::FilterText(const QString& text, bool controlText) const
{
    QString source = text;
    // The control's own text may show grouping, with a separator that is
    // never a decimal point (GroupingShown). A number written with '.' (from
    // a file or another program) where the user's separator is another
    // character keeps its decimals.
    if (controlText && GroupingShown())
        source.remove(plat::UserLocale::current().thousandsSeparator);
    source = DotAsDecimal(source, source);
    QString out;
    for (int i = 0; i < source.size(); ++i)
        if (IsValidChar(source.at(i), source.left(i), i, false))
            out += source.at(i);
    return out;
}

QString TJvValidateEdit::FormatValue(double v) const
{
    const plat::UserLocale& loc = plat::UserLocale::current();
    const QChar d = loc.decimalSeparator;
    switch (m_format) {
    case dfInteger:
        return QString::number(qint64(std::trunc(v)));
    case dfFloatGeneral: {
        QString s = GeneralText(v, m_decimals).toUpper();
        s.replace(QLatin1Char('.'), d);
        return s;
    }
    case dfFloat:
    default: {
        QString s = plat::FloatToFixedAtLeast(v, m_decimals);
        QString intPart = s, frac;
        const int dot = s.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            intPart = s.left(dot);
            frac = s.mid(dot + 1);
        }
        if (m_trim) {
            while (frac.endsWith(QLatin1Char('0')))
                frac.chop(1);
        }
        QString sign;
        if (intPart.startsWith(QLatin1Char('-'))) {
            sign = QStringLiteral("-");
            intPart.remove(0, 1);
        }
        QString grouped;
        const bool grouping = GroupingShown();
        for (int i = 0; i < intPart.size(); ++i) {
            if (grouping && i > 0 && (intPart.size() - i) % 3 == 0)
                grouped += loc.thousandsSeparator;
            grouped += intPart.at(i);
        }
        if (sign == QLatin1String("-") && grouped.count(QLatin1Char('0')) == grouped.size() && frac.count(QLatin1Char('0')) == frac.size())
            sign.clear(); // no "-0"
        return sign + grouped + (frac.isEmpty() ? QString() : QString(d) + frac);
    }
    }
}

// ---------------------------------------------------------------------------
// Value

double TJvValidateEdit::Value() const
{
    if (m_format == dfInteger)
        return AsInteger();
    // While typing, the edit text is the control's text, grouping included.
    const QChar d = decimalSeparator();
    QString t = m_editText;
    if (GroupingShown())
        t.remove(plat::UserLocale::current().thousandsSeparator);
    return TolerantParse(t, d);
}

int TJvValidateEdit::AsInteger() const
{
    if (m_format != dfInteger) {
        const double v = std::trunc(Value());
        return (v >= INT32_MIN && v <= INT32_MAX) ? int(v) : 0;
    }
    int v = 0;
    return plat::UserLocale::current().parseTypedInt(m_editText, v) ? v : 0;
}

void TJvValidateEdit::SetValue(double v)
{
    if (!std::isfinite(v))
        v = 0;
    QString text;
    if (m_format == dfInteger) {
        const double t = std::trunc(v);
        text = QString::number(qint64(std::clamp(t, double(INT32_MIN), double(INT32_MAX))));
    } else {
        // The display form without thousands separators, so that the
        // text reads back as the same number.
        const bool keepTrim = m_trim;
        if (m_format == dfFloat) {
            text = plat::FloatToFixedAtLeast(v, m_decimals);
            if (keepTrim && text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
        } else {
            text = GeneralText(v, m_decimals);
        }
        text.replace(QLatin1Char('.'), decimalSeparator());
    }
    SetEditText(text);
}

void TJvValidateEdit::SetEditText(const QString& text)
{
    m_typed = false;
    applyEditText(FilterText(StripDecoration(text)));
}

TNumberFault TJvValidateEdit::fault() const
{
    QString t = m_editText;
    if (GroupingShown())
        t.remove(plat::UserLocale::current().thousandsSeparator);
    if (t.isEmpty())
        return m_typed ? TNumberFault::Empty : TNumberFault::None;
    const plat::UserLocale& loc = plat::UserLocale::current();
    double v = 0;
    int whole = 0;
    const bool reads = m_format == dfInteger ? loc.parseTypedInt(t, whole) : loc.parseTyped(t, v);
    if (!reads) {
        if (!m_typed)
            return TNumberFault::None;
        return m_format == dfInteger && loc.parseTyped(t, v) ? TNumberFault::NotWhole : TNumberFault::NotANumber;
    }
    v = Value();
    return (m_hasMax && v > m_max) || (m_hasMin && v < m_min) ? TNumberFault::Beyond : TNumberFault::None;
}

QString TJvValidateEdit::Refusal() const
{
    return NumberFieldRefusal(fault(), m_editText,
                              NumberFieldTakes(m_format == dfInteger, m_hasMin ? std::optional<double>(m_min) : std::nullopt,
                                               m_hasMax ? std::optional<double>(m_max) : std::nullopt));
}

void TJvValidateEdit::applyEditText(const QString& filtered, bool typed)
{
    m_editText = filtered;
    if (typed) {
        // What the user typed or pasted is never held to a limit or read as
        // 0: a text the field cannot take is shown as typed, red, and the
        // dialog's OK refuses it (Refusal).
        const TNumberFault f = fault();
        if (f != TNumberFault::None) {
            const QString display = m_editText.isEmpty()               ? QString()
                                    : f == TNumberFault::NotANumber || f == TNumberFault::NotWhole
                                        ? m_prefix + m_editText + m_suffix
                                                                     : m_prefix + FormatValue(Value()) + m_suffix;
            if (text() != display)
                setText(display);
            MarkRefusedInput(this, false);
            return;
        }
    } else if (!m_applyingLimit && !m_loading) {
        const double v = Value();
        double limit = 0;
        bool clamp = false;
        if (m_hasMax && v > m_max) {
            limit = m_max;
            clamp = true;
        } else if (m_hasMin && v < m_min) {
            limit = m_min;
            clamp = true;
        }
        if (clamp) {
            m_applyingLimit = true;
            SetValue(limit);
            m_applyingLimit = false;
            return;
        }
    }

    QString display;
    if (!m_editText.isEmpty())
        display = m_prefix + FormatValue(Value()) + m_suffix;
    if (text() != display)
        setText(display);

    if (m_editText != m_lastAccepted) {
        m_lastAccepted = m_editText;
        if (OnValueChanged)
            OnValueChanged();
    }
}

// ---------------------------------------------------------------------------
// Events

void TJvValidateEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        PasteFiltered();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        // An unchanged text leaves Escape to the dialog, which closes.
        ClearRefusedInput(this);
        if (m_editText == m_lastAccepted) {
            e->ignore();
            return;
        }
        m_editText = m_lastAccepted;
        m_typed = false;
        setText(m_lastAccepted.isEmpty() ? QString() : m_prefix + m_lastAccepted + m_suffix);
        selectAll();
        e->accept();
        return;
    }
    if (CorrectsRefusedText(this, e))
        ClearRefusedInput(this);
    const QString typed = e->text();
    if (typed.size() == 1 && typed.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        QChar ch = typed.at(0);
        const plat::UserLocale& loc = plat::UserLocale::current();
        const QChar d = loc.decimalSeparator;
        const QString current = StripDecoration(text());
        int pos = cursorPosition();
        if (hasSelectedText())
            pos = selectionStart();
        if (!m_prefix.isEmpty() && text().startsWith(m_prefix))
            pos = std::max(0, pos - int(m_prefix.size()));
        const bool keypadDecimal = (e->modifiers() & Qt::KeypadModifier)
                                   && (e->key() == Qt::Key_Period || e->key() == Qt::Key_Comma);
        if (m_format == dfInteger && (keypadDecimal || loc.isDecimalCandidate(ch))) {
            // A decimal point in a whole-number field is shown as typed, and
            // the field refuses the text (Refusal) until it is taken out:
            // "96,5" never turns into 965. A second one is refused as typed.
            QString rest = current;
            if (hasSelectedText())
                rest.remove(pos, selectedText().size());
            if (std::any_of(rest.cbegin(), rest.cend(), [&loc](QChar c) { return loc.isDecimalCandidate(c); })) {
                MarkRefusedInput(this);
                e->accept();
                return;
            }
            QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(keypadDecimal ? d : ch), e->isAutoRepeat(),
                               e->count());
            QLineEdit::keyPressEvent(&replaced);
            MarkRefusedInput(this, false);
            return;
        }
        if (m_format != dfInteger && (keypadDecimal || loc.isDecimalCandidate(ch))) {
            // The text the separator joins: without the selection it
            // replaces and without the grouping the control shows.
            QString rest = current;
            if (hasSelectedText())
                rest.remove(pos, selectedText().size());
            if (GroupingShown())
                rest.remove(loc.thousandsSeparator);
            ch = loc.typedSeparator(keypadDecimal ? d : ch, rest);
            if (ch.isNull()) {
                MarkRefusedInput(this);
                e->accept();
                return;
            }
        }
        // A field that takes no negative number refuses the minus as typed.
        const bool noNegatives = ch == QLatin1Char('-') && !m_minusAllowed;
        if (noNegatives || !IsValidChar(ch, current, pos, hasSelectedText())) {
            MarkRefusedInput(this);
            e->accept();
            return;
        }
        if (ch != typed.at(0)) {
            QKeyEvent replaced(e->type(), e->key(), e->modifiers(), QString(ch), e->isAutoRepeat(), e->count());
            QLineEdit::keyPressEvent(&replaced);
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TJvValidateEdit::focusOutEvent(QFocusEvent* e)
{
    ClearRefusedInput(this);
    // A typed whole number with a decimal point stays as typed (and
    // refused): filtered, its digits would join.
    const plat::UserLocale& loc = plat::UserLocale::current();
    const QString bare = StripDecoration(m_editText);
    const bool typedDecimal = m_format == dfInteger && m_typed &&
                              std::any_of(bare.cbegin(), bare.cend(), [&loc](QChar c) { return loc.isDecimalCandidate(c); });
    applyEditText(typedDecimal ? bare : FilterText(bare, true), m_typed);
    QLineEdit::focusOutEvent(e);
}

void TJvValidateEdit::PasteFiltered()
{
    if (isReadOnly())
        return;
    // The pasted text is read as text from elsewhere, the result as the
    // control's own text. A paste of which a character would be dropped is
    // refused whole.
    const QChar group = plat::UserLocale::current().thousandsSeparator;
    const bool grouping = GroupingShown();
    const QString clip = QGuiApplication::clipboard()->text().trimmed();
    // The text the paste joins: the control's text less the selection it
    // replaces and less the grouping the control shows.
    QString remaining = text();
    if (hasSelectedText())
        remaining.remove(selectionStart(), selectedText().size());
    remaining = StripDecoration(remaining);
    if (grouping)
        remaining.remove(group);
    const QString pasted = DotAsDecimal(clip, clip + remaining);
    const QString keep = text();
    const int keepCursor = cursorPosition();
    insert(pasted);
    QString result = StripDecoration(text());
    if (grouping)
        result.remove(group);
    const QString filtered = FilterText(result, true);
    // Grouping in the pasted text is refused as it is when typed.
    if (filtered != result || (grouping && pasted.contains(group))) {
        setText(keep);
        setCursorPosition(keepCursor);
        m_editText = StripDecoration(keep);
        MarkRefusedInput(this);
        return;
    }
    ClearRefusedInput(this);
    m_typed = true;
    applyEditText(filtered, true);
}

void TJvValidateEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, [this] { PasteFiltered(); });
        }
    }
    menu->exec(e->globalPos());
    delete menu;
}
