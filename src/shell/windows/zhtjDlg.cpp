/*
 * Lists the saved query conditions and lets the user open or delete one. FormShow clears Ok, loads
 * the conditions stored under TableName into savedConditions and selects the first row. Moving the
 * grid's current row moves the data set's record, so content(), open and delete all act on the
 * highlighted condition. Opening sets Ok and accepts; closing clears Ok and rejects, so a caller
 * checks Ok before reading content().
 */
#include "shell/windows/zhtjDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "core/storage/SavedConditionStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmZhtj::TfrmZhtj(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmZhtj"));
    setWindowTitle(QStringLiteral("综合查询条件"));
    resize(320, 360);

    savedConditions = new DataSet(this);
    model_ = new DataSetModel(savedConditions, this);
    model_->setColumns({QStringLiteral("条件名称")});

    conditionGrid = new QTableView(this);
    conditionGrid->setObjectName(QStringLiteral("DBGridEh1"));
    conditionGrid->setModel(model_);
    conditionGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    conditionGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    conditionGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    conditionGrid->horizontalHeader()->setStretchLastSection(true);
    conditionGrid->verticalHeader()->setVisible(false);
    // Keeps the data set's current record on the highlighted row, which content() and
    // deleteCurrent read.
    connect(conditionGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (i.isValid()) savedConditions->moveTo(i.row());
            });
    connect(conditionGrid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) openCurrent();
    });

    openButton = ui::named<QToolButton>(this, "SpeedButton7", QStringLiteral("打开"));
    deleteButton = ui::named<QToolButton>(this, "SpeedButton5", QStringLiteral("删除"));
    closeButton = ui::named<QToolButton>(this, "SpeedButton4", QStringLiteral("关闭"));
    connect(openButton, &QToolButton::clicked, this, &TfrmZhtj::openCurrent);
    connect(deleteButton, &QToolButton::clicked, this, &TfrmZhtj::deleteCurrent);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        // Ok is cleared so a caller can tell closing apart from opening.
        Ok = false;
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(openButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(conditionGrid, 1);
}

void TfrmZhtj::FormShow() {
    // Ok is reset on every showing, so a previous open does not carry over.
    Ok = false;
    savedConditions->setConnection(&app::session().connection());
    // A load error is reported and the window still opens with whatever the set holds.
    try {
        savedconditionstore::open(*savedConditions, TableName);
    } catch (const DbError& err) {
        msg::error(err.message(), this);
    }
    // Selecting row 0 fires currentRowChanged, which moves the data set to its first record.
    if (!savedConditions->isEmpty()) conditionGrid->selectRow(0);
}

QString TfrmZhtj::content() const { return savedConditions->isEmpty() ? QString() : savedConditions->text(QStringLiteral("条件内容")); }

void TfrmZhtj::openCurrent() {
    // With nothing loaded or no rows, Ok stays false and the window stays open.
    if (!savedConditions->isActive() || savedConditions->isEmpty()) return;
    Ok = true;
    accept();
}

void TfrmZhtj::deleteCurrent() {
    if (!savedConditions->isActive() || savedConditions->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前查询条件？"), this)) return;
    // The row is read before removal, because removal moves the current record.
    const int row = savedConditions->recNo();
    try {
        savedConditions->remove();
    } catch (const DbError& err) {
        msg::error(err.message(), this);
        return;
    }
    // The grid moves its current row while the row goes away; keep the grid and the list on
    // the same condition, the one that took the deleted row's place.
    if (savedConditions->isEmpty()) return;
    // For example, with 3 rows, deleting row 2 leaves 2 rows and selects min(2, 1) = 1; deleting
    // row 0 selects the new row 0.
    const int next = std::min(row, savedConditions->recordCount() - 1);
    savedConditions->moveTo(next);
    conditionGrid->selectRow(next);
}
