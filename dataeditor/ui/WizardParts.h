#pragma once
// Parts the data editor's wizards share: cell access of their table widgets
// (a missing item reads as empty text and is made when written) and the
// Back / Next / Cancel row.

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTableWidget>

inline QString TableCellText(const QTableWidget* g, int row, int col)
{
    const QTableWidgetItem* it = g->item(row, col);
    return it ? it->text() : QString();
}

inline void SetTableCellText(QTableWidget* g, int row, int col, const QString& text)
{
    QTableWidgetItem* it = g->item(row, col);
    if (!it) {
        it = new QTableWidgetItem;
        g->setItem(row, col, it);
    }
    it->setText(text);
}

// A check-box cell that is toggled, never edited.
inline QTableWidgetItem* NewCheckCell(bool checked)
{
    auto* it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    it->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return it;
}

// Appends the row of "&Back", "&Next" and "Cancel" (which rejects the
// dialog) to the layout.
inline void AddWizardButtons(QDialog* dialog, QBoxLayout* layout, QPushButton*& back, QPushButton*& next)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    back = new QPushButton(QStringLiteral("&Back"));
    next = new QPushButton(QStringLiteral("&Next"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    row->addWidget(back);
    row->addWidget(next);
    row->addWidget(cancel);
    layout->addLayout(row);
    next->setDefault(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}
