/*
 * Gives viewers a single way to reach the main window, and supplies the default services used
 * while none are installed. The default object keeps the viewer entries, the active viewer and a
 * counter that both numbers the captions and sets the cascade position. OpenLogFiles and
 * OpenRecoveredLog go through the interface alone: NewCorscope has to succeed first, because it
 * makes the new viewer the one that ActiveViewer returns.
 */
#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/HelpPages.h"
#include "foundation/ui/InteractiveResponder.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "foundation/Messages.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/Settings.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Not owned. Whoever installs an object must put nullptr back before that object dies, since
// MainWindowServices() dereferences this pointer whenever it is set.
TMainWindowServices* gInstalled = nullptr;

TDefaultMainWindowServices& Fallback()
{
    // Built on first use, so it does not depend on the order in which static objects of different
    // source files are initialised.
    static TDefaultMainWindowServices s;
    return s;
}

} // namespace

TMainWindowServices& MainWindowServices()
{
    return gInstalled ? *gInstalled : Fallback();
}

void SetMainWindowServices(TMainWindowServices* services)
{
    gInstalled = services;
}

int NewViewerPosition(int counter, int viewerWidth, int screenWidth, int pixelsPerInch)
{
    // The integer division comes first: 96 pixels per inch gives steps of 24, so viewer 0 sits at
    // 48 and viewer 1 at 72. A window 1000 wide at 48 fits a screen of 1048 exactly and keeps its
    // place; on a screen of 1047 it goes to 0.
    const int p = (counter + 2) * (pixelsPerInch / 4);
    return p + viewerWidth > screenWidth ? 0 : p;
}

TDefaultMainWindowServices::TDefaultMainWindowServices(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

TDefaultMainWindowServices::~TDefaultMainWindowServices() = default;

TCorscopeFrm* CreateViewerWindow(QWidget* owner, int counter)
{
    // Declared outside the try block so that the handler can delete a viewer that failed during
    // its setup. If the constructor itself threw, this is still null and the delete does nothing.
    TCorscopeFrm* viewer = nullptr;
    try {
        viewer = new TCorscopeFrm(owner);
        viewer->setWindowTitle(QStringLiteral("Corscope 7 - untitled") + QString::number(counter));
        // On the primary monitor, from its top-left corner.
        const plat::Rect screen = plat::Screen::primaryRect();
        const int p = NewViewerPosition(counter, viewer->width(), screen.width(), plat::Screen::pixelsPerInch());
        viewer->move(screen.left + p, screen.top + p);
        // The window ends inside the work area.
        QRect work(screen.left, screen.top, screen.width(), screen.height());
        // Unless the screen is pinned, Qt's available geometry replaces the full rectangle,
        // leaving out space reserved by the desktop such as a taskbar.
        if (!plat::Screen::pinned()) {
            if (const QScreen* s = QGuiApplication::primaryScreen())
                work = s->availableGeometry();
        }
        // resize() sets the size without the frame, so the frame's share of the height is taken
        // off as well. With a work bottom of 1039, a window top of 48 and a frame share of 30, the
        // height becomes 961. It is not set below 100, even if the window then passes the work
        // area.
        if (viewer->frameGeometry().bottom() > work.bottom())
            viewer->resize(viewer->width(),
                           std::max(100, work.bottom() - (screen.top + p) - (viewer->frameGeometry().height() - viewer->height())));
        return viewer;
    } catch (...) {
        delete viewer;
        ShowError(QStringLiteral("Unable to create a new Corscope Window.\r\n\r\nClose open windows and programs, and try again. "));
        return nullptr;
    }
}

bool TDefaultMainWindowServices::NewCorscope(bool show)
{
    TCorscopeFrm* viewer = CreateViewerWindow(m_mainWindow, m_counter);
    if (!viewer)
        return false;
    m_entries.prepend(Entry{viewer, viewer->windowTitle()});
    m_active = viewer;
    if (show)
        viewer->show();
    // Counted only after success, so a failed attempt leaves no gap in the numbering.
    ++m_counter;
    return true;
}

TCorscopeFrm* TDefaultMainWindowServices::ActiveViewer() const
{
    return m_active.data();
}

void TDefaultMainWindowServices::SetActiveViewer(TCorscopeFrm* viewer)
{
    m_active = viewer;
}

void TDefaultMainWindowServices::RenameViewMenuItem(TCorscopeFrm* viewer)
{
    // Entries hold a copy of the caption, so this must be called after each title change that the
    // list should show.
    for (Entry& e : m_entries)
        if (e.viewer == viewer)
            e.caption = viewer->windowTitle();
}

void TDefaultMainWindowServices::RemoveViewMenuItem(TCorscopeFrm* viewer)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].viewer == viewer || m_entries[i].viewer.isNull()) {
            m_entries.removeAt(i);
            break;
        }
    }
    // No other viewer is chosen in its place; ActiveViewer() returns null until one is activated
    // or created.
    if (m_active == viewer)
        m_active = nullptr;
}

bool TDefaultMainWindowServices::EditPageSize(TPageSizeEdit& values)
{
    // Without a user to answer, the result is the same as Cancel and the values stay as they were.
    if (!plat::CurrentResponder().interactive())
        return false;
    QDialog dlg(m_mainWindow);
    dlg.setWindowTitle(QStringLiteral("Page Setup"));
    auto* form = new QFormLayout(&dlg);
    auto edit = [&dlg](double v) {
        auto* e = new TJvValidateEdit(&dlg);
        e->SetLoading(true);
        e->SetDisplayFormat(dfFloat);
        e->SetDecimalPlaces(2);
        // The page bounds the settings and designs are read with.
        e->SetHasMinValue(true);
        e->SetMinValue(kMinPageInches);
        e->SetHasMaxValue(true);
        e->SetMaxValue(kMaxPageInches);
        e->SetLoading(false);
        e->SetValue(v);
        return e;
    };
    TJvValidateEdit* height = edit(values.pageHeight);
    TJvValidateEdit* width = edit(values.pageWidth);
    auto* orientation = new QComboBox(&dlg);
    orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // The combo index doubles as the stored code, 0 for portrait and 1 for landscape. A value
    // other than 1 is shown as portrait.
    orientation->setCurrentIndex(values.orientation == 1 ? 1 : 0);
    form->addRow(QStringLiteral("Page Height (in)"), height);
    form->addRow(QStringLiteral("Page Width (in)"), width);
    form->addRow(QStringLiteral("Orientation"), orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    SetDialogHelp(&dlg, buttons, HelpTopic(7051));
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // Both sizes are checked before the first assignment, so a false return never leaves the
    // caller with half-changed values.
    if (!PageSizeInBounds(height->Value()) || !PageSizeInBounds(width->Value()))
        return false;
    values.pageHeight = height->Value();
    values.pageWidth = width->Value();
    values.orientation = std::uint8_t(orientation->currentIndex());
    return true;
}

void TDefaultMainWindowServices::BringMainWindowToFront()
{
    if (!m_mainWindow)
        return;
    // Raising a minimised window does not restore it, so it is restored first.
    if (m_mainWindow->isMinimized())
        m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void TDefaultMainWindowServices::HelpTopicSearch(int helpContext)
{
    Q_UNUSED(helpContext);
    ShowInfo(QStringLiteral("Help is not available yet."));
}

QList<TCorscopeFrm*> OpenLogFiles(const QStringList& files)
{
    QList<TCorscopeFrm*> out;
    for (const QString& file : files) {
        TMainWindowServices& main = MainWindowServices();
        if (!main.NewCorscope(true))
            continue;
        TCorscopeFrm* v = main.ActiveViewer();
        if (!v)
            continue;
        // Added before the file is read, so the result also holds viewers whose OpenLog or
        // CreateCanvas failed.
        out << v;
        // OpenLog takes no argument, so the file name has to be in place before the call.
        v->FileName = file;
        v->Saved = true;
        if (!v->OpenLog())
            continue;
        if (!v->CreateCanvas(false, false))
            continue;
        // Case does not matter, so "A.QNT" matches too. For another suffix the caption is not
        // changed here.
        if (QFileInfo(file).suffix().compare(QLatin1String("qnt"), Qt::CaseInsensitive) == 0) {
            v->setWindowTitle(QStringLiteral("Corscope 7 - ") + file);
            main.RenameViewMenuItem(v);
        }
        v->CountPages();
        v->PlotPage();
    }
    return out;
}

TCorscopeFrm* OpenRecoveredLog(const QString& copy)
{
    TMainWindowServices& main = MainWindowServices();
    if (!main.NewCorscope(true))
        return nullptr;
    TCorscopeFrm* v = main.ActiveViewer();
    if (!v)
        return nullptr;
    // Unlike OpenLogFiles, a failure here closes the viewer, so no empty window stays behind.
    if (!v->TakeRecoveredCopy(copy)) {
        v->close();
        return nullptr;
    }
    return v;
}
