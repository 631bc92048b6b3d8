#include "compiledlog/DeviceServices.h"

#include "compiledlog/FileObject.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::function<TDeviceSettings()>& provider()
{
    static std::function<TDeviceSettings()> p;
    return p;
}

// Reads fixed-size records of a library file, one at a time, in place.
class FileLibraries final : public TDeviceLibraries {
public:
    FileLibraries(const QString& patternFile, const QString& symbolFile)
        : m_patterns(patternFile), m_symbols(symbolFile)
    {
        if (!QFileInfo::exists(patternFile))
            throw FileAccessError(QStringLiteral("Error 1034, Loading Pattern File \"%1\"").arg(patternFile));
        if (!QFileInfo::exists(symbolFile))
            throw FileAccessError(QStringLiteral("The Symbol File [%1] is missing.").arg(symbolFile));
        if (!m_patterns.open(QIODevice::ReadOnly))
            throw FileAccessError(m_patterns.errorString() + QStringLiteral(", Loading Pattern File \"%1\"").arg(patternFile));
        if (!m_symbols.open(QIODevice::ReadOnly))
            throw FileAccessError(m_symbols.errorString() + QStringLiteral(", Loading Symbol File \"%1\"").arg(symbolFile));
    }

    std::optional<TPatternBytes> readPattern(int index) override
    {
        if (index < 0 || index > 1000)
            return std::nullopt;
        TPatternBytes rec{};
        if (!m_patterns.seek(qint64(index) * 206) || m_patterns.read(reinterpret_cast<char*>(rec.data()), 206) != 206)
            return std::nullopt;
        return rec;
    }

    std::optional<std::vector<TLibrarySegment>> readSymbol(int index) override
    {
        if (index < 0 || index > 1000)
            return std::nullopt;
        unsigned char rec[202];
        if (!m_symbols.seek(qint64(index) * 202) || m_symbols.read(reinterpret_cast<char*>(rec), 202) != 202)
            return std::nullopt;
        int count = rec[0] | (rec[1] << 8);
        if (count > 50)
            count = 50;
        std::vector<TLibrarySegment> segs;
        segs.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const unsigned char* s = rec + 2 + 4 * i;
            segs.push_back({std::int8_t(s[0]), std::int8_t(s[1]), std::int8_t(s[2]), std::int8_t(s[3])});
        }
        return segs;
    }

private:
    QFile m_patterns;
    QFile m_symbols;
};

class EmptyLibraries final : public TDeviceLibraries {
public:
    std::optional<TPatternBytes> readPattern(int) override { return std::nullopt; }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int) override { return std::nullopt; }
};

} // namespace

TDeviceSettings CurrentDeviceSettings()
{
    if (provider())
        return provider()();
    return TDeviceSettings{};
}

void SetDeviceSettingsProvider(std::function<TDeviceSettings()> p)
{
    provider() = std::move(p);
}

TPatternCell TPatternCell::fromRecord(const TPatternBytes& r)
{
    TPatternCell c;
    int count = r[0] | (r[1] << 8);
    if (count > 50)
        count = 50;
    c.cellWidth = r[2] | (r[3] << 8);
    c.cellHeight = r[4] | (r[5] << 8);
    c.segments.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* s = r.data() + 6 + 4 * i;
        c.segments.push_back({std::int8_t(s[0]), std::int8_t(s[1]), std::int8_t(s[2]), std::int8_t(s[3])});
    }
    return c;
}

std::unique_ptr<TDeviceLibraries> OpenDeviceLibraries(const QString& patternFile, const QString& symbolFile)
{
    return std::make_unique<FileLibraries>(patternFile, symbolFile);
}

std::unique_ptr<TDeviceLibraries> NoDeviceLibraries()
{
    return std::make_unique<EmptyLibraries>();
}

QString DeviceProgramName()
{
    return QStringLiteral("Corvane7");
}
