#pragma once
// How much the programs read of a file of each kind. A file's stated size is
// no measure: a file of the system that says it is empty may never end, and
// a file of holes may say it holds more than any disk. Every read, whole or
// in blocks, copy or backup, stops at the limit of what it reads and refuses
// a larger file by name, unread.
//
// The limits lie far above any real file of the kind; they only stop a file
// that cannot be one.

#include <QString>
#include <QtGlobal>

namespace plat {

struct ReadLimit {
    qint64 bytes;     // the most the program reads of such a file
    const char* kind; // what it reads: "a picture", "a data file", ...
};

// Pictures: placed on a page, drawn on a log, previewed, copied.
inline constexpr ReadLimit kPictureRead{qint64(1) << 31, "a picture"};
// Data files and the files imported into them (text, LAS, tables of rows).
inline constexpr ReadLimit kDataFileRead{qint64(1) << 31, "a data file"};
// Compiled logs.
inline constexpr ReadLimit kCompiledLogRead{qint64(1) << 31, "a compiled log"};
// Jet databases: the engine lets none grow past 2 GB.
inline constexpr ReadLimit kDatabaseRead{qint64(1) << 31, "a database"};
// Page documents and the plot files placed on them.
inline constexpr ReadLimit kDocumentRead{qint64(1) << 30, "a document"};
// A design's preview picture, shown beside the list of designs.
// Metafiles, read whole to be played.
inline constexpr ReadLimit kMetafileRead{qint64(256) << 20, "a metafile"};
inline constexpr ReadLimit kPreviewRead{qint64(256) << 20, "a preview picture"};
// Log designs.
inline constexpr ReadLimit kDesignRead{qint64(256) << 20, "a design"};
// Keyword files and tables, legend and message tables, libraries of records.
inline constexpr ReadLimit kTableRead{qint64(64) << 20, "a table"};
// Page scripts.
inline constexpr ReadLimit kScriptRead{qint64(64) << 20, "a script"};
// Batch lists.
inline constexpr ReadLimit kBatchListRead{qint64(64) << 20, "a batch list"};
// Text shown or read line by line (help, notes, lists).
inline constexpr ReadLimit kTextRead{qint64(64) << 20, "a text file"};
// Settings files.
inline constexpr ReadLimit kSettingsRead{qint64(16) << 20, "a settings file"};
// Copies into the temporary folder (pictures and plot files embedded in a
// page): no more than a document holds, which is read back whole.
inline constexpr ReadLimit kTempCopyRead{kDocumentRead.bytes, "a file to embed"};

// "<path>" is larger than the <limit> the program reads as <kind>.
QString LargerThanReadLimit(const QString& path, const ReadLimit& limit);

// "<path>" goes on past the size it states (or changed while it was read).
QString ReadPastStatedSize(const QString& path);

} // namespace plat
