#pragma once
// Page scripts: a text file whose first significant line reads
// "BEGIN_QWR_SCRIPT" and whose later lines are commands "NAME: p1, p2, ...",
// each setting the pen, brush or font or making one page object on the
// interpreter's layer. A line with wrong parameters, or a line out of place
// inside an open text block or polyline, is reported as a warning naming
// the command and its line number; interpretation then goes on.

#include "pagelayout/QWBase.h"
#include "platform/ReadLimits.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qw {

class TQWPage;
class TQWTextBlock;

// Larger files are not read as scripts.
constexpr qint64 kMaxScriptBytes = plat::kScriptRead.bytes;

class TQWRScripter {
public:
    explicit TQWRScripter(int layerId);
    ~TQWRScripter();
    TQWRScripter(const TQWRScripter&) = delete;
    TQWRScripter& operator=(const TQWRScripter&) = delete;

    int CurrentLine = 0;
    int LayerId = -1;
    bool Metric = false;
    std::uint8_t PolyMode = 0; // 0 none, 1 polyline open, 2 polygon open
    TQWPen Pen{0, 0, 0};
    plat::COLORREF BrushColor = plat::clWhite;
    std::uint8_t BrushStyle = 1; // clear
    std::uint8_t FillKind = 3;   // 0 system brush, 1 library pattern, other: no fill
    TQWPatternFields Pattern{1, 3.0, 0, 0xFF0000, 0x00FFFF};
    TQWFont Font;
    bool TextMode = false;
    QStringList TextLines;

    // Loads the file's lines and finds the header; true when it reads
    // "BEGIN_QWR_SCRIPT". False and CurrentLine 0 when the file cannot be
    // read (why, naming it, in `error`) or has no significant line.
    bool LoadScript(const QString& fileName, QString* error = nullptr);
    // Sets the lines directly (the script's folder resolves relative file
    // names); the same header search as LoadScript.
    bool SetLines(const QStringList& lines, const QString& folder = {});
    // The next object the script makes (the caller owns it), or nullptr
    // when the lines are used up or END was met.
    std::unique_ptr<TQWGObject> NextObject();

    int LineCount() const { return int(m_lines.size()); }

private:
    struct TCommand {
        QString Name;
        QStringList Params;
    };
    static QString CleanLine(const QString& line);
    static TCommand SplitLine(const QString& line);

    void ApplyFill(TQWGObject& o) const;
    void Report(const QString& format, const TCommand& c) const;
    void ReportInvalid(const TCommand& c) const;
    void ReportUnavailable(const TCommand& c, int typeId) const;

    // Parameter readers: false when the parameter is missing or not
    // accepted.
    bool Coordinate(const TCommand& c, int i, int& v) const;
    static bool Integer(const TCommand& c, int i, int& v);
    static bool Byte(const TCommand& c, int i, int& v);
    static bool Boolean(const TCommand& c, int i, bool& v);
    static bool Text(const TCommand& c, int i, QString& v);
    bool File(const TCommand& c, int i, QString& v) const;

    void DoInch(const TCommand& c);
    void DoLineDef(const TCommand& c);
    void DoBrushDef(const TCommand& c);
    void DoBrushPattern(const TCommand& c);
    void DoBrushSys(const TCommand& c);
    void DoTextDef(const TCommand& c);
    std::unique_ptr<TQWGObject> DoLine(const TCommand& c);
    std::unique_ptr<TQWGObject> DoRectangle(const TCommand& c);
    std::unique_ptr<TQWGObject> DoRaster(const TCommand& c);
    std::unique_ptr<TQWGObject> DoGeomira(const TCommand& c);
    std::unique_ptr<TQWGObject> DoSymbol(const TCommand& c);
    std::unique_ptr<TQWGObject> DoText(const TCommand& c);
    void DoTextBlock(const TCommand& c);
    std::unique_ptr<TQWGObject> DoEndText();
    void DoPoly(const TCommand& c, bool polygon);
    void DoVertex(const TCommand& c);
    std::unique_ptr<TQWGObject> DoEndPoly();

    QStringList m_lines;
    QString m_folder;
    std::unique_ptr<TQWLine> m_openPoly;
    std::unique_ptr<TQWTextBlock> m_openBlock;
};

// Makes the plot object of a GEOMIRA line with its bounds and equal-scale
// flag (the plot-file kind installs it, RegisterGeomiraKind): nullptr when
// the plot file cannot be placed, after its own message. Without one GEOMIRA
// lines are reported as not placeable.
using TScriptPlotMaker = std::function<std::unique_ptr<TQWGObject>(const QString& plotFile, int layerId,
                                                                   const TRect& bounds, bool equalScale)>;
void SetScriptPlotMaker(TScriptPlotMaker maker);

// Runs a script onto the page: every object goes to the active layer (a
// first layer is made when the page has none), unselected, at the end of the
// object list. A file without the header is refused with a message naming
// it. Gives the number of objects added, or -1 when refused.
int RunPageScript(TQWPage& page, const QString& fileName);

} // namespace qw
