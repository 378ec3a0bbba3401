#include "catalogue/windows/bookZxDlg.h"

#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/storage/ItemWithdrawalStore.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "core/DataSet.h"
#include "shell/Windows.h"

const QStringList& TfrmbookZx::displayedColumns() {
    static const QStringList l = {
        QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("书籍价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("书籍页码"),
    };
    return l;
}

TfrmbookZx::TfrmbookZx(QWidget* parent)
    : WithdrawItemDlg(
          {
              &itemwithdrawalstore::books(),
              QStringLiteral("书籍信息"),
              QStringLiteral("书籍编号："),
              displayedColumns(),
              {QStringLiteral("书籍名称："), QStringLiteral("标准ISBN："), QStringLiteral("作者信息："),
               QStringLiteral("书籍价格："), QStringLiteral("出版社名："), QStringLiteral("分 类 号："),
               QStringLiteral("分类名称："), QStringLiteral("存放位置："), QStringLiteral("书籍页码：")},
              QStringLiteral("藏书总量"),
              QStringLiteral("没有找到该书籍编号！"),
              QStringLiteral("此书已经被借出！是否继续注销？"),
              QStringLiteral("请查找要注销的书籍！"),
              QStringLiteral("是否确定注销当前书籍？"),
              true,
              false,
              QStringLiteral("书籍注销成功！"),
              &bookentrystore::openByNumber,
              [](const QPoint& at) {
                  auto* picker = windows::open<TfrmSelBookLd>({}, [at](TfrmSelBookLd* w) { w->move(at); });
                  return picker->Ok ? picker->BookNumber : QString();
              },
          },
          parent) {
    setObjectName(QStringLiteral("frmbookZx"));
    setWindowTitle(QStringLiteral("书籍注销"));
    found()->setObjectName(QStringLiteral("ADOQuery2"));
}
