#pragma once
// Batch lists: rows that each name a data file, a log design and the compile
// and output options for it, kept in batch list files (".btc"). The program
// writes them as XML (root "XBTC", the file begins with the four bytes
// "<XBT"); it still reads the binary files of older versions ("2005", "2003",
// "2001" and the unsigned oldest form). The data editor's batch compile runs
// the rows in order.

#include "dataeditor/BatchCompile.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <stdexcept>
#include <vector>

class QDomElement;
struct TLogEdRecord;

// One batch row (the data editor's batch compile runs them). File names
// hold at most 259 characters in the binary records; in memory and in XML
// they are kept whole.
using TBatchObj = TBatchRow;

// The 818-byte record of the "2005" form.
constexpr int kBatchRecordSize = 818;
QByteArray SaveBatchRecord(const TBatchObj& row);
// Throws plat::FormatError when the record is shorter than 818 bytes.
void LoadBatchRecord(TBatchObj& row, const QByteArray& record);
bool SameBatchRow(const TBatchObj& a, const TBatchObj& b);

// A new row with the defaults of the settings: the interval, scale, header
// and footer choices, report and continuous flags; start page 1, print on,
// positive depth when the top lies above the bottom in the settings' sign,
// no file names.
TBatchObj NewBatchRow(const TLogEdRecord& settings);

using TBatchList = std::vector<TBatchObj>;

// The forms of batch list files.
enum TBatchFileForm : int { bfUnsigned = 0, bf2001 = 1, bf2003 = 2, bf2005 = 3, bfXml = 4 };

// A batch list file that cannot be read or written.
class EBatchFileError : public std::runtime_error {
public:
    explicit EBatchFileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Fills the row from one "QN_BATCH" element; false when the element has no
// child nodes. Throws EBatchFileError for a number that does not parse.
bool ReadFromXml(TBatchObj& row, const QDomElement& element);
// Appends one "QN_BATCH" element for the row.
void WriteBatchXml(const TBatchObj& row, QDomElement& parent);

// Reads a batch list file into rows (replacing them) and returns its form.
// New rows take the defaults of `settings`. Throws EBatchFileError, naming
// the file, for a file that is not a batch list (XML of another root, a
// binary file shorter than one record) or does not read; `rows` are then
// left as they were.
TBatchFileForm ReadBatchListFile(const QString& path, TBatchList& rows, const TLogEdRecord& settings);
// Which form a file of these first bytes has. XML with a byte-order mark or
// an XML declaration counts as XML.
TBatchFileForm BatchFileFormOf(const QByteArray& head);
// The list as XML text beginning with "<XBTC>".
QByteArray BatchListXml(const TBatchList& rows);
// Writes the list as XML through a temporary file renamed over the old one.
// Throws EBatchFileError.
void WriteBatchListFile(const QString& path, const TBatchList& rows);

// The depths of a data file's SETUP line, found and split as every reader of
// a data file finds it (ReadDataFileSetupFields): top and bottom keep 0 and
// -100 when there is none. Messages: the file cannot be opened or read (a
// warning naming it, with the system's error number; false) or a depth is no
// number (warning naming the field).
bool ReadSetupDepths(const QString& dataFile, double& top, double& bottom);
