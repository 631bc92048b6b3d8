/*
 * Runs a column handler and hands back what it drew. A test fills the store through addPage and
 * the keyword list through addKeyword, calls a handler on `compiler`, then asks played() for the
 * result: the device's stream goes to a file, and a second device loads it and records the calls
 * it plays. The scale sits in the compile settings override and the pattern options in
 * gLogSettings, both shared by the whole program, so two harnesses alive at once would overwrite
 * each other's values.
 */
#pragma once
// A compiler writing into a recording device over a column store of the
// test's own making, for running one column handler and reading back the
// records it wrote.

#include "compiledlog/RecordingDevice.h"
#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompileSettings.h"
#include "compiler/KeyList.h"
#include "compiler/LogCompToQnt.h"
#include "foundation/Settings.h"
#include "platform/QPainterCanvas.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>

namespace columntest {

// The provider is in place just while NewFile runs and is cleared afterwards; one installed
// earlier is not put back. The lambda holds its own copy of the settings, so it does not depend on
// the device.
inline std::unique_ptr<TRecordingDevice> NewDevice()
{
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = false;
    SetDeviceSettingsProvider([s] { return s; });
    dev->NewFile();
    SetDeviceSettingsProvider(nullptr);
    return dev;
}

// A single-precision coordinate as the records hold it.
inline double F(double v) { return double(float(v)); }

struct Harness {
    explicit Harness(double top = 0, double bottom = -100, double scale = 50)
        : store(true, top, bottom, 0, 0, 0), canvas(50, 50), device(NewDevice()),
          compiler(&store, QStringLiteral("out.qnt"), &canvas, device.get())
    {
        TCompileSettings s = CurrentCompileSettings();
        s.scale = scale;
        SetCompileSettingsOverride(s);
        compiler.LogTop = top;
        compiler.LogBottom = bottom;
        compiler.Keywords = std::make_unique<TKeyList>();
        // Set anew by each harness, since a test may change these program-wide options and the
        // next one must not inherit that.
        gLogSettings.CompilePatternDensity = 1.0;
        gLogSettings.CompileNoPatternFill = false;
    }
    ~Harness() { SetCompileSettingsOverride(std::nullopt); }

    void addKeyword(const QString& keyword, int pattern, int fillWidth = 100, bool border = true,
                    int background = 0xFFFFFF, int foreground = 0, double density = 3.0, int lineWidth = 0)
    {
        auto k = std::make_unique<TKeyPattern>();
        k->Pattern = pattern;
        k->FillWidth = fillWidth;
        k->Border = border;
        k->Background = background;
        k->Foreground = foreground;
        k->Density = density;
        k->LineWidth = lineWidth;
        compiler.Keywords->Add(keyword, std::move(k));
    }

    // Writes one column page: its records, its text lines and, for kinds
    // with a width header, the width.
    void addPage(const QString& title, int kind, const std::vector<QByteArray>& records,
                 const QStringList& lines = {}, int width = 0, const QStringList& names = {})
    {
        auto w = store.CreateColumnFiles(title, kind, names);
        ASSERT_TRUE(w);
        if (colfile::HasWidthHeader(kind) || kind == 17 || kind == 18)
            w->writeWidth(width);
        // Kind 12 takes its text lines as one block ahead of the records, however many there are.
        // Other kinds with a companion take one line a record, blank once `lines` runs out, so 3
        // records with 1 line still write 3 lines.
        if (kind == 12)
            for (const QString& l : lines)
                w->writeTextLine(l);
        for (std::size_t i = 0; i < records.size(); ++i) {
            w->writeRecord(records[i]);
            if (kind != 12 && w->hasText())
                w->writeTextLine(qsizetype(i) < lines.size() ? lines[qsizetype(i)] : QString());
        }
        w->close();
    }

    // The calls the written records play back as.
    std::vector<TRecordedCall> played()
    {
        const QString path = dir.filePath(QStringLiteral("log.qnt"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(device->Stream());
        // Closing flushes the buffered bytes; the player loads the same path next and must find
        // the whole stream.
        f.close();
        TRecordingDevice player;
        player.forwardToBase = false;
        player.FileName = path;
        EXPECT_TRUE(player.loadFile());
        player.PlayCommands();
        return player.calls;
    }
    std::vector<TRecordedCall> played(const QString& op)
    {
        std::vector<TRecordedCall> out;
        for (const TRecordedCall& c : played())
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    // The compiler is given pointers to the store, the canvas and the device, so it is declared
    // last: members are built in this order and destroyed in reverse.
    QTemporaryDir dir;
    TBinaryData store;
    plat::BitmapCanvas canvas;
    std::unique_ptr<TRecordingDevice> device;
    TQNLogCompToQNT compiler;
};

inline double Arg(const TRecordedCall& c, int i) { return c.args.at(i).toDouble(); }

// Lines of the record stream as (x1, y1, x2, y2).
struct Line {
    double x1, y1, x2, y2;
    // The tolerance is absolute and tighter than single precision for larger coordinates: 100.1 as
    // a float is 100.0999985, off by 1.5e-6, so an expected value of that size has to go through
    // F() to match.
    bool operator==(const Line& o) const
    {
        return std::fabs(x1 - o.x1) < 1e-6 && std::fabs(y1 - o.y1) < 1e-6 && std::fabs(x2 - o.x2) < 1e-6 &&
               std::fabs(y2 - o.y2) < 1e-6;
    }
};
inline std::ostream& operator<<(std::ostream& os, const Line& l)
{
    return os << "(" << l.x1 << ", " << l.y1 << ") - (" << l.x2 << ", " << l.y2 << ")";
}

inline std::vector<Line> LinesOf(const std::vector<TRecordedCall>& calls)
{
    std::vector<Line> out;
    for (const TRecordedCall& c : calls)
        if (c.op == QLatin1String("DrawLine"))
            out.push_back({Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3)});
    return out;
}

inline QByteArray Lith(double top, double base, const QString& keyword, int color = 0, int width = 0, int style = 0)
{
    colfile::LithRecord r;
    r.top = top;
    r.base = base;
    r.keyword = keyword;
    r.contactColor = color;
    r.contactWidth = width;
    // The style is kept in one byte, so 300 would be stored as 44.
    r.contactStyle = std::uint8_t(style);
    return r.encode();
}

} // namespace columntest
