/*
 * Edits one dictionary table at a time. The tree lists the tables from treeOrder, a click opens
 * the chosen table in ds_, and the grid shows its single column, which is named like the table.
 * postPending is the one gate for saving: it posts an edited row unless the value is blank.
 * Leaving a row, switching tables, adding, saving and closing all pass through it, all but leaving
 * a row after commitEditor. table_ names the open table and is emptied whenever ds_ is closed. The
 * add and delete buttons do nothing while it is empty.
 */
#include "shell/windows/setzdDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Schema.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/DlgKit.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// The dictionaries in the order of the tree: the reader groups come third.
QStringList treeOrder() {
    // If 单位部门 is present it is moved to index 2, or to the end when fewer than two other tables
    // remain. For example, [单位部门, A] becomes [A, 单位部门]. If it is absent, the list is unchanged.
    QStringList l = schema::dictionaryTables();
    const QString groups = QStringLiteral("单位部门");
    if (l.removeOne(groups)) l.insert(std::min<int>(2, l.size()), groups);
    return l;
}

}  // namespace

TfrmSetZd::TfrmSetZd(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSetZd"));
    setWindowTitle(QStringLiteral("设置数据字典"));
    ds_ = new DataSet(this);
    model_ = new DataSetModel(ds_, this);
    model_->setEditable(true);

    dictionaryTree = ui::named<QTreeWidget>(nullptr, "TreeView1");
    dictionaryTree->setHeaderHidden(true);
    dictionaryTree->setMaximumWidth(200);
    // itemClicked fires only on a mouse click, so moving through the tree with the keyboard does
    // not open a table.
    connect(dictionaryTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { nodeClicked(i); });

    valueGrid = ui::named<QTableView>(nullptr, "DBGridEh1");
    valueGrid->setModel(model_);
    valueGrid->setToolTip(QStringLiteral("按【回车】可继续添加"));
    valueGrid->horizontalHeader()->setStretchLastSection(true);
    valueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    valueGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    // The filter turns Return and Enter in the grid into the add button.
    valueGrid->installEventFilter(this);
    connect(valueGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        // The reset at the end of the refusal branch below fires this signal again with the
        // current row. This check makes that call return at once instead of looping.
        if (!i.isValid() || i.row() == ds_->recNo()) return;
        // Leaving a row saves it; an empty one, or one the database refuses, stays where it is.
        bool posted = false;
        try {
            posted = postPending(true);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
        // A blank value and a database refusal both send the grid back to the dataset's row, with
        // the row still pending.
        if (!posted) {
            valueGrid->setCurrentIndex(model_->index(ds_->recNo(), 0));
            return;
        }
        // The dataset follows the grid only after the pending row was posted.
        ds_->moveTo(i.row());
    });

    auto* add = ui::named<QToolButton>(nullptr, "SpeedButton1");
    auto* save = ui::named<QToolButton>(nullptr, "SpeedButton2");
    auto* del = ui::named<QToolButton>(nullptr, "SpeedButton3");
    auto* quit = ui::named<QToolButton>(nullptr, "SpeedButton4");
    add->setText(QStringLiteral("添加"));
    save->setText(QStringLiteral("保存"));
    del->setText(QStringLiteral("删除"));
    quit->setText(QStringLiteral("退出"));
    connect(add, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton1Click);
    connect(save, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton2Click);
    connect(del, &QToolButton::clicked, this, &TfrmSetZd::SpeedButton3Click);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    auto* tools = new QHBoxLayout;
    for (QToolButton* b : {add, save, del, quit}) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(64);
        tools->addWidget(b);
    }
    tools->addStretch();

    auto* body = new QHBoxLayout;
    body->addWidget(dictionaryTree);
    body->addWidget(valueGrid, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(tools);
    main->addLayout(body);
    resize(560, 400);
}

void TfrmSetZd::FormShow() {
    dictionaryTree->clear();
    auto* root = new QTreeWidgetItem(dictionaryTree, {QStringLiteral("设置数据字典")});
    for (const QString& table : treeOrder()) {
        // Only the caption takes the configured label. The item data keeps the real table name for
        // nodeClicked. The root item carries no data, so clicking it closes the grid.
        const QString caption = table == QStringLiteral("单位部门") ? app::settings()->BranchGroupLabel : table;
        auto* child = new QTreeWidgetItem(root, {caption});
        child->setData(0, Qt::UserRole, table);
    }
    dictionaryTree->expandAll();
    // Each showing starts with no table open. The grid stays empty until a node is clicked.
    if (ds_->isActive()) ds_->close();
    table_.clear();
}

void TfrmSetZd::commitEditor() {
    // Moving the current cell away and back hands an open cell editor's text to the row.
    const QModelIndex at = valueGrid->currentIndex();
    if (!at.isValid()) return;
    valueGrid->setCurrentIndex(QModelIndex());
    valueGrid->setCurrentIndex(at);
}

bool TfrmSetZd::postPending(bool showRefusal) {
    // Not editing means there is nothing to post, which counts as success.
    if (!ds_->isEditing()) return true;
    // The value column has the table's own name, as set by model_->setColumns in nodeClicked.
    if (ds_->text(table_).trimmed().isEmpty()) {
        if (showRefusal) msg::warn(QStringLiteral("项目名称不能为空！"), this);
        return false;
    }
    ds_->post();
    return true;
}

void TfrmSetZd::nodeClicked(QTreeWidgetItem* item) {
    if (!item) return;
    try {
        // A row still being typed is saved first; an empty one is dropped.
        commitEditor();
        // A blank pending row is dropped silently. A post that fails throws, and the catch below
        // cancels the row and closes the grid.
        if (!postPending(false)) ds_->cancel();
        const QString table = item->data(0, Qt::UserRole).toString();
        // The root, or any node whose table is not a known dictionary, leaves no table open.
        if (table.isEmpty() || !schema::dictionaryTables().contains(table)) {
            ds_->close();
            table_.clear();
            return;
        }
        ds_->setConnection(&app::session().connection());
        ds_->openTable(table);
        table_ = table;
        model_->setColumns({table});
        model_->setTitle(table, item->text(0));
    } catch (const DbError& e) {
        // After any failure the grid is left with no table, so the buttons do nothing until
        // another node is clicked.
        if (ds_->isEditing()) ds_->cancel();
        ds_->close();
        table_.clear();
        msg::error(e.message(), this);
    }
}

void TfrmSetZd::SpeedButton1Click() {
    if (!ds_->isActive() || table_.isEmpty()) return;
    try {
        commitEditor();
        // A refused pending row keeps the cursor there, and no second new row is appended.
        if (!postPending(true)) return;
        ds_->append();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // The new row becomes current and its cell opens for typing at once.
    const QModelIndex at = model_->index(ds_->recNo(), 0);
    valueGrid->setCurrentIndex(at);
    valueGrid->setFocus();
    valueGrid->edit(at);
}

bool TfrmSetZd::SpeedButton2Click() {
    // A value still in the cell editor goes into the row first.
    commitEditor();
    try {
        // The result tells callers whether the row now stands posted.
        return postPending(true);
    } catch (const DbError& e) {
        // The database's own reason: the row stays for another try.
        msg::error(e.message(), this);
        return false;
    }
}

void TfrmSetZd::SpeedButton3Click() {
    // Nothing to delete when no table is open or the table has no rows.
    if (!ds_->isActive() || table_.isEmpty() || ds_->isEmpty()) return;
    if (!msg::askNoAs(QStringLiteral("删除确认"), QStringLiteral("是否确定删除当前记录？"), this)) return;
    try {
        ds_->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

bool TfrmSetZd::eventFilter(QObject* o, QEvent* e) {
    if (o == valueGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
            SpeedButton1Click();
            // Consumed here, so the key does not also go on to the grid.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmSetZd::done(int r) {
    // A pending row is saved on leaving; an empty one is dropped without a word. One the
    // database refuses is dropped only when the librarian agrees, told why it was refused.
    try {
        commitEditor();
        if (!postPending(false)) ds_->cancel();
    } catch (const DbError& e) {
        // Answering no returns without QDialog::done: the window stays open and the row stays
        // pending.
        if (!msg::askNo(QStringLiteral("这一行没有保存：%1\n关闭窗口将放弃这一行，是否关闭？").arg(e.message()), this)) return;
        ds_->cancel();
    }
    QDialog::done(r);
}
