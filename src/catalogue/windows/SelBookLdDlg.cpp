#include "catalogue/windows/SelBookLdDlg.h"

#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/SelBookDlg.h"
#include "shell/ListGrid.h"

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

TfrmSelBookLd::TfrmSelBookLd(QWidget* parent)
    : NumberPicker({QStringLiteral("书籍资料"), QStringLiteral("书籍编号"), searchColumns(), QStringLiteral("选择"),
                    &bookstore::openPickerList},
                   parent) {
    setObjectName(QStringLiteral("frmSelBookLd"));
    setWindowTitle(QStringLiteral("选择书籍"));
    resize(760, 285);
    bookpicker::setupGrid(grid(), gridColumns());
    grid()->setFooterText(QStringLiteral("在馆状态"), QStringLiteral("合计"));
}
