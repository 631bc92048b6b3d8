/*
 * Supplies the compiled-log device with its settings and with pattern and symbol data looked up by
 * index. Settings come from an installed provider function when there is one, otherwise from
 * gLogSettings, and are gathered afresh on each call. File-backed and empty libraries share one
 * interface, so callers handle both through the same optional results. Patterns travel as raw
 * 206-byte records until fromRecord decodes them.
 */
#include "compiledlog/DeviceServices.h"

#include "compiledlog/FileObject.h"

#include "foundation/PatternLibrary.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/SymbolLibrary.h"

#include <algorithm>
#include <cstring>

namespace {

// A function-local static is built on first use, so a provider can be set even during static
// initialisation.
std::function<TDeviceSettings()>& provider()
{
    static std::function<TDeviceSettings()> p;
    return p;
}

// The pattern and symbol libraries of the foundation, kept open for the
// device's lifetime.
class FileLibraries final : public TDeviceLibraries {
public:
    FileLibraries(const QString& patternFile, const QString& symbolFile)
        : m_patterns(patternFile), m_symbols(symbolFile)
    {
    }

    std::optional<TPatternBytes> readPattern(int index) override
    {
        if (index < 0 || index > kMaxPatternIndex)
            return std::nullopt;
        m_patterns.ReadPattern(index);
        const QByteArray b = m_patterns.Pattern().toBytes();
        // Zero-filled first, so a shorter record leaves zeros at the end; the copy length is the
        // smaller of the two sizes.
        TPatternBytes rec{};
        std::memcpy(rec.data(), b.constData(), std::min<std::size_t>(rec.size(), std::size_t(b.size())));
        return rec;
    }

    std::optional<std::vector<TLibrarySegment>> readSymbol(int index) override
    {
        if (index < 0 || index > kMaxSymbolIndex)
            return std::nullopt;
        m_symbols.ReadSymbol(index);
        const TSymbolRecord& r = m_symbols.Symbol();
        std::vector<TLibrarySegment> segs;
        segs.reserve(std::size_t(r.segmentCount()));
        for (int i = 0; i < r.segmentCount(); ++i)
            segs.push_back({r.segments[std::size_t(i)].x1, r.segments[std::size_t(i)].y1, r.segments[std::size_t(i)].x2,
                            r.segments[std::size_t(i)].y2});
        return segs;
    }

private:
    pattern_object m_patterns;
    symbol_object m_symbols;
};

class EmptyLibraries final : public TDeviceLibraries {
public:
    std::optional<TPatternBytes> readPattern(int) override { return std::nullopt; }
    std::optional<std::vector<TLibrarySegment>> readSymbol(int) override { return std::nullopt; }
};

} // namespace

TDeviceSettings CurrentDeviceSettings()
{
    // An empty std::function tests false; calling it would throw.
    if (provider())
        return provider()();
    TDeviceSettings s;
    s.symbolFile = gLogSettings.FilesVectorSymbols;
    s.patternFile = gLogSettings.FilesVectorPatterns;
    s.embedPictures = gLogSettings.CompileEmbedPictures;
    s.scale = gLogSettings.CompileScale;
    s.unitsPerPage = gLogSettings.CorscopeUnitsPerPage;
    s.startingPage = gLogSettings.CompileStartingPage;
    return s;
}

void SetDeviceSettingsProvider(std::function<TDeviceSettings()> p)
{
    provider() = std::move(p);
}

TPatternCell TPatternCell::fromRecord(const TPatternBytes& r)
{
    TPatternCell c;
    int count = r[0] | (r[1] << 8);
    // The cap keeps reads inside the record: 6 header bytes plus 50 segments of 4 bytes is exactly
    // 206.
    if (count > 50)
        count = 50;
    c.cellWidth = r[2] | (r[3] << 8);
    c.cellHeight = r[4] | (r[5] << 8);
    c.segments.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* s = r.data() + 6 + 4 * i;
        // The bytes are signed coordinates, so 0xFF becomes -1.
        c.segments.push_back({std::int8_t(s[0]), std::int8_t(s[1]), std::int8_t(s[2]), std::int8_t(s[3])});
    }
    return c;
}

std::unique_ptr<TDeviceLibraries> OpenDeviceLibraries(const QString& patternFile, const QString& symbolFile)
{
    // The pattern library is constructed before the symbol library; if the second throws, the
    // first is destroyed and the caller gets no object.
    return std::make_unique<FileLibraries>(patternFile, symbolFile);
}

std::unique_ptr<TDeviceLibraries> NoDeviceLibraries()
{
    return std::make_unique<EmptyLibraries>();
}

QString DeviceProgramName()
{
    return gProgramName;
}
