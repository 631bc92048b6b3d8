#pragma once
// What the library caches need to see that a file changed: its identity, size
// and modification time, and the writes this process made through a library
// object.

#include <QString>
#include <cstdint>

struct TLibraryFileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t writes = 0; // writes made by this process
    friend bool operator==(const TLibraryFileStamp&, const TLibraryFileStamp&) = default;
};

// The key under which a file is cached (its absolute, cleaned path).
QString LibraryFileKey(const QString& fileName);
TLibraryFileStamp LibraryFileStampOf(const QString& key);
// Called after this process wrote into the file.
void NoteLibraryFileWritten(const QString& key);
