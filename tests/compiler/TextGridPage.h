#pragma once
// A page of text cells for the editor's compile of a page (AddGridPage);
// the first row holds the titles.

#include "compiler/GridPage.h"

#include <QStringList>
#include <vector>

namespace compilertest {

class TextGridPage : public TGridPageSource {
public:
    explicit TextGridPage(std::vector<QStringList> rows) : m_rows(std::move(rows)) {}
    int RowCount() const override { return int(m_rows.size()); }
    int ColCount() const override { return m_rows.empty() ? 0 : int(m_rows[0].size()); }
    QString CellText(int row, int col) const override { return m_rows[size_t(row)].value(col); }

private:
    std::vector<QStringList> m_rows;
};

} // namespace compilertest
