/*
 * Shows a main window at its stored place and, on the first close, frees the raster symbols, saves
 * the settings and then closes the settings file.
 */
#include "shell/StartupMainFrm.h"

#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Screen.h"

#include <QCloseEvent>

TStartupMainFrm::TStartupMainFrm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Corvane 7"));
}

void TStartupMainFrm::showFromSettings()
{
    const TLogEdRecord& s = gLogSettings;
    // A stored width or height of zero or less keeps the window's default size; the position is
    // applied either way.
    if (s.ProgramWidth > 0 && s.ProgramHeight > 0)
        resize(s.ProgramWidth, s.ProgramHeight);
    // Stored positions count from the primary monitor's top-left corner.
    const plat::Rect primary = plat::Screen::primaryRect();
    move(primary.left + s.ProgramLeft, primary.top + s.ProgramTop);
    if (s.ProgramMaximized)
        showMaximized();
    else
        show();
}

void TStartupMainFrm::closeEvent(QCloseEvent* event)
{
    // A repeated close event must not free or save again.
    if (closed_) {
        event->accept();
        return;
    }
    closed_ = true;
    StatusMessage(QStringLiteral("Closing Corvane..."));
    FreeProgramRasterSymbols();
    if (gIniFile)
        SaveSettings();
    HideStatus();
    CloseSettingsFile();
    event->accept();
}
