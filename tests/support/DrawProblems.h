#pragma once
// The page's drawing problems and test isolation. Problems met while page
// objects draw are noted and shown once the drawing is done
// (qw::ReportDrawProblems), from the event loop when a window drew. A test
// that draws an object by itself and never reports leaves its problems
// noted, or handed to the event loop; they are not the next test's. The
// listener installed here shows them to nobody before each test starts.
// Only for test binaries that link the page-layout library.

#include "pagelayout/QWBase.h"
#include "support/RecordingResponder.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace test {

// Shows what earlier drawing noted, or handed to the event loop, to a
// responder nobody reads.
inline void DropDrawProblems()
{
    ScopedRecordingResponder nobody;
    QCoreApplication::processEvents();
    qw::ReportDrawProblems();
}

class DropDrawProblemsBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { DropDrawProblems(); }
};

// Once per test binary, whichever of its files include this.
inline const bool kDropDrawProblemsInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropDrawProblemsBeforeEachTest);
    return true;
}();

} // namespace test
