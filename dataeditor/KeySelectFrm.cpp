/*
 * Lists the keywords of the settings' keyword file and hands the chosen one to a callback set
 * beforehand. List rows and m_keys share one index, so a row number finds both the name and its
 * pattern; LoadKeywords fills the two together and unload empties them together. Showing the
 * window reads the file if nothing is loaded, and closing it empties the list, so the next show
 * reads the file afresh. A row change redraws the picture through the list's signal. When the
 * keyword editor returns a keyword, the file is read again and the target is dropped.
 */
#include "dataeditor/KeySelectFrm.h"

#include "compiler/KeyList.h"
#include "foundation/Messages.h"
#include "foundation/PatternLibrary.h"
#include "foundation/HelpPages.h"
#include "foundation/Settings.h"
#include "foundation/ui/DialogHelp.h"
#include "platform/QPainterCanvas.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

TKeySelectFrm* gKeySelectFrm = nullptr;

// The static sits inside the function, so it exists from the first call on, whatever the start-up
// order; returning a reference lets the program assign it.
std::function<QString(const QString&)>& KeywordEditorRunner()
{
    static std::function<QString(const QString&)> runner;
    return runner;
}

TKeySelectFrm* CreateKeySelectForm()
{
    if (!gKeySelectFrm) {
        gKeySelectFrm = new TKeySelectFrm(nullptr);
        // Closing only hides the window, so the global pointer stays valid. Should the window be
        // destroyed all the same, the lambda below nulls the pointer and the next call creates a
        // new one.
        gKeySelectFrm->setAttribute(Qt::WA_DeleteOnClose, false);
        QObject::connect(gKeySelectFrm, &QObject::destroyed, [] { gKeySelectFrm = nullptr; });
    }
    return gKeySelectFrm;
}

TKeySelectFrm::TKeySelectFrm(QWidget* parent) : QDialog(parent), m_keys(std::make_unique<TKeyList>())
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setModal(false);
    auto* lay = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    m_picture = new QLabel(this);
    m_picture->setFixedSize(105, 105);
    m_picture->setFrameStyle(QFrame::Panel | QFrame::Raised);
    left->addWidget(m_picture);
    auto* select = new QPushButton(QStringLiteral("&Select"), this);
    select->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    auto* edit = new QPushButton(QStringLiteral("Edit Keywords"), this);
    left->addWidget(select);
    left->addWidget(close);
    left->addWidget(edit);
    left->addWidget(NewHelpButton(this, HelpTopic(256)));
    left->addStretch();
    m_list = new QListWidget(this);
    lay->addLayout(left);
    lay->addWidget(m_list, 1);
    connect(select, &QPushButton::clicked, this, &TKeySelectFrm::SelectBtnClick);
    connect(close, &QPushButton::clicked, this, &TKeySelectFrm::CloseBtnClick);
    connect(edit, &QPushButton::clicked, this, &TKeySelectFrm::KeyEditBtnClick);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TKeySelectFrm::SelectBtnClick);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { DrawPattern(); });
    move(gLogSettings.KeywordLeft, gLogSettings.KeywordTop);
    resize(360, 300);
    setWindowTitle(QStringLiteral("Lithology Selector - ") + gLogSettings.FilesKeyWords);
}

// Defaulted here and not in the header, because the unique_ptr's deletion needs the full TKeyList,
// which the header only declares.
TKeySelectFrm::~TKeySelectFrm() = default;

void TKeySelectFrm::unload()
{
    m_list->clear();
    m_keys->Clear();
    m_loaded = false;
}

bool TKeySelectFrm::LoadKeywords()
{
    const QString keyFile = gLogSettings.FilesKeyWords;
    const QString library = gLogSettings.FilesVectorPatterns;
    setWindowTitle(QStringLiteral("Lithology Selector - ") + keyFile);
    // Both files are tested before unload(), so a missing one leaves the earlier list and m_loaded
    // as they were. A read that fails further down comes after unload(): the list is then empty
    // and m_loaded false, and the next show tries again.
    if (!QFileInfo::exists(library)) {
        ShowWarningBox(QStringLiteral("File [") + library + QStringLiteral("] is missing."));
        return false;
    }
    if (!QFileInfo::exists(keyFile)) {
        ShowWarningBox(QStringLiteral("File [") + keyFile + QStringLiteral("] is missing."));
        return false;
    }
    unload();
    try {
        if (!m_keys->LoadKeyFile(keyFile, true)) {
            ShowWarningBox(QStringLiteral("Can't open from file [") + keyFile + QStringLiteral("]."));
            return false;
        }
    } catch (const std::exception& e) {
        ShowWarningBox(QString::fromStdString(e.what()));
        return false;
    }
    for (int i = 0; i < m_keys->Count(); ++i)
        m_list->addItem(m_keys->Keyword(i));
    m_loaded = true;
    return true;
}

QStringList TKeySelectFrm::Keywords() const
{
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append(m_list->item(i)->text());
    return out;
}

int TKeySelectFrm::SelectedIndex() const { return m_list->currentRow(); }

void TKeySelectFrm::SetSelectedIndex(int index) { m_list->setCurrentRow(index); }

void TKeySelectFrm::DrawPattern()
{
    const int i = m_list->currentRow();
    QImage blank(m_picture->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Without a current row the index is -1; the upper bound guards against a row that m_keys does
    // not hold.
    if (i < 0 || i >= m_keys->Count()) {
        m_picture->setPixmap(QPixmap::fromImage(blank));
        return;
    }
    plat::BitmapCanvas canvas(m_picture->width(), m_picture->height());
    TPatternFill fill;
    m_keys->Pattern(i)->GetPatternFill(fill);
    try {
        // A pattern number beyond the library draws nothing.
        DrawPatternFileClipped(gLogSettings.FilesVectorPatterns, canvas, fill, 0, 0, m_picture->width(),
                               m_picture->height(), m_keys->Pattern(i)->Border);
        m_picture->setPixmap(QPixmap::fromImage(canvas.image()));
    } catch (const std::exception&) {
        // A library that can't be drawn gives a white picture and no message, since this runs on
        // each row change.
        m_picture->setPixmap(QPixmap::fromImage(blank));
    }
}

void TKeySelectFrm::SetTarget(TKeywordTarget target, int mode)
{
    m_target = std::move(target);
    m_mode = mode;
}

void TKeySelectFrm::ClearTarget() { m_target = nullptr; }

void TKeySelectFrm::PutKeyword(const QString& text, TKeywordTarget target, int mode)
{
    SetTarget(std::move(target), mode);
    show();
    // On a hidden picker, show() has already loaded the list through showEvent; a picker that was
    // visible gets no show event, so the test is repeated here.
    if (!m_loaded)
        LoadKeywords();
    if (text.isEmpty())
        return;
    const int found = m_keys->IndexOf(text.trimmed());
    if (found >= 0) {
        m_list->setCurrentRow(found);
    } else if (ShowNotifier(nkConfirmation,
                            QStringLiteral("The keyword [%1] doen't exist. Do you want to create it?").arg(text))) {
        if (KeywordEditorRunner()) {
            const QString chosen = KeywordEditorRunner()(text.trimmed());
            if (!chosen.isEmpty()) {
                // m_loaded is still true here, so the reload must be explicit: the keyword just
                // created is not yet in m_keys, and the search of the nested call would miss it.
                LoadKeywords();
                // Select fills no cell until a grid names the target again.
                PutKeyword(chosen, nullptr, 1);
                return;
            }
        } else {
            ShowInfo(QStringLiteral("The keyword editor is not available yet."));
        }
        m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    } else {
        m_list->setCurrentRow(m_list->count() > 0 ? 0 : -1);
    }
    // setCurrentRow emits no signal when the row is already current, so the picture is drawn
    // explicitly.
    DrawPattern();
}

void TKeySelectFrm::SelectBtnClick()
{
    const int i = m_list->currentRow();
    if (i < 0) {
        ShowWarning(QStringLiteral("No keyword has been selected."));
        return;
    }
    // No target is a normal state, for example after the editor returned a keyword or after
    // ClearTarget; Select then does nothing.
    if (!m_target)
        return;
    const QString keyword = m_list->item(i)->text();
    // Only a list target (mode 0) reports being full; a false from a column target is ignored. The
    // limit itself is the target's to test: 120 appears here only in the message.
    if (!m_target(keyword, m_mode) && m_mode == 0)
        ShowWarning(QStringLiteral("Can't add [%1], the maximum (%2) has been reached.").arg(keyword).arg(120));
}

void TKeySelectFrm::CloseBtnClick() { close(); }

void TKeySelectFrm::KeyEditBtnClick()
{
    if (!KeywordEditorRunner()) {
        ShowInfo(QStringLiteral("The keyword editor is not available yet."));
        return;
    }
    // The empty text asks the editor for no new keyword. An empty answer leaves list, selection
    // and target unchanged.
    const QString chosen = KeywordEditorRunner()(QString());
    if (!chosen.isEmpty()) {
        LoadKeywords();
        PutKeyword(chosen, nullptr, 1);
    }
}

void TKeySelectFrm::showEvent(QShowEvent* e)
{
    if (!m_loaded)
        LoadKeywords();
    QDialog::showEvent(e);
}

void TKeySelectFrm::ShowModalOver()
{
    // The modality of a shown window takes effect at its next show.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
}

void TKeySelectFrm::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    // Modeless again for the grids; changed once the hide has finished.
    if (windowModality() != Qt::NonModal)
        QTimer::singleShot(0, this, [this] {
            // The picker may be visible again by the time the timer fires: ShowModalOver hides a
            // modal picker, sets the modality again and the caller shows it. The test keeps the
            // modality in that case. With `this` as context, the timer is dropped if the picker is
            // destroyed first.
            if (!isVisible())
                setWindowModality(Qt::NonModal);
        });
}

void TKeySelectFrm::closeEvent(QCloseEvent* e)
{
    // The constructor moves a new picker to this position. A plain hide(), as in ShowModalOver,
    // does not come through here and so keeps the list loaded.
    gLogSettings.KeywordLeft = x();
    gLogSettings.KeywordTop = y();
    unload();
    QDialog::closeEvent(e);
}
