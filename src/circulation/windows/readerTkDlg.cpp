/*
 * Turns the reader card dialog into card return. showReader shows the reader's deposit in a
 * read-only box, or clears it when there is no reader; question builds the confirmation from the
 * card number and name; and act deletes the reader and returns the success text.
 */
#include "circulation/windows/readerTkDlg.h"

#include <QFormLayout>
#include <QLineEdit>

#include "core/App.h"
#include "core/Session.h"
#include "shell/NamedWidgets.h"

TfrmReaderTk::TfrmReaderTk(QWidget* parent)
    : ReaderCardDlg("frmReaderTk", QStringLiteral("读者退卡"), QStringLiteral("退卡(&E)"), parent) {
    refundBox_ = ui::named<QLineEdit>(this, "Edit4");
    refundBox_->setReadOnly(true);
    refundBox_->setFocusPolicy(Qt::NoFocus);
    form()->addRow(QStringLiteral("退还押金："), refundBox_);
}

void TfrmReaderTk::showReader(const std::optional<readerstore::Reader>& r) {
    refundBox_->setText(r ? r->deposit.toString() : QString());
}

QString TfrmReaderTk::question(const readerstore::Reader& r) const {
    return QStringLiteral("是否确定当前读者退卡：卡号为") + r.number + QStringLiteral(",姓名为") + r.name +
           QStringLiteral(",退卡后将删除此读者资料，是否确定？[Y/N]");
}

QString TfrmReaderTk::act(const readerstore::Reader& r) {
    readerstore::remove(app::session().connection(), r.number);
    return QStringLiteral("读者退卡成功！");
}
