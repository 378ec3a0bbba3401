#include "serials/windows/allQikanDlg.h"

namespace {

// Gives LabelWindow the periodical item list and a design for printing periodical barcodes: the
// caption, the tree's all-items node, one layout pair and the object names of four tool buttons.
LabelWindow::Design design() {
    LabelWindow::Design d;
    d.caption = QStringLiteral("打印期刊条形码");
    d.allNode = QStringLiteral("全部期刊");
    d.layouts = {{QStringLiteral("期刊条形码"), QStringLiteral("qikanCode")}};
    d.toolNames[0] = "SpeedButton19";
    d.toolNames[1] = "SpeedButton20";
    d.toolNames[2] = "SpeedButton23";
    d.toolNames[3] = "SpeedButton25";
    return d;
}

}  // namespace

TfrmAllqikan::TfrmAllqikan(QWidget* parent) : LabelWindow(itemliststore::periodicals(), design(), parent) {
    setObjectName(QStringLiteral("frmAllqikan"));
}
