/*
 * A standalone book picker over 书籍资料 with its own one-line query, built like NumberPicker but
 * fixed to books and bookstore::openPickerList. Its grid uses the shared picker setup with a
 * reordered column list and a 合计 footer. FormShow lists the first kFirstRows books, a search lists
 * every match, and a choice copies 书籍编号 from the current row into BookNumber. Each database error
 * closes the dataset and shows its message.
 */
#include "catalogue/windows/SelBookLdDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/rules/QueryCondition.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/DlgKit.h"

namespace {

// The choose-a-book grid's columns with 作者信息 before 书籍价格 and 藏书总量 before 密级.
QStringList gridColumns() {
    // Both moves need each name present in pickerColumns. Each move puts the first name at the
    // second name's index. If 作者信息 is at 5 and 书籍价格 at 2, author moves to 2 and price shifts to 3.
    // So the moved name lands before the other only when it starts later in the list.
    QStringList cols = bookstore::pickerColumns();
    cols.move(cols.indexOf(QStringLiteral("作者信息")), cols.indexOf(QStringLiteral("书籍价格")));
    cols.move(cols.indexOf(QStringLiteral("藏书总量")), cols.indexOf(QStringLiteral("密级")));
    return cols;
}

}  // namespace

const QStringList& TfrmSelBookLd::searchColumns() {
    // Built once on first call. The combo box lists these in this order.
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("拼音"),     QStringLiteral("标准ISBN"),
        QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("存放位置"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("内容简介"), QStringLiteral("备注信息"),
    };
    return l;
}

TfrmSelBookLd::TfrmSelBookLd(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelBookLd"));
    setWindowTitle(QStringLiteral("选择书籍"));
    resize(760, 285);

    books_ = new DataSet(this);
    books_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(books_);
    bookpicker::setupGrid(grid_, gridColumns());
    // The 在馆状态 column's footer shows the word 合计 beside the counts and sums.
    grid_->setFooterText(QStringLiteral("在馆状态"), QStringLiteral("合计"));
    dlgkit::choosesOnReturn(grid_, [this] { SpeedButton1Click(); });

    columnList_ = ui::named<QComboBox>(nullptr, "ComboBox1");
    columnList_->addItems(searchColumns());
    operatorList_ = ui::named<QComboBox>(nullptr, "ComboBox2");
    operatorList_->addItems({QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()});
    value_ = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(value_, &QLineEdit::returnPressed, this, &TfrmSelBookLd::SpeedButton3Click);

    QToolButton* search = bookpicker::pictureButton("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton3Click);
    QToolButton* choose = bookpicker::pictureButton("SpeedButton1", QStringLiteral("选择"), QStyle::SP_DialogApplyButton, this);
    connect(choose, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton1Click);
    QToolButton* cancel = bookpicker::pictureButton("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton2Click);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询：")));
    bar->addWidget(columnList_);
    bar->addWidget(operatorList_);
    bar->addWidget(value_, 1);
    bar->addWidget(search);
    bar->addWidget(choose);
    bar->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid_, 1);
}

void TfrmSelBookLd::FormShow() {
    Ok = false;
    // Each showing resets the search to a "like" search on 书籍编号.
    operatorList_->setCurrentText(query::likeOperator());
    columnList_->setCurrentText(QStringLiteral("书籍编号"));
    books_->setConnection(&app::session().connection());
    try {
        // An empty condition lists all books, capped at kFirstRows.
        bookstore::openPickerList(*books_, {}, kFirstRows);
    } catch (const DbError& e) {
        // After a failure the grid shows no rows, and choosing does nothing until a listing
        // succeeds.
        books_->close();
        msg::error(e.message(), this);
    }
    value_->setFocus();
}

void TfrmSelBookLd::SpeedButton3Click() {
    // No column or operator selected, or blank text after trimming, leaves the current list in
    // place.
    if (columnList_->currentIndex() < 0 || operatorList_->currentIndex() < 0) return;
    const QString typed = value_->text().trimmed();
    if (typed.isEmpty()) return;
    query::ConditionRow row;
    // The column is treated as a text field of 书籍资料, whatever its type.
    row.field = {QStringLiteral("书籍资料"), columnList_->currentText(), schema::Kind::Text, query::Line::Text, columnList_->currentText()};
    row.op = operatorList_->currentText();
    row.value = typed;
    try {
        // Limit 0 lists every matching book.
        bookstore::openPickerList(*books_, query::toSql({row}, false, books_->connection()->dialect()), 0);
    } catch (const DbError& e) {
        books_->close();
        msg::error(e.message(), this);
    }
}

void TfrmSelBookLd::SpeedButton1Click() {
    // A closed or empty list gives no choice, and the dialog stays open.
    if (!books_->isActive() || books_->isEmpty()) return;
    Ok = true;
    // BookNumber is read before accept, while the current row is the chosen one.
    BookNumber = books_->text(QStringLiteral("书籍编号"));
    accept();
}

void TfrmSelBookLd::SpeedButton2Click() {
    Ok = false;
    reject();
}
