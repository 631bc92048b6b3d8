#pragma once
// The setup dialog shared by every design entity: pages of controls loaded
// from the entity, an "&Apply" button that validates the controls in order
// and stores them only when all pass (the dialog stays open), "Close" and
// "Help". Lengths are shown in display units (inches or centimetres by
// UnitFactor). The location page places the entity by a rectangle, by a
// body column's left and right edges, or by a scale bar's x. The field
// page builds one control per row of the entity's field table and writes
// the rows back through the table.

#include "design/BodyFields.h"
#include "design/TldBase.h"
#include "foundation/Utils.h"
#include "foundation/ui/ColorButton.h"

#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QPushButton>
#include <functional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QFontDialog;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TJvValidateEdit;

// Limits what the user can type into an edit to `limit` characters. Text
// set by the program (a stored value) is shown and kept whole however long
// it is; the user may shorten it but not make it longer than the limit.
void SetTypingLimit(QLineEdit* edit, int limit);

// The font dialog of the font pickers: the scalable (TrueType) faces, their
// styles and sizes, the effects (strike-out, underline) and the font's
// colour, chosen from the named colours (a colour that has no name is
// offered as "Custom").
class TFontColorDialog : public QDialog {
public:
    TFontColorDialog(const QFont& font, plat::COLORREF color, QWidget* parent = nullptr);
    QFont selectedFont() const;
    plat::COLORREF selectedColor() const;
    QFontDialog* FontPanel = nullptr;
    QComboBox* ColorCmb = nullptr;

private:
    plat::COLORREF m_custom = 0;
};

// A "&Font" button with the font's colour button beside it; the two agree:
// the font dialog starts from the button's colour and an OK gives the button
// the chosen font's colour. The dialog lists scalable (TrueType) fonts only,
// with their effects.
class TFontPicker : public QWidget {
public:
    explicit TFontPicker(QWidget* parent = nullptr);
    TItemFont font() const;
    void setFont(const TItemFont& f);
    TColorBtn* colorButton() const { return m_color; }
    QPushButton* fontButton() const { return m_button; }
    // Runs the font dialog on the current font (nothing opens unattended);
    // true when it ended with OK.
    bool chooseFont();
    // Tests: replaces the font dialog (true = OK with the font changed).
    static void SetFontDialogRunner(std::function<bool(QFont&)> runner);

private:
    TItemFont m_font;
    QPushButton* m_button = nullptr;
    TColorBtn* m_color = nullptr;
    void showFont();
};

// The line-style picker: a raised panel ("LineBtn") holding a sample of the
// line ("LineImg"), hint "Select a line style and color.". A click runs the
// "Select Line Properties ..." dialog on the style (0 to 4), width (at least
// 1) and colour; they change only when it ends with OK, and the sample is
// redrawn either way. While pressed the panel looks lowered.
class TPenPicker : public QFrame {
public:
    explicit TPenPicker(QWidget* parent = nullptr);
    TPenRecord pen() const;
    void setPen(const TPenRecord& p);
    int style() const { return m_style; }
    int width() const { return m_width; }
    plat::COLORREF color() const { return m_colour; }
    QLabel* image() const { return m_image; }
    // LineImgClick: runs the dialog and redraws the sample; true on OK.
    bool EditLine();
    // Redraws the sample from the three values.
    void DrawSample();
    // Called after a change made through the dialog.
    std::function<void()> OnChange;

private:
    QLabel* m_image = nullptr;
    int m_style = 0;
    int m_width = 1;
    plat::COLORREF m_colour = 0;
};

// The eight fill swatches and a colour: swatch 1..8 stands for the stored
// brush styles 0, 5, 4, 6, 7, 2, 3, 1.
class TBrushPicker : public QWidget {
public:
    explicit TBrushPicker(QWidget* parent = nullptr);
    TBrushSpec brush() const;
    void setBrush(const TBrushSpec& b);
    static int SwatchOfStyle(int style); // 0 when the style is not 0..7
    static int StyleOfSwatch(int swatch); // -1 when the swatch is not 1..8

private:
    QComboBox* m_swatch = nullptr;
    TColorBtn* m_color = nullptr;
    std::uint8_t m_style = 0;
};

enum class TNameMode {
    None,     // no name edit (the kind stores no name, or edits it elsewhere)
    Optional, // "&Name", may be blank
    Required, // "&Name", "The Entity Name can't be blank."
};

enum class TSetupPlacement {
    Rect,       // left, top, right, bottom (header and footer items)
    Points,     // left, top, right, bottom as given, not checked (lines, texts)
    BodyColumn, // left and right; the column keeps its vertical extent
    Own,        // the kind's dialog builds its own position edits (a scale
                // bar's x, a text's anchor)
};

// The name edit of the location page edits ENTNAME; the field page does
// not repeat it.
bool KeyIsOwnedByBase(const QString& key);
// The caption of a field's control: a few known keys by name, the others
// as their key in words.
QString FieldCaption(const QString& key);
// Adds a field's control to a form under its caption (a check box carries it).
void AddFormRow(QFormLayout* form, const QString& key, QWidget* w);

class TEntitySetupDlg : public QDialog {
public:
    TEntitySetupDlg(TldBase& entity, const QString& caption, TSetupPlacement placement, TNameMode name,
                    QWidget* parent = nullptr);

    TldBase& entity() const { return m_entity; }
    // True once an Apply succeeded.
    bool result() const { return m_result; }
    // Validates every control in order; at the first failure warns, focuses
    // the control and stores nothing. Otherwise stores and returns true.
    bool Apply();

    // A page of the dialog by its title, added when missing.
    QFormLayout* Page(const QString& title);
    QTabWidget* pages() const { return m_pages; }
    // The control of a field (by its key) or of a location edit ("LEFT",
    // "TOP", "RIGHT", "BOTTOM", "BARX"), "ENTNAME" for the name edit.
    QWidget* Control(const QString& key) const { return m_controls.value(key.toUpper()); }
    void AddControl(const QString& key, QWidget* w);

    // A check run by Apply in the order added: false after its warning.
    void AddCheck(std::function<bool()> check) { m_checks.push_back(std::move(check)); }
    // A step run by Apply after every check passed.
    void AddStore(std::function<void()> store) { m_stores.push_back(std::move(store)); }
    // Steps run after the stores (placement, fonts remembered).
    void AddAfterStore(std::function<void()> step) { m_after.push_back(std::move(step)); }

    // A refused Apply: the warning through the message routine, then the
    // page that holds the control comes forward and the control takes the
    // focus (with its text selected when asked). Returns false.
    static bool Refuse(QWidget* control, const QString& text, bool selectText = true);
    // The page that holds the control comes forward and the control takes
    // the focus (with its text selected when asked).
    static void FocusOnPage(QWidget* control, bool selectText = true);

    // Lengths between inches and display units.
    static double ToDisplay(double inches);
    static double FromDisplay(double shown);
    // A validating float edit with the given decimals and minimum 0.
    static TJvValidateEdit* LengthEdit(int decimals = 4);
    // Loads a position or length edit with a length in inches. A length on
    // a whole screen pixel (where the mouse placed or moved the item) is
    // shown as a user types it, at the edit's places, as long as that text
    // falls on the same pixel; any other length (read from a design, typed)
    // is shown with every digit it holds.
    static void ShowLength(TJvValidateEdit* edit, double inches);
    static TJvValidateEdit* FloatEdit(int decimals = 9);

    // Position bounds in display units from the designer's page (the page
    // of the settings in force until the designer has set it; 0, no
    // maximum, without a page): a horizontal position may be at most one
    // and a half page widths, a vertical one of a header or footer item at
    // most the height of its area.
    static double HorzPositionMax();
    static double VertPositionMax(TDesignSection section);
    // Gives an edit the horizontal maximum, or the vertical one of the
    // edited entity's section.
    static void BoundHorizontal(TJvValidateEdit* edit);
    // A position edit's upper bound: max, or where there is none (max not
    // above 0) the farthest location the design reader takes.
    static void SetEdgeMaximum(TJvValidateEdit* edit, double max);
    void BoundVertical(TJvValidateEdit* edit) const;
    // After the stores of Apply: the entity's location from the position
    // edits given (display units; the others keep their value) and its
    // bounds from the location.
    void StoreLocation(TJvValidateEdit* left, TJvValidateEdit* top, TJvValidateEdit* right, TJvValidateEdit* bottom);

    // A name edit: at most 60 characters, hint "ID for this entity.",
    // trimmed when left.
    static QLineEdit* NameEdit();
    // EditExit: leading and trailing blanks go when the focus leaves the
    // edit; keepCaret keeps the caret where it was.
    static void TrimOnExit(QLineEdit* edit, bool keepCaret = false);

    // After every Apply the picker's font becomes the font of new items.
    void RememberItemFont(TFontPicker* picker);

    // The help topic shown by "Help" (the form's help context).
    int helpTopic() const { return m_helpTopic; }
    void setHelpTopic(int topic) { m_helpTopic = topic; }
    // HelpBtnClick.
    void ShowHelp() const;

    // Puts the dialog beside the edited entity on the screen (on show).
    void PlaceBesideEntity();

    // The "Grid" page: the value grid (divisions of the scale; with a
    // logarithmic switch its divisions are off while it is checked) and the
    // depth grid (depth units), each with its major and minor lines.
    void AddValueGrid(THorzGrid& grid, QCheckBox* logarithmic = nullptr);
    void AddDepthGrid(TVertGrid& grid);

    // One control per row of a field table on the page, skipping the keys
    // given (which the dialog edits with controls of its own). Element rows
    // that have no control here (grids, legends) are kept as they are.
    template <class T>
    void AddFieldTable(T& obj, std::span<const TFieldDef<T>> table, const QString& pageTitle,
                       const QStringList& skip = {});

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BuildLocation(TSetupPlacement placement, TNameMode name);
    void BuildName(QFormLayout* form, bool required);
    QWidget* FieldControl(TFieldKind kind, int lo, int hi, const QString& key);
    // Loads and reads back the scalar value of a field control.
    static void SetControlValue(QWidget* w, TFieldKind kind, const QVariant& v);
    static QVariant ControlValue(QWidget* w, TFieldKind kind);

    TldBase& m_entity;
    bool m_result = false;
    int m_helpTopic = 0;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_controls;
    std::vector<std::function<bool()>> m_checks;
    std::vector<std::function<void()>> m_stores;
    std::vector<std::function<void()>> m_after;
};

template <class T>
void TEntitySetupDlg::AddFieldTable(T& obj, std::span<const TFieldDef<T>> table, const QString& pageTitle,
                                    const QStringList& skip)
{
    using namespace bodyfields;
    QFormLayout* form = Page(pageTitle);
    for (const TFieldDef<T>& def : table) {
        const QString key = QString::fromUtf16(def.key);
        if (skip.contains(key, Qt::CaseInsensitive) || KeyIsOwnedByBase(key))
            continue;
        if (def.kind == TFieldKind::HorzGrid) {
            AddValueGrid(Ref<T, THorzGrid>(obj, def));
            continue;
        }
        if (def.kind == TFieldKind::VertGrid) {
            AddDepthGrid(Ref<T, TVertGrid>(obj, def));
            continue;
        }
        QWidget* w = FieldControl(def.kind, def.lo, def.hi, key);
        if (!w)
            continue;
        AddControl(key, w);
        AddFormRow(form, key, w);
        const TFieldDef<T> d = def;
        T* o = &obj;
        switch (def.kind) {
        case TFieldKind::Pen:
            static_cast<TPenPicker*>(w)->setPen(Get<T, TPenRecord>(obj, def));
            AddStore([o, d, w] { Ref<T, TPenRecord>(*o, d) = static_cast<TPenPicker*>(w)->pen(); });
            break;
        case TFieldKind::Brush:
            static_cast<TBrushPicker*>(w)->setBrush(Get<T, TBrushSpec>(obj, def));
            AddStore([o, d, w] { Ref<T, TBrushSpec>(*o, d) = static_cast<TBrushPicker*>(w)->brush(); });
            break;
        case TFieldKind::Font:
            static_cast<TFontPicker*>(w)->setFont(Get<T, TFontSpec>(obj, def));
            AddStore([o, d, w] { Ref<T, TFontSpec>(*o, d) = static_cast<TFontPicker*>(w)->font(); });
            break;
        case TFieldKind::Color:
        case TFieldKind::ColorInt:
            static_cast<TColorBtn*>(w)->setColor(Get<T, plat::COLORREF>(obj, def));
            AddStore([o, d, w] { Ref<T, plat::COLORREF>(*o, d) = static_cast<TColorBtn*>(w)->color(); });
            break;
        case TFieldKind::Bool:
            SetControlValue(w, d.kind, Get<T, bool>(obj, def));
            AddStore([o, d, w] { Ref<T, bool>(*o, d) = ControlValue(w, d.kind).toBool(); });
            break;
        case TFieldKind::Int:
            SetControlValue(w, d.kind, Get<T, int>(obj, def));
            AddStore([o, d, w] { Ref<T, int>(*o, d) = qvariant_cast<int>(ControlValue(w, d.kind)); });
            break;
        case TFieldKind::Byte:
        case TFieldKind::TextOptions:
            SetControlValue(w, d.kind, int(Get<T, std::uint8_t>(obj, def)));
            AddStore([o, d, w] { Ref<T, std::uint8_t>(*o, d) = std::uint8_t(qvariant_cast<int>(ControlValue(w, d.kind))); });
            break;
        case TFieldKind::Flags32:
            SetControlValue(w, d.kind, qlonglong(Get<T, std::int64_t>(obj, def)));
            AddStore([o, d, w] { Ref<T, std::int64_t>(*o, d) = qvariant_cast<qlonglong>(ControlValue(w, d.kind)); });
            break;
        case TFieldKind::Float:
            SetControlValue(w, d.kind, Get<T, double>(obj, def));
            AddStore([o, d, w] { Ref<T, double>(*o, d) = qvariant_cast<double>(ControlValue(w, d.kind)); });
            break;
        case TFieldKind::Text:
        case TFieldKind::LineText:
            SetControlValue(w, d.kind, Get<T, QString>(obj, def));
            AddStore([o, d, w] { Ref<T, QString>(*o, d) = ControlValue(w, d.kind).toString(); });
            break;
        default:
            break;
        }
    }
}

