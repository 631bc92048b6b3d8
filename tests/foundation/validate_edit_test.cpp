// The numeric validating edit: typing, pasting, limits and display, in a '.'
// and a ',' locale.
#include <gtest/gtest.h>

#include "foundation/ui/NumberFields.h"
#include "foundation/ui/ValidateEdit.h"
#include "platform/UserLocale.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

struct LocaleScope {
    LocaleScope(QChar decimal, QChar thousands)
    {
        plat::UserLocale l;
        l.decimalSeparator = decimal;
        l.thousandsSeparator = thousands;
        plat::UserLocale::set(l);
    }
    ~LocaleScope() { plat::UserLocale::reset(); }
};

int KeyFor(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + (c.unicode() - '0');
    switch (c.unicode()) {
    case '.': return Qt::Key_Period;
    case ',': return Qt::Key_Comma;
    case '-': return Qt::Key_Minus;
    case '+': return Qt::Key_Plus;
    default: return Qt::Key_A + (c.toUpper().unicode() - 'A');
    }
}

void Type(QWidget* w, const QString& s, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    for (QChar c : s) {
        QKeyEvent press(QEvent::KeyPress, KeyFor(c), mods, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

void LeaveFocus(QWidget* w)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(w, &out);
}

struct FloatEdit : TJvValidateEdit {
    explicit FloatEdit(int decimals = 2, bool trim = true)
    {
        SetDisplayFormat(dfFloat);
        SetDecimalPlaces(decimals);
        SetTrimDecimals(trim);
    }
};

} // namespace

TEST(ValidateEdit, TolerantParse)
{
    struct Case {
        const char* text;
        QChar d;
        double value;
    } cases[] = {
        {"", '.', 0},         {"2.5", '.', 2.5},    {"1.", '.', 1},        {"-", '.', 0},
        {"-.5", '.', -0.5},   {"1,234.5", '.', 1234.5}, {"12 m", '.', 12}, {"abc", '.', 0},
        {"1E3", '.', 1000},   {"1e", '.', 0},       {"+-5", '.', 0},
        {"0,25", ',', 0.25},  {"0.25", ',', 0.25},  {"1.234,5", ',', 1234.5}, {"7,", ',', 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TJvValidateEdit::TolerantParse(c.text, c.d), c.value) << c.text;
}

TEST(ValidateEdit, LowerMaximumLowersMinimum)
{
    FloatEdit e;
    e.SetHasMinValue(true);
    e.SetHasMaxValue(true);
    e.SetMinValue(1);
    e.SetMaxValue(9);
    e.SetValue(5);
    e.SetMaxValue(0.5);
    EXPECT_DOUBLE_EQ(e.MinValue(), 0.5);
    EXPECT_DOUBLE_EQ(e.MaxValue(), 0.5);
    EXPECT_DOUBLE_EQ(e.Value(), 0.5); // the maximum is enforced at once
    e.SetMinValue(2);
    EXPECT_DOUBLE_EQ(e.MaxValue(), 2);
    EXPECT_DOUBLE_EQ(e.Value(), 2);
}

TEST(ValidateEdit, TypingAndPastingInADotLocale)
{
    LocaleScope loc('.', ',');
    {
        FloatEdit e;
        Type(&e, "12,5");
        EXPECT_EQ(e.text(), "12.5"); // a lone comma is the decimal point
        EXPECT_FALSE(InputRefused(&e));
    }
    {
        FloatEdit e;
        QGuiApplication::clipboard()->setText("12,5");
        e.PasteFiltered();
        EXPECT_DOUBLE_EQ(e.Value(), 12.5);
        QGuiApplication::clipboard()->setText("-1.5.7x-2");
        FloatEdit f;
        f.SetValue(3);
        f.selectAll();
        f.PasteFiltered(); // a paste that would lose characters is refused whole
        EXPECT_EQ(f.text(), "3");
        EXPECT_TRUE(InputRefused(&f));
        EXPECT_DOUBLE_EQ(f.Value(), 3);
        QGuiApplication::clipboard()->setText("1,234.5"); // grouping is not typed
        f.selectAll();
        f.PasteFiltered();
        EXPECT_EQ(f.text(), "3");
    }
    {
        FloatEdit e;
        Type(&e, "-3.2");
        EXPECT_FALSE(InputRefused(&e));
        Type(&e, ".");
        EXPECT_TRUE(InputRefused(&e)); // a second point, refused visibly
        Type(&e, "5");
        EXPECT_TRUE(InputRefused(&e)); // the next key taken does not hide it
        QTest::keyClick(&e, Qt::Key_Backspace);
        EXPECT_FALSE(InputRefused(&e)); // a correction does
        Type(&e, "5-");
        EXPECT_TRUE(InputRefused(&e));
        EXPECT_EQ(e.text(), "-3.25");
        e.selectAll();
        Type(&e, "+");
        EXPECT_EQ(e.text(), "+"); // a sign may replace a selection
    }
    {
        TJvValidateEdit e; // dfInteger
        Type(&e, "4.5");
        EXPECT_EQ(e.text(), "4.5"); // shown as typed, never 45
        EXPECT_FALSE(e.Refusal().isEmpty());
        e.SetValue(3.9);
        EXPECT_EQ(e.AsInteger(), 3);
        EXPECT_EQ(e.text(), "3");
    }
}

// What a user types into a number field, character by character: the
// field's text, its value, and whether a character was refused visibly
// (never dropped without a word).
TEST(ValidateEdit, TypedCharactersAreTakenOrRefusedVisibly)
{
    struct Case {
        QChar decimal, group;
        TJvValidateDisplayFormat format;
        bool minZero; // and no minus
        const char* typed;
        const char* shown;
        double value;
        bool refused; // any character refused
    } cases[] = {
        {'.', ',', dfFloat, false, "1,5", "1.5", 1.5, false},
        {'.', ',', dfFloat, false, "1,5e3x", "1.5e3", 1500, true},
        {'.', ',', dfFloat, false, "2e-3", "2e-3", 0.002, false},
        {'.', ',', dfFloat, false, "1ee2", "1e2", 100, true},
        {'.', ',', dfFloat, false, "e5", "5", 5, true},
        {'.', ',', dfFloat, false, "0,25", "0.25", 0.25, false},
        {'.', ',', dfFloat, false, "1,5,", "1.5", 1.5, true},
        {'.', ',', dfFloat, false, "1.5,", "1.5", 1.5, true},
        {',', '.', dfFloat, false, "1.5", "1,5", 1.5, false},
        {',', '.', dfFloat, false, "1,5", "1,5", 1.5, false},
        {',', '.', dfFloat, false, "1,5.", "1,5", 1.5, true},
        {'.', ',', dfInteger, true, "-5x9", "59", 59, true},
        {'.', ',', dfInteger, false, "-59", "-59", -59, false},
        {'.', ',', dfFloat, true, "-2", "2", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LocaleScope loc(c.decimal, c.group);
        TJvValidateEdit e;
        e.SetDisplayFormat(c.format);
        e.SetDecimalPlaces(c.format == dfFloat ? 4 : 0);
        e.SetTrimDecimals(true);
        if (c.minZero) {
            e.SetHasMinValue(true);
            e.SetMinValue(0);
            e.SetMinusAllowed(false);
            e.SetEditText(QString());
        }
        e.selectAll();
        bool refused = false;
        for (QChar ch : QString::fromLatin1(c.typed)) {
            Type(&e, QString(ch));
            refused = refused || InputRefused(&e);
        }
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown));
        EXPECT_DOUBLE_EQ(e.Value(), c.value);
        EXPECT_EQ(refused, c.refused);
        if (InputRefused(&e)) // the text is red while refused
            EXPECT_EQ(e.palette().color(QPalette::Text), QColor(Qt::red));
        LeaveFocus(&e);
        EXPECT_FALSE(InputRefused(&e));
        EXPECT_NE(e.palette().color(QPalette::Text), QColor(Qt::red));
        EXPECT_DOUBLE_EQ(e.Value(), c.value);
    }
}

// A decimal point typed into a whole-number field is shown as typed and the
// field refuses the text, also once it is left: the digits never join
// ("96,5" is never 965). A second decimal point is refused as typed.
TEST(ValidateEdit, AWholeNumberFieldShowsATypedDecimalPointAndRefusesIt)
{
    for (const QChar decimal : {QChar('.'), QChar(',')}) {
        for (const char* typed : {"96,5", "96.5"}) {
            SCOPED_TRACE(std::string(typed) + " with the decimal separator " + QString(decimal).toStdString());
            LocaleScope loc(decimal, decimal == QLatin1Char('.') ? QChar(',') : QChar('.'));
            TJvValidateEdit e;
            e.SetDisplayFormat(dfInteger);
            e.SetHasMaxValue(true);
            e.SetMaxValue(10000);
            e.SetValue(96);
            e.selectAll();
            Type(&e, QString::fromLatin1(typed));
            EXPECT_EQ(e.text(), QString::fromLatin1(typed));
            EXPECT_TRUE(e.Refusal().contains(QLatin1String("whole"))) << e.Refusal().toStdString();
            Type(&e, ",");
            EXPECT_TRUE(InputRefused(&e));
            EXPECT_EQ(e.text(), QString::fromLatin1(typed));
            LeaveFocus(&e);
            EXPECT_EQ(e.text(), QString::fromLatin1(typed));
            EXPECT_FALSE(e.Refusal().isEmpty());
        }
    }
}

// Escape gives back the last accepted text; with nothing changed it goes on
// to the dialog, which closes.
TEST(ValidateEdit, EscapeWithAnUnchangedTextCancelsTheDialog)
{
    QDialog dlg;
    auto* e = new FloatEdit;
    e->setParent(&dlg);
    e->SetValue(2);
    dlg.show();
    dlg.activateWindow();
    e->setFocus();
    bool rejected = false;
    QObject::connect(&dlg, &QDialog::rejected, [&] { rejected = true; });
    QTest::keyClicks(e, "7");
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_EQ(e->text(), "2");
    EXPECT_FALSE(rejected);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(e, Qt::Key_Escape);
    EXPECT_TRUE(rejected);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(ValidateEdit, CommaLocaleKeepsDecimals)
{
    LocaleScope loc(',', '.');
    // The keypad's decimal key types the user's separator.
    {
        FloatEdit e;
        Type(&e, "0");
        QKeyEvent keypadDot(QEvent::KeyPress, Qt::Key_Period, Qt::KeypadModifier, ".");
        QApplication::sendEvent(&e, &keypadDot);
        Type(&e, "75");
        EXPECT_EQ(e.text(), "0,75");
        LeaveFocus(&e);
        EXPECT_DOUBLE_EQ(e.Value(), 0.75);
    }
    // 0.25 typed or set as text is a quarter, never 25.
    {
        FloatEdit e;
        Type(&e, "0.25");
        EXPECT_EQ(e.text(), "0,25");
        LeaveFocus(&e);
        EXPECT_DOUBLE_EQ(e.Value(), 0.25);
    }
    {
        FloatEdit e;
        e.SetEditText("0.25");
        EXPECT_DOUBLE_EQ(e.Value(), 0.25);
        EXPECT_EQ(e.text(), "0,25");
        QGuiApplication::clipboard()->setText("0.25");
        FloatEdit p;
        p.PasteFiltered();
        EXPECT_DOUBLE_EQ(p.Value(), 0.25);
    }
    // A '.' beside the user's separator is a thousands separator.
    {
        FloatEdit e;
        e.SetEditText("1.234,5");
        EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
    }
    {
        FloatEdit e;
        e.SetValue(0.25);
        EXPECT_EQ(e.text(), "0,25");
        e.SetValue(1234.5);
        EXPECT_EQ(e.text(), "1234,5"); // no grouping the rule would read as a decimal point
        LeaveFocus(&e);
        EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
    }
}

// A shown number edited in place is the number the field then shows: the
// field shows no thousands separator that the rule for typed numbers takes
// for the decimal point ('.' or ','), in either locale; a separator the rule
// never reads as one (a blank) is still shown.
TEST(ValidateEdit, NoShownGroupingIsReadAsADecimalPoint)
{
    struct Case {
        QChar decimal, group;
        const char* shown200000; // 200000 as shown
        const char* edited;      // its first three digits typed over with 150
        const char* shown1234;   // 1234 with ",5" typed at its end, left
    } cases[] = {
        {'.', ',', "200000", "150000", "1234.5"},
        {',', '.', "200000", "150000", "1234,5"},
        {',', ' ', "200 000", "150 000", "1 234,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "decimal " << char(c.decimal.unicode()) << " group '"
                                        << char(c.group.unicode()) << "'");
        LocaleScope loc(c.decimal, c.group);
        {
            FloatEdit e;
            e.SetValue(200000);
            EXPECT_EQ(e.text(), c.shown200000);
            e.setSelection(0, 3);
            Type(&e, "150");
            EXPECT_EQ(e.text(), c.edited);
            LeaveFocus(&e);
            EXPECT_EQ(e.text(), c.edited);
            EXPECT_DOUBLE_EQ(e.Value(), 150000);
        }
        {
            // A digit typed at the end of a shown 1000 is taken.
            FloatEdit e;
            e.SetValue(1000);
            e.end(false);
            Type(&e, "5");
            EXPECT_FALSE(InputRefused(&e));
            LeaveFocus(&e);
            EXPECT_DOUBLE_EQ(e.Value(), 10005);
        }
        {
            // The last digit of 2000 deleted leaves 200.
            FloatEdit e;
            e.SetValue(2000);
            e.end(false);
            Key(&e, Qt::Key_Backspace);
            LeaveFocus(&e);
            EXPECT_DOUBLE_EQ(e.Value(), 200);
        }
        {
            FloatEdit e;
            e.SetValue(1234);
            e.end(false);
            Type(&e, ",5");
            LeaveFocus(&e);
            EXPECT_DOUBLE_EQ(e.Value(), 1234.5);
            EXPECT_EQ(e.text(), c.shown1234);
        }
    }
}

TEST(ValidateEdit, DisplayText)
{
    LocaleScope loc('.', ',');
    struct Case {
        int decimals;
        bool trim;
        double value;
        const char* shown;
    } cases[] = {
        {4, true, 2.5, "2.5"},     {4, true, 3, "3"},         {4, false, 2.5, "2.5000"},
        {2, false, 1234.5, "1234.50"}, {2, true, -0.001, "-0.001"}, {2, true, 0.126, "0.126"},
        {9, true, 0.000000001, "0.000000001"}, {2, false, 0.1 + 0.2, "0.30"},
    };
    for (const Case& c : cases) {
        FloatEdit e(c.decimals, c.trim);
        e.SetValue(c.value);
        EXPECT_EQ(e.text(), c.shown) << c.value;
    }
    FloatEdit e;
    e.SetDisplaySuffix(" in");
    e.SetValue(1.5);
    EXPECT_EQ(e.text(), "1.5 in");
    EXPECT_EQ(e.EditText(), "1.5");
    e.SetEditText("2.25 in");
    EXPECT_DOUBLE_EQ(e.Value(), 2.25);

    TJvValidateEdit g;
    g.SetDisplayFormat(dfFloatGeneral);
    g.SetDecimalPlaces(5);
    g.SetValue(3.14159265);
    EXPECT_EQ(g.text(), "3.14159265");
    g.SetValue(2.5);
    EXPECT_EQ(g.text(), "2.5");
}

// A value the program puts into a decimal field (a stored position, a depth
// of the log, a length converted to centimetres) is shown with every digit
// it holds, however few places the field shows: OK on the dialog as it opens
// applies the value it was given, and a bound equal to it is no refusal.
TEST(DecimalFields, AValueSetByTheProgramIsShownAndAppliedDigitForDigit)
{
    struct Case {
        int decimals;
        double value;
        const char* dotShown;
    } cases[] = {
        {2, 12.345, "12.345"},       {4, -327.47397, "-327.47397"}, {2, 0.0625, "0.0625"},
        {2, 1.5, "1.50"},            {0, 2.54 * 7.1 / 2.54, "7.1"},  {1, 1e-7, "0.0000001"},
        {2, 200000.125, "200000.125"},
    };
    for (QChar decimal : {QLatin1Char('.'), QLatin1Char(',')}) {
        LocaleScope loc(decimal, decimal == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.'));
        for (const Case& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1 with %2 places, decimal '%3'").arg(c.value).arg(c.decimals).arg(decimal).toStdString());
            const QString shown = QString::fromLatin1(c.dotShown).replace(QLatin1Char('.'), decimal);
            QDialog dlg;
            auto* edit = new TJvValidateEdit(&dlg);
            edit->SetDisplayFormat(dfFloat);
            edit->SetDecimalPlaces(c.decimals);
            edit->SetHasMinValue(true);
            edit->SetMinValue(c.value); // the bound is the value itself
            edit->SetValue(c.value);
            auto* box = new TRealSpinBox(&dlg);
            box->setDecimals(c.decimals);
            box->setRange(c.value, 1e9);
            box->setValue(c.value);
            dlg.show();
            EXPECT_EQ(edit->text(), shown);
            EXPECT_EQ(box->text(), shown);
            // Entered and left without a key: the same value, no refusal.
            for (QWidget* field : {static_cast<QWidget*>(edit), static_cast<QWidget*>(box)}) {
                QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
                QApplication::sendEvent(field, &in);
                LeaveFocus(field);
            }
            EXPECT_NEAR(edit->Value(), c.value, 1e-15 * std::max(1.0, std::abs(c.value)));
            EXPECT_TRUE(edit->Refusal().isEmpty()) << edit->Refusal().toStdString();
            EXPECT_EQ(edit->text(), shown);
            EXPECT_NEAR(box->value(), c.value, 1e-15 * std::max(1.0, std::abs(c.value)));
            EXPECT_TRUE(box->Refusal().isEmpty()) << box->Refusal().toStdString();
            EXPECT_EQ(box->text(), shown);
        }
    }
}

// The places of a spin box are the least it shows: set before or after the
// value, they never round what it holds. A user types as many places as the
// field shows, or as the value it holds has, so that it can be edited digit
// by digit; one more is refused as typed.
TEST(DecimalFields, ASpinBoxsPlacesNeverRoundWhatItHolds)
{
    LocaleScope loc('.', ',');
    QDialog dlg;
    auto* box = new TRealSpinBox(&dlg);
    box->setRange(-1000, 1000);
    box->setValue(3.14159);
    box->setDecimals(1);
    EXPECT_EQ(box->decimals(), 1);
    EXPECT_EQ(box->text(), "3.14159");
    auto* other = new QLineEdit(&dlg);
    other->move(0, 40);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg, 2000));
    const auto type = [&](const char* keys) {
        box->setFocus();
        box->selectAll();
        bool refused = false;
        for (const char* k = keys; *k; ++k) {
            QTest::keyClick(box, *k);
            refused = refused || InputRefused(box);
        }
        QTest::keyClick(box, Qt::Key_Tab);
        LeaveFocus(box);
        return refused;
    };
    EXPECT_FALSE(type("3,14158"));
    EXPECT_EQ(box->text(), "3.14158");
    EXPECT_DOUBLE_EQ(box->value(), 3.14158);
    box->setValue(2);
    EXPECT_EQ(box->text(), "2.0");
    EXPECT_TRUE(type("1,23"));
    EXPECT_EQ(box->text(), "1.2");
    EXPECT_DOUBLE_EQ(box->value(), 1.2);
}

// The limits hold what the program sets; what the user types or pastes is
// never turned into a limit: beyond one it stays as typed, red, and the
// field says why, naming its bounds (the dialogs' OK refuses it). So does a
// field the user emptied.
TEST(ValidateEdit, LimitsHoldWhatIsSetAndRefuseWhatIsTyped)
{
    LocaleScope loc('.', ',');
    FloatEdit e;
    e.SetHasMaxValue(true);
    e.SetMaxValue(8.5);
    e.SetHasMinValue(true);
    e.SetMinValue(0.25);
    EXPECT_EQ(e.text(), "0.25"); // an empty edit below the minimum takes it
    EXPECT_TRUE(e.Refusal().isEmpty());
    int changes = 0;
    e.OnValueChanged = [&] { ++changes; };
    const auto typedAndLeft = [&e](const char* text) {
        e.selectAll();
        Type(&e, QString::fromLatin1(text));
        LeaveFocus(&e);
    };
    for (const char* beyond : {"12", "0"}) {
        SCOPED_TRACE(beyond);
        typedAndLeft(beyond);
        EXPECT_EQ(e.text(), QString::fromLatin1(beyond)); // never the limit
        EXPECT_TRUE(InputRefused(&e));
        EXPECT_TRUE(e.Refusal().contains(QStringLiteral("from 0.25 to 8.5"))) << e.Refusal().toStdString();
    }
    EXPECT_EQ(changes, 0);

    typedAndLeft("3");
    EXPECT_FALSE(InputRefused(&e));
    EXPECT_TRUE(e.Refusal().isEmpty());
    EXPECT_DOUBLE_EQ(e.Value(), 3);
    EXPECT_EQ(changes, 1);

    QGuiApplication::clipboard()->setText("99");
    e.selectAll();
    e.PasteFiltered();
    EXPECT_EQ(e.text(), "99");
    EXPECT_TRUE(InputRefused(&e));
    EXPECT_FALSE(e.Refusal().isEmpty());

    e.selectAll();
    Key(&e, Qt::Key_Backspace);
    LeaveFocus(&e);
    EXPECT_EQ(e.text(), "");
    EXPECT_TRUE(e.Refusal().contains(QStringLiteral("empty"))) << e.Refusal().toStdString();

    e.SetValue(-4); // set by the program: held to the limit
    EXPECT_DOUBLE_EQ(e.Value(), 0.25);
    EXPECT_TRUE(e.Refusal().isEmpty());
}

TEST(ValidateEdit, EmptyValueChangeAndEscape)
{
    FloatEdit e;
    EXPECT_DOUBLE_EQ(e.Value(), 0);
    int changes = 0;
    e.OnValueChanged = [&] { ++changes; };
    e.SetValue(2);
    EXPECT_EQ(changes, 1);
    e.SetValue(2); // same text: no notification
    EXPECT_EQ(changes, 1);
    Type(&e, "7");
    EXPECT_EQ(e.text(), "27");
    Key(&e, Qt::Key_Escape);
    EXPECT_EQ(e.text(), "2");
    EXPECT_EQ(e.selectedText(), "2");
    LeaveFocus(&e);
    EXPECT_DOUBLE_EQ(e.Value(), 2);
    EXPECT_EQ(changes, 1);
    e.SetEditText("");
    EXPECT_DOUBLE_EQ(e.Value(), 0);
    EXPECT_EQ(changes, 2);
}

// The one rule for typed numbers, in a '.' and a ',' locale: no grouping,
// a lone '.' or ',' is the decimal point.
TEST(TypedNumbers, LoneSeparatorIsTheDecimalPoint)
{
    struct Case {
        QChar decimal, group;
        const char* text;
        bool reads;
        double value;
    } cases[] = {
        {'.', ',', "11,5", true, 11.5},   {'.', ',', "11.5", true, 11.5},   {'.', ',', "0,5", true, 0.5},
        {'.', ',', "1,234.5", false, 0},  {'.', ',', "1,234,5", false, 0}, {'.', ',', "1.2.3", false, 0},
        {'.', ',', "-2,25", true, -2.25}, {'.', ',', "12", true, 12},
        {',', '.', "11,5", true, 11.5},   {',', '.', "11.5", true, 11.5},   {',', '.', "1.234,5", false, 0},
        {',', ' ', "1 234", false, 0},    {'.', ',', "1,5x", false, 0},    {'.', ',', "", false, 0},
        {',', '.', "0.25", true, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LocaleScope loc(c.decimal, c.group);
        double v = -1;
        EXPECT_EQ(plat::UserLocale::current().parseTyped(QString::fromLatin1(c.text), v), c.reads);
        if (c.reads)
            EXPECT_DOUBLE_EQ(v, c.value);
    }
}

// The real-number spin box of the dialogs: typed keys, as a user types them
// into a selected field, and the value it takes when the field is left.
TEST(RealSpinBox, TypedCommaIsADecimalAndOtherCharactersAreRefused)
{
    struct Case {
        QChar decimal, group;
        double minimum;
        const char* typed;
        const char* shown;
        double value;
        bool refused;
        bool keptRed = false; // left as typed, beyond the bounds
    } cases[] = {
        {'.', ',', 0, "11,5", "11.5", 11.5, false},
        {'.', ',', 0, "0,5", "0.5", 0.5, false},
        {'.', ',', 0, "1,5e2x", "1.5e2", 150, true},
        {'.', ',', 0, "1e4", "1e4", 0, true, true},
        {'.', ',', 0, "1,2,3", "1.23", 1.23, true},
        {'.', ',', 0, "-4", "-4", 0, true, true},
        {'.', ',', -10, "-4,5", "-4.5", -4.5, false},
        {',', '.', 0, "11.5", "11,5", 11.5, false},
        {',', '.', 0, "11,5", "11,5", 11.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LocaleScope loc(c.decimal, c.group);
        QDialog dlg;
        auto* box = new TRealSpinBox(&dlg);
        box->setDecimals(6);
        box->setRange(c.minimum, 1000);
        box->setValue(2);
        auto* other = new QLineEdit(&dlg);
        other->move(0, 40);
        dlg.show();
        dlg.activateWindow();
        box->setFocus();
        box->selectAll();
        bool refused = false;
        for (QChar ch : QString::fromLatin1(c.typed)) {
            QTest::keyClick(box, char(ch.unicode()));
            refused = refused || InputRefused(box);
        }
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(refused, c.refused);
        QTest::keyClick(box, Qt::Key_Tab);
        LeaveFocus(box);
        if (!c.keptRed) { // a text kept red is refused by OK, whatever the box held
            EXPECT_DOUBLE_EQ(box->value(), c.value);
        }
        // The red goes when the field is left with a number it takes; a
        // number beyond its bounds stays as typed, red, and is refused.
        EXPECT_EQ(InputRefused(box), c.keptRed);
        if (c.keptRed) {
            EXPECT_EQ(box->text(), QString::fromLatin1(c.shown));
        }
        EXPECT_EQ(box->Refusal().isEmpty(), !c.keptRed) << box->Refusal().toStdString();
    }
}
