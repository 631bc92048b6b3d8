#pragma once
// The page-layout program's small modal dialogs: page setup, the options of
// the bitmap, JPEG and PNG exports, the library files, the configuration of
// undo and the grid, the about box, the layer choice, and the pen and fill
// frames with the rectangle and line dialogs. Each entry function shows its
// form modally and returns true on OK.

#include "platform/Gdi.h"
#include "foundation/HelpPages.h"
#include "pagelayout/QWPageOutput.h"

#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class TRealSpinBox;
struct TPatternFill;

namespace qw {

class TQWGObject;
class TQWLine;
class TQWPage;

bool EditPageSetup(int& xRes, int& yRes, int& horzOffset, int& vertOffset, int& pageWidth, int& pageHeight,
                   int& printWidth, int& printHeight, int& units);
bool ExportBitmapOptions(QString& fileName, int& pixelFormat, int& resolution);
bool ExportJpegOptions(QString& fileName, int& imageFormat, int& resolution, int& quality);
bool ExportPngOptions(QString& fileName, int& compression, bool& progressive, bool& transparent,
                      plat::COLORREF& transparentColor, int& resolution);
// Whether a picture export of `kind` may write under the name a user gave
// (a name without a folder lies in `folder`, beside the document): the name
// the export writes passes SaveTargetAccepted, so a folder, a device, a
// pipe and a file the program may not write are refused by name and a file
// there is replaced only after Yes to the question naming it. The options
// dialogs ask this when OK takes their File Name and stay open when it
// says no; the export asks it for a name no dialog checked.
bool ExportTargetAccepted(const QString& typed, const QString& folder, TExportKind kind);
bool EditProgramFiles();
bool EditConfiguration();
void ShowAbout();
// "Select a Layer": the chosen index, -1 when cancelled or none chosen.
int SelectLayer(const QStringList& names, int preselected);

// The list entry of the bitmap dialog for a pixel format (1 to 7; any other
// gives the 32-bit entry) and the pixel format of an entry.
int BitmapListIndex(int pixelFormat);
int BitmapPixelFormat(int listIndex);

// The pattern picker the fill frame's "Select" button opens; installed by
// the program (the log designer's picker). Without one the button says the
// picker is not available.
using TPatternPicker = std::function<bool(QString& file, TPatternFill& fill)>;
void SetPatternPicker(TPatternPicker picker);

// The page-setup form: the nine values and their fields.
// Help topics of the dialogs of this unit.
constexpr int kBitmapOptionsHelp = HelpTopic(9508);
constexpr int kJpegOptionsHelp = HelpTopic(9509);
constexpr int kPngOptionsHelp = HelpTopic(9510);
constexpr int kPageSetupHelp = HelpTopic(9525);
constexpr int kConfigurationHelp = HelpTopic(9526);
constexpr int kProgramFilesHelp = HelpTopic(9527);
constexpr int kLineOptionsHelp = HelpTopic(9514);
constexpr int kPolylineOptionsHelp = HelpTopic(9516);
constexpr int kPolygonOptionsHelp = HelpTopic(9517);
constexpr int kRectangleOptionsHelp = HelpTopic(9518);
constexpr int kSelectLayerHelp = HelpTopic(9528);
constexpr int kAboutHelp = HelpTopic(9529);
constexpr int kLegendOptionsHelp = HelpTopic(9530);
// The page program's own contents page.
constexpr int kPageContentsHelp = HelpTopic(9500);
constexpr const char* kPageContentsPage = "pagenfold.html";
// Every help context the page program opens: its contents, the options
// dialogs of all object kinds (plots included) and the dialogs above. Each
// has a page of its own in the shipped Help folder.
QList<int> PageProgramHelpContexts();

// A length of `dots` at `resolution` dots per inch in inches (units 0) or
// centimetres (1), with the fewest decimals (up to maxDecimals) that give
// the same number of dots back.
double UnitValueOfDots(int dots, int resolution, int units, int maxDecimals);

class TPageSetupDlg : public QDialog {
public:
    TPageSetupDlg(QWidget* parent = nullptr);
    int XRes = 300, YRes = 300, HorzOffset = 75, VertOffset = 75, PageWidth = 2550, PageHeight = 3300;
    int Units = 0;
    TRealSpinBox* Horizontal;
    TRealSpinBox* Vertical;
    TRealSpinBox* Width;
    TRealSpinBox* Height;
    QLineEdit* PrintableWidth;
    QLineEdit* PrintableHeight;
    QRadioButton* Inches;
    QRadioButton* Centimetres;
    QPushButton* SelectPrinter;
    // Shows the values in the current unit.
    void ShowValues();
    // Takes the four editable fields back into the values.
    void TakeFields();
    // OK: a page a document could not hold is refused with the reason, and
    // the dialog stays open.
    void accept() override;

private:
    bool m_filling = false;
};

class TBitmapOptionsFrm : public QDialog {
public:
    TBitmapOptionsFrm(bool jpeg, QWidget* parent = nullptr);
    QLineEdit* FileName;
    QPushButton* Browse;
    QComboBox* ColorDepth;
    QSpinBox* Resolution;
    QSlider* Quality = nullptr;
    QLabel* QualityLabel = nullptr;
    QString Folder;
    void accept() override;

private:
    bool m_jpeg;
};

class TConfigFrm : public QDialog {
public:
    TConfigFrm(QWidget* parent = nullptr);
    QCheckBox* UndoEnabled;
    QSpinBox* Levels;
    QCheckBox* GridEnabled;
};

class TQWPgmFilesFrm : public QDialog {
public:
    TQWPgmFilesFrm(QWidget* parent = nullptr);
    QLineEdit* Patterns;
    QLineEdit* Symbols;
    QPushButton* ShowPatterns;
    QPushButton* ShowSymbols;
    // The libraries named when the dialog opened: they are taken as they
    // are; a library named anew is checked on OK.
    QString GivenPatterns, GivenSymbols;

    void accept() override;
};

class TSelectLayerFrm : public QDialog {
public:
    TSelectLayerFrm(QWidget* parent = nullptr);
    QComboBox* LayerCmb;
};

// The pen frame: colour, style ("Solid" to "None") and width.
class TPenOptions : public QWidget {
public:
    explicit TPenOptions(QWidget* parent = nullptr);
    void SetPen(plat::COLORREF color, int style, int width);
    void GetPen(plat::Pen& pen) const;
    plat::COLORREF Color = 0;
    QPushButton* ColorBtn;
    QComboBox* LineStyleCmb;
    QSpinBox* WidthEdit;
    QLabel* WidthLabel;

private:
    void LineStyleCmbChange();
};

// The fill frame: a stock brush or a library pattern.
class TBrushOptions : public QWidget {
public:
    explicit TBrushOptions(QWidget* parent = nullptr);
    void SetFill(int fillType, plat::COLORREF brushColor, plat::COLORREF backColor, plat::COLORREF foreColor,
                 int lineWidth, double density, int patternIndex, int brushStyle);
    void GetFill(int& fillType, plat::COLORREF& brushColor, plat::COLORREF& backColor, plat::COLORREF& foreColor,
                 int& lineWidth, double& density, int& patternIndex, int& brushStyle) const;
    QRadioButton* StockRb;
    QRadioButton* QWPatternRb;
    QPushButton* ColorBtn;
    QLabel* ColorLabel;
    QComboBox* BrushStyleCmb;
    QLabel* Preview;
    QPushButton* SelectQWPatBtn;
    plat::COLORREF BrushColor = 0;
    int PatternIndex = 1;
    plat::COLORREF ForeColor = 0;
    plat::COLORREF BackColor = 0xFFFFFF;
    double Density = 3.0;
    int LineWidth = 0;

    void ShowPatternPreview();
    void SelectQWPatBtnClick();

private:
    void BrushStyleCmbChange();
};

// "Rectangle Options" (rectangles and polygons) and the line dialog (lines
// and polylines): the frames and the layer list, with Apply and Close.
class TRectOptnsDlg : public QDialog {
public:
    TRectOptnsDlg(TQWGObject& object, QWidget* parent = nullptr) : TRectOptnsDlg(object, true, parent) {}
    TPenOptions* Pen;
    TBrushOptions* Fill = nullptr;
    QComboBox* LayerList;
    QPushButton* ApplyBtn;
    QPushButton* CloseBtn;
    void LoadFromObject();
    void StoreToObject();
    // The help topic of the object's kind.
    int HelpContext() const;

protected:
    TRectOptnsDlg(TQWGObject& object, bool withFill, QWidget* parent);

private:
    TQWGObject& m_object;
};
// The line dialog: the pen frame and the layer list only.
class TPenOptnsFrm : public TRectOptnsDlg {
public:
    TPenOptnsFrm(TQWGObject& line, QWidget* parent = nullptr) : TRectOptnsDlg(line, false, parent) {}
};

// The layers the options dialogs list (names and ids) and the redraw after
// Apply; installed by the page window.
struct TOptionsHost {
    std::function<QStringList()> LayerNames;
    std::function<QList<int>()> LayerIds;
    std::function<void(TQWGObject&)> DrawObject;
    std::function<void()> RedrawPage;
    // The window's page (its layers and units); none without a window.
    std::function<TQWPage*()> Page;
    std::function<int()> PageUnits; // 0 inches, 1 centimetres
    // Where a file name typed without a folder lies: the folder of the
    // window's document (TypedFileName); none without a window.
    std::function<QString()> DocumentFolder;
};
void SetOptionsHost(TOptionsHost host);
const TOptionsHost& OptionsHost();
// The page of the options host, or none.
TQWPage* OptionsHostPage();
// A file name typed into an options dialog's field, the link its object
// keeps: without a folder (or with a relative one) it is the file beside the
// window's document, as a link the document names is (plat::NamedFileIn),
// never one in the folder the program runs in; as typed without a window.
QString TypedBesideDocument(const QString& typed);
// Where the "..." button's file dialog of such a field starts: the typed
// file beside the document, or the document's folder for an empty field.
QString FileDialogStart(const QString& typed);
// What an options dialog's Apply shows: the page redrawn, then the object,
// which a new object needs since it is not on the page yet.
std::function<void()> RedrawPageAndObject(TQWGObject& object);

// The pen and fill frames shown with an object's pen and fill, and stored
// back into it.
void LoadPenFrame(TPenOptions& frame, const plat::Pen& pen);
void StorePenFrame(const TPenOptions& frame, plat::Pen& pen);
void LoadFillFrame(TBrushOptions& frame, const TQWGObject& object);
void StoreFillFrame(const TBrushOptions& frame, TQWGObject& object);

bool ShowRectOptions(const QString& caption, const QPoint& screenPoint, TQWGObject& object);
bool ShowLineOptions(const QString& caption, const QPoint& screenPoint, TQWGObject& line);
// The options dialog of an object kind (its slot 12); later kinds register
// theirs. Returns true on OK.
using TOptionsDialog = std::function<bool(TQWGObject& object, const QPoint& screenPoint)>;
void RegisterOptionsDialog(int typeId, TOptionsDialog dialog);
// Installs the slot-12 dispatch: the registered dialog of the object's kind,
// the built-in ones of rectangles, polygons, lines, polylines, rasters and
// world rasters, and for any other kind a message that its options are not
// available yet.
void InstallShapeOptionsEditor();

} // namespace qw
