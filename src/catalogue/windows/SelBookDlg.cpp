/*
 * Shared pieces of the book pickers, plus the simplest picker, which lists a dataset owned by the
 * caller. setDataSource binds that dataset to the grid and then applies setupGrid. Choose and
 * cancel only set Ok and close the dialog, so the answer is whichever row of the caller's dataset
 * is current.
 */
#include "catalogue/windows/SelBookDlg.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/storage/BookStore.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "shell/NamedWidgets.h"
#include "shell/DlgKit.h"

namespace bookpicker {

// Applies the columns given, retitles 当前本数 as 卷册号 and widens 标准ISBN. It sets single whole-row
// selection, so the current row is the chosen book. Footers count by 书籍编号 and sum 书籍价格, 藏书总量 and
// 馆内剩余.
void setupGrid(ListGrid* grid, const QStringList& columns) {
    grid->setColumns(columns);
    grid->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    // A 13-digit ISBN with its hyphens ("978-7-111-12345-6") whole.
    grid->setFieldChars(QStringLiteral("标准ISBN"), 17);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setFooterCount(QStringLiteral("书籍编号"));
    grid->setFooterSum(QStringLiteral("书籍价格"), 2);
    grid->setFooterSum(QStringLiteral("藏书总量"));
    grid->setFooterSum(QStringLiteral("馆内剩余"));
}

// The button is made without a parent; the layout that takes it gives it one. Its icon comes from
// the window's style.
QToolButton* pictureButton(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* window) {
    auto* b = ui::named<QToolButton>(nullptr, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIcon(window->style()->standardIcon(icon));
    return b;
}

}  // namespace bookpicker

TfrmSelBook::TfrmSelBook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelBook"));
    setWindowTitle(QStringLiteral("选择书籍"));
    resize(684, 285);

    // The grid's Return key calls SpeedButton1Click, the same as the choose button.
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    dlgkit::choosesOnReturn(grid_, [this] { SpeedButton1Click(); });
    QToolButton* choose = bookpicker::pictureButton("SpeedButton1", QStringLiteral("选择"), QStyle::SP_DialogApplyButton, this);
    connect(choose, &QToolButton::clicked, this, &TfrmSelBook::SpeedButton1Click);
    QToolButton* cancel = bookpicker::pictureButton("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmSelBook::SpeedButton2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(buttons);
    main->addWidget(grid_, 1);
}

void TfrmSelBook::setDataSource(DataSet* ds) {
    // The dataset is bound before the grid's columns are set up, and it is still owned by the
    // caller.
    grid_->setDataSet(ds);
    bookpicker::setupGrid(grid_, bookstore::pickerColumns());
}

void TfrmSelBook::FormShow() {
    Ok = false;
    // The list takes the keys: the arrows move in it and Return chooses.
    grid_->setFocus();
}

void TfrmSelBook::SpeedButton1Click() {
    // Unlike the searching pickers, choosing here does not check for an empty list. The caller
    // reads the dataset's current row.
    Ok = true;
    accept();
}

void TfrmSelBook::SpeedButton2Click() {
    // Ok is cleared so the caller knows the current row was not chosen.
    Ok = false;
    reject();
}
