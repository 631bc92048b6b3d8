#include "dataeditor/GridDialogs.h"

#include "dataeditor/DataPage.h"
#include "foundation/Messages.h"
#include "platform/Responder.h"

#include <QComboBox>
#include <cmath>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

TDataEditorDialogHooks& DataEditorDialogHooks()
{
    static TDataEditorDialogHooks hooks;
    return hooks;
}

int AskYesNoCancel(const QString& text)
{
    plat::Message m;
    m.kind = plat::MessageKind::Confirmation;
    m.text = text;
    m.buttons = plat::ansYes | plat::ansNo | plat::ansCancel;
    m.defaultAnswer = plat::ansNo;
    const plat::Answer a = plat::CurrentResponder().ask(m);
    return a == plat::ansYes ? 1 : a == plat::ansCancel ? -1 : 0;
}

bool ConfirmRowCount(double rows)
{
    if (!(rows <= double(kMaxPageRows))) {
        const QString count =
            std::isfinite(rows) && rows < 1e15 ? QString::number(qint64(rows)) : QStringLiteral("too many");
        ShowWarning(QStringLiteral("This would make %1 rows; a page holds at most %2 rows.\r\n"
                                   "Please check the values you entered.")
                        .arg(count, QString::number(kMaxPageRows)));
        return false;
    }
    if (rows <= double(kAskPageRows))
        return true;
    plat::Message m;
    m.kind = plat::MessageKind::Confirmation;
    m.text = QStringLiteral("This will make %1 rows.\r\nDo you want to go on?").arg(QString::number(qint64(rows)));
    m.buttons = plat::ansYes | plat::ansNo;
    m.defaultAnswer = plat::ansNo;
    return plat::CurrentResponder().ask(m) == plat::ansYes;
}

void AddUniqueName(const QString& name, QStringList& list)
{
    if (!list.contains(name))
        list.append(name);
}

bool ExecuteRowsDialog(int mode, int& row, int& count)
{
    if (DataEditorDialogHooks().rows)
        return DataEditorDialogHooks().rows(mode, row, count);
    static const char* const words[] = {"Append", "Insert", "Delete", "Go To"};
    const QString word = QString::fromLatin1(words[std::clamp(mode, 0, 3)]);
    QDialog dlg;
    dlg.setWindowTitle(word);
    auto* form = new QFormLayout(&dlg);
    auto* number = new QSpinBox(&dlg);
    number->setRange(1, 9999999);
    number->setValue(std::max(1, count));
    auto* rowEdit = new QSpinBox(&dlg);
    rowEdit->setRange(1, 9999999);
    rowEdit->setValue(std::max(1, row));
    if (mode == rdGoTo) {
        number->setValue(std::max(1, row));
        form->addRow(QStringLiteral("Go to row:"), number);
    } else {
        form->addRow(QStringLiteral("Number of rows to %1:").arg(word), number);
        if (mode != rdAppend)
            form->addRow(mode == rdInsert ? QStringLiteral("Before Row:") : QStringLiteral("Starting At Row:"), rowEdit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    if (mode == rdGoTo) {
        row = number->value();
    } else {
        count = std::abs(number->value());
        row = rowEdit->value();
    }
    return true;
}

bool ExecuteEntityNameDialog(QString& name, QString& group, const QStringList& names, const QString& caption,
                             const QStringList* groups)
{
    if (DataEditorDialogHooks().entityName)
        return DataEditorDialogHooks().entityName(name, group, names, caption, groups);
    QDialog dlg;
    dlg.setWindowTitle(caption.isEmpty() ? QStringLiteral("Entity Name") : caption);
    auto* form = new QFormLayout(&dlg);
    auto* nameCmb = new QComboBox(&dlg);
    nameCmb->setEditable(true);
    QStringList list = names.isEmpty() ? QStringList{name} : names;
    if (!name.isEmpty())
        AddUniqueName(name, list);
    nameCmb->addItems(list);
    form->addRow(QStringLiteral("Entity Name"), nameCmb);
    QComboBox* groupCmb = nullptr;
    if (groups) {
        groupCmb = new QComboBox(&dlg);
        groupCmb->setEditable(true);
        QStringList g = *groups;
        if (!group.isEmpty())
            AddUniqueName(group, g);
        groupCmb->addItems(g);
        form->addRow(QStringLiteral("Group Name"), groupCmb);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
        const QString n = nameCmb->currentText().trimmed();
        if (n.isEmpty()) {
            ShowWarning(QStringLiteral("The entity name cannot be blank."));
            return;
        }
        if (n.contains(QLatin1Char(':'))) {
            ShowWarning(QStringLiteral("The entity name cannot have a colon in it."));
            return;
        }
        dlg.accept();
    });
    if (dlg.exec() != QDialog::Accepted)
        return false;
    name = nameCmb->currentText().trimmed();
    if (groupCmb)
        group = groupCmb->currentText().trimmed();
    return true;
}

bool ExecuteMultiColumnDialog(TDataPage& page, int pageType, const QStringList& designNames)
{
    const int first = pageType == 18 ? 2 : 1;
    QStringList titles;
    for (int c = first; c < page.ColCount(); ++c)
        titles.append(page.Cell(0, c));
    bool ok = false;
    if (DataEditorDialogHooks().multiColumn) {
        ok = DataEditorDialogHooks().multiColumn(titles, pageType, designNames);
    } else {
        const QString word = pageType == 18 ? QStringLiteral("Interval Data") : QStringLiteral("Curve");
        QDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Multi-Data Column Editor"));
        auto* lay = new QVBoxLayout(&dlg);
        auto* grid = new QTableWidget(40, 1, &dlg);
        grid->setHorizontalHeaderLabels({word + QStringLiteral(" Name")});
        grid->horizontalHeader()->setStretchLastSection(true);
        for (int i = 0; i < titles.size() && i < 40; ++i)
            grid->setItem(i, 0, new QTableWidgetItem(titles[i]));
        lay->addWidget(grid);
        if (!designNames.isEmpty())
            lay->addWidget(new QLabel(QStringLiteral("Design names: ") + designNames.join(QStringLiteral(", "))));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
        lay->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, [&] {
            for (int r = 0; r < 40; ++r) {
                const QTableWidgetItem* it = grid->item(r, 0);
                if (it && it->text().size() > 64) {
                    ShowWarning(QStringLiteral("The header name on line ") + QString::number(r + 1) +
                                QStringLiteral(" is longer than 64 characters."));
                    grid->setCurrentCell(r, 0);
                    return;
                }
            }
            dlg.accept();
        });
        dlg.resize(360, 480);
        ok = dlg.exec() == QDialog::Accepted;
        if (ok) {
            titles.clear();
            int last = -1;
            for (int r = 0; r < 40; ++r)
                if (grid->item(r, 0) && !grid->item(r, 0)->text().trimmed().isEmpty())
                    last = r;
            for (int r = 0; r <= last; ++r)
                titles.append(grid->item(r, 0) ? grid->item(r, 0)->text().trimmed() : QString());
        }
    }
    if (!ok)
        return false;
    page.SetColCount(first + int(titles.size()));
    for (int i = 0; i < titles.size(); ++i)
        page.SetCell(0, first + i, titles[i]);
    return true;
}

bool ExecutePercentHeadersDialog(QStringList& names)
{
    if (DataEditorDialogHooks().percentHeaders)
        return DataEditorDialogHooks().percentHeaders(names);
    QDialog dlg;
    dlg.setWindowTitle(QStringLiteral("Pattern Percentage Editor"));
    auto* lay = new QVBoxLayout(&dlg);
    auto* list = new QListWidget(&dlg);
    list->addItems(names);
    list->setDragDropMode(QAbstractItemView::InternalMove);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setFlags(list->item(i)->flags() | Qt::ItemIsEditable);
    lay->addWidget(list);
    auto* add = new QPushButton(QStringLiteral("&Add Keywords"), &dlg);
    add->setToolTip(QStringLiteral("Add additional keywords."));
    auto* del = new QPushButton(QStringLiteral("&Delete  [Del]"), &dlg);
    del->setToolTip(QStringLiteral("Removes the selected item."));
    lay->addWidget(add);
    lay->addWidget(del);
    lay->addWidget(new QLabel(QStringLiteral("Drag items to change the order.")));
    QObject::connect(add, &QPushButton::clicked, &dlg, [&] {
        bool ok = false;
        const QString k = QInputDialog::getText(&dlg, QStringLiteral("Add Keywords"), QStringLiteral("Keyword"),
                                                QLineEdit::Normal, QString(), &ok).trimmed();
        if (!ok || k.isEmpty())
            return;
        if (list->count() >= 120) {
            ShowWarning(QStringLiteral("Can't add [%1], the maximum (%2) has been reached.").arg(k).arg(120));
            return;
        }
        list->addItem(k);
    });
    QObject::connect(del, &QPushButton::clicked, &dlg, [&] { delete list->currentItem(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    lay->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    names.clear();
    for (int i = 0; i < list->count(); ++i)
        names.append(list->item(i)->text());
    return true;
}

QString AskFileName(const QString& title, const QString& start, const QString& filter, bool save)
{
    if (DataEditorDialogHooks().fileName)
        return DataEditorDialogHooks().fileName(title, start, filter, save);
    return save ? QFileDialog::getSaveFileName(nullptr, title, start, filter)
                : QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

bool AskInputText(const QString& caption, const QString& prompt, QString& value)
{
    if (DataEditorDialogHooks().inputText)
        return DataEditorDialogHooks().inputText(caption, prompt, value);
    bool ok = false;
    const QString v = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}
