/*
 * Configures RenewalWindow for books with their kind, captions and no-loans message; the window
 * does the renewing.
 */
#include "circulation/windows/bookxulendDlg.h"

namespace {

RenewalSetup bookRenewal() {
    RenewalSetup s;
    s.kind = &counter::books();
    s.objectName = "frmbookxulend";
    s.caption = QStringLiteral("书籍续借");
    s.noun = QStringLiteral("书籍");
    s.noLoans = QStringLiteral("该读者没有续借图书信息！");
    return s;
}

}  // namespace

Tfrmbookxulend::Tfrmbookxulend(QWidget* parent) : RenewalWindow(bookRenewal(), parent) {}
