#pragma once
// The LAS 2.0 reader: well-log curves in the Log ASCII Standard text format.
//
// One reader serves one import in three passes over the same file:
//   ReadHeader  - version, wrap mode, well information, parameters and curve
//                 definitions; format errors are reported (non-fatal ones are
//                 asked through the message routine: Yes goes on, No stops);
//   ScanMinMax  - the minimum and maximum of every curve (optional);
//   ReadData    - the selected curves of the ~A section as doubles, with
//                 optional depth conversion, decimation and depth filter.
// Each pass opens the file anew. The data pass works on the file's bytes:
// numbers are read with '.' decimals whatever the user's locale, and no
// value makes a heap object of its own.
//
// The lines come from the data file's line reader (TDataLineSource), by its
// rules: lines end at LF, CR LF or a lone CR; a file with a UTF-16
// byte-order mark is read as UTF-16, otherwise texts are read as UTF-8 when
// the file is valid UTF-8 holding non-ASCII bytes (or starts with a UTF-8
// byte-order mark) and as Windows-1252 otherwise; a NUL byte, or a line
// longer than kMaxLasLineBytes, is refused in the block that shows it. A TAB
// counts as a blank; blank lines and lines beginning with '#' are skipped
// everywhere (they still count in the line numbers of messages).

#include <QString>
#include <QStringList>


#include <cstdint>
#include <memory>
#include <vector>

// The error codes of the reader; codes below 100 are non-fatal.
enum TLasError : int {
    lasVersion = 1,
    lasUnknownUnits = 2,
    lasStep = 3,
    lasNull = 4,
    lasMismatchedUnits = 5,
    lasStart = 101,
    lasStop = 102,
    lasNoVersion = 103,
    lasNoCurves = 104,
    lasInvalidFile = 105,
};

// The depth unit codes of DepthUnitCode.
enum TLasDepthUnit : std::uint8_t { lduFeet = 0, lduMetres = 1, lduOther = 2 };

struct TLasMinMax {
    double min = 1e300;
    double max = -1e300;
};

// What the data pass hands its records to, one at a time.
class TLasRecordSink {
public:
    virtual ~TLasRecordSink() = default;
    // About how many records the data holds (a guess from the size of the
    // first), told once before the first record where the pass keeps every
    // record, so that room for them is made at once.
    virtual void Expect(std::int64_t records) { (void)records; }
    // A kept record: the values of the selected curves, in file order.
    virtual void Take(const double* record) = 0;
};

class TDataLineSource;

class TLASReader {
public:
    TLASReader();
    ~TLASReader();
    TLASReader(const TLASReader&) = delete;
    TLASReader& operator=(const TLASReader&) = delete;

    // Header pass. The parameter and well lists are cleared, then get every
    // line of the ~P and ~W sections (trimmed). The curve list gets four
    // strings per curve in file order: mnemonic, units, value (the API code)
    // and description. Start, Stop and the depth unit are handed out only on
    // success; the version text and wrap flag as soon as ~V is read. True
    // when no error remains; otherwise the message has been shown (a No
    // answer to a non-fatal question shows nothing more).
    bool ReadHeader(const QString& fileName, QString& versionText, QStringList& curveList,
                    QStringList& parameterList, QStringList& wellList, double& stop, double& start,
                    int& depthUnit, bool& wrap);

    // Scan pass: one pair per curve in file order (indexes 0..highIndex).
    // With ignoreNulls a value equal to NullValue is not counted; a curve with
    // no counted value keeps 1e300 / -1e300. False when the file cannot be
    // read or holds no ~A section.
    bool ScanMinMax(std::vector<TLasMinMax>& minMax, int highIndex, bool ignoreNulls);

    // Data pass: appends, per kept record, the values of the curves marked 1
    // in CurveSelection (file order) to values, and returns the number of
    // records written. Needs at least two selected curves. A pass that could
    // not read the file to its end leaves values as they were.
    std::int64_t ReadData(std::vector<double>& values);
    // The same pass handing each kept record to the sink as it is read; a
    // pass that returns 0 has read nothing the sink should keep.
    std::int64_t ReadData(TLasRecordSink& sink);

    // Parses one header line: its mnemonic and one text: with reverse false
    // the value, or the units when the value is empty; with reverse true the
    // first non-empty of description, value and units.
    void GetHeaderItem(const QString& line, bool reverse, QString& mnemonic, QString& text);

    static QString ErrorText(int code);
    // 0 for units beginning with F, 1 for M (any case), else 2. Also sets
    // DepthUnit to the code while it is still 2.
    int DepthUnitCode(const QString& units);
    // Splits a header line into Mnemonic, Units, Value and Description; a
    // line without a period leaves the four as they were.
    void ParseHeaderLine(const QString& line);

    // Number of curves the last header pass found.
    int CurveCount() const { return m_curveCount; }

    // State (see the class comment for the passes that use it).
    QString CurrentLine;
    bool Wrap = false;
    QString VersionText;
    double Step = 0;
    int DepthUnit = lduOther;
    int ErrorCode = 0;
    int LineNo = 0;
    int ErrorLine = 0;
    QString Mnemonic, Units, Value, Description;
    bool Scanning = false;
    QString FileName;
    bool FilterDepth = false;
    double MaxDepth = 0;
    double MinDepth = 0;
    double DepthFactor = 0;
    bool ConvertDepth = false;
    // One entry per curve of the file in file order: 1 to copy, 0 not.
    std::vector<int> CurveSelection;
    int SelectedCount = 0;
    double Start = 0;
    double Stop = 0;
    QString NullText = QStringLiteral("-999.25");
    double NullValue = -999.25;
    bool Decimate = false;
    int DecimateEvery = 10;
    // Why the last pass could not read the file to its end (it is not a
    // regular file, or another program shortened or rewrote it while it
    // was read), naming it; empty when it could. The message has been shown.
    QString ReadError;
    // What the last data pass read as null without the file saying so: a
    // value that is not a number, a record of fewer values than curves, the
    // values of a record beyond its curves. The first kMaxNamedDataProblems
    // are named by line ("line 12: curve 3 \"abc\" is not a number"), and
    // all are counted; the message has been shown.
    static constexpr int kMaxNamedDataProblems = 20;
    // The longest line read (a record of thousands of curves is far
    // shorter); a longer one is refused once this much of it is read.
    static constexpr qptrdiff kMaxLasLineBytes = qptrdiff(16) << 20;
    QStringList DataProblems;
    std::int64_t DataProblemCount = 0;

private:
    struct Span {
        const char* b = nullptr;
        const char* e = nullptr;
        bool empty() const { return b == e; }
    };

    bool openFile(QString* error);
    void closeFile();
    // The next line that is neither blank nor a comment, trimmed; false at
    // the end of the file. Counts every line read in LineNo.
    bool nextSpan(Span& line);
    // NextLine of the header pass: the line as text (empty at the end).
    QString NextLine(bool parse);
    bool seekAsciiSection();
    void ReportError(int code);
    void ReadVersionSection(QString& versionText, bool& wrap);
    void ReadWellSection(QStringList& wellList);
    void ReadParameterSection(QStringList& parameterList);
    void ReadCurveSection(QStringList& curveList);
    bool parseNumber(const QString& text, double& value) const;
    // A value of the data section (a Fortran exponent, "1.5D+01", is a
    // number); NullValue, with *bad set, for one that is not a number.
    double parseToken(const char* b, const char* e, bool* bad = nullptr) const;
    void noteDataProblem(const QString& what);
    // Reads one record into the per-curve callback; returns false when the
    // data section has ended before the record began.
    template <typename Sink>
    bool readRecord(Sink&& sink);
    // The shape of the record readRecord read last, and the line it began on.
    enum class RecordShape { Whole, Short, Long, Cut };
    RecordShape m_recordShape = RecordShape::Whole;
    int m_recordLine = 0;
    // The last line nextSpan gave ended the file without a line end.
    bool m_lineUnterminated = false;

    // The file's lines, read a block at a time.
    std::unique_ptr<TDataLineSource> m_lines;
    // The bytes of the lines read so far in the pass (with one byte for each
    // line end): where the data begins, for the guess of its record count.
    qint64 m_bytesTaken = 0;
    // The file's size and modification time when ReadHeader first opened
    // it: every later pass (the scan, the data) must find the file so, else
    // it is refused (-1: not yet opened).
    qint64 m_firstSize = -1;
    qint64 m_firstModifiedNs = 0;
    // Shows and keeps the read failure of the pass, if any; true when there
    // was one.
    bool reportReadFailure();
    int m_curveCount = 0;
    bool m_convertNulls = false;
};
