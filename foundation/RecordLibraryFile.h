#pragma once
// Library files of fixed-size records: the pattern library (206-byte
// records) and the symbol library (202-byte records). Every record begins
// with its segment count, a little-endian uint16 of 0 to 50.
//
// Only a regular file of whole records, each of which reads as a library
// record, is a library; a short file whose records are all blank (a file of
// zeros) is none: the program makes a library empty and grows it whole. Any other file named as one (a picture or a text
// chosen under "All Files", a device, a pipe) is refused by name and never
// written. A short library grows by whole blank records through the safe
// writer: the grown file is written beside the old one and takes its place,
// so a failure midway leaves the old library whole.

#include <QByteArray>
#include <QString>

struct TRecordLibraryFormat {
    const char* kind; // "pattern", "symbol": what the messages call a library
    int recordSize;
    int maxSegments;
};

extern const TRecordLibraryFormat kPatternLibraryFormat;
extern const TRecordLibraryFormat kSymbolLibraryFormat;

// The number of records in the library file; -1 with `why` naming the file
// (and the first record that is not a library record) when it is not one.
// Records beyond the first `checkedRecords` are counted, not read.
qint64 CheckRecordLibrary(const QString& fileName, const TRecordLibraryFormat& format, QString* why,
                          qint64 checkedRecords = 1001);

// CheckRecordLibrary for a library a run only draws from and never writes
// (a tool's named library): an empty file is a new library, which gets its
// records when the program first opens it for use; read as it is it holds
// no record to draw, and is refused by name (-1, `why`) rather than taken
// as a library of blank records.
qint64 CheckRecordLibraryToDrawFrom(const QString& fileName, const TRecordLibraryFormat& format, QString* why);

// The same check on bytes read from the file.
bool RecordLibraryBytesAreValid(const QByteArray& bytes, const QString& fileName, const TRecordLibraryFormat& format,
                                QString* why);

// Appends blank records (all zero bytes) until the library holds `records`
// records, through the safe writer. The file is read again and checked
// before it is written. False with `why` naming the file.
bool GrowRecordLibrary(const QString& fileName, const TRecordLibraryFormat& format, qint64 records, QString* why);
// GrowRecordLibrary for a library about to be used: true when it was grown.
// One that cannot grow (its folder cannot be written, the disk is full) is
// still a library: false, and it is read as it is, the records it lacks
// reading as empty. The user is warned of that once per file in a run.
bool GrowRecordLibraryOrWarn(const QString& fileName, const TRecordLibraryFormat& format, qint64 have,
                             qint64 records);
