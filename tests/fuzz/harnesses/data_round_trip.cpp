// Fuzz harness: a data document of every page kind whose texts come from the
// input, saved as a data file and read again: what is read is what the rule
// of DataFileText keeps of what was saved, and saved again it writes the
// same file. The first byte picks the text terminator (of one to three
// characters, overlapping ones among them); the rest is UTF-8 text cut into
// the document's texts at the byte 0x1E.
#include "FuzzSupport.h"

#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "foundation/Settings.h"
#include "support/DataRoundTrip.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::Init();
    return 0;
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

[[noreturn]] void fault(const char* what, const QStringList& detail)
{
    std::fprintf(stderr, "data round trip: %s\n%s\n", what, detail.mid(0, 20).join('\n').toLocal8Bit().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > 200000)
        return 0;
    static const char* const terminators[] = {"^", "^^", "/*", "~#~", "##", "*", ":", "a^a"};
    gLogSettings.TextTerminator = QString::fromLatin1(terminators[data[0] % (sizeof terminators / sizeof *terminators)]);
    const QList<QByteArray> pieces = QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)).split('\x1e');
    int next = 0;
    const roundtrip::TTextSource source = [&] {
        const QByteArray& piece = pieces[next % pieces.size()];
        ++next;
        return QString::fromUtf8(piece);
    };
    TDataDocument doc;
    roundtrip::BuildDocument(doc, source, 2);
    const QString file = fuzz::WorkFolder() + QStringLiteral("/trip.dat");
    const QString again = fuzz::WorkFolder() + QStringLiteral("/again.dat");
    QFile::remove(file);
    QFile::remove(again);
    if (!WriteDataFile(doc, file, false))
        fault("the document was not saved", {});
    TDataDocument back;
    const TDataFileReadResult r = ReadDataFile(back, file);
    if (r.informationLost)
        fault("lines of the saved file were not understood", r.errorLines);
    const QStringList diffs = roundtrip::Differences(doc, back);
    if (!diffs.isEmpty())
        fault("the file gave back other texts than the rule keeps", diffs);
    if (!WriteDataFile(back, again, false) || readAll(again) != readAll(file))
        fault("what was read saves to another file", {});
    return 0;
}
