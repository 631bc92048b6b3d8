#include "shell/TreeCompile.h"
#include "foundation/NumberText.h"
#include "platform/Numeric.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CompileErrors.h"
#include "compiler/CompileSettings.h"
#include "foundation/DataFileSections.h"
#include "foundation/Settings.h"
#include "platform/FileRead.h"

#include <QFile>
#include <QFileInfo>

QString TreeCompileOutputName(const QString& dataFile, const QStringList& inUse)
{
    const QFileInfo fi(dataFile);
    const QString name = fi.fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString folder = dataFile.left(dataFile.size() - name.size());
    const QString first = folder + base + QStringLiteral(".~qn");
    if (!inUse.contains(first, Qt::CaseInsensitive))
        return first;
    // The log of an earlier compile is still shown: this compile gets a file
    // of its own, so that closing either viewer leaves the other's log.
    for (int n = 2;; ++n) {
        const QString next = folder + base + QStringLiteral(" (%1).~qn").arg(n);
        if (!inUse.contains(next, Qt::CaseInsensitive))
            return next;
    }
}

bool DataFileHasPositiveDepths(const QString& dataFile)
{
    QStringList v;
    try {
        if (!ReadDataFileSetupFields(dataFile, v))
            return false;
    } catch (const std::exception&) {
        return false; // the compile has named what is wrong with the file
    }
    double top = 0, base = 0;
    return ReadNumberCell(v.value(0), top) && ReadNumberCell(v.value(1), base) && base > top;
}

bool CompileTreeDataFile(const QString& dataFile, QStringList& errors, bool withPosition, QString& output,
                         const QStringList& inUse)
{
    output = TreeCompileOutputName(dataFile, inUse);
    const TCompileOutcome r = CompileDataFile(dataFile, output);
    if (r.ok) {
        // The viewer that shows it offers Save As and deletes it on closing.
        TCorscopeFrm::MarkTemporaryLog(output);
        if (!r.notes.isEmpty())
            errors << r.notes;
        return true;
    }
    if (r.errorCode != 0 && (r.line > 0 || !r.section.isEmpty()))
        errors << FormatCompileError(r.errorCode, dataFile, r.section, withPosition, r.line, r.column, r.row);
    else
        errors << r.message;
    if (r.errorCode == 32 && !CurrentCompileSettings().positiveDepth && DataFileHasPositiveDepths(dataFile))
        errors << QStringLiteral("  The depths of %1 grow downward; the setting \"Positive Depth\" (Log Settings) "
                                 "decides the sign of depths.")
                      .arg(QFileInfo(dataFile).fileName());
    // Nothing of a failed compile stays beside the data file.
    QFile::remove(output);
    output.clear();
    return false;
}
