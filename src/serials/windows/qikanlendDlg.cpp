/*
 * Configures the shared lending window for periodicals. periodicalLending() fills a LendSetup with
 * the item kind, captions, messages, the ISSN and title searches, the picker and the row chooser,
 * and the constructor hands it to LendWindow. One-key lending, reservations and the repeat-loan
 * question are all switched off.
 */
#include "serials/windows/qikanlendDlg.h"

#include <QLineEdit>

#include "serials/windows/selqikanldDlg.h"
#include "shell/Windows.h"

namespace {

LendSetup periodicalLending() {
    LendSetup s;
    s.kind = &counter::periodicals();
    s.objectName = "frmqikanlend";
    s.noun = QStringLiteral("期刊");
    s.caption = [](int) { return QStringLiteral("期刊借阅"); };
    s.oneKeyLending = false;
    s.reservations = false;
    s.askRepeatLoan = false;
    s.numberCaption = QStringLiteral("期刊编号【F3】");
    s.emptyNumber = QStringLiteral("请输入期刊编号！");
    s.numberNotFound = QStringLiteral("没有找到该期刊编号！");
    s.searches = {
        {"Edit9", QStringLiteral("标准ISSN"), counter::ScanBy::Issn, QStringLiteral("请输入ISSN！"), QStringLiteral("没有找到该期刊！")},
        {"Edit8", QStringLiteral("期刊名称"), counter::ScanBy::Title, QStringLiteral("请输入期刊名称！"), QStringLiteral("没有找到该期刊！")},
    };
    // The periodical picker, just below the number box.
    s.pickItem = [](QLineEdit* under) -> std::optional<QString> {
        // Opens the picker modally, with its top-left corner placed at the bottom-left of the
        // number box after mapping that point to screen coordinates.
        auto* w = windows::open<TfrmSelQikanLd>({windows::Show::Modal, windows::Place::Default, false},
                                                [under](TfrmSelQikanLd* p) { p->move(under->mapToGlobal(QPoint(0, under->height()))); });
        // A cancelled picker gives no number.
        if (!w->Ok) return std::nullopt;
        return w->QikanNumber;
    };
    // Issue numbers are unique; should two rows share one, the first decides.
    s.chooseItem = [](const QVector<counter::Item>&, QLineEdit*) { return 0; };
    return s;
}

}  // namespace

Tfrmqikanlend::Tfrmqikanlend(QWidget* parent) : LendWindow(periodicalLending(), parent) {}
