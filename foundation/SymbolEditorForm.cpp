/*
 * Edits one symbol record of a library in a modal dialog. The segments sit in a list at ten times
 * the symbol's units; drawing in the cell appends to it, and the undo, clear and import buttons
 * change it. After a change, Changed() redraws the count, the cell and the preview from that list,
 * so none of them keeps segments of its own. The library is opened briefly for each read, and the
 * edited segments are saved to it only on OK, through EditedRecord().
 */
#include "foundation/SymbolEditorForm.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Utils.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "foundation/ui/UnitCellImage.h"
#include "platform/QPainterCanvas.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// 21 grid squares of 10 pixels each, so the middle square is centred on pixel 105.
constexpr int kCellSize = 210;
// One pixel per symbol unit: coordinates -10 to 10 fall on pixels 5 to 25 around the centre at 15.
constexpr int kPreviewSize = 30;

using unit_cell::Line;
using unit_cell::RoundTen;

} // namespace

TSymbolEditorForm::TSymbolEditorForm(const QString& fileName, int number, QWidget* parent)
    : QDialog(parent), m_fileName(fileName), m_number(number)
{
    setObjectName(QStringLiteral("SymbolEditorForm"));
    SetDialogHelp(this, nullptr, HelpTopic(7038));
    setWindowTitle(QStringLiteral("Symbol #") + QString::number(number));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body);
    m_cell = new TUnitCellImage(kCellSize, kCellSize);
    m_cell->setObjectName(QStringLiteral("UnitCellImage"));
    body->addWidget(m_cell);
    auto* right = new QVBoxLayout;
    body->addLayout(right);
    m_preview = new TPreviewImage;
    m_preview->setObjectName(QStringLiteral("PreviewImage"));
    m_preview->setMinimumSize(kPreviewSize, kPreviewSize);
    m_preview->setFixedSize(kPreviewSize, kPreviewSize);
    right->addWidget(m_preview);
    m_segmentLbl = new QLabel;
    m_segmentLbl->setObjectName(QStringLiteral("SegmentLbl"));
    right->addWidget(m_segmentLbl);
    right->addStretch();

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto button = [&](const QString& text, const char* name) { return unit_cell::AddButton(buttons, text, name); };
    connect(button(QStringLiteral("&Undo"), "UndoBtn"), &QPushButton::clicked, this, &TSymbolEditorForm::UndoClick);
    connect(button(QStringLiteral("&Clear"), "ClearBtn"), &QPushButton::clicked, this, &TSymbolEditorForm::ClearClick);
    connect(button(QStringLiteral("&Import"), "ImportBtn"), &QPushButton::clicked, this,
            &TSymbolEditorForm::ImportClick);
    connect(button(QStringLiteral("&Ok"), "OKBtn"), &QPushButton::clicked, this, &TSymbolEditorForm::OkClick);
    connect(button(QStringLiteral("&Cancel"), "CancelBtn"), &QPushButton::clicked, this, &QDialog::reject);

    // Returning false refuses the stroke before it starts, so the user sees the warning at the
    // press and not after drawing a line.
    m_cell->OnPress = [this] {
        if (int(m_segments.size()) >= kMaxSymbolSegments) {
            ShowWarningBox(QString::asprintf("The maximum (%d) number of symbol segments has been reached.",
                                          kMaxSymbolSegments));
            return false;
        }
        return true;
    };
    m_cell->OnSegment = [this](QPoint a, QPoint b) {
        // The limit is checked again at the point of insertion, because EditedRecord() copies the
        // list into an array of exactly kMaxSymbolSegments entries.
        if (int(m_segments.size()) >= kMaxSymbolSegments)
            return;
        // Snaps a pixel to the nearest grid square and converts it to list units. Square centres
        // lie at 5, 15 and so on up to 205: x = 105 gives 10 * 10 - 100 = 0, and x = 205 gives
        // 100.
        auto px = [](int x) { return RoundTen(x - 5) * 10 - 100; };
        // The same with the sign turned, since pixels count downwards and symbol y counts upwards:
        // y = 5 gives 100, y = 205 gives -100.
        auto py = [](int y) { return 100 - RoundTen(y - 5) * 10; };
        m_segments.push_back({px(a.x()), py(a.y()), px(b.x()), py(b.y())});
        m_modified = true;
        Changed();
    };
    m_preview->OnDraw = [this](plat::Canvas& canvas, const plat::Rect&) {
        canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
        canvas.setBrush(plat::Brush::solid(plat::clWhite));
        canvas.rectangle(0, 0, kPreviewSize, kPreviewSize);
        for (const Segment& s : m_segments)
            Line(canvas, RoundTen(s[0]) + 15, 15 - RoundTen(s[1]), RoundTen(s[2]) + 15, 15 - RoundTen(s[3]));
    };
    // Comes after the widgets are built because Changed() uses them. A library that cannot be read
    // throws out of the constructor, and ShowSymbolEditor() handles that.
    LoadRecord(m_number);
    Changed();
    // An end without the user keeps the edited symbol in a recovery copy of
    // the library.
    KeepLibraryEditsAtTheEnd(this, [this]() -> std::optional<TPendingLibraryEdit> {
        if (!m_modified)
            return std::nullopt;
        return TPendingLibraryEdit{m_fileName, QStringLiteral("Sym"), kSymbolRecordSize, m_number,
                                   EditedRecord().toBytes()};
    });
}

// Replaces the segment list with that of the given record; m_number stays, so an imported symbol
// is still saved under the edited number. The list is assigned last, so if opening or reading
// throws, the segments already in the editor remain.
void TSymbolEditorForm::LoadRecord(int number)
{
    symbol_object library(m_fileName);
    library.ReadSymbol(number);
    const TSymbolRecord& rec = library.Symbol();
    // segmentCount() caps the stored count, so a record claiming 60 segments loads 50 and the list
    // starts within the limit.
    m_segments = unit_cell::SegmentsOf(rec.segments.data(), rec.segmentCount());
}

// Must follow each change to m_segments; the three displays are not refreshed otherwise.
void TSymbolEditorForm::Changed()
{
    m_segmentLbl->setText(QStringLiteral("Segments: ") + QString::number(m_segments.size()));
    DrawCell();
    m_preview->Redraw();
}

void TSymbolEditorForm::DrawCell()
{
    QImage& img = m_cell->image();
    img.fill(Qt::white);
    plat::QPainterCanvas canvas(&img);
    unit_cell::DrawGrid(canvas, kCellSize, kCellSize, 21, 21);
    canvas.setPen(plat::Pen{plat::psSolid, 1, 0x800080});
    Line(canvas, 102, 105, 108, 105);
    Line(canvas, 105, 102, 105, 108);
    unit_cell::DrawSegments(canvas, m_segments, 105, 105);
    // The origin cross is drawn again over the segments, slightly longer, so that lines through
    // the centre do not hide it.
    canvas.setPen(plat::Pen{plat::psSolid, 1, 0x800000});
    Line(canvas, 101, 105, 110, 105);
    Line(canvas, 105, 101, 105, 110);
    m_cell->update();
}

// Drops the last segment of the list, whether it was drawn here or loaded from the library. It
// keeps no history, so it cannot bring back what Clear or Import replaced. On an empty list the
// modified flag is left alone.
void TSymbolEditorForm::UndoClick()
{
    if (!m_segments.empty()) {
        m_segments.pop_back();
        m_modified = true;
    }
    Changed();
}

void TSymbolEditorForm::ClearClick()
{
    m_segments.clear();
    m_modified = true;
    Changed();
}

void TSymbolEditorForm::ImportClick()
{
    QString text = QString::number(m_number);
    // Cancelling the box keeps the edited number, which reloads its stored
    // segments.
    LibraryWindowHooks().inputText(this, QStringLiteral("Import Existing Symbol"),
                                   QStringLiteral("Index number for symbol to be imported ..."), text,
                                   hcImportExistingSymbol);
    int number = 0;
    // The range has to be tested here: ReadSymbol() ignores an index outside 0 to 1000 without an
    // error, and the import would then replace the drawing with an empty symbol.
    if (!TryTextToInt(text, number) || number < 0 || number > kMaxSymbolIndex) {
        ShowWarningBox(text + QStringLiteral(" is not a valid Symbol index."));
        return;
    }
    try {
        LoadRecord(number);
    } catch (const ESilentAbort&) {
        return;
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    m_modified = true;
    Changed();
}

// Starts from the stored record, so segment slots beyond the new count keep their old contents.
TSymbolRecord TSymbolEditorForm::EditedRecord() const
{
    TSymbolRecord rec;
    {
        // The inner block closes the library before the function returns, so this read handle is
        // gone by the time OkClick() saves.
        symbol_object library(m_fileName);
        library.ReadSymbol(m_number);
        rec = library.Symbol();
    }
    rec.count = std::uint16_t(m_segments.size());
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const Segment& s = m_segments[i];
        // Back from list units to symbol units: 100 is stored as 10, -100 as -10.
        rec.segments[i] = TSymbolSegment{std::int8_t(RoundTen(s[0])), std::int8_t(RoundTen(s[1])),
                                         std::int8_t(RoundTen(s[2])), std::int8_t(RoundTen(s[3]))};
    }
    return rec;
}

void TSymbolEditorForm::OkClick()
{
    try {
        // EditedRecord() rereads the library and can throw too, so it is called inside the try.
        // After a failure the dialog stays open with the edits intact.
        SaveSymbolRecord(m_fileName, m_number, EditedRecord());
    } catch (const ESilentAbort&) {
        return;
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return;
    }
    // Cleared only after the save succeeded; from here on the recovery callback has nothing to
    // hand over.
    m_modified = false;
    RepaintLibraryViews();
    accept();
}

// The form reads the library in its constructor, so the try covers construction as well as the
// modal run. ESilentAbort ends quietly because a missing library has already been reported where
// it is thrown.
bool ShowSymbolEditor(int number, const QString& fileName, QWidget* parent)
{
    if (!QFileInfo(fileName).isFile()) {
        ShowWarningBox(QStringLiteral("The file [") + fileName + QStringLiteral("] doesn't exist."));
        return false;
    }
    try {
        TSymbolEditorForm form(fileName, number, parent);
        return ExecModal(form) == QDialog::Accepted;
    } catch (const ESilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return false;
    }
}
