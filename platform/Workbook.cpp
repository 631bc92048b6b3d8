#include "platform/Workbook.h"

#include "platform/Numeric.h"
#include "platform/SafeFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <cmath>
#include <cstdio>
#include <xlsxwriter.h>
#include <minizip/unzip.h>

namespace plat {

int WorkbookSheet::columnCount() const
{
    int n = 0;
    for (const QStringList& r : rows)
        n = std::max(n, int(r.size()));
    return n;
}

// ------------------------------------------------------------ writer

namespace {

bool isNumber(const QString& text, double& value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t != text)
        return false;
    for (const QChar c : t)
        if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
              c == QLatin1Char('e') || c == QLatin1Char('E')))
            return false;
    return TextToFloat(t, value) && std::isfinite(value);
}

} // namespace

bool WriteWorkbook(const QString& fileName, const Workbook& book, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Unable to write [") + fileName + QStringLiteral("] - ") + why;
        return false;
    };
    const QFileInfo fi(fileName);
    // The workbook goes to a temporary file beside the target first.
    QString tmpName;
    {
        QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/~Qn_XXXXXX.xlsx"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            return fail(tmp.errorString());
        tmpName = tmp.fileName();
    }
    const QByteArray path = QFile::encodeName(tmpName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        QFile::remove(tmpName);
        return fail(QStringLiteral("the workbook could not be created"));
    }
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    bool ok = true;
    QString why;
    for (const WorkbookSheet& s : book.sheets) {
        const QByteArray name = s.name.toUtf8();
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.constData());
        if (!ws) {
            ok = false;
            why = QStringLiteral("the sheet name \"") + s.name + QStringLiteral("\" is refused");
            break;
        }
        std::vector<bool> isText(size_t(std::max(s.columnCount(), 1)), false);
        for (int c : s.textColumns) {
            if (c < 0 || c >= LXW_COL_MAX)
                continue;
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), LXW_DEF_COL_WIDTH, text);
            if (c < int(isText.size()))
                isText[size_t(c)] = true;
        }
        for (int r = 0; r < int(s.rows.size()) && r < int(LXW_ROW_MAX); ++r) {
            const QStringList& row = s.rows[size_t(r)];
            for (int c = 0; c < int(row.size()) && c < LXW_COL_MAX; ++c) {
                const QString& v = row[c];
                if (v.isEmpty())
                    continue;
                double d = 0;
                const bool textCol = isText[size_t(c)];
                if (!textCol && r > 0 && isNumber(v, d)) {
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), d, nullptr);
                } else {
                    const QByteArray u = v.toUtf8();
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), u.constData(), textCol ? text : nullptr);
                }
            }
        }
    }
    const lxw_error err = workbook_close(wb);
    if (ok && err != LXW_NO_ERROR) {
        ok = false;
        why = QString::fromUtf8(lxw_strerror(err));
    }
    if (!ok) {
        QFile::remove(tmpName);
        return fail(why);
    }
    // The workbook is synced and replaces the old file in one rename, with
    // the old file's permissions (or a new document's).
    QString replaceError;
    if (!ReplaceWithWrittenFile(tmpName, fi.absoluteFilePath(), -1, &replaceError))
        return fail(replaceError);
    return true;
}

// ------------------------------------------------------------ reader

namespace {

constexpr unsigned long long kMaxPartSize = 256ull * 1024 * 1024;
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;

struct Zip {
    unzFile f = nullptr;
    ~Zip()
    {
        if (f)
            unzClose(f);
    }
    // The part's bytes; false when it is missing or too large to be a part
    // of a workbook.
    bool read(const QString& part, QByteArray& out, QString& why)
    {
        const QByteArray name = part.toUtf8();
        if (unzLocateFile(f, name.constData(), 2) != UNZ_OK) {
            why = part + QStringLiteral(" is missing");
            return false;
        }
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(f, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            why = part + QStringLiteral(" cannot be read");
            return false;
        }
        if (info.uncompressed_size > kMaxPartSize) {
            why = part + QStringLiteral(" is too large");
            return false;
        }
        if (unzOpenCurrentFile(f) != UNZ_OK) {
            why = part + QStringLiteral(" cannot be read");
            return false;
        }
        out.clear();
        out.reserve(qsizetype(info.uncompressed_size));
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(f, buf, sizeof buf)) > 0) {
            if (quint64(out.size()) + quint64(n) > kMaxPartSize) {
                unzCloseCurrentFile(f);
                why = part + QStringLiteral(" is too large");
                return false;
            }
            out.append(buf, n);
        }
        const int closed = unzCloseCurrentFile(f);
        if (n < 0 || closed != UNZ_OK) {
            why = part + QStringLiteral(" is damaged");
            return false;
        }
        return true;
    }
};

// "AB12" -> column 27 (from 0) and row 11 (from 0); false when malformed.
bool parseCellRef(QStringView ref, int& row, int& col)
{
    qsizetype i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > kMaxCols)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    long long r = 0;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit())
            return false;
        r = r * 10 + ref[i].digitValue();
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

QString resolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

bool readSharedStrings(const QByteArray& xml, QStringList& out)
{
    QXmlStreamReader x(xml);
    QString current;
    bool inSi = false;
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (x.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (x.name() == QLatin1String("t") && inSi && phonetic == 0) {
                current += x.readElementText();
            }
        } else if (x.isEndElement()) {
            if (x.name() == QLatin1String("si")) {
                out << current;
                inSi = false;
            } else if (x.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    return !x.hasError();
}

bool readSheet(const QByteArray& xml, const QStringList& shared, WorkbookSheet& sheet, QString& why)
{
    QXmlStreamReader x(xml);
    int row = -1;
    int nextCol = 0;
    auto put = [&](int r, int c, const QString& v) {
        if (v.isEmpty())
            return;
        if (int(sheet.rows.size()) <= r)
            sheet.rows.resize(size_t(r) + 1);
        QStringList& cells = sheet.rows[size_t(r)];
        while (cells.size() <= c)
            cells << QString();
        cells[c] = v;
    };
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            row = ok && r >= 1 && r <= kMaxRows ? r - 1 : row + 1;
            if (row >= kMaxRows) {
                why = QStringLiteral("too many rows");
                return false;
            }
            nextCol = 0;
        } else if (x.name() == QLatin1String("c")) {
            int r = std::max(row, 0);
            int c = nextCol;
            const QStringView ref = x.attributes().value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseCellRef(ref, r, c)) {
                why = QStringLiteral("the cell reference ") + ref.toString() + QStringLiteral(" is malformed");
                return false;
            }
            nextCol = c + 1;
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            QString value;
            while (!(x.isEndElement() && x.name() == QLatin1String("c")) && !x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v")) {
                    value = x.readElementText();
                } else if (x.isStartElement() && x.name() == QLatin1String("t")) {
                    value += x.readElementText();
                }
            }
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                if (!ok || i < 0 || i >= shared.size()) {
                    why = QStringLiteral("the shared string ") + value + QStringLiteral(" does not exist");
                    return false;
                }
                value = shared[i];
            } else if (type == QLatin1String("b")) {
                value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            }
            put(r, c, value);
        }
    }
    if (x.hasError()) {
        why = x.errorString();
        return false;
    }
    // Trailing empty rows are not part of the used range.
    while (!sheet.rows.empty() && sheet.rows.back().isEmpty())
        sheet.rows.pop_back();
    return true;
}

} // namespace

bool ReadWorkbook(const QString& fileName, Workbook& book, QString* error)
{
    book.sheets.clear();
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Unable to open [") + fileName + QStringLiteral("] - ") + why;
        book.sheets.clear();
        return false;
    };
    if (!QFileInfo(fileName).isFile())
        return fail(QStringLiteral("the file does not exist"));
    Zip zip;
    zip.f = unzOpen64(QFile::encodeName(fileName).constData());
    if (!zip.f)
        return fail(QStringLiteral("the file is not a workbook"));
    QString why;
    QByteArray wbXml, relsXml, sharedXml;
    if (!zip.read(QStringLiteral("xl/workbook.xml"), wbXml, why) ||
        !zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), relsXml, why))
        return fail(why);
    std::map<QString, QString> targets;
    QString sharedPart = QStringLiteral("xl/sharedStrings.xml");
    {
        QXmlStreamReader x(relsXml);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship")) {
                const auto a = x.attributes();
                const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
                targets[a.value(QLatin1String("Id")).toString()] = target;
                if (a.value(QLatin1String("Type")).endsWith(QLatin1String("/sharedStrings")))
                    sharedPart = target;
            }
        }
        if (x.hasError())
            return fail(QStringLiteral("xl/_rels/workbook.xml.rels: ") + x.errorString());
    }
    QStringList shared;
    if (zip.read(sharedPart, sharedXml, why)) {
        if (!readSharedStrings(sharedXml, shared))
            return fail(sharedPart + QStringLiteral(" is damaged"));
    }
    struct Entry {
        QString name, part;
    };
    std::vector<Entry> entries;
    {
        QXmlStreamReader x(wbXml);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
                const auto a = x.attributes();
                QString id;
                for (const QXmlStreamAttribute& at : a)
                    if (at.name() == QLatin1String("id"))
                        id = at.value().toString();
                const auto it = targets.find(id);
                if (it == targets.end())
                    return fail(QStringLiteral("the sheet ") + a.value(QLatin1String("name")).toString() +
                                QStringLiteral(" has no part"));
                entries.push_back({a.value(QLatin1String("name")).toString(), it->second});
            }
        }
        if (x.hasError())
            return fail(QStringLiteral("xl/workbook.xml: ") + x.errorString());
    }
    for (const Entry& e : entries) {
        QByteArray xml;
        if (!zip.read(e.part, xml, why))
            return fail(why);
        WorkbookSheet sheet;
        sheet.name = e.name;
        if (!readSheet(xml, shared, sheet, why))
            return fail(QStringLiteral("sheet ") + e.name + QStringLiteral(": ") + why);
        book.sheets.push_back(std::move(sheet));
    }
    return true;
}

} // namespace plat
