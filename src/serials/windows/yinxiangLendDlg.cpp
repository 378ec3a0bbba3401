#include "serials/windows/yinxiangLendDlg.h"

namespace {

LendSetup audioVisualLending() {
    LendSetup s;
    s.kind = &counter::audioVisual();
    s.objectName = "frmYinXiangLend";
    s.caption = [](int) { return QStringLiteral("音像、资料、物品借阅"); };
    s.itemBox = QStringLiteral("音像资料物品信息");
    s.emptyList = QStringLiteral("请输入音像资料物品信息！");
    s.secretColumn = false;
    s.stayOnTop = false;
    s.oneKeyLending = false;
    s.reservations = false;
    s.loansButton = false;
    s.renewalLimit = false;
    s.askRepeatLoan = false;
    s.numberCaption = QStringLiteral("编号【F3】");
    s.emptyNumber = QStringLiteral("请输入编号！");
    s.numberNotFound = QStringLiteral("没有找到该编号！");
    // No picker: the button beside the number box adds the typed item. Numbers are searched
    // exactly; should two rows share one, the first decides.
    s.chooseItem = [](const QVector<counter::Item>&, QLineEdit*) { return 0; };
    return s;
}

}  // namespace

TfrmYinXiangLend::TfrmYinXiangLend(QWidget* parent) : LendWindow(audioVisualLending(), parent) { resize(794, 500); }
