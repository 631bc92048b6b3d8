#pragma once
// The page program started on one document, as the tests that drag an object
// with the select tool and undo it drive it: the build's libraries named, the
// user's messages recorded, the window shown at 1200 by 900 and active. At
// its end the window is closed unmodified and the responder put back.

#include "PageFixtures.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWReportFrm.h"
#include "foundation/ui/Rulers.h"
#include "platform/Responder.h"
#include "support/RecordingResponder.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace pagetest {

struct PageWindowRun {
    test::RecordingResponder user;
    std::unique_ptr<qw::TQWReportFrm> window;

    explicit PageWindowRun(const QString& document)
    {
        UseBuildLibraries();
        plat::SetResponder(&user);
        window = qw::StartPagenfold({document});
        if (!window)
            return;
        window->resize(1200, 900);
        window->show();
        window->activateWindow();
        QApplication::processEvents();
    }
    ~PageWindowRun()
    {
        if (window) {
            window->SetModified(false);
            window->close();
            window.reset();
        }
        plat::SetResponder(nullptr);
    }
    PageWindowRun(const PageWindowRun&) = delete;
    PageWindowRun& operator=(const PageWindowRun&) = delete;

    // Clicks the select tool and gives the paint box's pixel of the page's
    // point, where a drag takes the object under it.
    QPoint selectToolAt(qw::TPoint point) const
    {
        QToolButton* select = window->ToolButton(qw::taSelect);
        QTest::mouseClick(select, Qt::LeftButton, {}, select->rect().center());
        return pixelOf(point);
    }
    // The paint box's pixel of the page's point, at the window's zoom and
    // scroll.
    QPoint pixelOf(qw::TPoint point) const
    {
        qw::TDraw map(nullptr);
        map.SetScale(window->Page().Zoom, window->Page().ScreenXResolution, window->Page().ScreenYResolution);
        const qw::TPoint at = map.PointToDevice(point);
        return QPoint(at.x - window->Scroller()->HorizPos(), at.y - window->Scroller()->VertPos());
    }
};

} // namespace pagetest
