/*
 * Shows one column of an already open dataset in a read-only grid where one row can be selected,
 * and lets the librarian pick a row with 确定 or Return. pick() rebuilds the grid's model on every
 * call, ties the grid's current row to the dataset's cursor, then runs the window modally.
 * chosen() reads the field at the dataset's current row, so the caller must read it before
 * anything moves that dataset. Ok is cleared on each show and set only by choose().
 */
#include "shell/windows/findtySelDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/DlgKit.h"

TfrmFindTySel::TfrmFindTySel(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmFindTySel"));
    setWindowTitle(QStringLiteral("选择列值"));
    resize(260, 320);

    valueGrid = ui::named<QTableView>(this, "DBGridEh1");
    valueGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    valueGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    valueGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    valueGrid->horizontalHeader()->setStretchLastSection(true);
    valueGrid->verticalHeader()->setVisible(false);
    // Return chooses only when a row is current, so an empty list cannot end the window with Ok.
    dlgkit::choosesOnReturn(valueGrid, [this] {
        if (valueGrid->currentIndex().isValid()) choose();
    });

    footer = ui::named<QLabel>(this, "footer");
    footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    footer->setFrameShape(QFrame::StyledPanel);

    okButton = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("确定"));
    connect(okButton, &QToolButton::clicked, this, &TfrmFindTySel::choose);
    cancelButton = ui::named<QToolButton>(this, "SpeedButton2", QStringLiteral("取消"));
    connect(cancelButton, &QToolButton::clicked, this, [this] {
        Ok = false;
        reject();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(valueGrid, 1);
    layout->addWidget(footer);
    layout->addLayout(buttons);
}

void TfrmFindTySel::showEvent(QShowEvent* e) {
    Ok = false;
    QDialog::showEvent(e);
}

bool TfrmFindTySel::pick(DataSet* values, const QString& field, const QPoint& topLeft) {
    values_ = values;
    field_ = field;
    // Both are kept and deleted only after setModel. QTableView makes a new selection model there
    // and does not delete the old one, and the old model must live until the view has switched.
    QItemSelectionModel* oldSelection = valueGrid->selectionModel();
    DataSetModel* oldModel = model_;
    model_ = new DataSetModel(values, this);
    model_->setColumns({field});
    valueGrid->setModel(model_);
    delete oldSelection;
    delete oldModel;
    // This connects to the fresh selection model made by setModel above. Moving through the grid
    // moves the dataset's cursor, which is what chosen() later reads.
    connect(valueGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) {
                if (values_ && i.isValid()) values_->moveTo(i.row());
            });
    // Selecting row 0 also makes it current, which moves the dataset to its first row, so 确定
    // pressed at once returns the first value.
    if (values->recordCount() > 0) valueGrid->selectRow(0);
    footer->setText(QString::number(values->recordCount()));
    move(topLeft);
    windows::execModal(this);
    return Ok;
}

QVariant TfrmFindTySel::chosen() const { return values_ ? values_->value(field_) : QVariant(); }

void TfrmFindTySel::choose() {
    Ok = true;
    accept();
}
