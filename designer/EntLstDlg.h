#pragma once
// The entity list ("Entity Listing"): every entity of the open design in one
// table (name, type, section, location in inches), sortable by any column,
// with Edit, Delete and a report written as comma- or TAB-separated text.
// Also the small dialogs of the Edit menu: the item shift dialog and the
// snap margin dialog.

#include "designer/Controller.h"
#include "foundation/HelpPages.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QDoubleSpinBox;
class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TldBase;

// One row: the entity and its seven texts (padded with empty texts).
struct TEntityListRow {
    TldBase* entity = nullptr;
    QStringList texts;
};
std::vector<TEntityListRow> EntityListRows(const std::vector<TldBase*>& entities);

// Both texts as numbers (a text that is not a number counts as -1.0).
int CompareNumberText(const QString& a, const QString& b);
// The sort order of two rows by a column (0 to 6), descending when asked;
// ties on other columns than the name go by the names.
int CompareEntityRows(const TEntityListRow& a, const TEntityListRow& b, int column, bool descending);
void SortEntityRows(std::vector<TEntityListRow>& rows, int column, bool descending);
// The report: CSV lines with every field in double quotes (embedded quotes
// doubled), each followed by a comma; otherwise the name, then each other
// column after a TAB. CR LF line ends.
QByteArray EntityListReport(const std::vector<TEntityListRow>& rows, bool csv);

class TEntLstDlg : public QDialog {
    Q_OBJECT
public:
    TEntLstDlg(TldController& controller, QWidget* parent = nullptr);

    void FillList();
    void EListColumnClick(int column);
    void LoadBTNClick();
    void DeleteBTNClick();
    // Writes the report of the rows as shown; false when it cannot be written.
    bool ExportTo(const QString& file, bool csv);
    QTreeWidget* List() const { return m_list; }
    const std::vector<TEntityListRow>& Rows() const { return m_rows; }
    int SortColumn() const { return m_sortColumn; }
    // The save dialog of the report (tests replace it): file and CSV flag.
    std::function<bool(QString& file, bool& csv)> SaveDialog;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void showRows();
    TldBase* selectedEntity() const;
    TldController& m_controller;
    QTreeWidget* m_list = nullptr;
    std::vector<TEntityListRow> m_rows;
    int m_sortColumn = 1;
    int m_tags[7] = {-1, 0, -1, -1, -1, -1, -1};
};

// Help topics of the entity list and of the alignment tool.
constexpr int kEntityListHelp = HelpTopic(156);
constexpr int kAlignmentHelp = HelpTopic(7030);
// The log designer's own page (its window and the alignment dialog share it).
constexpr int kDesignerHelp = HelpTopic(166);

// The shift dialog of a section; true on OK with the values.
bool ExecuteShiftDialog(TDesignSection section, TShiftRequest& request, QWidget* parent = nullptr);
// The snap margin dialog ("Alignment Tool"); true on OK with the value.
bool EditSnapMargin(double& margin, QWidget* parent = nullptr);
