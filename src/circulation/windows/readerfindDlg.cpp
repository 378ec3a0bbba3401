#include "circulation/windows/readerfindDlg.h"

#include "circulation/windows/ReaderGrids.h"

Tfrmreaderfind::Tfrmreaderfind(QWidget* parent)
    : ReaderListWindow(QStringLiteral("readerfind"), readergrids::findColumns(), "SpeedButton1", "BitBtn6", true, parent) {
    setObjectName(QStringLiteral("frmreaderfind"));
    setWindowTitle(QStringLiteral("读者资料查询"));
    resize(1000, 600);
    layOut({"SpeedButton13", "SpeedButton19", "SpeedButton20", "SpeedButton23", "SpeedButton2", "SpeedButton25"}, nullptr);
}

void Tfrmreaderfind::FormShow() {
    // The result stays as the opener left it, read again when readers changed meanwhile.
    showCommon();
    reloadIfStale();
}
