#pragma once
// Walks a compiled-log file record by record from the file format's own
// tables, independently of the program's catalogue and player: every record's
// payload length must be the one the format gives for its tag, the data that
// follows some records must be there whole, follower records must stand behind
// their owners, and the file must end exactly after its last record.
//
//   const QntWalk walk = WalkQnt(bytes);
//   EXPECT_TRUE(walk.ok) << walk.error;

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <string>

namespace fixture {

struct QntWalk {
    bool ok = false;
    std::string error;                        // what was wrong, with the record's offset
    std::uint16_t headerTag = 0;              // 300 to 303
    int records = 0;                          // records after the header
    std::map<std::uint16_t, int> tagCounts;   // how often each tag occurs
    int unlistedTags = 0;                     // records of tags the format does not list

    int count(std::uint16_t tag) const
    {
        const auto it = tagCounts.find(tag);
        return it == tagCounts.end() ? 0 : it->second;
    }
};

QntWalk WalkQnt(const QByteArray& bytes);
QntWalk WalkQntFile(const QString& path);

} // namespace fixture
