/*
 * Lets the librarian tick which columns of a ListGrid are shown and edit each column's width.
 * FormShow runs on every show and copies the grid's column states into the tree: title and width
 * as text, the field name in the item's user role, and visibility as the check state.
 * SpeedButton1Click checks the widths and writes all states back in one applyColumnStates call.
 * chooseColumns wraps a whole run: it sets Columns only for the time the window is open and then
 * saves the working layout.
 */
#include "shell/windows/frmselectitem.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/GridLayouts.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

namespace {
// Makes a text-only tool button at least 64 pixels wide with the given object name and caption.
QToolButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(64);
    return b;
}
}  // namespace

Tfmselectitem::Tfmselectitem(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("fmselectitem"));
    setWindowTitle(QStringLiteral("选择输出列"));
    resize(360, 460);
    columnList = new QTreeWidget(this);
    columnList->setObjectName(QStringLiteral("LV"));
    columnList->setToolTip(QStringLiteral("双击修改列宽度"));
    columnList->setHeaderLabels({QStringLiteral("选择输出列"), QStringLiteral("列宽度")});
    columnList->setRootIsDecorated(false);
    columnList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    okButton = button(QStringLiteral("SpeedButton1"), QStringLiteral("确定"), this);
    cancelButton = button(QStringLiteral("SpeedButton2"), QStringLiteral("取消"), this);
    checkAllButton = button(QStringLiteral("SpeedButton3"), QStringLiteral("全选"), this);
    uncheckAllButton = button(QStringLiteral("SpeedButton4"), QStringLiteral("全不选"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAllButton);
    buttons->addWidget(uncheckAllButton);
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(columnList);
    lay->addLayout(buttons);

    connect(columnList, &QTreeWidget::itemDoubleClicked, this, [this] { LVDblClick(); });
    connect(okButton, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(cancelButton, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // Shared by 全选 and 全不选. It only changes the check boxes; nothing reaches the grid until 确定.
    auto checkAll = [this](Qt::CheckState s) {
        for (int i = 0; i < columnList->topLevelItemCount(); ++i) columnList->topLevelItem(i)->setCheckState(0, s);
    };
    connect(checkAllButton, &QToolButton::clicked, this, [checkAll] { checkAll(Qt::Checked); });
    connect(uncheckAllButton, &QToolButton::clicked, this, [checkAll] { checkAll(Qt::Unchecked); });
}

void Tfmselectitem::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void Tfmselectitem::FormShow() {
    Ok = false;
    columnList->clear();
    // With no grid or no columns, the warning shows and the list stays empty while Ok stays false.
    if (!Columns || Columns->columnStates().isEmpty()) {
        msg::warn(QStringLiteral("列表出错可能是没有项目！"), this);
        return;
    }
    for (const auto& c : Columns->columnStates()) {
        auto* item = new QTreeWidgetItem(columnList, {c.title, QString::number(c.width)});
        // The field, not the title, identifies the column when the states are written back.
        item->setData(0, Qt::UserRole, c.field);
        item->setCheckState(0, c.visible ? Qt::Checked : Qt::Unchecked);
    }
    if (columnList->topLevelItemCount() > 0) columnList->setCurrentItem(columnList->topLevelItem(0));
}

// The width is edited as free text. Cancel or an empty answer keeps the old width; text that is
// not a number is caught only when 确定 is pressed.
void Tfmselectitem::LVDblClick() {
    QTreeWidgetItem* item = columnList->currentItem();
    if (!item) return;
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("InputBox"));
    box.setWindowTitle(QStringLiteral("修改宽度"));
    box.setLabelText(QStringLiteral("输入列宽度：     "));
    box.setTextValue(item->text(1));
    if (windows::execModal(&box) != QDialog::Accepted) return;
    const QString answer = box.textValue();
    if (!answer.isEmpty()) item->setText(1, answer);
}

void Tfmselectitem::SpeedButton1Click() {
    if (!Columns) return;
    // Every width is checked before any column changes: a bad one changes nothing.
    gridlayouts::Columns cols = Columns->columnStates();
    for (int i = 0; i < columnList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = columnList->topLevelItem(i);
        const QString field = item->data(0, Qt::UserRole).toString();
        bool ok = false;
        const int w = item->text(1).trimmed().toInt(&ok);
        // Only ticked columns need a width. An unticked row with width "abc" passes, because its
        // width is never used. Example: " 80 " trims to 80 and is accepted; "-5" is refused and
        // that row becomes current.
        if (item->checkState(0) == Qt::Checked && (!ok || w < 0)) {
            msg::warn(QStringLiteral("列【%1】的宽度【%2】不是有效的整数！").arg(item->text(0), item->text(1)), this);
            columnList->setCurrentItem(item);
            return;
        }
        // Every state with this field is updated, so duplicate fields take the same values; a
        // field missing from cols is ignored.
        for (auto& c : cols) {
            if (c.field != field) continue;
            c.visible = item->checkState(0) == Qt::Checked;
            // An unticked column keeps the width it already had in cols.
            if (c.visible) c.width = w;
        }
    }
    Columns->applyColumnStates(cols);
    Ok = true;
    accept();
}

void Tfmselectitem::SpeedButton2Click() {
    Ok = false;
    reject();
}

// Columns is cleared right after the modal run, so the kept window holds no pointer to the grid
// between uses. Saving happens only after Ok and writes the states the grid now has. A failed save
// warns but still returns true, because the grid has already changed.
bool chooseColumns(ListGrid* grid, const QString& layoutName) {
    Tfmselectitem* w = windows::instance<Tfmselectitem>();
    w->Columns = grid;
    windows::execModal(w);
    const bool ok = w->Ok;
    w->Columns = nullptr;
    if (!ok) return false;
    if (!layoutName.isEmpty() && !gridlayouts::saveWorking(layoutName, grid->columnStates()))
        msg::warn(QStringLiteral("列设置保存失败！不能写入文件【%1】").arg(gridlayouts::workingFile(layoutName)), grid);
    return true;
}
