/*
 * Reads LAS text files in separate passes: ReadHeader collects curves, units, depth limits and the
 * null value, ScanMinMax finds value ranges, and ReadData hands the selected curves' numbers to a
 * sink. ReadHeader must come first, because the other passes rely on the curve count, wrap flag,
 * null value and file stamp it leaves in the reader. Lines flow from m_lines through nextSpan,
 * then to NextLine for header text or to readRecord and parseToken for numbers. A read failure is
 * kept in ReadError and stops the pass; problems in the header's content go through ErrorCode
 * instead.
 */
#include "dataeditor/LasReader.h"

#include "dataeditor/DataPage.h"

#include "foundation/DataFileLines.h"
#include "foundation/Messages.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"
#include "platform/Numeric.h"
#include "platform/PlainDecimal.h"
#include "platform/Responder.h"
#include "platform/TextCodec.h"


#include <charconv>
#include <cstring>
#include <cmath>

namespace {

// Only space and tab separate values. With a comma between them, "1,2" is one token, which
// parseToken rejects as no number.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline bool startsWithTilde(const QString& line, QChar letter)
{
    return line.size() >= 2 && line[0] == QLatin1Char('~') && line[1].toUpper() == letter;
}

} // namespace

TLASReader::TLASReader() = default;

TLASReader::~TLASReader() { closeFile(); }

// Supplies the wording for the question in ReportError and the fatal message in ReadHeader; a code
// without a case gives "Unknown".
QString TLASReader::ErrorText(int code)
{
    switch (code) {
    case lasVersion: return QStringLiteral("Version Invalid or Version newer than 2.0");
    case lasUnknownUnits: return QStringLiteral("Unknown Units");
    case lasStep: return QStringLiteral("Invalid Step Value");
    case lasNull: return QStringLiteral("Invalid NULL Value");
    case lasMismatchedUnits: return QStringLiteral("Mismatched Units");
    case lasStart: return QStringLiteral("Missing or Invalid Start");
    case lasStop: return QStringLiteral("Missing or Invalid Stop");
    case lasNoVersion: return QStringLiteral("Missing ~Version Section");
    case lasNoCurves: return QStringLiteral("Missing ~Curve Section");
    case lasInvalidFile: return QStringLiteral("Invalid LAS file");
    default: return QStringLiteral("Unknown");
    }
}

// ---------------------------------------------------------------------------
// File access

bool TLASReader::openFile(QString* error)
{
    closeFile();
    // Stores the reason in ReadError even when the caller passes no error string, so that
    // ScanMinMax, which passes none, can still show it through reportReadFailure.
    const auto refuse = [&](const QString& why) {
        if (error)
            *error = why;
        ReadError = why;
        closeFile();
        return false;
    };
    try {
        m_lines = std::make_unique<TDataLineSource>(
            FileName, TTextLineRules{QStringLiteral("a LAS text file"), std::size_t(kMaxLasLineBytes)});
    } catch (const std::exception& e) {
        return refuse(QString::fromUtf8(e.what()));
    }
    // A negative size marks the header pass, which records the size and modification time. Later
    // passes must find the same two values, since the curve count and wrap flag from the header
    // would not fit the data of a rewritten file.
    if (m_firstSize < 0) {
        m_firstSize = m_lines->openedSize();
        m_firstModifiedNs = m_lines->openedModifiedNs();
    } else if (m_lines->openedSize() != m_firstSize || m_lines->openedModifiedNs() != m_firstModifiedNs) {
        return refuse(QStringLiteral("The LAS file \"%1\" changed since it was first read (another program "
                                     "shortened or rewrote it); nothing was taken from it.")
                          .arg(FileName));
    }
    // The byte count and the end-of-line flag belong to one pass and start afresh here. LineNo is
    // not reset, so each pass sets it to 0 itself before reading.
    m_bytesTaken = 0;
    m_lineUnterminated = false;
    return true;
}

// Resetting an empty pointer does nothing, so closing twice is harmless; openFile and the failure
// paths rely on that.
void TLASReader::closeFile() { m_lines.reset(); }

// Shows the stored failure and tells whether there was one. ReadError is left set, so a second
// call in the same pass would show the same box again.
bool TLASReader::reportReadFailure()
{
    if (ReadError.isEmpty())
        return false;
    ShowWarningBox(ReadError);
    return true;
}

// Delivers the next line that has content, trimmed of blanks at both ends; empty lines and those
// starting with '#' are passed over. The span points into the bytes handed out by m_lines and is
// not a copy. False means either the end of the file or a failure, and only ReadError tells them
// apart.
bool TLASReader::nextSpan(Span& line)
{
    if (!m_lines || !ReadError.isEmpty())
        return false;
    for (;;) {
        const char* p = nullptr;
        std::size_t n = 0;
        std::ptrdiff_t moved = 0;
        try {
            if (!m_lines->next(nullptr, p, n, moved))
                return false;
        } catch (const std::exception& e) {
            // The file changed while it was read, or shows a NUL byte or an
            // endless line: refused where it shows.
            ReadError = QString::fromUtf8(e.what());
            return false;
        }
        // Skipped lines are counted too, so the line numbers in messages match the lines of the
        // file. The byte count adds one per line for its line end; ReadData estimates the number
        // of records from it.
        ++LineNo;
        m_bytesTaken += qint64(n) + 1;
        m_lineUnterminated = m_lines->endsWithoutLineEnd();
        const char* b = p;
        const char* e = p + n;
        while (b < e && isBlank(*b))
            ++b;
        while (e > b && isBlank(e[-1]))
            --e;
        if (b == e || *b == '#')
            continue;
        line.b = b;
        line.e = e;
        return true;
    }
}

// Returns the next content line as text, with tabs turned into spaces because ParseHeaderLine
// looks for spaces alone. Blank lines never arrive here, so callers take an empty result as the
// end of the file or a failure. The line also stays in CurrentLine, where ReadHeader finds the
// section title at which a section reader stopped.
QString TLASReader::NextLine(bool parse)
{
    Span s;
    if (!nextSpan(s)) {
        CurrentLine.clear();
        return CurrentLine;
    }
    // The file's mark was passed over when it was opened: a U+FEFF that
    // starts a line is the line's.
    try {
        CurrentLine = m_lines->decode(s.b, std::size_t(s.e - s.b));
    } catch (const std::exception& e) {
        ReadError = QString::fromUtf8(e.what());
        CurrentLine.clear();
        return CurrentLine;
    }
    CurrentLine.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (parse)
        ParseHeaderLine(CurrentLine);
    return CurrentLine;
}

// Leaves the reader just behind the ~A line, so the next nextSpan yields the first data record. It
// works on raw bytes and decodes nothing.
bool TLASReader::seekAsciiSection()
{
    Span s;
    while (nextSpan(s)) {
        if (s.e - s.b >= 2 && s.b[0] == '~' && (s.b[1] == 'A' || s.b[1] == 'a'))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Header lines

void TLASReader::ParseHeaderLine(const QString& line)
{
    const int dot = line.indexOf(QLatin1Char('.'));
    // The four fields keep the previous line's content here, so a caller that stores them must
    // first check that the line has a period, as ReadCurveSection does.
    if (dot < 0)
        return;
    QString mnemonic = line.left(dot);
    while (!mnemonic.isEmpty() && mnemonic.back() == QLatin1Char(' '))
        mnemonic.chop(1);
    Mnemonic = mnemonic;
    QString rest = line.mid(dot + 1);
    const int blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        Units.clear();
    } else {
        Units = rest.left(blank).trimmed();
        rest = rest.mid(blank + 1);
    }
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        Value.clear();
        Description = rest.trimmed();
    } else {
        Value = rest.left(colon).trimmed();
        Description = rest.mid(colon + 1).trimmed();
    }
}

// Splits a stored header line into a name and the text to show, falling back to another field when
// the preferred one is empty. "WELL. A-1 : NAME" gives "A-1", or "NAME" with `reverse`. The split
// goes through ParseHeaderLine and so overwrites the reader's current header fields.
void TLASReader::GetHeaderItem(const QString& line, bool reverse, QString& mnemonic, QString& text)
{
    ParseHeaderLine(line);
    mnemonic = Mnemonic;
    if (!reverse)
        text = Value.isEmpty() ? Units : Value;
    else if (!Description.isEmpty())
        text = Description;
    else if (!Value.isEmpty())
        text = Value;
    else
        text = Units;
}

// Judges a unit by its first letter, so "FT" and "feet" are both feet. As a side effect, the first
// recognised unit becomes the file's DepthUnit; later calls return their own code but leave
// DepthUnit alone, which lets callers compare the two.
int TLASReader::DepthUnitCode(const QString& units)
{
    int code = lduOther;
    if (!units.isEmpty()) {
        const QChar c = units[0].toUpper();
        if (c == QLatin1Char('F'))
            code = lduFeet;
        else if (c == QLatin1Char('M'))
            code = lduMetres;
    }
    if (DepthUnit == lduOther)
        DepthUnit = code;
    return code;
}

bool TLASReader::parseNumber(const QString& text, double& value) const
{
    return plat::TextToFloat(text, value);
}

// Codes 1 to 99 can be waived by the user. Yes clears the code, and the section loops read on; No
// leaves it set, which ends the section and then ReadHeader. Codes outside that range are recorded
// without a question.
void TLASReader::ReportError(int code)
{
    ErrorLine = LineNo;
    ErrorCode = code;
    if (code >= 1 && code <= 99) {
        const QString text = QStringLiteral("Non-Fatal Error: %1 on line %2.\r\n\r\nDo you want to continue?")
                                 .arg(ErrorText(code))
                                 .arg(LineNo);
        if (plat::Ask(plat::MessageKind::Warning, QString(), text, plat::ansYes | plat::ansNo, plat::ansNo)
            == plat::ansYes) {
            // The error is dismissed: a later missing section names the file,
            // not this line.
            ErrorCode = 0;
            ErrorLine = 0;
        }
    }
}

void TLASReader::ReadVersionSection(QString& versionText, bool& wrap)
{
    for (;;) {
        const QString line = NextLine(true);
        if (line.isEmpty() || line[0] == QLatin1Char('~') || ErrorCode != 0)
            return;
        if (Mnemonic.compare(QLatin1String("VERS"), Qt::CaseInsensitive) == 0) {
            VersionText = Value;
            versionText = Value;
            double v = 0;
            // Text that is no number is reported just like a version that is too high: "2.0"
            // passes, while "3.0" and "abc" both raise the question.
            if (!parseNumber(Value, v) || v > 2.0)
                ReportError(lasVersion);
        } else if (Mnemonic.compare(QLatin1String("WRAP"), Qt::CaseInsensitive) == 0) {
            Wrap = Value.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive);
            wrap = Wrap;
        }
    }
}

void TLASReader::ReadWellSection(QStringList& wellList)
{
    // All three units begin as feet, so a section that names none of the three depth items
    // compares equal and raises no mismatch.
    int startUnit = lduFeet, stopUnit = lduFeet, stepUnit = lduFeet;
    for (;;) {
        const QString line = NextLine(true);
        if (line.isEmpty() || line[0] == QLatin1Char('~') || ErrorCode != 0)
            break;
        // The whole line is kept, whatever its mnemonic; only the four items below are also taken
        // into the reader's own fields.
        wellList.append(line);
        double v = 0;
        if (Mnemonic.compare(QLatin1String("STRT"), Qt::CaseInsensitive) == 0) {
            startUnit = DepthUnitCode(Units);
            if (parseNumber(Value, v))
                Start = v;
            else
                ReportError(lasStart);
        } else if (Mnemonic.compare(QLatin1String("STOP"), Qt::CaseInsensitive) == 0) {
            stopUnit = DepthUnitCode(Units);
            if (parseNumber(Value, v))
                Stop = v;
            else
                ReportError(lasStop);
        } else if (Mnemonic.compare(QLatin1String("STEP"), Qt::CaseInsensitive) == 0) {
            stepUnit = DepthUnitCode(Units);
            if (parseNumber(Value, v))
                Step = v;
            else
                ReportError(lasStep);
        } else if (Mnemonic.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            NullText = Value;
            if (parseNumber(Value, v))
                NullValue = v;
            else
                ReportError(lasNull);
        }
    }
    // Compared after the loop, because the three items may come in any order. The test is skipped
    // when an error already stands, so that the user is not asked about a second one.
    if (ErrorCode == 0 && (startUnit != stopUnit || startUnit != stepUnit))
        ReportError(lasMismatchedUnits);
}

void TLASReader::ReadParameterSection(QStringList& parameterList)
{
    for (;;) {
        const QString line = NextLine(true);
        if (line.isEmpty() || line[0] == QLatin1Char('~') || ErrorCode != 0)
            return;
        parameterList.append(line);
    }
}

// Stores four strings per curve, so curve i begins at index 4 * i. The list is cleared first, so a
// second ~C section replaces the first instead of adding to it. The order of the curves is the
// order of the columns in the data section, on which readRecord depends.
void TLASReader::ReadCurveSection(QStringList& curveList)
{
    curveList.clear();
    for (;;) {
        const QString line = NextLine(true);
        if (line.isEmpty() || line[0] == QLatin1Char('~') || ErrorCode != 0)
            break;
        // A line without a period defines no curve (it would repeat the
        // previous one and shift every later column of the data).
        if (!line.contains(QLatin1Char('.')))
            continue;
        curveList << Mnemonic << Units << Value << Description;
        if (Mnemonic.compare(QLatin1String("DEPTH"), Qt::CaseInsensitive) == 0) {
            // The old unit must be saved first, because DepthUnitCode may set DepthUnit itself. If
            // no unit was known, the curve's unit is adopted silently; if the well section said
            // metres and this curve says "FT", the mismatch is reported.
            const int before = DepthUnit;
            if (DepthUnitCode(Units) != before && before != lduOther)
                ReportError(lasMismatchedUnits);
        }
    }
    m_curveCount = int(curveList.size() / 4);
}

bool TLASReader::ReadHeader(const QString& fileName, QString& versionText, QStringList& curveList,
                            QStringList& parameterList, QStringList& wellList, double& stop, double& start,
                            int& depthUnit, bool& wrap)
{
    FileName = fileName;
    ReadError.clear();
    wellList.clear();
    parameterList.clear();
    curveList.clear();
    ErrorCode = 0;
    ErrorLine = 0;
    LineNo = 0;
    DepthUnit = lduOther;
    m_curveCount = 0;
    Wrap = false;
    VersionText.clear();
    Step = Start = Stop = 0;
    // These values hold when the well section has no NULL line. NullValue also stands in for
    // missing and unreadable values, so it must be a number before any data is read.
    NullText = QStringLiteral("-999.25");
    NullValue = -999.25;

    QString openError;
    m_firstSize = -1; // the header's first pass: what every later pass compares with
    if (!openFile(&openError)) {
        ShowWarningBox(QStringLiteral("Unable to open the LAS file %1: %2").arg(fileName, openError));
        return false;
    }

    bool versionMet = false, curvesMet = false, asciiMet = false;
    NextLine(false);
    // Each section reader reads on until it meets the next "~" line and leaves it in CurrentLine.
    // The cases therefore use `continue`, which examines that title at once; falling through to
    // the NextLine below would lose it and skip the section. A line that opens no known section
    // falls through and is passed over.
    while (!CurrentLine.isEmpty() && ErrorCode == 0 && !asciiMet) {
        if (CurrentLine.size() >= 2 && CurrentLine[0] == QLatin1Char('~')) {
            switch (CurrentLine[1].toUpper().unicode()) {
            // The header ends here, and the data lines are left to the later passes.
            case 'A': asciiMet = true; continue;
            case 'C': curvesMet = true; ReadCurveSection(curveList); continue;
            case 'P': ReadParameterSection(parameterList); continue;
            case 'V': versionMet = true; ReadVersionSection(versionText, wrap); continue;
            case 'W': ReadWellSection(wellList); continue;
            default: break;
            }
        }
        NextLine(false);
    }
    // Checked before the missing sections, since a read failure looks like the end of the file and
    // would otherwise be reported as a section that is not there.
    if (reportReadFailure()) {
        closeFile();
        return false;
    }
    if (ErrorCode == 0) {
        if (!versionMet)
            ErrorCode = lasNoVersion;
        else if (!curvesMet)
            ErrorCode = lasNoCurves;
        else {
            // The depth unit, start and stop are handed out only when the header is accepted; on
            // failure the caller's variables keep their values.
            depthUnit = DepthUnit;
            start = Start;
            stop = Stop;
        }
    }
    closeFile();
    if (ErrorCode == 0)
        return true;
    // A zero ErrorLine means the problem belongs to the file as a whole, such as a missing
    // section. A non-fatal error that the user declined has a line number and a code below 100, so
    // it matches neither branch and shows no second box.
    if (ErrorLine == 0) {
        if (ErrorCode == lasNoCurves)
            ShowWarningBox(fileName + QStringLiteral(" is missing the Curve section."));
        else if (ErrorCode == lasNoVersion)
            ShowWarningBox(fileName + QStringLiteral(" is missing the Version section."));
        else
            ShowWarningBox(fileName + QStringLiteral(" is not a valid LAS file or may be in a UNIX format."));
    } else if (ErrorCode > 100) {
        ShowWarningBox(QStringLiteral("Fatal Error %1 on Line %2").arg(ErrorText(ErrorCode)).arg(ErrorLine));
    }
    return false;
}

// ---------------------------------------------------------------------------
// Data

double TLASReader::parseToken(const char* b, const char* e, bool* bad) const
{
    const char* first = b;
    // std::from_chars accepts no leading plus, so it is stepped over here. A lone "+" and a "+-5"
    // are rejected rather than read as something else.
    if (*first == '+') {
        ++first;
        if (first == e || *first == '-') {
            if (bad)
                *bad = true;
            return NullValue;
        }
    }
    double v = 0;
    // Most values are plain decimals ("-999.25", "1.0463"), read without the
    // general conversion; both give the correctly rounded number.
    if (const char* stop = nullptr; plat::ScanPlainDecimal(first, e, stop, v) && stop == e) {
        if (m_convertNulls && !Scanning && std::fabs(v - NullValue) < 1e-300)
            v = NullValue;
        return v;
    }
    // std::from_chars stops at the D of "1.5D+01" with 1.5 read. The copy with an E in its place
    // is then converted again as a whole. The length limit keeps the token within buf.
    auto r = std::from_chars(first, e, v);
    if (r.ec == std::errc() && r.ptr != e && (*r.ptr == 'D' || *r.ptr == 'd') && e - first < 64) {
        // A Fortran exponent: 1.5D+01 is 15.
        char buf[64];
        const size_t n = size_t(e - first);
        std::memcpy(buf, first, n);
        buf[r.ptr - first] = 'E';
        r = std::from_chars(buf, buf + n, v);
        // The pointer goes back from buf to the token: to its end if the whole copy was used,
        // otherwise to its start, which makes the check below reject the token.
        if (r.ec == std::errc())
            r.ptr = r.ptr == buf + n ? e : first;
    }
    // The finite test is needed because std::from_chars also reads "inf" and "nan" as numbers.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) {
        if (bad)
            *bad = true;
        return NullValue;
    }
    if (m_convertNulls && !Scanning && std::fabs(v - NullValue) < 1e-300)
        v = NullValue;
    return v;
}

// Counts each problem but keeps the text of the first kMaxNamedDataProblems only, so a badly
// damaged file cannot fill memory with messages. ReadData shows the total and adds "..." when some
// were not named.
void TLASReader::noteDataProblem(const QString& what)
{
    if (DataProblemCount++ < kMaxNamedDataProblems)
        DataProblems << what;
}

// Reads the values of one record, one per curve in file order, handing each
// curve's token to sink(index, begin, end) (an empty token for a missing
// value). A record begins on a new line; wrapped records continue on the
// lines that follow. Its shape (whole, short, long, cut by the end of the
// file) is kept for the data pass to name.
template <typename Sink>
bool TLASReader::readRecord(Sink&& sink)
{
    Span line;
    if (!nextSpan(line))
        return false;
    m_recordShape = RecordShape::Whole;
    m_recordLine = LineNo;
    const char* p = line.b;
    const char* e = line.e;
    for (int i = 0; i < m_curveCount; ++i) {
        // nextSpan has trimmed trailing blanks, so p < e guarantees another token on this line,
        // and a wrapped record moves on only when the line is used up.
        if (Wrap && p >= e) {
            if (nextSpan(line)) {
                p = line.b;
                e = line.e;
            } else {
                // The remaining curves still reach the sink, with empty tokens, so the sink is
                // called once per curve whatever the shape of the record.
                p = e = nullptr;
                m_recordShape = RecordShape::Cut;
            }
        }
        while (p < e && isBlank(*p))
            ++p;
        const char* t = p;
        while (p < e && !isBlank(*p))
            ++p;
        // With 5 curves, an unwrapped line "100 1 2" leaves the last two tokens empty and the
        // record is Short. If that line also lacks its line end, the file stopped in the middle of
        // it, and the record is Cut.
        if (t == p && m_recordShape == RecordShape::Whole)
            m_recordShape = m_lineUnterminated ? RecordShape::Cut : RecordShape::Short;
        sink(i, t, p);
    }
    while (p < e && isBlank(*p))
        ++p;
    if (p < e && m_recordShape == RecordShape::Whole)
        m_recordShape = RecordShape::Long;
    return true;
}

// Finds the smallest and largest value for curves 0 to highIndex. The result has highIndex + 1
// entries; those beyond the file's curves, and curves with nothing but ignored nulls, keep the
// initial state of TLasMinMax.
bool TLASReader::ScanMinMax(std::vector<TLasMinMax>& minMax, int highIndex, bool ignoreNulls)
{
    Scanning = true;
    // Its destructor ends scan mode and closes the file on each way out, including the early
    // returns below.
    struct Reset {
        TLASReader* r;
        ~Reset()
        {
            r->Scanning = false;
            r->closeFile();
        }
    } reset{this};
    ReadError.clear();
    if (!openFile(nullptr)) {
        reportReadFailure();
        return false;
    }
    m_convertNulls = gLogSettings.LasConvertNulls;
    LineNo = 0;
    if (!seekAsciiSection()) {
        reportReadFailure();
        return false;
    }
    const int count = std::max(0, std::min(highIndex + 1, m_curveCount));
    minMax.assign(std::max(0, highIndex + 1), TLasMinMax());
    while (readRecord([&](int i, const char* b, const char* e) {
        if (i >= count)
            return;
        // A missing value counts as null. Without ignoreNulls, the null number takes part in the
        // range, so -999.25 can become a curve's minimum.
        const double v = b == e ? NullValue : parseToken(b, e);
        if (ignoreNulls && v == NullValue)
            return;
        TLasMinMax& m = minMax[size_t(i)];
        if (v < m.min)
            m.min = v;
        if (v > m.max)
            m.max = v;
    })) {
    }
    return !reportReadFailure();
}

// Appends the selected curves to `values`, record after record, by running the sink version below
// with a sink that fills the vector.
std::int64_t TLASReader::ReadData(std::vector<double>& values)
{
    // The values grow by at least 32 KB at a time, beyond the guess.
    class Values : public TLasRecordSink {
    public:
        Values(std::vector<double>& v, size_t recordSize) : m_v(v), m_recordSize(recordSize) {}
        void Expect(std::int64_t records) override { m_v.reserve(m_v.size() + size_t(records) * m_recordSize); }
        void Take(const double* record) override
        {
            if (m_v.size() + m_recordSize > m_v.capacity())
                m_v.reserve(m_v.capacity() + std::max(m_chunk, m_v.capacity() / 2));
            m_v.insert(m_v.end(), record, record + m_recordSize);
        }

    private:
        std::vector<double>& m_v;
        size_t m_recordSize;
        // The step is a whole number of records: with 4 values per record it is 32768 / 32 = 1024
        // records, or 4096 numbers. m_recordSize has to be declared before this member, because
        // members are initialized in the order of their declaration.
        size_t m_chunk = std::max<size_t>(1, 32768 / (8 * std::max<size_t>(m_recordSize, 1))) * m_recordSize;
    };
    int count = 0;
    // This count must follow the same rule as the sink version, since Take copies exactly that
    // many numbers from each record.
    for (size_t i = 0; i < size_t(std::max(0, m_curveCount)) && i < CurveSelection.size(); ++i)
        count += CurveSelection[i] == 1;
    const size_t before = values.size();
    Values sink(values, size_t(std::max(count, 1)));
    const std::int64_t written = ReadData(sink);
    // A pass that fails late has already delivered records, so the vector is cut back to its
    // earlier length and the extra memory is given up.
    if (written <= 0 && values.size() != before) {
        values.resize(before);
        values.shrink_to_fit();
    }
    return written;
}

// Sends each accepted record to the sink and returns how many were sent. On a failure it returns 0
// although the sink may already hold records, so the caller has to drop them, as the vector
// version does. Fewer than two selected curves give 0 without opening the file.
std::int64_t TLASReader::ReadData(TLasRecordSink& sink)
{
    std::vector<char> selected(size_t(std::max(0, m_curveCount)), 0);
    int count = 0;
    for (size_t i = 0; i < selected.size() && i < CurveSelection.size(); ++i) {
        selected[i] = CurveSelection[i] == 1;
        count += selected[i];
    }
    SelectedCount = count;
    if (count < 2)
        return 0;
    if (FilterDepth) {
        // The setting named Top supplies the largest depth and the one named Base the smallest;
        // records outside the two are dropped, and the limits themselves are kept.
        MaxDepth = gLogSettings.LasFilterTop;
        MinDepth = gLogSettings.LasFilterBase;
    }
    m_convertNulls = gLogSettings.LasConvertNulls;
    Scanning = false;

    ReadError.clear();
    QString error;
    if (!openFile(&error)) {
        ShowWarningBox(error + QStringLiteral(" - Unable to read the LAS data."));
        return 0;
    }
    LineNo = 0;
    if (!seekAsciiSection()) {
        reportReadFailure();
        closeFile();
        return 0;
    }

    DataProblems.clear();
    DataProblemCount = 0;
    const qint64 dataStart = m_bytesTaken;
    std::vector<double> record(static_cast<size_t>(count));
    std::int64_t index = 0;
    std::int64_t written = 0;
    double depth = 0;
    try {
        for (;;) {
            size_t k = 0;
            const bool more = readRecord([&](int i, const char* b, const char* e) {
                bool bad = false;
                const double v = b == e ? NullValue : parseToken(b, e, &bad);
                if (bad)
                    noteDataProblem(QStringLiteral("line %1: \"%2\" of curve %3 is not a number")
                                        .arg(LineNo)
                                        .arg(QString::fromUtf8(b, std::min<qsizetype>(e - b, 40)))
                                        .arg(i + 1));
                // The depth of the first column is kept even when that curve is not selected,
                // because the conversion and the filter need it. When it is selected, it is always
                // record[0], the slot the conversion rewrites.
                if (i == 0) {
                    depth = v;
                    if (selected[0])
                        record[k++] = depth;
                } else if (selected[size_t(i)]) {
                    record[k++] = v;
                }
            });
            if (!more)
                break;
            if (m_recordShape == RecordShape::Cut) {
                // A file cut inside its last record is refused, not completed
                // with nulls.
                ReadError = QStringLiteral("%1 ends inside the data record of line %2: the file is cut short.")
                                .arg(FileName)
                                .arg(m_recordLine);
                break;
            }
            if (m_recordShape == RecordShape::Short)
                noteDataProblem(QStringLiteral("line %1: fewer values than the %2 curves; the missing ones are null")
                                    .arg(m_recordLine)
                                    .arg(m_curveCount));
            else if (m_recordShape == RecordShape::Long)
                noteDataProblem(QStringLiteral("line %1: more values than the %2 curves; the values beyond them "
                                               "were passed over")
                                    .arg(m_recordLine)
                                    .arg(m_curveCount));
            // The order of these steps matters. Depth is converted first, so the filter limits
            // apply to converted depths. Decimation counts the file's records before filtering:
            // with DecimateEvery at 5, records 0, 5 and 10 pass on to the filter.
            const std::int64_t recordIndex = index++;
            if (ConvertDepth) {
                depth *= DepthFactor;
                if (selected[0])
                    record[0] = depth;
            }
            if (Decimate && DecimateEvery > 0 && recordIndex % DecimateEvery != 0)
                continue;
            if (FilterDepth && (depth > MaxDepth || depth < MinDepth))
                continue;
            // Only records that passed decimation and the filter count towards the limit, and a
            // file with exactly kMaxPageRows of them is still accepted.
            if (written >= kMaxPageRows) {
                // A page holds kMaxPageRows rows at most: a longer file is
                // refused before it costs the memory of all its rows.
                ReadError = QStringLiteral("%1 holds more than %2 data records; a page holds at most %2 rows.")
                                .arg(FileName)
                                .arg(kMaxPageRows);
                break;
            }
            if (written == 0 && !Decimate && !FilterDepth) {
                // The bytes of the first record tell about how many follow:
                // room for them at once (a page's rows at most), so that the
                // values are not copied over and over as they grow.
                const qint64 firstBytes = m_bytesTaken - dataStart;
                // If 100000 bytes follow the ~A line and the first record took 50, the sink is
                // told to expect 100000 / 50 + 1 = 2001 records. The figure is only a guess, which
                // is why it is not made when decimation or the filter would drop records.
                if (firstBytes > 0)
                    sink.Expect(std::min<qint64>(kMaxPageRows, (m_lines->openedSize() - dataStart) / firstBytes + 1));
            }
            sink.Take(record.data());
            ++written;
        }
    } catch (const std::exception& ex) {
        closeFile();
        ShowWarningBox(QString::fromLocal8Bit(ex.what()) + QStringLiteral(" - Unable to read the LAS data."));
        return 0;
    }
    // A file that could not be read to its end (another program shortened
    // or rewrote it, or it is cut or too long) gives no data at all, not the
    // part read.
    if (reportReadFailure()) {
        closeFile();
        return 0;
    }
    closeFile();
    // Reached only after a complete pass; the data is kept, and the user learns which lines were
    // irregular.
    if (DataProblemCount > 0) {
        QString text = QStringLiteral("%1: %2 value(s) or record(s) of the data section were read as null:")
                           .arg(FileName)
                           .arg(DataProblemCount);
        for (const QString& p : std::as_const(DataProblems))
            text += QStringLiteral("\r\n") + p;
        if (DataProblemCount > DataProblems.size())
            text += QStringLiteral("\r\n...");
        ShowWarningBox(text);
    }
    return written;
}
