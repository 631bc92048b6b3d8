/*
 * Keeps the pages of a data document in tab order and finds them by kind and name. The document
 * owns the pages; an index by key, a count of sheet names and two direct pointers (notes, default
 * edit text) refer to the same pages and must change together with the list. Pages therefore enter
 * through adopt, leave through RemovePage or ClearPages and are renamed through SetPageCaption.
 * The SETUP page is made in the constructor and stays at position 0, which the other methods rely
 * on.
 */
#include "dataeditor/DataDocument.h"

#include "foundation/DataKeywords.h"
#include "foundation/NumberText.h"
#include "foundation/Utils.h"

#include <algorithm>
#include <utility>

// Two rows: the titles and the one row of values that SetupValue reads.
TDataDocument::TDataDocument()
{
    auto setup = std::make_unique<TDataPage>(TPageRole::Setup, 21, PageTitles(21), 2);
    setup->SheetName = QStringLiteral("SETupTs");
    setup->GridName = QStringLiteral("SETupGrd");
    setup->Caption = QStringLiteral("SETUP");
    setup->DefaultColWidth = 84;
    adopt(std::move(setup));
}

int TDataDocument::IndexOf(const TDataPage* page) const
{
    for (size_t i = 0; i < m_pages.size(); ++i)
        if (m_pages[i].get() == page)
            return int(i);
    return -1;
}

// Caption, SheetName, role and type must be set before this call, as the name count and the index
// key are taken from them here. The returned pointer stays valid when the list grows or is
// reordered, because the list holds owning pointers and the page itself does not move.
TDataPage* TDataDocument::adopt(std::unique_ptr<TDataPage> page)
{
    TDataPage* raw = page.get();
    ++m_sheetNames[raw->SheetName.toCaseFolded()];
    m_pages.push_back(std::move(page));
    indexPage(raw);
    return raw;
}

// The control characters keep the two kinds apart: a data key has 0x1f between prefix and name, a
// group key starts with 0x1e. SETUP, notes and the default edit text get an empty key and stay out
// of the index; they are reached by position or by pointer.
QString TDataDocument::pageKey(TPageRole role, int type, const QString& caption)
{
    switch (role) {
    case TPageRole::Data:
        // Types sharing a prefix are one kind.
        return PagePrefix(type) + QChar(0x1f) + PageNameKey(caption);
    case TPageRole::EditTextGroup:
        return QChar(0x1e) + PageNameKey(caption);
    default:
        return QString();
    }
}

QString TDataDocument::pageKey(const TDataPage* page)
{
    return pageKey(page->Role, page->Type, page->Caption);
}

void TDataDocument::indexPage(TDataPage* page)
{
    const QString key = pageKey(page);
    if (key.isEmpty())
        return;
    m_pageIndex[key].push_back(page);
}

// The key is computed from the page's present caption, so this has to run before the caption
// changes or the page is destroyed. Otherwise the old entry would remain and point to the wrong
// page or to freed memory.
void TDataDocument::unindexPage(TDataPage* page)
{
    auto it = m_pageIndex.find(pageKey(page));
    if (it == m_pageIndex.end())
        return;
    auto& pages = it.value();
    pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
    if (pages.empty())
        m_pageIndex.erase(it);
}

TDataPage* TDataDocument::indexedPage(const QString& key, bool last) const
{
    const auto it = m_pageIndex.constFind(key);
    if (it == m_pageIndex.cend() || it->empty())
        return nullptr;
    if (it->size() == 1)
        return it->front();
    // Several pages of one kind and name: the first or last in tab order.
    TDataPage* best = nullptr;
    int bestIndex = -1;
    // The list is in the order the pages were indexed, which MovePage and renaming make differ
    // from tab order, so each position is looked up. For pages at tabs 5 and 2, last gives the one
    // at 5, otherwise the one at 2.
    for (TDataPage* p : *it) {
        const int i = IndexOf(p);
        if (best == nullptr || (last ? i > bestIndex : i < bestIndex)) {
            best = p;
            bestIndex = i;
        }
    }
    return best;
}

void TDataDocument::SetPageCaption(TDataPage* page, const QString& caption)
{
    if (!page || page->Caption == caption)
        return;
    // Out under the old key, in under the new one; the order matters. The sheet name is left as it
    // is.
    unindexPage(page);
    page->Caption = caption;
    indexPage(page);
}

void TDataDocument::forgetSheetName(const QString& name)
{
    // Names are counted, not just noted: if two pages share one, it stays taken until the second
    // is gone.
    const QString key = name.toCaseFolded();
    auto it = m_sheetNames.find(key);
    if (it != m_sheetNames.end() && --it.value() <= 0)
        m_sheetNames.erase(it);
    // A freed name may be shorter than what the hints skip to.
    m_sheetNameHints.clear();
}

bool TDataDocument::sheetNameTaken(const QString& name) const
{
    return m_sheetNames.contains(name.toCaseFolded());
}

// The name with as few 'x' appended as make it unique; from the ninth on, one
// 'x' and a number, so that a file with thousands of pages of one kind does
// not make names thousands of characters long. A file with many pages of one
// kind asks for the same name again and again, so the count known to be
// taken is remembered per name: each page costs one or two look-ups instead
// of a walk over every taken name.
QString TDataDocument::uniqueSheetName(const QString& base)
{
    constexpr int kLettersOnly = 8;
    // For base "TabA", n = 0 gives "TabA", 2 gives "TabAxx", 8 gives eight x's and 9 gives
    // "TabAx9".
    auto candidate = [&](int n) {
        return n <= kLettersOnly ? base + QString(n, QLatin1Char('x'))
                                 : base + QLatin1Char('x') + QString::number(n);
    };
    const QString key = base.toCaseFolded();
    int n = m_sheetNameHints.value(key, 0);
    QString name = candidate(n);
    while (sheetNameTaken(name))
        name = candidate(++n);
    // The stored n belongs to the name just returned, and all candidates below it are taken. Once
    // the page is adopted, the next request finds n taken and normally settles on n + 1. The name
    // is not reserved here; that happens in adopt.
    m_sheetNameHints.insert(key, n);
    return name;
}

TDataPage* TDataDocument::FindDataPage(int type, const QString& name) const
{
    return indexedPage(pageKey(TPageRole::Data, type, name), false);
}

// Types 17, 18 and 24 get a new page on every call; for the others an existing page of the same
// kind and name is returned and created stays false. Null comes back for the types AddDataPage
// refuses.
TDataPage* TDataDocument::CreateDataPage(int type, const QString& name, bool* created)
{
    if (created)
        *created = false;
    const bool multi = type == 17 || type == 18 || type == 24;
    if (!multi) {
        if (TDataPage* existing = FindDataPage(type, name.trimmed()))
            return existing;
    }
    TDataPage* page = AddDataPage(type, name);
    if (page && created)
        *created = true;
    return page;
}

TDataPage* TDataDocument::AddDataPage(int type, const QString& name)
{
    const QString prefix = PagePrefix(type);
    // Edit texts (1), SETUP (21) and notes (28) have pages built by other methods, with the
    // pointers or position those need, so they are refused here.
    if (prefix.isEmpty() || type == 1 || type == 28 || type == 21)
        return nullptr;
    const bool multi = type == 17 || type == 18 || type == 24;
    QStringList titles = PageTitles(type);
    QString ident = EntityNameToIdent(name);
    QString caption = name.trimmed();
    // The name carries two curve names split by a tab: "GR\tRES" gives the titles Depth, GR and
    // RES. With fewer than two parts both titles fall back to Curve1 and Curve2; parts after the
    // second are ignored.
    if (type == 24) {
        QStringList curves = name.split(QLatin1Char('\t'));
        if (curves.size() < 2)
            curves = {QStringLiteral("Curve1"), QStringLiteral("Curve2")};
        titles = {QStringLiteral("Depth"), curves[0].trimmed(), curves[1].trimmed()};
        ident = EntityNameToIdent(QStringLiteral("Multi-Curve"));
        caption.clear();
    } else if (multi) {
        // Without a caption, all pages of such a type share one index key, and only the sheet name
        // made unique below tells them apart.
        ident.clear();
        caption.clear();
    }
    auto page = std::make_unique<TDataPage>(TPageRole::Data, type, titles, 101);
    page->Caption = caption;
    page->SheetName = multi ? uniqueSheetName(QStringLiteral("Tab") + prefix + ident)
                            : uniqueSheetName(QStringLiteral("Tab") + prefix + QLatin1Char('_') + ident);
    page->GridName = prefix + QStringLiteral("_Grid_") + ident;
    page->Hint = PageHint(type, caption);
    if (type == 24) {
        page->Hint = QStringLiteral("Multi-Curve: ");
        for (int c = 1; c < titles.size(); ++c)
            page->Hint += QStringLiteral("\r\n") + titles[c];
    }
    // One column takes the width the others leave, but at least 40. For type 11, a client width of
    // 800 gives 704, while 120 would give 24 and is raised to 40.
    const TPageMetrics& m = Metrics;
    switch (type) {
    case 5:
    case 6:
    case 15:
        page->SetColWidth(4, std::max(40, m.clientWidth - 352));
        break;
    case 11:
        page->SetColWidth(1, std::max(40, m.clientWidth - 96));
        break;
    case 13:
        page->DefaultColWidth = m.pixelsPerInch / 4 + 80;
        break;
    case 23:
        page->SetColWidth(2, std::max(40, m.clientWidth - 176));
        break;
    case 26:
        page->DefaultColWidth = m.leftDepthWidth;
        break;
    default:
        break;
    }
    return adopt(std::move(page));
}

// An empty group makes the default page. The grid name has to begin with "EDT", and for a group
// end in "_Grd", because GetGridPageInfo recognises the page and recovers the group from it. The
// page starts with its title row only; appendNamedRow adds the rest.
TDataPage* TDataDocument::newEditTextPage(const QString& group)
{
    const bool isDefault = group.isEmpty();
    auto page = std::make_unique<TDataPage>(isDefault ? TPageRole::DefaultEditText : TPageRole::EditTextGroup, 1,
                                            PageTitles(1), 1);
    if (isDefault) {
        page->SheetName = QStringLiteral("EdtTextTs");
        page->GridName = QStringLiteral("EDTGrd");
        page->Caption = QStringLiteral("E-TEXT");
        page->Hint = QStringLiteral("Edit Text: Default");
    } else {
        const QString ident = EntityNameToIdent(group);
        page->SheetName = uniqueSheetName(QStringLiteral("EDT_") + ident + QStringLiteral("_Ts"));
        page->GridName = QStringLiteral("EDT_") + ident + QStringLiteral("_Grd");
        page->Caption = group;
        page->Hint = QStringLiteral("Edit Text: ") + group;
    }
    page->FixedCols = 1;
    const int w0 = 20 * Metrics.charWidthN;
    page->SetColWidth(0, w0);
    page->SetColWidth(1, std::max(80, Metrics.clientWidth - w0 - 20));
    // The pointer is kept so that AddEditText reuses this page: it has no index key and could not
    // be found by name.
    TDataPage* raw = adopt(std::move(page));
    if (isDefault)
        m_defaultEditText = raw;
    return raw;
}

namespace {

void splitNameAndText(const QString& nameAndText, QString& name, QString& text)
{
    const qsizetype nl = nameAndText.indexOf(QLatin1Char('\n'));
    if (nl < 0) {
        name = nameAndText;
        text.clear();
        return;
    }
    name = nameAndText.left(nl);
    if (name.endsWith(QLatin1Char('\r')))
        name.chop(1);
    text = nameAndText.mid(nl + 1);
}

void appendNamedRow(TDataPage* page, const QString& nameAndText)
{
    QString name, text;
    splitNameAndText(nameAndText, name, text);
    page->SetRowCount(page->RowCount() + 1);
    const int row = page->RowCount() - 1;
    page->SetCell(row, 0, name);
    page->SetCell(row, 1, text);
}

} // namespace

// An empty group, "Default" and "E-TEXT" in any case all mean the default page. Other groups use
// the last page of that name in tab order, or a new one. A row is appended every time, even if the
// name is already there.
TDataPage* TDataDocument::AddEditText(const QString& nameAndText, const QString& group)
{
    const QString g = group.trimmed();
    TDataPage* page = nullptr;
    if (g.isEmpty() || g.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ||
        g.compare(QLatin1String("E-TEXT"), Qt::CaseInsensitive) == 0) {
        page = m_defaultEditText ? m_defaultEditText : newEditTextPage(QString());
    } else {
        page = indexedPage(pageKey(TPageRole::EditTextGroup, 1, g), true);
        if (!page)
            page = newEditTextPage(g);
    }
    appendNamedRow(page, nameAndText);
    return page;
}

// The first note creates the page; later ones go to it through m_notes until it is removed.
TDataPage* TDataDocument::AddNote(const QString& nameAndText)
{
    if (!m_notes) {
        auto page = std::make_unique<TDataPage>(TPageRole::Notes, 28, PageTitles(28), 1);
        page->SheetName = QStringLiteral("NOTTextTs");
        page->GridName = QStringLiteral("NOTGrd");
        page->Caption = QStringLiteral("N-TEXT:");
        page->Hint = QStringLiteral("Note");
        page->FixedCols = 1;
        const int w0 = 20 * Metrics.charWidthN;
        page->SetColWidth(0, w0);
        page->SetColWidth(1, std::max(80, Metrics.clientWidth - w0 - 20));
        m_notes = adopt(std::move(page));
    }
    appendNamedRow(m_notes, nameAndText);
    return m_notes;
}

void TDataDocument::RemovePage(TDataPage* page)
{
    // This turns away both a page that is not in the document (-1) and SETUP (0).
    const int i = IndexOf(page);
    if (i <= 0)
        return;
    if (page == m_notes)
        m_notes = nullptr;
    if (page == m_defaultEditText)
        m_defaultEditText = nullptr;
    // The erase at the end destroys the page, so everything that reads its names or caption comes
    // first. Pointers to it held elsewhere are invalid afterwards.
    forgetSheetName(page->SheetName);
    unindexPage(page);
    m_pages.erase(m_pages.begin() + i);
}

void TDataDocument::MovePage(int from, int to)
{
    if (from <= 0 || from >= PageCount())
        return;
    // The target is the position after the move. With SETUP, A, B, C, moving 1 to 3 gives SETUP,
    // B, C, A. The clamp keeps SETUP in front. The index holds pointers, not positions, and needs
    // no change.
    to = std::clamp(to, 1, PageCount() - 1);
    if (from == to)
        return;
    auto page = std::move(m_pages[size_t(from)]);
    m_pages.erase(m_pages.begin() + from);
    m_pages.insert(m_pages.begin() + to, std::move(page));
}

void TDataDocument::Swap(TDataDocument& other) noexcept
{
    std::swap(Metrics, other.Metrics);
    Comments.swap(other.Comments);
    // Each document keeps its own SETUP page (grids are bound to it); what
    // the pages hold is traded.
    m_pages.swap(other.m_pages);
    // Puts each SETUP object back into its own document before the contents are traded. The index
    // can be swapped whole, since SETUP has no key in it and the other pages move as objects.
    std::swap(m_pages.front(), other.m_pages.front());
    std::swap(*m_pages.front(), *other.m_pages.front());
    std::swap(m_notes, other.m_notes);
    std::swap(m_defaultEditText, other.m_defaultEditText);
    m_sheetNames.swap(other.m_sheetNames);
    m_sheetNameHints.swap(other.m_sheetNameHints);
    m_pageIndex.swap(other.m_pageIndex);
}

void TDataDocument::ClearPages()
{
    // Frees all pages but SETUP, so the index, the name count, the hints and the two pointers have
    // to be reset too. SETUP's own name is then counted again, and the page gets back its titles
    // and one empty row of values.
    m_pages.resize(1);
    TDataPage* setup = m_pages.front().get();
    m_pageIndex.clear();
    m_sheetNames.clear();
    m_sheetNameHints.clear();
    ++m_sheetNames[setup->SheetName.toCaseFolded()];
    setup->ClearRows();
    setup->SetRowCount(2);
    m_notes = nullptr;
    m_defaultEditText = nullptr;
    Comments.clear();
}

void TDataDocument::GetGridPageInfo(const TDataPage* page, int& pageType, QString& groupName) const
{
    groupName.clear();
    // The default page must be tested first: its grid name "EDTGrd" also begins with "EDT" but has
    // no underscore, so the next branch would return "EDTGrd" as its group. From "EDT_Sand_Grd"
    // that branch cuts "Sand", which is the identifier made from the group name and may differ
    // from the caption.
    if (page == m_defaultEditText) {
        pageType = 1;
        groupName = QStringLiteral("Default");
    } else if (page->GridName.left(3).compare(QLatin1String("EDT"), Qt::CaseInsensitive) == 0) {
        pageType = 1;
        QString rest = page->GridName.mid(page->GridName.indexOf(QLatin1Char('_')) + 1);
        const qsizetype g = rest.indexOf(QLatin1String("_Grd"));
        groupName = g >= 0 ? rest.left(g) : rest;
    } else if (page == m_notes) {
        pageType = 28;
    } else {
        pageType = GridNameToPageType(page->GridName);
    }
}

// Depending on the type, names come from the first column, from the column titles (from column 1
// for type 17, 2 for type 18) or from the caption. Empty cells are skipped.
QStringList TDataDocument::GetPageEntityNames(const TDataPage* page) const
{
    int type = 0;
    QString group;
    GetGridPageInfo(page, type, group);
    QStringList names;
    if (type == 1 || type == 28) {
        for (int r = 1; r < page->RowCount(); ++r)
            if (!page->Cell(r, 0).isEmpty())
                names.append(page->Cell(r, 0));
    } else if (type == 17 || type == 18) {
        for (int c = type == 17 ? 1 : 2; c < page->ColCount(); ++c)
            if (!page->Cell(0, c).isEmpty())
                names.append(page->Cell(0, c));
    } else {
        // Only the part after the first colon counts, or the whole caption without one. This
        // branch always yields one entry, which is empty for a page without a caption.
        const QString cap = page->Caption;
        const qsizetype colon = cap.indexOf(QLatin1Char(':'));
        names.append((colon >= 0 ? cap.mid(colon + 1) : cap).trimmed());
    }
    return names;
}

bool TDataDocument::HasDataEntity(const QString& name, int entityType) const
{
    auto hasName = [&](const QStringList& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
    };
    for (int i = 1; i < PageCount(); ++i) {
        const TDataPage* p = Page(i);
        int type = 0;
        QString group;
        GetGridPageInfo(p, type, group);
        const QStringList names = GetPageEntityNames(p);
        if (type == entityType && hasName(names))
            return true;
        // Besides pages of the asked type, the column titles of a type 17 page answer for types 8
        // and 24, and those of a type 18 page for 9 and 33.
        if ((entityType == 8 || entityType == 24) && type == 17 && hasName(names))
            return true;
        if ((entityType == 9 || entityType == 33) && type == 18 && hasName(names))
            return true;
    }
    return false;
}

// An empty or unreadable cell gives 0, which the caller cannot tell from an entered 0.
double TDataDocument::SetupValue(int col) const
{
    double v = 0;
    const QString t = Setup()->Cell(1, col).trimmed();
    if (!ReadNumberCell(t, v))
        return 0;
    return v;
}

void HoldDocumentToCellLimits(TDataDocument& doc, QStringList* cut)
{
    // Starts at 0, unlike the other walks over the pages, so SETUP is held to the limits as well.
    for (int i = 0; i < doc.PageCount(); ++i)
        doc.Page(i)->HoldToCellLimits(cut);
}
