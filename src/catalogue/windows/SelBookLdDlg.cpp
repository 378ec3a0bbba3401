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
#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"

namespace {

// The choose-a-book grid's columns with 作者信息 before 书籍价格 and 藏书总量 before 密级.
QStringList gridColumns() {
    QStringList cols = bookstore::pickerColumns();
    cols.move(cols.indexOf(QStringLiteral("作者信息")), cols.indexOf(QStringLiteral("书籍价格")));
    cols.move(cols.indexOf(QStringLiteral("藏书总量")), cols.indexOf(QStringLiteral("密级")));
    return cols;
}

}  // namespace

const QStringList& TfrmSelBookLd::searchColumns() {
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

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = ui::named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    bookpicker::setupGrid(DBGridEh1, gridColumns());
    DBGridEh1->setFooterText(QStringLiteral("在馆状态"), QStringLiteral("合计"));
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton1Click(); });

    columnList = ui::named<QComboBox>(nullptr, "ComboBox1");
    columnList->addItems(searchColumns());
    operatorList = ui::named<QComboBox>(nullptr, "ComboBox2");
    operatorList->addItems({QStringLiteral("="), QStringLiteral("<>"), query::likeOperator()});
    value = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(value, &QLineEdit::returnPressed, this, &TfrmSelBookLd::SpeedButton3Click);

    QToolButton* search = bookpicker::pictureButton("SpeedButton3", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton3Click);
    QToolButton* choose = bookpicker::pictureButton("SpeedButton1", QStringLiteral("选择"), QStyle::SP_DialogApplyButton, this);
    connect(choose, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton1Click);
    QToolButton* cancel = bookpicker::pictureButton("SpeedButton2", QStringLiteral("取消"), QStyle::SP_DialogCancelButton, this);
    connect(cancel, &QToolButton::clicked, this, &TfrmSelBookLd::SpeedButton2Click);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询：")));
    bar->addWidget(columnList);
    bar->addWidget(operatorList);
    bar->addWidget(value, 1);
    bar->addWidget(search);
    bar->addWidget(choose);
    bar->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(DBGridEh1, 1);
}

void TfrmSelBookLd::FormShow() {
    Ok = false;
    operatorList->setCurrentText(query::likeOperator());
    columnList->setCurrentText(QStringLiteral("书籍编号"));
    ADOQuery1->setConnection(&dm->ADOConnection1);
    try {
        bookstore::openPickerList(*ADOQuery1, {}, kFirstRows);
    } catch (const DbError& e) {
        ADOQuery1->close();
        msg::error(e.message(), this);
    }
    value->setFocus();
}

void TfrmSelBookLd::SpeedButton3Click() {
    if (columnList->currentIndex() < 0 || operatorList->currentIndex() < 0) return;
    const QString typed = value->text().trimmed();
    if (typed.isEmpty()) return;
    query::ConditionRow row;
    row.field = {QStringLiteral("书籍资料"), columnList->currentText(), schema::Kind::Text, query::Line::Text, columnList->currentText()};
    row.op = operatorList->currentText();
    row.value = typed;
    try {
        bookstore::openPickerList(*ADOQuery1, query::toSql({row}, false, ADOQuery1->connection()->dialect()), 0);
    } catch (const DbError& e) {
        ADOQuery1->close();
        msg::error(e.message(), this);
    }
}

void TfrmSelBookLd::SpeedButton1Click() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    Ok = true;
    BookNumber = ADOQuery1->text(QStringLiteral("书籍编号"));
    accept();
}

void TfrmSelBookLd::SpeedButton2Click() {
    Ok = false;
    reject();
}
