#pragma once
// A second workbook reader for the tests: openpyxl, run by the system's
// python3, reads the cell types, values and number formats of what our
// writer wrote. Each run has a limit of its own and names what it waited
// for when it gives up; a test that needs openpyxl where it is not
// installed says so.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdio>

namespace test {

inline const QString& Python3()
{
    static const QString path = QStringLiteral("/usr/bin/python3");
    return path;
}

// Why openpyxl cannot be used here, or empty when it can.
inline QString OpenpyxlMissing()
{
    if (!QFile::exists(Python3()))
        return Python3() + QStringLiteral(" is not installed: the second workbook reader (openpyxl) is not run");
    QProcess p;
    p.start(Python3(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished(5000);
        return QStringLiteral("\"import openpyxl\" did not finish within 30 s: the second workbook reader is not run");
    }
    return p.exitCode() == 0 ? QString()
                             : QStringLiteral("python3-openpyxl is not installed: the second workbook reader is not run");
}

inline bool HaveOpenpyxl()
{
    const QString missing = OpenpyxlMissing();
    if (!missing.isEmpty())
        std::printf("[   NOTE   ] %s\n", qPrintable(missing));
    return missing.isEmpty();
}

// The script's output (trimmed), run in `folder`; a failure or a run past
// 60 s is a test failure naming it.
inline QString RunPython(const QString& script, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(Python3(), {QStringLiteral("-c"), script});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        ADD_FAILURE() << "python3 did not finish the openpyxl script within 60 s: "
                      << script.section(QLatin1Char('\n'), 0, 2).toStdString();
        return QString();
    }
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace test
