#pragma once
// Pages and documents the page-layout tests build.

#include "pagelayout/QWBase.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWPage.h"

#include "platform/PictureFile.h"
#include "platform/QPainterCanvas.h"
#include "platform/Registry.h"
#include "platform/TerminationSignals.h"
#include "support/DrawProblems.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <vector>

namespace pagetest {

// Restores the built-in defaults (the Letter sheet at 300 ppi) for a test.
inline void ResetDefaults() { qw::DrawDefaults() = qw::TDrawDefaults{}; }

// A fresh store of the program's defaults naming the build's shipped
// libraries, as an installation does, so the window starts without asking
// for them.
inline void UseBuildLibraries()
{
    QFile::remove(plat::RegistryFileName(QString::fromLatin1(qw::kRegistryKey)));
    plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(qw::kRegistryKey));
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"),
                    QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat"));
    reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"),
                    QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Sym"));
}

inline qw::TQWRectangle* AddRect(qw::TQWPage& page, int layer, qw::TRect r)
{
    auto* o = new qw::TQWRectangle(layer);
    o->SetBounds(r);
    page.Objects.Add(o);
    return o;
}

template <class T>
T* AddShape(qw::TQWPage& page, int layer, std::initializer_list<qw::TPoint> pts)
{
    auto* o = new T(layer);
    for (const qw::TPoint& p : pts)
        o->AddVertex(p.x, p.y);
    page.Objects.Add(o);
    return o;
}

// Four shapes on two layers: a red-filled rectangle and a blue line on the
// visible layer 7, a polyline and a green polygon on the hidden layer 70000.
inline void BuildFourShapes(qw::TQWPage& page, bool secondLayerVisible = false)
{
    page.Layers.Add(QStringLiteral("Front"), 7, true);
    page.Layers.Add(QStringLiteral("Hidden"), 70000, secondLayerVisible);
    qw::TQWRectangle* r = AddRect(page, 7, qw::TRect{100, 100, 400, 300});
    r->BrushStyle = 0;
    r->BrushColor = 0x0000FF;
    r->Pen = qw::TQWPen{0, 3, 0x000000};
    qw::TQWLine* l = AddShape<qw::TQWLine>(page, 7, {{100, 500}, {700, 500}});
    l->Pen = qw::TQWPen{0, 4, 0xFF0000};
    qw::TQWPolyline* pl = AddShape<qw::TQWPolyline>(page, 70000, {{500, 100}, {600, 200}, {700, 100}, {800, 250}});
    pl->Pen.color = 0x00FF00;
    qw::TQWPolygon* pg = AddShape<qw::TQWPolygon>(page, 70000, {{300, 600}, {500, 600}, {400, 800}});
    pg->BrushStyle = 0;
    pg->BrushColor = 0x00FF00;
    pg->Pen = qw::TQWPen{2, 1, 0x808080};
}

// An object drawn by the page window at `zoom` (96 pixels an inch at 100),
// the window showing the device pixels `shown`: what the window shows.
inline QImage DrawShown(qw::TQWGObject& object, int zoom, const QRect& shown)
{
    QImage window(shown.size(), QImage::Format_RGB32);
    window.fill(Qt::white);
    plat::QPainterCanvas canvas(&window, 96, 96);
    canvas.setDeviceOrigin(shown.x(), shown.y());
    qw::TDraw draw(&canvas);
    draw.SetScale(zoom, 96, 96);
    draw.ShownArea = qw::TRect{shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1};
    object.Draw(draw);
    canvas.end();
    qw::ReportDrawProblems();
    return window;
}

// A sheet a printer prints on that notes the size of each picture it is
// handed.
class NotingSheet : public plat::BitmapCanvas {
public:
    using plat::BitmapCanvas::BitmapCanvas;
    std::vector<QSize> handed;

protected:
    void doStretchDraw(const plat::Rect& dest, const QImage& picture, const plat::Rect& src) override
    {
        handed.push_back(picture.size());
        plat::BitmapCanvas::doStretchDraw(dest, picture, src);
    }
};

// A sheet on which the program's end is asked for (as a termination signal
// asks for it) while it takes the first piece of a picture; the request is
// withdrawn when the sheet goes.
class EndingSheet : public NotingSheet {
public:
    using NotingSheet::NotingSheet;
    ~EndingSheet() override { plat::SetEndRequested(false); }

protected:
    void doStretchDraw(const plat::Rect& dest, const QImage& picture, const plat::Rect& src) override
    {
        plat::SetEndRequested(true);
        NotingSheet::doStretchDraw(dest, picture, src);
    }
};

// The program's end asked for (as a termination signal asks for it) while
// a picture file is read row by row: at the `at`-th time the reading lets
// go of the file's pages (every 64 rows, and once more at the read's end).
// `after` counts the times the reading went on to let go of pages once the
// end was asked for. The request is withdrawn when it goes.
class EndingRead {
public:
    explicit EndingRead(int at)
    {
        plat::SetPictureFileHookForTests([this, at](const QString&, const void*, qint64) {
            if (plat::EndRequested())
                ++after;
            else if (++seen == at)
                plat::SetEndRequested(true);
        });
    }
    ~EndingRead()
    {
        plat::SetPictureFileHookForTests({});
        plat::SetEndRequested(false);
    }
    EndingRead(const EndingRead&) = delete;
    EndingRead& operator=(const EndingRead&) = delete;
    int seen = 0;
    int after = 0;
};

} // namespace pagetest
