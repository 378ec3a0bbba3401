/*
 * Cancels a reader's card through the shared ReaderCardDlg frame: question() builds the
 * confirmation naming the reader's card number and name, and act() sets the reader's state to 注销
 * and returns the success text.
 */
#include "circulation/windows/readerZxdlg.h"

#include "core/App.h"
#include "core/Session.h"

TfrmReaderZx::TfrmReaderZx(QWidget* parent)
    : ReaderCardDlg("frmReaderZx", QStringLiteral("读者注销"), QStringLiteral("注销(&E)"), parent) {}

QString TfrmReaderZx::question(const readerstore::Reader& r) const {
    return QStringLiteral("是否确定注销当前读者：卡号为") + r.number + QStringLiteral(",姓名为") + r.name + QStringLiteral("？[Y/N]");
}

QString TfrmReaderZx::act(const readerstore::Reader& r) {
    readerstore::setState(app::session().connection(), r.number, QStringLiteral("注销"));
    return QStringLiteral("读者注销成功！");
}
