#include "circulation/windows/readerTkDlg.h"

#include <QFormLayout>
#include <QLineEdit>

#include "shell/NamedWidgets.h"
#include "shell/dmdal.h"

TfrmReaderTk::TfrmReaderTk(QWidget* parent)
    : ReaderCardDlg("frmReaderTk", QStringLiteral("读者退卡"), QStringLiteral("退卡(&E)"), parent) {
    Edit4 = ui::named<QLineEdit>(this, "Edit4");
    Edit4->setReadOnly(true);
    Edit4->setFocusPolicy(Qt::NoFocus);
    form()->addRow(QStringLiteral("退还押金："), Edit4);
}

void TfrmReaderTk::showReader(const std::optional<readerstore::Reader>& r) {
    Edit4->setText(r ? r->deposit.toString() : QString());
}

QString TfrmReaderTk::question(const readerstore::Reader& r) const {
    return QStringLiteral("是否确定当前读者退卡：卡号为") + r.number + QStringLiteral(",姓名为") + r.name +
           QStringLiteral(",退卡后将删除此读者资料，是否确定？[Y/N]");
}

QString TfrmReaderTk::act(const readerstore::Reader& r) {
    readerstore::remove(dm->ADOConnection1, r.number);
    return QStringLiteral("读者退卡成功！");
}
