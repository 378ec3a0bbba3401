#include "catalogue/windows/AllBookDlg.h"

namespace {

LabelWindow::Design design() {
    LabelWindow::Design d;
    d.caption = QStringLiteral("书籍条码书标打印");
    d.allNode = QStringLiteral("全部图书");
    d.layouts = booklabels::previewChoices();
    d.defaultLayout = booklabels::previewDefault();
    return d;
}

}  // namespace

TfrmAllBook::TfrmAllBook(QWidget* parent) : LabelWindow(itemliststore::books(), design(), parent) {
    setObjectName(QStringLiteral("frmAllBook"));
}
