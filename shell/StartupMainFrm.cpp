#include "shell/StartupMainFrm.h"

#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"

#include <QCloseEvent>

TStartupMainFrm::TStartupMainFrm(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Corvane 7"));
}

void TStartupMainFrm::showFromSettings()
{
    const TLogEdRecord& s = gLogSettings;
    if (s.ProgramWidth > 0 && s.ProgramHeight > 0)
        resize(s.ProgramWidth, s.ProgramHeight);
    move(s.ProgramLeft, s.ProgramTop);
    if (s.ProgramMaximized)
        showMaximized();
    else
        show();
}

void TStartupMainFrm::closeEvent(QCloseEvent* event)
{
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
