#pragma once
// The data of one borehole as the data editor holds it: the SETUP page (depth
// range and location), the comment lines, and the pages in tab order (SETUP
// first, then one page per data item, edit-text group pages and the notes
// page). No widgets: the editor's grids show these pages through models, and
// the compile fills the column store from them.

#include "dataeditor/DataPage.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// Measures the document uses for the widths of new pages (pixels).
struct TPageMetrics {
    int clientWidth = 760;  // the grid's client width
    int charWidthN = 9;     // the width of "N" in the grid font
    int pixelsPerInch = 96;
    int leftDepthWidth = 160; // text width of "Left Depth (Default)" x 1.2
};

class TDataDocument {
public:
    TDataDocument();
    TDataDocument(const TDataDocument&) = delete;
    TDataDocument& operator=(const TDataDocument&) = delete;

    TPageMetrics Metrics;
    QStringList Comments; // the comment memo of the SETUP page

    int PageCount() const { return int(m_pages.size()); }
    TDataPage* Page(int index) const { return index >= 0 && index < PageCount() ? m_pages[size_t(index)].get() : nullptr; }
    int IndexOf(const TDataPage* page) const;
    TDataPage* Setup() const { return m_pages.front().get(); }
    TDataPage* NotesPage() const { return m_notes; }
    TDataPage* DefaultEditTextPage() const { return m_defaultEditText; }

    // The page of the type and name (names compare ignoring case; pages of
    // types sharing a prefix are one kind), created as the last page when
    // missing. Multi-Curve, Multi-Interval-Data and Cross Plot pages are always
    // new. For type 24 the name holds the two curve names separated by a TAB.
    TDataPage* CreateDataPage(int type, const QString& name, bool* created = nullptr);
    // A new data page of the type and name, the last page, also where one
    // of that kind and name is there already: a data file may hold two pages
    // of one name, and each is read as a page of its own, as the compile
    // reads it. Null for a type that has no data page.
    TDataPage* AddDataPage(int type, const QString& name);
    // The existing page of the type and name, or null.
    TDataPage* FindDataPage(int type, const QString& name) const;
    // Renames a data page or an edit-text group page; pages are found by
    // their captions, so a caption is changed through here.
    void SetPageCaption(TDataPage* page, const QString& caption);
    // Appends an edit text (name, line break, text) to the page of its group
    // (empty or "Default": the default page), created when missing.
    TDataPage* AddEditText(const QString& nameAndText, const QString& group);
    // Appends a note (name, line break, text) to the notes page.
    TDataPage* AddNote(const QString& nameAndText);
    // Removes the page (not SETUP).
    void RemovePage(TDataPage* page);
    // Moves the page to the index (SETUP stays first).
    void MovePage(int from, int to);
    // Back to an empty document: SETUP emptied, every other page removed.
    void ClearPages();
    // Trades pages, comments and metrics with another document: a document
    // read whole into a new one takes the place of the open one at once.
    void Swap(TDataDocument& other) noexcept;

    // The page type and group name of a page (group: edit-text pages only).
    void GetGridPageInfo(const TDataPage* page, int& pageType, QString& groupName) const;
    // The entity names a page carries (edit texts and notes: column 0;
    // multi-column pages: their column titles; else its caption).
    QStringList GetPageEntityNames(const TDataPage* page) const;
    // True when a data page already carries the entity.
    bool HasDataEntity(const QString& name, int entityType) const;

    // The SETUP row as numbers (0 where a cell is no number).
    double SetupValue(int col) const;

private:
    std::vector<std::unique_ptr<TDataPage>> m_pages;
    TDataPage* m_notes = nullptr;
    TDataPage* m_defaultEditText = nullptr;

    // Sheet names in use (case-folded, with the number of pages holding
    // each) and per asked-for name how many 'x' are known to be taken.
    QHash<QString, int> m_sheetNames;
    QHash<QString, int> m_sheetNameHints;

    // Data pages and edit-text group pages by kind and case-folded caption,
    // in page order within a key: a file of thousands of sections finds each
    // page with one look-up instead of a walk over the pages made so far.
    QHash<QString, std::vector<TDataPage*>> m_pageIndex;
    static QString pageKey(const TDataPage* page);
    static QString pageKey(TPageRole role, int type, const QString& caption);
    void indexPage(TDataPage* page);
    void unindexPage(TDataPage* page);
    // The first (or last) page in page order under the key.
    TDataPage* indexedPage(const QString& key, bool last) const;

    TDataPage* newEditTextPage(const QString& group);
    TDataPage* adopt(std::unique_ptr<TDataPage> page);
    void forgetSheetName(const QString& name);
    bool sheetNameTaken(const QString& name) const;
    QString uniqueSheetName(const QString& base);
};

// Cuts every cell of the document's pages to its limit (TDataPage::
// HoldToCellLimits), for documents an import has made.
void HoldDocumentToCellLimits(TDataDocument& doc, QStringList* cut);

