#pragma once
// The checks the two file scans (the direct-open scan and the write scan)
// share: the scan of the programs' sources, which fails the test for every
// site no exception accepts, every exception that accepts none and every
// exception that accepts more than one site; and the scan of a fixture, a
// small source tree whose lines marked "// flagged" at their end must be
// found, and no other.

#include "support/SourceScan.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// The folders of the programs' sources, platform/ included: its readers and
// writers outside the door are sites as much as any other.
QStringList ProgramSourceFolders();

// Runs the scan over the source tree and fails the calling test as said
// above; `advice` tells how such a site is mended. With oneSiteEach, each
// exception excuses one line, so two alike lines need two entries.
void ExpectEverySiteExcused(const sourcescan::Scan& scan, const char* advice, bool oneSiteEach = false);

// A fixture's file, as read from `folder`/`name`.txt (empty when missing).
QString ReadScanFixture(const QString& folder, const QString& name);

// The fixture files (names and texts) written under a new tree's src/, the
// scan `scanOf({"src"})` run over it: the findings, all of which must lie in
// the first file on a line marked "// flagged" (as many as `marks`), each
// marked line found. Returns the findings for further checks.
std::vector<sourcescan::Finding> ExpectMarkedLinesFound(
    const std::function<sourcescan::Scan(const QStringList&)>& scanOf,
    const std::vector<std::pair<QString, QString>>& files, std::size_t marks);

// The findings of the same scan on a tree of the given files alone.
std::vector<sourcescan::Finding> FindInTree(const std::function<sourcescan::Scan(const QStringList&)>& scanOf,
                                            const std::vector<std::pair<QString, QString>>& files);

} // namespace testsupport
