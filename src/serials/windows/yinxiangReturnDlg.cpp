/*
 * Configures the generic ReturnWindow for audio-visual loans. audioVisualReturn() fills a
 * ReturnSetup with the counter kind, captions, F2/F3 keys, messages and widget names, and the
 * constructor passes it on without adding anything else.
 */
#include "serials/windows/yinxiangReturnDlg.h"

namespace {

ReturnSetup audioVisualReturn() {
    ReturnSetup s;
    s.kind = &counter::audioVisual();
    s.objectName = "frmYinXiangReturn";
    s.itemWord = QStringLiteral("资料");
    s.itemBox = QStringLiteral("音像资料物品信息");
    // The caption is the same whatever return mode the counter is in.
    s.caption = [](counter::ReturnMode) { return QStringLiteral("音像、资料、物品归还"); };
    s.stayOnTop = false;
    s.escCloses = false;
    s.oneKeyReturns = false;
    // No location, no money and no ISBN box: the setup turns off the window's shelf, rent and
    // fine, and ISBN parts.
    s.location = ReturnSetup::Location::None;
    s.money = false;
    s.isbnBox = false;
    s.readerCaption = QStringLiteral("读者编号【F2】");
    s.itemCaption = QStringLiteral("资料编号【F3】");
    s.readerKey = Qt::Key_F2;
    s.itemKey = Qt::Key_F3;
    s.noLoans = QStringLiteral("该读者还未借阅音像资料物品！");
    s.emptyList = QStringLiteral("该读者没有借阅音像资料物品！");
    s.noReaderOrItem = QStringLiteral("请先输入读者编号或资料编号！");
    // notFound and notOnLoan carry the same text, so the operator sees one message in both cases.
    s.notFound = QStringLiteral("还没有借出！");
    s.notOnLoan = QStringLiteral("还没有借出！");
    s.alreadyListed = QStringLiteral("已经在归还列表中！");
    s.pickerName = "SpeedButton5";
    s.cardReaderName = "SpeedButton8";
    s.tickAllName = "SpeedButton4";
    s.untickAllName = "SpeedButton7";
    s.deductName = "SpeedButton2";
    // Numbers are searched exactly; should two rows share one, the first decides.
    s.chooseItem = [](const QVector<counter::Item>&, QLineEdit*) { return 0; };
    return s;
}

}  // namespace

TfrmYinXiangReturn::TfrmYinXiangReturn(QWidget* parent) : ReturnWindow(audioVisualReturn(), parent) {}
