#pragma once
// The two body columns of a lithology data item: the pattern column and the
// description column.

#include "design/BodyColumn.h"
#include "design/BodyFields.h"

// The lithology pattern column (LITHOLOGY): each interval filled with the
// pattern of its keyword, optionally shaped by a curve into a profile.
class TldLithology : public TldBody {
public:
    explicit TldLithology(TDesignSection section = dsBody);

    bool border = true;                  // Border
    bool profile = false;                // PROFILE
    QString profileName;                 // PROFILENAME
    double profileLeftValue = 0.0;       // PROFILELEFTVAL
    double profileRightValue = 100.0;    // PROFILERIGHTVAL
    bool profileLeftToRight = true;      // PROFILELEFT2RIGHT

    QString ElementName() const override { return QStringLiteral("LITHOLOGY"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldLithology>> Fields();

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};

// The lithology description column (DESCRIPTION): per interval a line of its
// depths, keyword and description as the flags select.
class TldDescription : public TldBody {
public:
    explicit TldDescription(TDesignSection section = dsBody);

    bool border = true;            // Border
    TFontSpec font;                // FONT, from the item font
    int alignment = 0;             // ALIGN: 0 left, 1 centred, 2 right
    double margin = 0.0;           // MARGINS, inches
    bool offsetDescriptions = true; // AUTO
    bool moveUp = false;           // MOVE
    bool plotKeyword = true;       // PLOTKEYWORD
    bool keywordColon = true;      // PLOTKEYWORDCOLORN
    bool plotDescription = true;   // PLOTDESCRIPTION
    bool intervalDividers = true;  // PLOTLINE
    bool parentheses = false;      // PLOTPARENS
    bool positiveDepth = false;    // ABSOLUTE
    bool elevation = false;        // ELEVATION
    bool newLine = false;          // NEWLINE
    bool top = false;              // TOP
    bool base = false;             // BASE
    QString prefix = QStringLiteral("(");    // PREFIX
    QString separator = QStringLiteral(","); // SEPARATOR
    QString postfix = QStringLiteral(")");   // POSTFIX
    int decimals = 0;              // DECIMALS
    bool thousands = true;         // THOUSANDS

    QString ElementName() const override { return QStringLiteral("DESCRIPTION"); }
    void Draw(plat::Canvas& canvas, const plat::Rect& rect) const override;
    QVariant FieldValue(QStringView key) const override;
    static std::span<const TFieldDef<TldDescription>> Fields();
    // The sample text of the placeholder ("Keyword: Description" with the
    // defaults).
    QString SampleText() const;

protected:
    void SaveChildren(QDomElement& element) const override;
    void LoadChild(const QDomElement& child) override;
};
