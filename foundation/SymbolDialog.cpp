#include "foundation/SymbolDialog.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/InteractiveResponder.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/Messages.h"
#include "foundation/MoveRangeFrm.h"
#include "foundation/PatIndexFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/Pictures.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolEditorForm.h"
#include "foundation/SymbolLibrary.h"
#include "foundation/Utils.h"
#include "foundation/ui/ColorButton.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "platform/PictureFile.h"
#include "platform/FileRead.h"
#include "platform/PictureCodecs.h"
#include "platform/Responder.h"

#include <QApplication>
#include <QDir>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSymbolFilter = QStringLiteral("Symbol File (*.sym);;All Files (*)");
const QString kRasterFilter = QStringLiteral("Raster Symbol File (*.rsf)");

// A picture as a raster symbol: 64 x 64, one bit (dark is ink); a picture
// that is not already that is stretched onto one, over white.
QImage AsRasterSymbolPicture(const QImage& picture)
{
    if (picture.depth() == 1 && picture.width() == kRasterSymbolSize && picture.height() == kRasterSymbolSize)
        return picture;
    QImage white(kRasterSymbolSize, kRasterSymbolSize, QImage::Format_RGB32);
    white.fill(Qt::white);
    QPainter p(&white);
    p.drawImage(QRect(0, 0, kRasterSymbolSize, kRasterSymbolSize), picture);
    p.end();
    return white;
}

// A picture file at the raster symbol's size: a larger picture read
// through the row readers straight into it, a metafile drawn at it; a null
// picture, with the reason, when it cannot be read.
QImage SymbolPictureOf(const QString& file, QString& why)
{
    return LoadPictureForSize(file, [](QSize) { return QSize(kRasterSymbolSize, kRasterSymbolSize); }, nullptr, &why);
}

} // namespace

TSymbolDialog::TSymbolDialog(const QString& vectorFile, const QString& reference, bool showColor, bool noCancel,
                             QWidget* parent)
    : QDialog(parent), m_vectorFile(vectorFile)
{
    setObjectName(QStringLiteral("SymbolDlg"));
    SetDialogHelp(this, nullptr, HelpTopic(7036));
    setWindowTitle(QStringLiteral("Select Symbol"));
    m_startRaster = std::make_unique<TBMPList>();
    if (gRasterSymbols) {
        m_rasterFile = gRasterSymbols->FileName();
        m_startRaster->Assign(*gRasterSymbols);
    }
    auto* top = new QVBoxLayout(this);
    Pages = new QTabWidget;
    top->addWidget(Pages, 1);

    // ---- Vector Symbols ----
    auto* vector = new QWidget;
    auto* vl = new QHBoxLayout(vector);
    Grid = new TLibraryGrid(34, kMaxSymbolIndex);
    Grid->setObjectName(QStringLiteral("Grid"));
    vl->addWidget(LibraryScrollArea(Grid), 1);
    auto* side = new QVBoxLayout;
    vl->addLayout(side);
    PreviewImage = new TPreviewImage;
    PreviewImage->setObjectName(QStringLiteral("PreviewImage"));
    PreviewImage->setFixedSize(96, 96);
    side->addWidget(PreviewImage);
    auto* colorPanel = new QWidget;
    colorPanel->setObjectName(QStringLiteral("ColorPanel"));
    auto* cl = new QHBoxLayout(colorPanel);
    cl->setContentsMargins(0, 0, 0, 0);
    SymbolColor = new TColorBtn;
    SymbolColor->setObjectName(QStringLiteral("SymbolColor"));
    SymbolColor->setColor(plat::clBlack);
    cl->addWidget(new QLabel(QStringLiteral("Color")));
    cl->addWidget(SymbolColor);
    colorPanel->setVisible(showColor);
    side->addWidget(colorPanel);
    auto vbutton = [side](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    m_editButton = vbutton(QStringLiteral("&Edit"), "EditButton");
    m_moveButton = vbutton(QStringLiteral("&Move"), "MoveButton");
    connect(m_editButton, &QPushButton::clicked, this, &TSymbolDialog::EditClick);
    connect(m_moveButton, &QPushButton::clicked, this, &TSymbolDialog::MoveClick);
    QPushButton* fileBtn = vbutton(QStringLiteral("&File"), "FileBtn");
    FileMenu = new QMenu(this);
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileMenu->addAction(QStringLiteral("&Open"), this, &TSymbolDialog::OpenClick);
    FileMenu->addAction(QStringLiteral("&Save"), this, &TSymbolDialog::SaveClick);
    FileMenu->addAction(QStringLiteral("Save &As"), this, &TSymbolDialog::SaveAsClick);
    FileMenu->addAction(QStringLiteral("Import Symbols..."), this, &TSymbolDialog::ImportClick);
    FileMenu->addAction(QStringLiteral("E&xit"), this, &QDialog::accept);
    PopupMenuBelow(fileBtn, FileMenu);
    side->addStretch();
    Pages->addTab(vector, QStringLiteral("Vector Symbols"));

    // ---- Bitmap Symbols ----
    auto* raster = new QWidget;
    auto* rl = new QHBoxLayout(raster);
    SymImg = new TLibraryGrid(40, 0);
    SymImg->setObjectName(QStringLiteral("SymImg"));
    auto* scroll = LibraryScrollArea(SymImg);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    rl->addWidget(scroll, 1);
    auto* rside = new QVBoxLayout;
    rl->addLayout(rside);
    auto* nameStack = new QStackedLayout;
    m_nameStack = nameStack;
    SymNameCmb = new QComboBox;
    SymNameCmb->setObjectName(QStringLiteral("SymNameCmb"));
    RenameEd = new QLineEdit;
    RenameEd->setObjectName(QStringLiteral("RenameEd"));
    nameStack->addWidget(SymNameCmb);
    nameStack->addWidget(RenameEd);
    rside->addLayout(nameStack);
    RenameBtn = new QPushButton(QStringLiteral("Rename"));
    RenameBtn->setObjectName(QStringLiteral("RenameBtn"));
    RenameBtn->setCheckable(true);
    RenameBtn->setAutoDefault(false);
    rside->addWidget(RenameBtn);
    pb = new TPreviewImage;
    pb->setObjectName(QStringLiteral("pb"));
    pb->setFixedSize(96, 96);
    rside->addWidget(pb);
    auto* colours = new QFormLayout;
    BmpFGBtn = new TColorBtn;
    BmpFGBtn->setObjectName(QStringLiteral("BmpFGBtn"));
    BmpBGBtn = new TColorBtn;
    BmpBGBtn->setObjectName(QStringLiteral("BmpBGBtn"));
    BmpBGBtn->setColor(plat::clWhite);
    colours->addRow(QStringLiteral("Foreground"), BmpFGBtn);
    colours->addRow(QStringLiteral("Background"), BmpBGBtn);
    rside->addLayout(colours);
    BorderCb = new QCheckBox(QStringLiteral("Border"));
    BorderCb->setObjectName(QStringLiteral("BorderCb"));
    rside->addWidget(BorderCb);
    auto* rsfBtn = new QPushButton(QStringLiteral("&File"));
    rsfBtn->setObjectName(QStringLiteral("RsfFileBtn"));
    rsfBtn->setAutoDefault(false);
    rside->addWidget(rsfBtn);
    rside->addStretch();
    RsfFileMenu = new QMenu(this);
    RsfFileMenu->setObjectName(QStringLiteral("RsfFileMenu"));
    RsfFileMenu->addAction(QStringLiteral("&Open"), this, &TSymbolDialog::RsfOpenClick);
    RsfFileMenu->addAction(QStringLiteral("&Save"), this, &TSymbolDialog::RsfSaveClick);
    RsfFileMenu->addAction(QStringLiteral("Save &As"), this, &TSymbolDialog::RsfSaveAsClick);
    RsfFileMenu->addAction(QStringLiteral("A&dd Symbol"), this, &TSymbolDialog::AddSymbolClick);
    RsfFileMenu->addAction(QStringLiteral("D&elete Symbol"), this, &TSymbolDialog::DeleteSymbolClick);
    PopupMenuBelow(rsfBtn, RsfFileMenu);
    Pages->addTab(raster, QStringLiteral("Bitmap Symbols"));

    // ---- both pages ----
    auto* bottom = new QHBoxLayout;
    top->addLayout(bottom);
    SymbolNumber = new QLabel;
    SymbolNumber->setObjectName(QStringLiteral("SymbolNumber"));
    SymbolNumber->setAlignment(Qt::AlignCenter);
    SymbolNumber->setMinimumWidth(40);
    SymbolNumber->setFrameShape(QFrame::StyledPanel);
    DefaultSymbol = new QLabel;
    DefaultSymbol->setObjectName(QStringLiteral("DefaultSymbol"));
    DefaultSymbol->setMinimumWidth(40);
    DefaultSymbol->setFrameShape(QFrame::StyledPanel);
    IndexButton = new QPushButton(QStringLiteral("Create &Printable Index"));
    IndexButton->setObjectName(QStringLiteral("IndexButton"));
    IndexButton->setAutoDefault(false);
    bottom->addWidget(SymbolNumber);
    bottom->addWidget(DefaultSymbol);
    bottom->addWidget(IndexButton);
    bottom->addStretch();
    connect(IndexButton, &QPushButton::clicked, this, &TSymbolDialog::IndexClick);
    QDialogButtonBox* buttons = LibraryOkCancel(this, noCancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    // A click on Ok or Cancel leaves the focus where it is, so that a rename
    // under way is ended by the button (Ok then keeps the dialog open), not
    // by the edit losing the focus first.
    for (QAbstractButton* b : buttons->buttons())
        b->setFocusPolicy(Qt::TabFocus);
    bottom->addWidget(buttons);

    // ---- behaviour ----
    Grid->OnDrawCell = [this](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        if (m_vectorOpen)
            DrawGuarded([&] {
                if (!SymbolIsEmpty(m_vectorFile, index + 1))
                    DrawSymbol(m_vectorFile, index + 1, SymbolColor->color(), true, canvas, cell.left + 2,
                               cell.top + 2, cell.right - 2, cell.bottom - 2);
            });
        canvas.setPen(plat::Pen{plat::psSolid, 1, selected ? plat::COLORREF(0x0000FF) : plat::COLORREF(0xC0C0C0)});
        canvas.setBrush(plat::Brush::clear());
        canvas.rectangle(cell);
    };
    Grid->OnSelect = [this](int index) { SelectNumber(index + 1); };
    Grid->OnHover = [this](int index) { DefaultSymbol->setText(QString::number(index + 1)); };
    PreviewImage->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        if (m_vectorOpen)
            DrawGuarded([&] {
                DrawSymbol(m_vectorFile, m_number, SymbolColor->color(), true, canvas, clip.left, clip.top,
                           clip.right, clip.bottom);
            });
    };
    SymbolColor->OnChange = [this] { RepaintVector(); };

    SymImg->OnDrawCell = [](plat::Canvas& canvas, const plat::Rect& cell, int index, bool selected) {
        if (!gRasterSymbols)
            return;
        const plat::Rect square{cell.left + 4, cell.top + 4, cell.left + 36, cell.top + 36};
        gRasterSymbols->Draw(canvas, square, index, plat::clBlack, plat::clWhite, true);
        if (selected) {
            canvas.setPen(plat::Pen{plat::psSolid, 2, 0x0000FF});
            canvas.setBrush(plat::Brush::clear());
            canvas.rectangle(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1);
        }
    };
    SymImg->OnSelect = [this](int index) { SymNameCmb->setCurrentIndex(index); };
    connect(SymNameCmb, &QComboBox::currentIndexChanged, this, [this](int index) {
        SymImg->setSelected(index);
        pb->Redraw();
    });
    pb->OnDraw = [this](plat::Canvas& canvas, const plat::Rect& clip) {
        if (gRasterSymbols && SelectedRaster() >= 0)
            gRasterSymbols->Draw(canvas, clip, SelectedRaster(), BmpFGBtn->color(), BmpBGBtn->color(),
                                 BorderCb->isChecked());
    };
    BmpFGBtn->OnChange = [this] { pb->Redraw(); };
    BmpBGBtn->OnChange = [this] { pb->Redraw(); };
    connect(BorderCb, &QCheckBox::toggled, this, [this] { pb->Redraw(); });
    connect(RenameBtn, &QPushButton::toggled, this, [this](bool down) {
        if (down)
            RenameStart();
        else
            RenameEnd();
    });
    // Enter ends the rename and goes no further (the dialog's default
    // button would close it); see eventFilter.
    RenameEd->installEventFilter(this);
    // Return and Enter in the name field end the rename (eventFilter).
    RenameEd->setProperty("ownKeys", QStringList{QStringLiteral("Return"), QStringLiteral("Enter")});
    connect(RenameEd, &QLineEdit::editingFinished, this, [this] { RenameEnd(); });
    connect(Pages, &QTabWidget::currentChanged, this, [this] { UpdateCaption(); });

    // The raster page needs the program's raster library; a program without
    // one (the page-layout program) has no raster page.
    Pages->setTabVisible(1, gRasterSymbols != nullptr);

    // The reference decides the page and the selection.
    FillThumbnails();
    if (gRasterSymbols && reference.startsWith(QLatin1String("B\\"))) {
        Pages->setCurrentIndex(1);
        RasterSymbolRef ref;
        const int index = gRasterSymbols ? gRasterSymbols->ParseSymbolRef(reference, ref) : -1;
        SelectRaster(index);
        BmpFGBtn->setColor(ref.foreground);
        BmpBGBtn->setColor(ref.background);
        BorderCb->setChecked(ref.border);
    } else {
        Pages->setCurrentIndex(0);
        plat::COLORREF color = 0;
        int number = -1;
        if (ParseSymbolRef(reference, number, color))
            SymbolColor->setColor(color);
        m_number = number;
    }
    m_vectorOpen = QFileInfo(m_vectorFile).isFile();
    if (!m_vectorOpen) {
        ShowWarningBox(QStringLiteral("Kelvane symbol file [%1] doesn't exist.").arg(m_vectorFile));
    } else if (const QString problem = SymbolLibraryProblem(m_vectorFile); !problem.isEmpty()) {
        // A damaged library is named as the dialog opens, not only when a
        // symbol is edited; its symbols cannot be edited.
        m_vectorOpen = false;
        ShowWarningBox(problem);
    }
    if (m_number >= 1 && m_number <= kMaxSymbolIndex)
        Grid->setSelected(m_number - 1);
    SymbolNumber->setText(QString::asprintf("%d", m_number));
    UpdateVectorButtons();
    UpdateCaption();
    resize(640, 420);
    // An end without the user keeps the raster symbols the dialog changed
    // and did not save (a rename being typed with them) as a recovery copy
    // of the raster library.
    KeepLibraryEditsAtTheEnd(this, [this]() -> std::optional<TPendingLibraryEdit> {
        if (!gRasterSymbols)
            return std::nullopt;
        if (m_renaming >= 0) {
            TBMPList renamed;
            renamed.Assign(*gRasterSymbols);
            const QString name = RenameEd->text().trimmed();
            if (renamed.Name(m_renaming) != name && renamed.RenameBitmap(m_renaming, name) >= 0)
                return TPendingLibraryEdit{m_rasterFile, QStringLiteral("Rsf"), 0, 0, renamed.SaveToStream()};
        }
        if (!m_rasterEdited)
            return std::nullopt;
        return TPendingLibraryEdit{m_recoveredRaster.Held() ? m_recoveredRaster.DocumentName() : m_rasterFile,
                                   QStringLiteral("Rsf"), 0, 0, gRasterSymbols->SaveToStream()};
    },
    [this](const QString& copy) { m_recoveredRaster.KeptAgain(copy); });
}

bool TSymbolDialog::TakeRecoveredVector(const QString& copy)
{
    QString why;
    if (!m_recoveredVector.Take(copy, kSymbolRecordSize, &why)) {
        ShowWarningBox(why);
        return false;
    }
    Pages->setCurrentIndex(0);
    OpenVector(m_recoveredVector.WorkFile());
    // An end without the user keeps the library again, edits included (a
    // keeper of its own: the dialog's keeps its raster edits).
    programend::SetWorkKeeper(Grid, [this](bool, QStringList& kept) {
        return m_recoveredVector.Keep(QStringLiteral("Sym"), kept);
    });
    return true;
}

bool TSymbolDialog::TakeRecoveredRaster(const QString& copy)
{
    Pages->setCurrentIndex(1);
    if (!OpenRaster(copy))
        return false;
    // The symbols are the work, in memory; the copy is no file of theirs.
    m_recoveredRaster.Take(copy);
    m_rasterEdited = true;
    UpdateCaption();
    return true;
}

TSymbolDialog::~TSymbolDialog() = default;

bool TSymbolDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RenameEd && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RenameEnd();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSymbolDialog::UpdateVectorButtons()
{
    // Edit and Move need a library and a selected symbol.
    const bool selected = m_vectorOpen && m_number >= 1 && m_number <= kMaxSymbolIndex;
    m_editButton->setEnabled(selected);
    m_moveButton->setEnabled(selected);
}

bool TSymbolDialog::RasterPage() const
{
    return Pages->currentIndex() == 1;
}

int TSymbolDialog::SelectedRaster() const
{
    return SymNameCmb->currentIndex();
}

void TSymbolDialog::UpdateCaption()
{
    const QString file = RasterPage() ? m_rasterFile : m_vectorFile;
    const bool recovered = RasterPage() ? m_recoveredRaster.Held()
                                        : m_recoveredVector.Held() && file == m_recoveredVector.WorkFile();
    setWindowTitle(QStringLiteral("Select Symbol - ") +
                   (!recovered             ? QFileInfo(file).fileName()
                    : RasterPage()         ? m_recoveredRaster.Title()
                                           : m_recoveredVector.Title()));
    setToolTip(file);
    const bool vector = !RasterPage();
    SymbolNumber->setVisible(vector);
    DefaultSymbol->setVisible(vector);
    IndexButton->setVisible(vector);
}

bool TSymbolDialog::HasSelection() const
{
    if (RasterPage())
        return gRasterSymbols && SelectedRaster() >= 0 && SelectedRaster() < gRasterSymbols->Count();
    return m_number >= 1 && m_number <= kMaxSymbolIndex;
}

QString TSymbolDialog::Reference() const
{
    if (RasterPage())
        return TBMPList::MakeSymbolRef(
            RasterSymbolRef{SymNameCmb->currentText(), BmpFGBtn->color(), BmpBGBtn->color(), BorderCb->isChecked()});
    return QStringLiteral("%1\\%2").arg(m_number).arg(qint32(SymbolColor->color()));
}

// ---- vector page ----

void TSymbolDialog::RepaintVector()
{
    Grid->update();
    PreviewImage->Redraw();
}

void TSymbolDialog::SelectNumber(int number)
{
    if (number < 1 || number > kMaxSymbolIndex)
        return;
    m_number = number;
    Grid->setSelected(number - 1);
    SymbolNumber->setText(QString::asprintf("%d", m_number));
    UpdateVectorButtons();
    PreviewImage->Redraw();
}

void TSymbolDialog::OpenVector(const QString& file)
{
    m_vectorFile = file;
    m_vectorOpen = QFileInfo(file).isFile();
    // A damaged library is named as the dialog opens it, not only when a
    // symbol is edited; its symbols cannot be edited.
    if (m_vectorOpen) {
        if (const QString problem = SymbolLibraryProblem(file); !problem.isEmpty()) {
            m_vectorOpen = false;
            ShowWarningBox(problem);
        }
    }
    UpdateVectorButtons();
    UpdateCaption();
    RepaintVector();
}

void TSymbolDialog::EditClick()
{
    if (!m_vectorOpen || m_number < 1 || m_number > kMaxSymbolIndex)
        return;
    // The editor's OK writes the library: say at once when it cannot.
    const QString problem = LibraryWriteProblem(m_vectorFile);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return;
    }
    ShowSymbolEditor(m_number, m_vectorFile, this);
    RepaintVector();
}

void TSymbolDialog::MoveClick()
{
    if (!m_vectorOpen || m_number < 1 || m_number > kMaxSymbolIndex)
        return;
    QString unused;
    int start = m_number, end = m_number, dest = 2;
    if (!ShowMoveRange(0, unused, start, end, dest, this))
        return;
    const QString problem = SymbolMoveProblem(start, end, dest);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return;
    }
    try {
        MoveSymbolRange(m_vectorFile, start, end, dest);
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
    }
    RepaintLibraryViews();
    RepaintVector();
}

void TSymbolDialog::OpenClick()
{
    const QStringList files = LibraryWindowHooks().openFiles(this, QStringLiteral("Open a Vector Symbol File"),
                                                             kSymbolFilter, m_vectorFile, false);
    if (files.isEmpty())
        return;
    // A file that is no symbol library is refused before it becomes the
    // dialog's library: the library open so far stays.
    const QString file = files.front();
    if (!QFileInfo(file).isFile()) {
        ShowWarningBox(QStringLiteral("Can't find the Vector Symbol file [") + file + QStringLiteral("]"));
        return;
    }
    if (const QString problem = SymbolLibraryProblem(file); !problem.isEmpty()) {
        ShowWarningBox(problem);
        return;
    }
    // A recovered library is saved or let go first; Cancel keeps it.
    if (!m_recoveredVector.Settle(QStringLiteral("symbol library"), [this] { return vectorSaveAsChosen(); }))
        return;
    OpenVector(file);
    m_recoveredVector.Release();
}

void TSymbolDialog::SaveClick()
{
    // A recovered library has no file of its own yet.
    if (m_recoveredVector.Held()) {
        vectorSaveAsChosen();
        return;
    }
    // Records are written as they are edited: the library is only read again.
    OpenVector(m_vectorFile);
}

void TSymbolDialog::SaveAsClick()
{
    vectorSaveAsChosen();
}

bool TSymbolDialog::vectorSaveAsChosen()
{
    if (!m_vectorOpen)
        return false;
    const QString preset = m_recoveredVector.Held() ? m_recoveredVector.SaveProposal(gLogSettings.FilesVectorSymbols)
                                                    : m_vectorFile;
    const QString file = LibraryWindowHooks().saveFile(this, QStringLiteral("Save Vector Symbol File"), kSymbolFilter,
                                                       QStringLiteral("sym"), preset);
    if (file.isEmpty())
        return false;
    const QString problem = CopyLibraryFile(m_vectorFile, file);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return false;
    }
    OpenVector(file);
    // The library is safe under its name: a recovery copy it came from goes.
    m_recoveredVector.Release();
    return true;
}

void TSymbolDialog::ImportClick()
{
    if (!m_vectorOpen)
        return;
    QString source;
    int start = 1, end = 1, dest = 2;
    if (!ShowMoveRange(1, source, start, end, dest, this))
        return;
    const QString problem = SymbolImportProblem(source, m_vectorFile, start, end, dest);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
        return;
    }
    try {
        ImportSymbolRange(source, m_vectorFile, start, end, dest);
    } catch (const ESilentAbort&) {
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
    }
    RepaintLibraryViews();
    RepaintVector();
}

void TSymbolDialog::IndexClick()
{
    if (plat::Ask(plat::MessageKind::Confirmation, QString(),
                  QStringLiteral("The preview function will save changes and make the current file the system "
                                 "symbol file.\r\nDo you want to continue?"),
                  plat::ansOk | plat::ansCancel, plat::ansOk) != plat::ansOk)
        return;
    // The index makes the dialog's file the system symbol file: a
    // recovered library gets a file of its own first.
    if (m_recoveredVector.Held() && !vectorSaveAsChosen())
        return;
    if (m_vectorOpen)
        gLogSettings.FilesVectorSymbols = m_vectorFile;
    ShowPatternIndex(m_vectorFile, true, this);
}

// ---- bitmap page ----

void TSymbolDialog::FillThumbnails()
{
    const int keep = SymNameCmb->currentIndex();
    const QSignalBlocker block(SymNameCmb);
    SymNameCmb->clear();
    const int count = gRasterSymbols ? gRasterSymbols->Count() : 0;
    for (int i = 0; i < count; ++i)
        SymNameCmb->addItem(gRasterSymbols->Name(i));
    SymImg->setCount(count);
    SymNameCmb->setCurrentIndex(keep < count ? keep : -1);
    SymImg->update();
    pb->Redraw();
}

void TSymbolDialog::SelectRaster(int index)
{
    const int count = gRasterSymbols ? gRasterSymbols->Count() : 0;
    SymNameCmb->setCurrentIndex(index >= 0 && index < count ? index : -1);
    if (index >= 0 && index < count)
        SymImg->setSelected(index);
    pb->Redraw();
}

void TSymbolDialog::RenameStart()
{
    if (!gRasterSymbols || SelectedRaster() < 0) {
        const QSignalBlocker block(RenameBtn);
        RenameBtn->setChecked(false);
        return;
    }
    m_renaming = SelectedRaster();
    RenameEd->setText(SymNameCmb->currentText());
    m_nameStack->setCurrentWidget(RenameEd);
    RenameEd->selectAll();
    RenameEd->setFocus();
}

void TSymbolDialog::RenameEnd()
{
    if (m_renaming < 0)
        return;
    const int index = m_renaming;
    m_renaming = -1;
    const QString name = RenameEd->text().trimmed();
    const QString problem = TBMPList::NameProblem(name);
    if (!problem.isEmpty()) {
        ShowWarningBox(problem);
    } else if (gRasterSymbols->IndexOf(name) >= 0 && gRasterSymbols->IndexOf(name) != index) {
        ShowWarningBox(QStringLiteral("Duplicate name!"));
    } else {
        if (gRasterSymbols->Name(index) != name)
            m_rasterEdited = true;
        const int renamed = gRasterSymbols->RenameBitmap(index, name);
        FillThumbnails();
        SelectRaster(renamed);
    }
    m_nameStack->setCurrentWidget(SymNameCmb);
    const QSignalBlocker block(RenameBtn);
    RenameBtn->setChecked(false);
}

void TSymbolDialog::RsfOpenClick()
{
    if (!gRasterSymbols)
        return;
    // Another file replaces the raster symbols: renames and additions not
    // saved are offered for saving first, and Cancel keeps them.
    if (m_rasterEdited
        && !ChangesSettledBeforeLoad(
            QStringLiteral("The raster symbols were changed. Do you want to save the changes to %1 before another "
                           "raster symbol file is opened?")
                .arg(m_recoveredRaster.Held() ? m_recoveredRaster.Title()
                     : m_rasterFile.isEmpty()     ? QStringLiteral("a file")
                                                  : QDir::toNativeSeparators(m_rasterFile)),
            [this] {
                if (m_rasterFile.isEmpty())
                    RsfSaveAsClick();
                else
                    RsfSaveClick();
                return !m_rasterEdited;
            }))
        return;
    const QStringList files = LibraryWindowHooks().openFiles(this, QStringLiteral("Open a Raster Symbol File"),
                                                             kRasterFilter, m_rasterFile, false);
    if (!files.isEmpty())
        OpenRaster(files.front());
}

bool TSymbolDialog::OpenRaster(const QString& file)
{
    if (!gRasterSymbols)
        return false;
    // The file is read into a list of its own: a file that fails to load
    // (its error shown) leaves the library and its file name as they were.
    TBMPList opened;
    if (!opened.LoadFromFile(file))
        return false;
    gRasterSymbols->Assign(opened);
    m_rasterFile = file;
    m_rasterEdited = false;
    // Another library in place of recovered symbols (saved, or discarded by
    // the user's answer before the open): their copy goes.
    m_recoveredRaster.Release();
    FillThumbnails();
    SelectRaster(-1);
    UpdateCaption();
    return true;
}

void TSymbolDialog::RsfSaveClick()
{
    if (!gRasterSymbols)
        return;
    // Recovered symbols have no file of their own yet.
    if (m_recoveredRaster.Held()) {
        rasterSaveAsChosen();
        return;
    }
    try {
        gRasterSymbols->SaveToFile(m_rasterFile);
        m_rasterEdited = false;
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
    }
}

void TSymbolDialog::RsfSaveAsClick()
{
    rasterSaveAsChosen();
}

bool TSymbolDialog::rasterSaveAsChosen()
{
    if (!gRasterSymbols)
        return false;
    // Recovered symbols start with their own name beside the program's
    // raster library (that library itself when the names agree, replaced
    // only after the save's question).
    const QString settings = gLogSettings.FilesRasterSymbols;
    const QString preset =
        m_recoveredRaster.Held()
            ? m_recoveredRaster.SaveProposal(settings.isEmpty() ? QString() : QFileInfo(settings).absolutePath())
            : m_rasterFile;
    const QString file = LibraryWindowHooks().saveFile(this, QStringLiteral("Save Raster Symbol File"), kRasterFilter,
                                                       QStringLiteral("rsf"), preset);
    if (file.isEmpty())
        return false;
    try {
        gRasterSymbols->SaveToFile(file);
    } catch (const std::exception& e) {
        ShowWarningBox(ExceptionMessage(e));
        return false;
    }
    m_rasterFile = file;
    m_rasterEdited = false;
    m_recoveredRaster.Release();
    UpdateCaption();
    return true;
}

bool TSymbolDialog::AddSymbols(const QStringList& files)
{
    if (!gRasterSymbols)
        return false;
    bool allRead = true;
    int added = -1;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    for (const QString& file : files) {
        // Every kind the picture readers take; a refusal says why.
        QString why;
        const QImage picture = SymbolPictureOf(file, why);
        if (picture.isNull()) {
            allRead = false;
            QApplication::restoreOverrideCursor();
            if (why.isEmpty())
                why = QStringLiteral("the file cannot be found or holds no picture");
            ShowWarningBox(QStringLiteral("The picture [%1] cannot be read as a raster symbol: %2").arg(file, why));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            continue;
        }
        const QString name = QFileInfo(file).completeBaseName();
        const QString problem = TBMPList::NameProblem(name);
        if (!problem.isEmpty()) {
            allRead = false;
            QApplication::restoreOverrideCursor();
            ShowWarningBox(QStringLiteral("The picture [%1] was not added: %2 Rename the file and add it again.")
                            .arg(file, problem));
            QApplication::setOverrideCursor(Qt::WaitCursor);
            continue;
        }
        added = gRasterSymbols->AddBitmap(name, AsRasterSymbolPicture(picture));
        if (added >= 0)
            m_rasterEdited = true;
    }
    QApplication::restoreOverrideCursor();
    FillThumbnails();
    SelectRaster(added);
    return allRead;
}

void TSymbolDialog::AddSymbolClick()
{
    const QStringList files = LibraryWindowHooks().openFiles(this, QStringLiteral("Add Symbol"),
                                                             QStringLiteral("Bitmap 64x64 (*.bmp)"), QString(), true);
    if (!files.isEmpty())
        AddSymbols(files);
}

void TSymbolDialog::DeleteSymbolClick()
{
    if (!gRasterSymbols)
        return;
    const int index = SelectedRaster();
    if (index < 0) {
        QApplication::beep();
        return;
    }
    gRasterSymbols->DeleteBitmap(index);
    m_rasterEdited = true;
    FillThumbnails();
    SelectRaster(index - 1);
}

void TSymbolDialog::done(int r)
{
    // What the user discards on the way goes only once the dialog closes: a
    // later Cancel (the raster symbols' save) keeps both libraries as they
    // were.
    programend::DiscardRound round;
    // A recovered vector library is saved or let go by the user's answer;
    // Cancel keeps the dialog open.
    if (m_recoveredVector.Held() && m_renaming < 0) {
        if (!m_recoveredVector.Settle(QStringLiteral("symbol library"), [this] { return vectorSaveAsChosen(); }))
            return;
        m_recoveredVector.Discard();
    }
    if (r == QDialog::Accepted) {
        // OK while a rename is under way only ends the rename.
        if (m_renaming >= 0) {
            RenameEnd();
            return;
        }
        // Recovered work is written where the user chooses; a cancelled
        // choice keeps the dialog open.
        if (m_recoveredRaster.Held() && !rasterSaveAsChosen())
            return;
        // The raster entries are saved when the dialog changed them; a
        // library the dialog did not change is not rewritten.
        if (gRasterSymbols && m_rasterEdited && !m_rasterFile.isEmpty()) {
            try {
                gRasterSymbols->SaveToFile(m_rasterFile);
            } catch (const std::exception& e) {
                ShowWarningBox(ExceptionMessage(e));
                return;
            }
        }
    } else {
        // Recovered symbols exist nowhere else: Cancel asks whether to save
        // them; No discards them, and Cancel keeps the dialog open.
        if (m_recoveredRaster.Held()) {
            if (!ChangesSettledBeforeLoad(QStringLiteral("The recovered raster symbols \"%1\" are not saved yet. Do "
                                                         "you want to save them?")
                                              .arg(m_recoveredRaster.DocumentName()),
                                          [this] { return rasterSaveAsChosen(); }))
                return;
            m_recoveredRaster.Discard();
        }
        // Cancel drops the raster edits of the dialog (a rename under way
        // with them) and a raster library it opened: the library is what
        // the dialog started with.
        m_renaming = -1;
        m_nameStack->setCurrentWidget(SymNameCmb);
        if (gRasterSymbols)
            gRasterSymbols->Assign(*m_startRaster);
    }
    round.GoesThrough();
    QDialog::done(r);
    // Raster symbols were saved or put back as they were.
    RepaintLibraryViews();
}

// ---- entry points ----

bool SelectSymbol(QString& vectorFile, QString& reference, bool showColor, bool noCancel)
{
    TSymbolDialog dlg(vectorFile, reference, showColor, noCancel, QApplication::activeWindow());
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    vectorFile = dlg.VectorFile();
    // Ok with no symbol chosen chooses none: the reference stays as it was.
    if (!dlg.HasSelection())
        return false;
    reference = dlg.Reference();
    return true;
}

bool ShowSymbolLibrary(QString& vectorFile, bool noCancel)
{
    TSymbolDialog dlg(vectorFile, QStringLiteral("1\\0"), false, noCancel, QApplication::activeWindow());
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    vectorFile = dlg.VectorFile();
    return true;
}

void ShowRecoveredSymbolLibrary(const QString& copy)
{
    TSymbolDialog dlg(copy, QStringLiteral("1\\0"), false, false, QApplication::activeWindow());
    if (dlg.TakeRecoveredVector(copy))
        ExecModal(dlg);
}

bool OpenRecoveredLibraryLater(const QString& copy, QObject* context)
{
    // The program's library stays the one the settings name until the user
    // saves over it (the raster library's copy on the page of raster
    // symbols, beside the settings' vector library).
    const QString suffix = QFileInfo(copy).suffix().toLower();
    if (suffix == QLatin1String("sym"))
        QTimer::singleShot(0, context, [copy] { ShowRecoveredSymbolLibrary(copy); });
    else if (suffix == QLatin1String("pat"))
        QTimer::singleShot(0, context, [copy] { ShowRecoveredPatternLibrary(copy); });
    else if (suffix == QLatin1String("rsf"))
        QTimer::singleShot(0, context, [copy] { ShowRasterSymbolLibrary(gLogSettings.FilesVectorSymbols, copy); });
    else
        return false;
    return true;
}

void ShowRasterSymbolLibrary(const QString& vectorFile, const QString& rasterFile)
{
    if (!gRasterSymbols)
        return;
    const QString programFile = gRasterSymbols->FileName();
    {
        TSymbolDialog dlg(vectorFile, QStringLiteral("1\\0"), false, false, QApplication::activeWindow());
        if (!dlg.TakeRecoveredRaster(rasterFile))
            return;
        ExecModal(dlg);
    }
    // The program's raster library stays the one it had: read again, as
    // the dialog may have saved over it.
    if (gRasterSymbols && !programFile.isEmpty() && QFileInfo(gRasterSymbols->FileName()) != QFileInfo(programFile)) {
        gRasterSymbols->Clear();
        gRasterSymbols->LoadFromFile(programFile);
        RepaintLibraryViews();
    }
}
