#include "serials/windows/qikanzxDlg.h"

#include "catalogue/storage/ItemWithdrawalStore.h"
#include "core/DataSet.h"
#include "serials/storage/PeriodicalStore.h"
#include "serials/windows/selqikanldDlg.h"
#include "shell/Windows.h"

const QStringList& TfrmQikanZx::displayedColumns() {
    static const QStringList l = {
        QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
        QStringLiteral("期刊价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("期刊刊次"),
    };
    return l;
}

TfrmQikanZx::TfrmQikanZx(QWidget* parent)
    : WithdrawItemDlg(
          {
              &itemwithdrawalstore::periodicals(),
              QStringLiteral("期刊信息"),
              QStringLiteral("期刊编号："),
              displayedColumns(),
              {QStringLiteral("期刊名称:"), QStringLiteral("标准ISSN:"), QStringLiteral("主编信息："),
               QStringLiteral("期刊价格："), QStringLiteral("出版社名："), QStringLiteral("分 类 号："),
               QStringLiteral("分类名称："), QStringLiteral("存放位置："), QStringLiteral("期刊刊次：")},
              QStringLiteral("馆藏总量"),
              QStringLiteral("没有找到该期刊编号！"),
              QStringLiteral("此期刊已经被借出！是否继续注销？"),
              QStringLiteral("请查找要注销的期刊！"),
              QStringLiteral("是否确定注销当前期刊？"),
              false,
              true,
              QStringLiteral("期刊注销成功！"),
              [](DataSet& ds, const QString& number) { periodicalstore::openByNumber(ds, number); },
              [](const QPoint& at) {
                  auto* picker = windows::open<TfrmSelQikanLd>({}, [at](TfrmSelQikanLd* w) { w->move(at); });
                  return picker->Ok ? picker->QikanNumber : QString();
              },
          },
          parent) {
    setObjectName(QStringLiteral("frmQikanZx"));
    setWindowTitle(QStringLiteral("期刊注销"));
}
