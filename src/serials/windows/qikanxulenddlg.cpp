/*
 * Configures the shared renewal window for periodical loans. periodicalRenewal() sets the item
 * kind, the captions, the no-loans message and the widget names, including two tick-all and two
 * untick-all buttons, and the constructor passes it to RenewalWindow.
 */
#include "serials/windows/qikanxulenddlg.h"

namespace {

RenewalSetup periodicalRenewal() {
    RenewalSetup s;
    s.kind = &counter::periodicals();
    s.objectName = "frmqikanxulend";
    s.caption = QStringLiteral("期刊续借");
    s.noun = QStringLiteral("期刊");
    s.noLoans = QStringLiteral("该读者没有续借期刊信息！");
    s.pickerName = "SpeedButton5";
    s.cardReaderName = "SpeedButton8";
    s.tickAllNames[0] = "BitBtn2";
    s.tickAllNames[1] = "SpeedButton3";
    s.untickAllNames[0] = "BitBtn5";
    s.untickAllNames[1] = "SpeedButton7";
    s.closeName = "BitBtn4";
    return s;
}

}  // namespace

Tfrmqikanxulend::Tfrmqikanxulend(QWidget* parent) : RenewalWindow(periodicalRenewal(), parent) {}
