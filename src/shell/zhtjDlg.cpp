/*
 * Lists the saved query conditions of one table, sorted by their name, and lets the user open or
 * delete one. FormShow opens the rows for TableName each time the dialog shows and selects the
 * first row. The grid's current row drives the query's current record, so content() reads the 条件内容
 * of whatever row is selected. openCurrent sets Ok and accepts; the close button clears Ok and
 * rejects, so a caller should read content() only when Ok is true.
 */
#include "shell/zhtjDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/DataSet.h"
#include "shell/DataSetModel.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"

TfrmZhtj::TfrmZhtj(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmZhtj"));
    setWindowTitle(QStringLiteral("综合查询条件"));
    resize(320, 360);

    ADOQuery1 = new DataSet(this);
    model_ = new DataSetModel(ADOQuery1, this);
    // Only 条件名称 is shown in the grid; 条件内容 stays in the record and is read by content().
    model_->setColumns({QStringLiteral("条件名称")});

    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model_);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->horizontalHeader()->setStretchLastSection(true);
    DBGridEh1->verticalHeader()->setVisible(false);
    // Moves the query's record along with the grid's current row, so openCurrent, deleteCurrent
    // and content() all act on the selected condition.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid()) ADOQuery1->moveTo(i.row());
            });
    // A double-click on a row works like the 打开 button.
    connect(DBGridEh1, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) openCurrent();
    });

    SpeedButton7 = ui::named<QToolButton>(this, "SpeedButton7", QStringLiteral("打开"));
    SpeedButton5 = ui::named<QToolButton>(this, "SpeedButton5", QStringLiteral("删除"));
    SpeedButton4 = ui::named<QToolButton>(this, "SpeedButton4", QStringLiteral("关闭"));
    connect(SpeedButton7, &QToolButton::clicked, this, &TfrmZhtj::openCurrent);
    connect(SpeedButton5, &QToolButton::clicked, this, &TfrmZhtj::deleteCurrent);
    connect(SpeedButton4, &QToolButton::clicked, this, [this] {
        Ok = false;
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton7);
    buttons->addWidget(SpeedButton5);
    buttons->addStretch();
    buttons->addWidget(SpeedButton4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(DBGridEh1, 1);
}

// Ok is reset on every show, so an acceptance from an earlier showing does not carry over. A query
// error is reported and not rethrown. The first row is selected only when the query returned rows.
void TfrmZhtj::FormShow() {
    Ok = false;
    ADOQuery1->setConnection(&dm->ADOConnection1);
    try {
        ADOQuery1->openTable(QStringLiteral("查询条件"), QStringLiteral("[表名称]=?"), {TableName},
                             QStringLiteral("[条件名称]"));
    } catch (const DbError& err) {
        msg::error(err.message(), this);
    }
    if (!ADOQuery1->isEmpty()) DBGridEh1->selectRow(0);
}

// Returns an empty string when there are no rows; otherwise it returns the current record's text.
QString TfrmZhtj::content() const { return ADOQuery1->isEmpty() ? QString() : ADOQuery1->text(QStringLiteral("条件内容")); }

// Refuses when the query is closed or empty, so Ok is never set while there is no row to read.
void TfrmZhtj::openCurrent() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    Ok = true;
    accept();
}

// Asks first, and a refusal returns at once. The record position is taken before the removal so
// the row that follows can be found. A failed removal is reported and leaves the selection as it
// was.
void TfrmZhtj::deleteCurrent() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前查询条件？"), this)) return;
    const int row = ADOQuery1->recNo();
    try {
        ADOQuery1->remove();
    } catch (const DbError& err) {
        msg::error(err.message(), this);
        return;
    }
    // The grid moves its current row while the row goes away; keep the grid and the list on
    // the same condition, the one that took the deleted row's place.
    if (ADOQuery1->isEmpty()) return;
    // The deleted row's position now holds the condition that followed it. At the end of the list
    // the position is clamped to the last row: deleting the last of three rows (position 2) leaves
    // two rows, and the position moves to 1.
    const int next = std::min(row, ADOQuery1->recordCount() - 1);
    ADOQuery1->moveTo(next);
    DBGridEh1->selectRow(next);
}
