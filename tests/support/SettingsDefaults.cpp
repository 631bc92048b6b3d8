/*
 * Builds the settings a test expects as a flat list of section, key and value, and reads the bytes
 * of an ini file into the same shape, so that the two lists can be compared entry by entry. Both
 * lists hold values as text and keep reading order, so the order of the appends below is part of
 * what is expected. The section list stands apart and must be kept in step with the order in which
 * the defaults name their sections.
 */
#include "support/SettingsDefaults.h"

#include <QStringList>

namespace testsupport {

QList<QString> ExpectedSettingsSections()
{
    return {QStringLiteral("LOGEDIT"), QStringLiteral("EXPORT"), QStringLiteral("LAS IMPORT"), QStringLiteral("XLS EXPORT"),
            QStringLiteral("PAGE"), QStringLiteral("FILES"), QStringLiteral("PROGRAM"), QStringLiteral("CORSCOPE"),
            QStringLiteral("CORDRAFT"), QStringLiteral("HEADER + FOOTER"), QStringLiteral("COMPILE")};
}

// Both folders are joined to file names as they stand, so they must end in a separator: samples
// "/s/" gives "/s/lithology1.ldfx".
QList<IniEntry> ExpectedSettingsDefaults(const QString& samples, const QString& system, bool savedOnce)
{
    QList<IniEntry> e;
    // Everything is appended through here, so the order of the calls is the order of the list; the
    // calls for one section must stay together.
    auto add = [&e](const char* section, const QString& key, const QString& value) {
        e.append({QString::fromLatin1(section), key, value});
    };
    auto addL = [&add](const char* section, const char* key, const char* value) {
        add(section, QString::fromLatin1(key), QString::fromLatin1(value));
    };

    // Ten numbered keys, LogEdit History 1 to LogEdit History 10, come ahead of the section's
    // other keys, each with an empty value.
    for (int i = 1; i <= 10; ++i)
        add("LOGEDIT", QStringLiteral("LogEdit History %1").arg(i), QString());
    const char* logedit[][2] = {
        {"Pointer Font Size", "10"}, {"Pointer Font Name", "Courier New"}, {"Drag Tabs", "1"}, {"Auto Data Template", "1"},
        {"Reset Grid Position", "0"}, {"Toolbar", "3"}, {"Text Edit Left", "96"}, {"Text Edit Top", "96"},
        {"Text Edit Width", "-1"}, {"Text Edit Height", "-1"}, {"Text Terminator", "^"}, {"Keyword Left", "0"},
        {"Keyword Top", "0"}, {"Column Edit Left", "-1"}, {"Column Edit Top", "-1"}, {"Scroll Tabs", "0"},
        {"Column Operator", "0"}, {"Column Constant", "1"}, {"Column Decimals", "2"}, {"Filter Low Pass", "1"},
        {"Filter Low Pass Value", "0.01"}, {"Filter High Pass", "0"}, {"Filter High Pass Value", "1000"},
    };
    for (auto& kv : logedit)
        addL("LOGEDIT", kv[0], kv[1]);

    const char* exportKeys[][2] = {{"Resolution", "96"}, {"Quality", "80"}, {"Pixel Format", "0"}, {"Auto HTML", "1"}};
    for (auto& kv : exportKeys)
        addL("EXPORT", kv[0], kv[1]);

    const char* las[][2] = {
        {"Include Setup", "0"}, {"Include Header", "0"}, {"Include Parameters", "0"}, {"Reverse Info", "0"},
        {"Decimals", "2"}, {"Filter Top", "0"}, {"Filter Base", "-100"}, {"Convert Nulls", "0"}, {"Null Value", "0"},
        {"Null Replace", "NULL"}, {"Column Width", "-9"}, {"Fixed Column Width", "0"}, {"ASCII Format", "1"},
        {"Closest Point", "1"}, {"Null Export", "-999.25"}, {"Depth Decimals", "2"}, {"Step", "1"},
    };
    for (auto& kv : las)
        addL("LAS IMPORT", kv[0], kv[1]);

    addL("XLS EXPORT", "Depth", "1");

    // No printer: the printable page is 8.0 x 10.5 inches.
    addL("PAGE", "Orientation", "0");
    addL("PAGE", "Height", "10.5");
    // Numbers are texts here, so "8" and "8.0" would count as different values in a comparison.
    addL("PAGE", "Width", "8");

    // Five of the keys depend on savedOnce; Format Read Only and Last Folder have the same value
    // either way.
    add("FILES", QStringLiteral("Format"), savedOnce ? samples + QStringLiteral("lithology1.ldfx") : QString());
    addL("FILES", "Format Read Only", "0");
    add("FILES", QStringLiteral("Key Words"), savedOnce ? system + QStringLiteral("Corvane.Key") : QString());
    add("FILES", QStringLiteral("Vector Patterns"), savedOnce ? system + QStringLiteral("Tarnwick.Pat") : QString());
    add("FILES", QStringLiteral("Vector Symbols"), savedOnce ? system + QStringLiteral("Tarnwick.Sym") : QString());
    add("FILES", QStringLiteral("Raster Symbols"), savedOnce ? system + QStringLiteral("Tarnwick.Rsf") : QString());
    add("FILES", QStringLiteral("Last Folder"), samples);

    // 1920 x 1080 at 96 ppi.
    const char* program[][2] = {
        {"Maximized", "0"}, {"Width", "1728"}, {"Height", "888"}, {"Left", "96"}, {"Top", "96"},
        {"File Tree Width", "345"}, {"File Tree", "1"}, {"QW DB Positive", "0"}, {"Updates", "1"},
        {"Show Tutorial", "1"}, {"Save Prompt", "1"}, {"Show Hints", "1"},
    };
    for (auto& kv : program)
        addL("PROGRAM", kv[0], kv[1]);

    const char* corscope[][2] = {
        {"Maximized", "0"}, {"Top", "-999"}, {"Left", "48"}, {"Width", "1152"}, {"Height", "648"},
        {"Custom Units Per Page", "0"}, {"Units Per Page", "100"}, {"Black and White", "0"},
    };
    for (auto& kv : corscope)
        addL("CORSCOPE", kv[0], kv[1]);

    addL("CORDRAFT", "Grid Size", "10");
    addL("CORDRAFT", "Snap On", "0");
    addL("CORDRAFT", "Grid On", "1");
    // The numbered keys sit between Grid On and Page Units Inchs, which is why the section is
    // built in three pieces.
    for (int i = 1; i <= 10; ++i)
        add("CORDRAFT", QStringLiteral("History %1").arg(i), QString());
    const char* cordraft[][2] = {
        {"Page Units Inchs", "1"}, {"Entity Menu", "1"}, {"Program Menu", "3"}, {"Preview", "1"},
        {"Alignment Snap Margin", "0"}, {"Preview Enabled", "1"}, {"Preview Left", "0"}, {"Preview Top", "0"},
        {"Preview Width", "480"}, {"Preview Height", "270"}, {"Preview Zoom", "100"}, {"Header Height", "222"},
        {"Body Height", "222"}, {"Tool Panel Width", "120"}, {"Tool Text Centered", "1"}, {"Allow Undo", "1"},
        {"Undo Count", "10"},
    };
    for (auto& kv : cordraft)
        addL("CORDRAFT", kv[0], kv[1]);

    const char* hf[][2] = {
        {"Continuous", "0"}, {"Report", "0"}, {"Header Page 1", "1"}, {"Header Page 2", "1"}, {"Header Page Last", "1"},
        {"Footer Page 1", "1"}, {"Footer Page 2", "1"}, {"Footer Page Last", "1"},
    };
    for (auto& kv : hf)
        addL("HEADER + FOOTER", kv[0], kv[1]);

    const char* compile[][2] = {
        {"Scale", "50"}, {"ScaleStyle", "0"}, {"Page1Units", "100"}, {"Unit Inchs", "1"}, {"Pattern Density", "1"},
        {"No Pattern Fill", "0"}, {"Header Margin", "0.25"}, {"Embed Pictures", "1"}, {"Starting Page", "1"},
        {"Break On Spaces", "1"}, {"Ignore Swapped Depth", "0"}, {"Top Depth", "0"}, {"Bottom Depth", "-100"},
        {"Positive Depth", "0"},
    };
    for (auto& kv : compile)
        addL("COMPILE", kv[0], kv[1]);
    return e;
}

// Goes line by line and gives each key the section read last; keys ahead of a first section get an
// empty one. Nothing is trimmed or unescaped, and repeated keys stay as separate entries, so the
// list shows what the bytes hold.
QList<IniEntry> ReadIniEntries(const QByteArray& bytes)
{
    QList<IniEntry> out;
    QString text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    QString section;
    // Only CR LF ends a line; the empty text after the last break has no '=' and drops out below.
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
            continue;
        }
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // The first '=' splits the line: "Step=1" has it at 4, giving "Step" and "1", and a later
        // '=' stays in the value. A line with no '=' or with nothing before it is dropped, while
        // "Format=" is kept with an empty value.
        if (eq > 0)
            out.append({section, line.left(eq), line.mid(eq + 1)});
    }
    return out;
}

} // namespace testsupport
