#pragma once
// Helpers of the viewer tests: fixture logs with visible records on every
// page, scripted dialogs, and a viewer set up without libraries.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "compiledlog/CorvObject.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/ViewerDialogs.h"
#include "foundation/Settings.h"
#include "support/QntFixtureWriter.h"

namespace viewertest {

// A paged log, 8.5 x 11 inches, 100 depth units per inch, header 1 (2 in)
// on the first page, header 2 (1 in) on the others, footer 1 (1.5 in) on the
// last, margin 0.25 in: a body from -100 to `bottom`. -2000 gives three
// pages. Every page shows a pale header box and red depth labels every 100
// units.
inline fixture::QntFixtureWriter PagedLog(double bottom = -2000, fixture::QntHeaderFields h = {})
{
    h.bottomY = bottom;
    fixture::QntFixtureWriter w;
    w.header303(h);
    w.font(QStringLiteral("Arial"), 14, 0, 0x0000FF); // red labels
    w.sectionTextBox(0.5, 0.2, 8.0, 1.6, 1, 0, 1, 1, 0x00FFE0C0, QStringLiteral("HEADER ONE"), 24, 0.1, 0.1, 0.1, 0.1);
    w.sectionTextBox(0.5, 0.1, 8.0, 0.8, 2, 0, 1, 1, 0x00C0FFC0, QStringLiteral("HEADER TWO"), 18, 0.1, 0.1, 0.1, 0.1);
    w.sectionTextBox(0.5, 0.1, 8.0, 1.3, 3, 0, 1, 1, 0x00C0FFFF, QStringLiteral("FOOTER"), 18, 0.1, 0.1, 0.1, 0.1);
    for (double d = h.topY - 100; d > bottom; d -= 100)
        w.depthText(1.0, d, 0, 1, 0, 0, QStringLiteral("depth %1").arg(d));
    return w;
}

class ScriptedDialogs : public TViewerDialogs {
public:
    QString openName;
    QStringList saveNames; // answered one after another; then Cancel
    int saveAsked = 0;
    std::optional<TPrintRange> printRange; // unset: Cancel
    std::optional<std::pair<bool, double>> pageBreaks;
    std::optional<int> gotoPage;
    std::optional<std::pair<double, double>> interval;
    int resourceWarnings = 0;
    TResourceReport lastReport;

    QString OpenFileName(QWidget*, const QString&) override { return openName; }
    QString SaveFileName(QWidget*, const QString&) override
    {
        return saveAsked < saveNames.size() ? saveNames[saveAsked++] : (++saveAsked, QString());
    }
    bool PrintDialog(QWidget*, QPrinter&, TPrintRange& range) override
    {
        if (!printRange)
            return false;
        range.fromPage = printRange->fromPage;
        range.toPage = printRange->toPage;
        return true;
    }
    bool PageBreaks(QWidget*, bool& enabled, double& units) override
    {
        if (!pageBreaks)
            return false;
        enabled = pageBreaks->first;
        units = pageBreaks->second;
        return true;
    }
    bool GotoPage(QWidget*, int, int& value) override
    {
        if (!gotoPage)
            return false;
        value = *gotoPage;
        return true;
    }
    bool DepthInterval(QWidget*, double& top, double& base, double, double) override
    {
        if (!interval)
            return false;
        top = interval->first;
        base = interval->second;
        return true;
    }
    void ResourceWarning(QWidget*, const TResourceReport& r) override
    {
        ++resourceWarnings;
        lastReport = r;
    }
};

// Settings the viewer reads, and renderers without libraries.
inline void PrepareViewerSettings()
{
    gLogSettings.PageWidth = 8.5;
    gLogSettings.PageHeight = 11;
    gLogSettings.PageOrientation = 0;
    gLogSettings.CompileScale = 100;
    gLogSettings.ProgramSavePrompt = true;
    gLogSettings.CorscopeTop = 0;
    gLogSettings.CorscopeLeft = 0;
    gLogSettings.CorscopeWidth = 900;
    gLogSettings.CorscopeHeight = 700;
    gLogSettings.CorscopeMaximized = false;
    gLogSettings.CorscopeBlackAndWhite = false;
    TCorscopeFrm::SetRendererFactory([] { return std::make_unique<corv_object>(NoDeviceLibraries()); });
}

// Runs pending deletions (viewers delete themselves when closed).
inline void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A viewer showing the file as the main window opens it.
inline TCorscopeFrm* OpenViewer(const QString& path, ScriptedDialogs* dialogs, bool saved = true)
{
    auto* v = new TCorscopeFrm;
    v->setDialogs(dialogs);
    v->FileName = path;
    v->Saved = saved;
    if (v->OpenLog() && v->CreateCanvas(false, false)) {
        v->CountPages();
        v->PlotPage();
    }
    return v;
}

} // namespace viewertest
