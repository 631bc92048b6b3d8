#include "compiler/TextToBinary.h"
#include "compiler/ColumnFiles.h"

#include "foundation/StyledLines.h"

#include "foundation/RasterSymbols.h"
#include "foundation/Status.h"
#include "platform/Folders.h"
#include "platform/Numeric.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int kMaxText = 2048;

bool isSpaceOrControl(QChar c) { return c.unicode() <= 32; }

QString trimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && isSpaceOrControl(s[b]))
        ++b;
    while (e > b && isSpaceOrControl(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// Every maximal run of characters 0 to 32 becomes one TAB.
QString separatorsToTabs(const QString& s)
{
    QString out;
    out.reserve(s.size());
    bool inRun = false;
    for (QChar c : s) {
        if (isSpaceOrControl(c)) {
            if (!inRun)
                out += QLatin1Char('\t');
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

const char* const kSectionKeywords[] = {
    "END-LOG:", "LITH:", "SETUP:", "EDIT-TEXT:", "CURVE:", "HISTOGRAM:", "FILLBAR:", "TEXT-COLUMN:", "PERCENT:",
    "SYMBOL-COLUMN:", "VERT-TEXT:", "HORZ-LINE:", "NOTE-TEXT:", "ORIENTATION:", "MULTICURVE:", "MULTIHISTOGRAM:",
    "BITMAP:", "WELL-COLUMN:", "INTERBED:", "TADPOLE:", "SCALE-TABLE",
};

} // namespace

struct SymbolParts {
    int index = 0;
    QString rasterName;
    int color = 0;
    int background = 0xFFFFFF;
    bool frame = false;
};

// ---------------------------------------------------------------- TTextReader

TTextReader::TTextReader(const QString& fileName) : FileName(fileName)
{
    QString error;
    if (!plat::ReadTextLines(fileName, m_lines, &error))
        throw std::runtime_error(error.toStdString());
    enterLine();
}

TTextReader::TTextReader(const QStringList& lines, const QString& fileName) : FileName(fileName), m_lines(lines)
{
    enterLine();
}

void TTextReader::enterLine()
{
    m_line = LineIndex < m_lines.size() ? m_lines[LineIndex] : QString();
    m_pos = 0;
}

QString TTextReader::RestOfLine() const { return m_line.mid(m_pos); }

QString TTextReader::PeekLine() const
{
    return LineIndex + 1 < m_lines.size() && LineIndex + 1 >= 0 ? m_lines[LineIndex + 1] : QString();
}

QString TTextReader::CurrentLine() const { return trimControls(RestOfLine()); }

bool TTextReader::IsBlankLine() const
{
    for (qsizetype i = m_pos; i < m_line.size(); ++i)
        if (m_line[i] != QLatin1Char('\t'))
            return false;
    return true;
}

void TTextReader::NextLine(bool skip)
{
    ++LineIndex;
    enterLine();
    if (!skip)
        return;
    while (!AtEnd()) {
        const QString& l = m_line;
        bool onlyTabs = true;
        for (QChar c : l)
            if (c != QLatin1Char('\t')) {
                onlyTabs = false;
                break;
            }
        if (l.isEmpty() || onlyTabs || l.startsWith(QLatin1Char(':')) || l.startsWith(QLatin1Char('<'))) {
            ++LineIndex;
            enterLine();
            continue;
        }
        break;
    }
    if (!AtEnd() && !m_line.isEmpty() && !HasTab(m_line)) {
        m_line = separatorsToTabs(m_line);
        m_pos = 0;
    }
}

QString TTextReader::NextToken()
{
    qsizetype tab = m_line.indexOf(QLatin1Char('\t'), m_pos);
    QString token;
    if (tab < 0) {
        token = m_line.mid(m_pos);
        m_pos = m_line.size();
    } else {
        token = m_line.mid(m_pos, tab - m_pos);
        m_pos = tab + 1;
    }
    return token;
}

bool TTextReader::ReadFloat(double& value)
{
    QString t = NextToken();
    qsizetype b = 0;
    while (b < t.size() && t[b] == QLatin1Char(' '))
        ++b;
    t = t.mid(b);
    if (t.isEmpty() || t != t.trimmed())
        return false;
    return plat::TextToFloat(t, value);
}

bool TTextReader::ReadInt(int& value)
{
    QString t = NextToken().trimmed();
    bool ok = false;
    int v = t.toInt(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}

QString TTextReader::ReadQuotedName()
{
    qsizetype q1 = m_line.indexOf(QLatin1Char('"'), m_pos);
    if (q1 < 0) {
        QString rest = m_line.mid(m_pos);
        m_pos = m_line.size();
        Q_UNUSED(rest);
        return QString();
    }
    qsizetype q2 = m_line.indexOf(QLatin1Char('"'), q1 + 1);
    QString name;
    if (q2 < 0) {
        name = m_line.mid(q1 + 1);
        m_pos = m_line.size();
    } else {
        name = m_line.mid(q1 + 1, q2 - q1 - 1);
        m_pos = q2 + 1;
    }
    return name;
}

// -------------------------------------------------------------- TTextToBinary

TTextToBinary::TTextToBinary(const QString& fileName, TBinaryData* data) : m_reader(fileName), m_data(data)
{
    StatusMessage(QStringLiteral("Opening data file [") + fileName + QStringLiteral("]..."));
    init();
}

TTextToBinary::TTextToBinary(const QStringList& lines, const QString& fileName, TBinaryData* data)
    : m_reader(lines, fileName), m_data(data)
{
    StatusMessage(QStringLiteral("Opening data file [") + fileName + QStringLiteral("]..."));
    init();
}

void TTextToBinary::init()
{
    m_settings = CurrentCompileSettings();
    DepthSign = m_settings.depthSign();
    // The reader starts before the first line so that the first NextLine
    // lands on line 0.
    m_reader.LineIndex = -1;
}

TTextToBinary::~TTextToBinary()
{
    StatusMessage(QStringLiteral("Closing data file."));
    HideStatus();
}

int TTextToBinary::ClassifyLine(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper.contains(QLatin1String("END-DATA:")))
        return 1;
    const QString head = trimControls(upper);
    for (const char* k : kSectionKeywords)
        if (head.startsWith(QLatin1String(k)))
            return 3;
    return 0;
}

QStringList TTextToBinary::ReadNames()
{
    QStringList names;
    // Names are read until nothing is left of the line.
    do {
        names.append(m_reader.ReadQuotedName().trimmed());
    } while (!m_reader.RestOfLine().isEmpty());
    return names;
}

void TTextToBinary::nextProgress()
{
    m_progress += 0.01;
    if (m_progress >= 1.0)
        m_progress = 0.01;
    ShowProgress(m_progress);
}

bool TTextToBinary::fail(int code, int col)
{
    ErrorCode = code;
    ErrorColumn = col;
    return false;
}

bool TTextToBinary::readDepth(double& v, int col)
{
    if (!m_reader.ReadFloat(v))
        return fail(32, col);
    v *= DepthSign;
    return true;
}

bool TTextToBinary::readNumber(double& v, int code, int col)
{
    return m_reader.ReadFloat(v) || fail(code, col);
}

bool TTextToBinary::readInterval(double& top, double& base)
{
    return readDepth(top, 0) && readDepth(base, 1) && swapCheck(top, base);
}

bool TTextToBinary::swapCheck(double& top, double& base)
{
    if (top < base) {
        if (IgnoreSwapped)
            std::swap(top, base);
        else
            return fail(32, 0);
    }
    return true;
}

void TTextToBinary::Convert()
{
    m_progress = 0;
    ShowProgress(0);
    for (;;) {
        nextProgress();
        if (PendingKeyword)
            PendingKeyword = false;
        else
            m_reader.NextLine(true);
        if (m_reader.AtEnd())
            break;
        SectionText = m_reader.CurrentLine();
        Keyword = m_reader.NextTokenUpper().trimmed();
        StatusMessage(QStringLiteral("  Processing: ") + Keyword);
        IgnoreSwapped = m_settings.ignoreSwapped;

        if (Keyword == QLatin1String("SETUP:"))
            parseSetup();
        else if (Keyword == QLatin1String("EDIT-TEXT:"))
            parseEditText();
        else if (Keyword == QLatin1String("NOTE-TEXT:"))
            parseNoteText();
        else if (Keyword == QLatin1String("BITMAP:"))
            parseRows(15);
        else if (Keyword == QLatin1String("CURVE:"))
            parseRows(8);
        else if (Keyword == QLatin1String("FILLBAR:"))
            parseRows(10);
        else if (Keyword == QLatin1String("HISTOGRAM:"))
            parseRows(9);
        else if (Keyword == QLatin1String("HORZ-LINE:"))
            parseRows(26);
        else if (Keyword == QLatin1String("LITH:"))
            parseRows(5);
        else if (Keyword == QLatin1String("INTERBED:"))
            parseRows(27);
        else if (Keyword == QLatin1String("MULTICURVE:"))
            parseRows(17);
        else if (Keyword == QLatin1String("MULTIHISTOGRAM:"))
            parseRows(18);
        else if (Keyword == QLatin1String("PERCENT:"))
            parseRows(12);
        else if (Keyword == QLatin1String("ORIENTATION:"))
            parseRows(7);
        else if (Keyword == QLatin1String("SYMBOL-COLUMN:"))
            parseRows(13);
        else if (Keyword == QLatin1String("TEXT-COLUMN:"))
            parseRows(11);
        else if (Keyword == QLatin1String("VERT-TEXT:"))
            parseRows(23);
        else if (Keyword == QLatin1String("WELL-COLUMN:"))
            parseRows(16);
        else if (Keyword == QLatin1String("TADPOLE:"))
            parseRows(32);
        else if (Keyword == QLatin1String("SCALE-TABLE") || Keyword == QLatin1String("SCALE-TABLE:"))
            parseRows(34);

        if (Keyword == QLatin1String("END-LOG:") || m_reader.AtEnd() || ErrorCode != 0)
            break;
    }
    if (!SetupSeen && ErrorCode == 0)
        ErrorCode = 41;
}

void TTextToBinary::parseSetup()
{
    SetupSeen = true;
    double top, bottom;
    if (!m_reader.ReadFloat(top) || !m_reader.ReadFloat(bottom)) {
        ErrorCode = 42;
        ErrorLine = m_reader.LineIndex;
        return;
    }
    m_data->TopDepth = top * DepthSign;
    m_data->BottomDepth = bottom * DepthSign;
    double v;
    m_data->Easting = m_reader.ReadFloat(v) ? v : 0;
    m_data->Northing = m_reader.ReadFloat(v) ? v : 0;
    m_data->Elevation = m_reader.ReadFloat(v) ? v : 0;
}

void TTextToBinary::parseEditText()
{
    colfile::EditTextRecord rec;
    rec.name = m_reader.CurrentLine().left(64);
    m_reader.NextLine(false);
    int cls = m_reader.AtEnd() ? 0 : ClassifyLine(m_reader.RestOfLine());
    if (!m_reader.AtEnd() && cls == 0) {
        rec.text = m_reader.CurrentLine().left(120);
        if (!rec.name.isEmpty() && !rec.text.isEmpty())
            m_data->AppendEditText(rec.encode());
    }
    ErrorLine = m_reader.LineIndex;
    PendingKeyword = !m_reader.AtEnd() && cls == 3;
}

void TTextToBinary::parseNoteText()
{
    colfile::NoteRecord rec;
    rec.name = m_reader.CurrentLine().left(64);
    const QString& term = m_settings.textTerminator;
    m_reader.NextLine(false);
    int cls = m_reader.AtEnd() ? 0 : ClassifyLine(m_reader.RestOfLine());
    if (!m_reader.AtEnd() && cls == 0) {
        QString text = m_reader.CurrentLine();
        while (!text.contains(term) && !m_reader.AtLastLine() && ClassifyLine(m_reader.PeekLine()) == 0) {
            m_reader.NextLine(false);
            text += QStringLiteral("/*") + m_reader.CurrentLine();
            if (text.size() > kMaxText)
                break;
        }
        qsizetype t = text.indexOf(term);
        if (t >= 0)
            text = text.left(t);
        if (text.size() > kMaxText) {
            ErrorCode = 21;
            ErrorColumn = 1;
        } else if (!rec.name.isEmpty() && !text.isEmpty()) {
            m_data->AppendNote(rec.encode(), text);
        }
        cls = 0;
    }
    ErrorLine = m_reader.LineIndex;
    PendingKeyword = !m_reader.AtEnd() && cls == 3;
}

bool TTextToBinary::readSymbolRef(const QString& token, SymbolParts& out)
{
    const QString t = token.trimmed();
    if (t.isEmpty())
        return false;
    if (t[0] == QLatin1Char('B') || t[0] == QLatin1Char('b')) {
        // A raster symbol of the program's raster-symbol library.
        RasterSymbolRef ref;
        const int index = gRasterSymbols ? gRasterSymbols->ParseSymbolRef(t, ref) : -1;
        if (index < 0)
            return false;
        out.index = index;
        out.rasterName = ref.name;
        out.color = int(ref.foreground);
        out.background = int(ref.background);
        out.frame = ref.border;
        return true;
    }
    const QStringList parts = t.split(QLatin1Char('\\'));
    bool ok = false;
    int index = parts[0].trimmed().toInt(&ok);
    if (!ok)
        return false;
    out.index = index;
    out.color = 0;
    if (parts.size() > 1) {
        bool cok = false;
        int c = parts[1].trimmed().toInt(&cok);
        if (cok)
            out.color = c;
    }
    return true;
}

void TTextToBinary::parseRows(int kind)
{
    QString name;
    QStringList names;
    const QString& term = m_settings.textTerminator;

    if (kind == 17 || kind == 18) {
        m_reader.NextLine(false);
        if (!m_reader.AtEnd())
            names = ReadNames();
        bool none = names.isEmpty() || (names.size() == 1 && names[0].isEmpty());
        if (none) {
            ErrorCode = kind == 17 ? 31 : 33;
            ErrorLine = m_reader.LineIndex;
            return;
        }
    } else {
        name = m_reader.CurrentLine();
    }

    std::unique_ptr<TColumnWriter> w = m_data->CreateColumnFiles(name, kind, names);
    if (!w) {
        ErrorCode = 46;
        ErrorLine = m_reader.LineIndex;
        return;
    }
    int width = 0;
    if (kind == 8)
        width = 2;
    else if (kind == 17)
        width = int(names.size()) + 1;
    else if (kind == 9)
        width = 3;
    else if (kind == 18)
        width = int(names.size()) + 2;
    if (kind == 12) {
        m_reader.NextLine(true);
        QStringList keywords;
        if (!m_reader.AtEnd())
            keywords = ReadNames();
        while (!keywords.isEmpty() && keywords.last().isEmpty())
            keywords.removeLast();
        if (keywords.isEmpty()) {
            ErrorCode = 23;
            ErrorLine = m_reader.LineIndex;
            w->close();
            return;
        }
        for (const QString& k : keywords)
            w->writeTextLine(k);
        width = int(keywords.size()) + 2;
    }
    if (width > 0)
        w->writeWidth(width);

    // Curve rows are kept until the section ends so their order can be turned.
    std::vector<std::vector<double>> curveRows;

    int endClass = 0;
    for (;;) {
        m_reader.NextLine(true);
        if (m_reader.AtEnd())
            break;
        endClass = ClassifyLine(m_reader.RestOfLine());
        if (endClass != 0)
            break;
        const int rowLine = m_reader.LineIndex;
        bool ok = true;
        switch (kind) {
        case 15: {
            colfile::BitmapRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            // The picture is stored by its full path, so the log compiles the
            // same from any working folder.
            r.fileName = plat::FindNamedFile(m_reader.NextToken(), QFileInfo(m_reader.FileName).absolutePath());
            if (r.fileName.isEmpty() || r.fileName.size() > colfile::BitmapRecord::kMaxName) {
                ok = fail(40, 2);
                break;
            }
            int clip;
            r.headerBase = m_reader.ReadInt(clip) ? clip : -1;
            r.footerTop = m_reader.ReadInt(clip) ? clip : -1;
            w->writeRecord(r.encode());
            break;
        }
        case 8:
        case 17: {
            double depth;
            if (!readDepth(depth, 0)) {
                ok = false;
                break;
            }
            std::vector<double> row{depth};
            for (int i = 1; i < width; ++i) {
                double v;
                row.push_back(m_reader.ReadFloat(v) ? v : colfile::kNoValue);
            }
            curveRows.push_back(std::move(row));
            break;
        }
        case 26: {
            colfile::HorzLineRecord r;
            if (!readDepth(r.left, 0)) {
                ok = false;
                break;
            }
            double v;
            r.right = m_reader.ReadFloat(v) ? v * DepthSign : r.left;
            w->writeRecord(r.encode());
            break;
        }
        case 7: {
            colfile::OrientationRecord r;
            double b, i;
            ok = readDepth(r.depth, 0) && readNumber(b, 15, 1) && readNumber(i, 15, 2);
            if (!ok)
                break;
            r.bearing = b * colfile::kDegToRad;
            r.inclination = i * colfile::kDegToRad;
            w->writeRecord(r.encode());
            break;
        }
        case 10: {
            colfile::FillBarRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            r.keyword = m_reader.CurrentLine().left(60);
            w->writeRecord(r.encode());
            break;
        }
        case 9:
        case 18: {
            colfile::IntervalRow r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            for (int i = 2; i < width; ++i)
                r.values.append(m_reader.NextToken().trimmed().left(255));
            w->writeRecord(r.encode(width));
            break;
        }
        case 5:
            parseLithRow(*w, ok);
            ok = !ok;
            break;
        case 27: {
            colfile::LithRecord r;
            ok = readDepth(r.top, 0);
            if (!ok)
                break;
            double base;
            if (m_reader.ReadFloat(base))
                r.base = base * DepthSign;
            else
                r.base = colfile::kNoBase;
            if (!colfile::IsNoBase(r.base) && !swapCheck(r.top, r.base)) {
                ok = false;
                break;
            }
            QString k = m_reader.CurrentLine();
            while (k.endsWith(QLatin1Char('\t')))
                k.chop(1);
            r.keyword = k.left(60);
            w->writeRecord(r.encode());
            break;
        }
        case 12: {
            double top, base;
            ok = readInterval(top, base);
            if (!ok)
                break;
            plat::ByteWriter bw;
            bw.f64(top);
            bw.f64(base);
            for (int i = 2; i < width; ++i) {
                double v;
                bw.f64(m_reader.ReadFloat(v) ? v : 0.0);
            }
            w->writeRecord(bw.data());
            break;
        }
        case 13: {
            colfile::SymbolRecord r;
            SymbolParts parts;
            ok = readDepth(r.depth, 0) && (readSymbolRef(m_reader.NextToken(), parts) || fail(25, 1)) &&
                 readNumber(r.size, 25, 2);
            if (!ok)
                break;
            double base;
            r.base = m_reader.ReadFloat(base) ? base * DepthSign : r.depth;
            r.index = parts.index;
            r.rasterName = parts.rasterName;
            r.color = parts.color;
            r.background = parts.background;
            r.frame = parts.frame ? 1 : 0;
            w->writeRecord(r.encode());
            break;
        }
        case 11:
            parseTextColumnRow(*w, ok);
            ok = !ok;
            break;
        case 23: {
            colfile::VertTextRecord r;
            ok = readInterval(r.top, r.base);
            if (!ok)
                break;
            r.text = m_reader.CurrentLine().left(255);
            w->writeRecord(r.encode());
            break;
        }
        case 16: {
            colfile::WellRecord r;
            ok = readInterval(r.top, r.base) && readNumber(r.outer, 34, 2) && readNumber(r.inner, 34, 3);
            if (!ok)
                break;
            r.material = m_reader.NextToken().trimmed().left(60);
            double off;
            r.offset = m_reader.ReadFloat(off) ? off : 0.0;
            r.caption = m_reader.NextToken().trimmed().left(255);
            w->writeRecord(r.encode());
            break;
        }
        case 32: {
            colfile::TadpoleRecord r;
            ok = readDepth(r.depth, 0) && readNumber(r.azimuth, 15, 1) && readNumber(r.dip, 15, 2);
            if (!ok)
                break;
            r.azimuth = std::fmod(r.azimuth, 360.0);
            if (r.azimuth < 0)
                r.azimuth += 360.0;
            double c;
            if (m_reader.ReadFloat(c) && std::fabs(c) < 2147483647.0)
                r.color = plat::RoundHalfEven(c);
            else
                r.color = -1;
            double v;
            r.value = m_reader.ReadFloat(v) ? v : colfile::kNoValue;
            w->writeRecord(r.encode());
            break;
        }
        case 34: {
            colfile::ScaleTableRecord r;
            ok = readDepth(r.top, 0) && readDepth(r.base, 1) && readNumber(r.left, 15, 2) &&
                 readNumber(r.right, 15, 3);
            if (!ok)
                break;
            w->writeRecord(r.encode());
            break;
        }
        default:
            break;
        }
        if (kind == 5 || kind == 11)
            ErrorLine = rowLine;
        if (!ok || ErrorCode != 0) {
            if (kind == 5 || kind == 11)
                ErrorLine = rowLine;
            break;
        }
    }

    if ((kind == 8 && ErrorCode == 0) || kind == 17) {
        if (curveRows.size() >= 2 && curveRows.back()[0] > curveRows.front()[0])
            std::reverse(curveRows.begin(), curveRows.end());
        for (const auto& row : curveRows) {
            plat::ByteWriter bw;
            for (double v : row)
                bw.f64(v);
            w->writeRecord(bw.data());
        }
    }
    w->close();
    if (kind != 5 && kind != 11)
        ErrorLine = m_reader.LineIndex;
    else if (ErrorCode == 0)
        ErrorLine = m_reader.LineIndex;
    PendingKeyword = !m_reader.AtEnd() && endClass == 3 && ErrorCode == 0;
}

void TTextToBinary::parseLithRow(TColumnWriter& w, bool& failed)
{
    failed = false;
    const QString& term = m_settings.textTerminator;
    colfile::LithRecord r;
    if (!readDepth(r.top, 0)) {
        failed = true;
        return;
    }
    double base;
    r.base = m_reader.ReadFloat(base) ? base * DepthSign : colfile::kNoBase;
    if (!colfile::IsNoBase(r.base) && !swapCheck(r.top, r.base)) {
        failed = true;
        return;
    }
    QString keyword = m_reader.CurrentLine();
    QString description;
    QString contactText;
    qsizetype t = term.isEmpty() ? -1 : keyword.indexOf(term);
    if (t >= 0) {
        contactText = keyword.mid(t + term.size());
        keyword = keyword.left(t);
    } else {
        QString lastLine;
        // A description that reaches END-DATA: without its terminator stops
        // there; the END-DATA: line still ends the section.
        while (!description.contains(term) && !m_reader.AtLastLine() && ClassifyLine(m_reader.PeekLine()) != 1) {
            m_reader.NextLine(false);
            lastLine = m_reader.CurrentLine();
            if (!description.isEmpty())
                description += QLatin1Char(' ');
            description += lastLine;
            if (description.size() > kMaxText + term.size() + 120)
                break;
        }
        qsizetype d = description.indexOf(term);
        if (d >= 0) {
            description = description.left(d);
            qsizetype lt = lastLine.indexOf(term);
            if (lt >= 0)
                contactText = lastLine.mid(lt + term.size());
        }
        if (description.size() > kMaxText) {
            ErrorCode = 21;
            ErrorColumn = 3;
            failed = true;
            return;
        }
    }
    r.keyword = keyword.trimmed().left(60);
    int style = 0, widthPx = 1;
    plat::COLORREF color = 0;
    if (!ParseLineSpec(contactText.trimmed(), style, widthPx, color)) {
        style = 0;
        widthPx = 1;
        color = 0;
    }
    r.contactStyle = std::uint8_t(std::clamp(style, 0, 255));
    r.contactWidth = widthPx;
    r.contactColor = std::int32_t(color);
    w.writeRecord(r.encode());
    w.writeTextLine(description);
}

void TTextToBinary::parseTextColumnRow(TColumnWriter& w, bool& failed)
{
    failed = false;
    const QString& term = m_settings.textTerminator;
    double depth;
    if (!readDepth(depth, 0)) {
        failed = true;
        return;
    }
    QString text = m_reader.CurrentLine();
    while (!text.contains(term) && !m_reader.AtLastLine() && ClassifyLine(m_reader.PeekLine()) != 1) {
        m_reader.NextLine(false);
        text += QLatin1Char(' ') + m_reader.CurrentLine();
        if (text.size() > kMaxText + term.size() + 120)
            break;
    }
    qsizetype t = text.indexOf(term);
    if (t >= 0)
        text = text.left(t);
    if (text.size() > kMaxText) {
        ErrorCode = 21;
        ErrorColumn = 2;
        failed = true;
        return;
    }
    plat::ByteWriter bw;
    bw.f64(depth);
    w.writeRecord(bw.data());
    w.writeTextLine(text);
}
