/*
 * Provides entities that save and load through the hooks of TldBase. Each class writes its own
 * fields in SaveChildren and takes them back in LoadChild, one child element per call, so both
 * methods must use the same names. EntityClassesFixture makes the classes available by element
 * name for the length of a test. ScriptedResponder answers the platform's messages while it
 * exists, so that code which asks a question can run without a user.
 */
#pragma once
// Small entity classes for the design model's tests, registered under
// element names of their own so they never stand in for the program's
// classes.

#include "design/ColumnGrids.h"
#include "design/EntityFactory.h"
#include "design/TldBase.h"
#include "foundation/XmlNodes.h"
#include "platform/Responder.h"

#include <gtest/gtest.h>

namespace designtest {

// A header box with a pen and a fill (type 3).
class TestBox : public TldBase {
public:
    // The type is the one of a header rectangle, while the element name stays the test's own. Code
    // that goes by the type therefore treats this box as a header rectangle.
    TestBox(TDesignSection s = dsBody) : TldBase(s) { setType(etHeaderRectangle); }
    QString ElementName() const override { return QStringLiteral("TEST_BOX"); }
    TPenRecord pen = MakePen(0, 0, 1);
    double density = 1.5;
    bool failOnSave = false;

protected:
    void SaveChildren(QDomElement& e) const override
    {
        // Throws before any of the fields below is written, which lets a test see what a save that
        // breaks off in the middle leaves behind.
        if (failOnSave)
            throw EConvertError(QStringLiteral("disk full"));
        QDomElement p = XmlAddChild(e, QStringLiteral("PEN"));
        WriteXmlPen(pen, p);
        XmlAddBool(e, QStringLiteral("FILLBG"), m_fillBackground);
        QDomElement bg = XmlAddChild(e, QStringLiteral("BACKGROUND"));
        WriteXmlColor(m_background, bg);
        XmlAddFloat(e, QStringLiteral("DENSITY"), density);
    }
    // Children with other names are ignored, and a field whose child is absent keeps the value it
    // had.
    void LoadChild(const QDomElement& c) override
    {
        if (XmlNameIs(c, u"PEN"))
            ReadXmlPen(c, pen);
        else if (XmlNameIs(c, u"FILLBG"))
            m_fillBackground = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"BACKGROUND"))
            m_background = ReadXmlColor(c);
        else if (XmlNameIs(c, u"DENSITY"))
            density = StrToFloatStrict(c.text());
    }
};

// An edit text with a group (type 1).
class TestEditText : public TldBase {
public:
    TestEditText(TDesignSection s = dsBody) : TldBase(s) { setType(etEditText); }
    QString ElementName() const override { return QStringLiteral("TEST_EDIT"); }
    QString group = QStringLiteral("Default");
    // Compares the key without regard to case, so "group" finds the field as well; other keys go
    // on to the base class.
    QVariant FieldValue(QStringView key) const override
    {
        if (key.compare(u"GROUP", Qt::CaseInsensitive) == 0)
            return group;
        return TldBase::FieldValue(key);
    }

protected:
    void SaveChildren(QDomElement& e) const override { XmlAddText(e, QStringLiteral("GROUP"), group); }
    void LoadChild(const QDomElement& c) override
    {
        if (XmlNameIs(c, u"GROUP"))
            group = c.text();
    }
};

// A curve column (type 8) with its scale and grids.
class TestCurve : public TldBase {
public:
    TestCurve(TDesignSection s = dsBody) : TldBase(s) { setType(etCurve); }
    QString ElementName() const override { return QStringLiteral("TEST_CURVE"); }
    double minValue = 0;
    double maxValue = 100;
    bool trueDepth = false;
    int scale = 0;
    THorzGrid horz;
    TVertGrid vert;
    // Answers TRUEDEPTH and SCALE alone. MIN, MAX and the grids are saved and loaded but get no
    // answer here; their keys go to the base class.
    QVariant FieldValue(QStringView key) const override
    {
        if (key.compare(u"TRUEDEPTH", Qt::CaseInsensitive) == 0)
            return trueDepth;
        if (key.compare(u"SCALE", Qt::CaseInsensitive) == 0)
            return scale;
        return TldBase::FieldValue(key);
    }

protected:
    void SaveChildren(QDomElement& e) const override
    {
        XmlAddFloat(e, QStringLiteral("MIN"), minValue);
        XmlAddFloat(e, QStringLiteral("MAX"), maxValue);
        // On saving, the grids get the curve's element as parent and add their own elements to it.
        // On loading, each gets its own HORZGRID or VERTGRID element.
        horz.SaveToXML(e);
        vert.SaveToXML(e);
        XmlAddBool(e, QStringLiteral("TRUEDEPTH"), trueDepth);
        XmlAddInt(e, QStringLiteral("SCALE"), scale);
    }
    void LoadChild(const QDomElement& c) override
    {
        if (XmlNameIs(c, u"MIN"))
            minValue = StrToFloatStrict(c.text());
        else if (XmlNameIs(c, u"MAX"))
            maxValue = StrToFloatStrict(c.text());
        else if (XmlNameIs(c, u"HORZGRID"))
            horz.LoadFromXML(c);
        else if (XmlNameIs(c, u"VERTGRID"))
            vert.LoadFromXML(c);
        else if (XmlNameIs(c, u"TRUEDEPTH"))
            trueDepth = XmlTextToBool(c.text());
        else if (XmlNameIs(c, u"SCALE"))
            scale = XmlTextToInt(c.text());
    }
};

// A cross plot (type 24): no entity name of its own, two curve names.
class TestCross : public TldBase {
public:
    TestCross(TDesignSection s = dsBody) : TldBase(s) { setType(etCrossPlot); }
    QString ElementName() const override { return QStringLiteral("TEST_CROSS"); }
    QString curve1, curve2;
    // Returns two names even when they are empty, in the order of ENTNAME_1 and ENTNAME_2.
    QStringList CurveNames() const override { return {curve1, curve2}; }

protected:
    bool WritesEntityName() const override { return false; }
    void SaveChildren(QDomElement& e) const override
    {
        XmlAddText(e, QStringLiteral("ENTNAME_1"), curve1);
        XmlAddText(e, QStringLiteral("ENTNAME_2"), curve2);
    }
    void LoadChild(const QDomElement& c) override
    {
        if (XmlNameIs(c, u"ENTNAME_1"))
            curve1 = c.text();
        else if (XmlNameIs(c, u"ENTNAME_2"))
            curve2 = c.text();
    }
};

// Registers the test classes for one test.
class EntityClassesFixture : public ::testing::Test {
protected:
    // The names must equal those ElementName returns, or a saved entity could not be created again
    // from its element.
    void SetUp() override
    {
        RegisterEntityClassOf<TestBox>(QStringLiteral("TEST_BOX"), etHeaderRectangle);
        RegisterEntityClassOf<TestEditText>(QStringLiteral("TEST_EDIT"), etEditText);
        RegisterEntityClassOf<TestCurve>(QStringLiteral("TEST_CURVE"), etCurve);
        RegisterEntityClassOf<TestCross>(QStringLiteral("TEST_CROSS"), etCrossPlot);
    }
    // The registry outlives a single test, so the classes are taken out again. gtest runs this
    // even after a failed assertion in the test body.
    void TearDown() override
    {
        for (const char* n : {"TEST_BOX", "TEST_EDIT", "TEST_CURVE", "TEST_CROSS"})
            UnregisterEntityClass(QString::fromLatin1(n));
    }
};

// Answers with a fixed answer and keeps every message.
class ScriptedResponder : public plat::Responder {
public:
    // Takes over as the platform's responder at once. The destructor sets none instead of the
    // previous one, so keep one alive at a time.
    explicit ScriptedResponder(plat::Answer answer = plat::ansNone) : m_answer(answer) { plat::SetResponder(this); }
    ~ScriptedResponder() override { plat::SetResponder(nullptr); }
    plat::Answer ask(const plat::Message& m) override
    {
        messages.push_back(m);
        // ansNone means that nothing was scripted, and the message's own default answer is given.
        return m_answer == plat::ansNone ? m.defaultAnswer : m_answer;
    }
    std::vector<plat::Message> messages;

private:
    plat::Answer m_answer;
};

} // namespace designtest
