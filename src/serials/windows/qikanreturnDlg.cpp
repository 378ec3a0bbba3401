/*
 * Configures the shared return window for periodical loans. periodicalReturn() fills a ReturnSetup
 * with the item kind, captions, the F2 and F3 keys, messages and widget names, and the constructor
 * passes it to ReturnWindow. One-key return and the ISBN box are off, and the location is hidden.
 */
#include "serials/windows/qikanreturnDlg.h"

namespace {

ReturnSetup periodicalReturn() {
    ReturnSetup s;
    s.kind = &counter::periodicals();
    s.objectName = "frmqikanreturn";
    s.noun = QStringLiteral("期刊");
    s.caption = [](counter::ReturnMode) { return QStringLiteral("期刊归还"); };
    s.oneKeyReturns = false;
    s.location = ReturnSetup::Location::Hidden;
    s.isbnBox = false;
    s.readerCaption = QStringLiteral("读者编号【F2】");
    s.itemCaption = QStringLiteral("期刊编号【F3】");
    s.readerKey = Qt::Key_F2;
    s.itemKey = Qt::Key_F3;
    s.noLoans = QStringLiteral("该读者还未借阅期刊！");
    s.emptyList = QStringLiteral("该读者没有借阅期刊！");
    s.noReaderOrItem = QStringLiteral("请先输入读者编号或期刊编号！");
    // An issue that is not found and one that is not on loan show the same text.
    s.notFound = QStringLiteral("此期刊还没有借出！");
    s.notOnLoan = QStringLiteral("此期刊还没有借出！");
    s.alreadyListed = QStringLiteral("此期刊已经在归还列表中！");
    s.pickerName = "SpeedButton5";
    s.cardReaderName = "SpeedButton8";
    s.tickAllName = "SpeedButton4";
    s.untickAllName = "SpeedButton7";
    s.deductName = "SpeedButton2";
    return s;
}

}  // namespace

Tfrmqikanreturn::Tfrmqikanreturn(QWidget* parent) : ReturnWindow(periodicalReturn(), parent) {}
