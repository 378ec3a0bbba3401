/*
 * Adds a 挂失/解挂 choice to the reader card dialog. question builds the confirmation text from the
 * choice and the reader, and act writes the matching reader state.
 */
#include "circulation/windows/ReaderGsdlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QRadioButton>

#include "core/App.h"
#include "core/Session.h"
#include "shell/NamedWidgets.h"

TfrmReaderGs::TfrmReaderGs(QWidget* parent)
    : ReaderCardDlg("frmReaderGs", QStringLiteral("读者挂失"), QStringLiteral("确定(&E)"), parent) {
    lost_ = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("挂失"));
    found_ = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("解挂"));
    // 挂失 is preselected on each new dialog.
    lost_->setChecked(true);
    auto* choice = new QHBoxLayout;
    choice->addWidget(lost_);
    choice->addWidget(found_);
    choice->addStretch();
    form()->addRow(QStringLiteral("操作："), choice);
}

// Only a checked 解挂 gives 解挂; any other state of the buttons answers 挂失.
QString TfrmReaderGs::operation() const { return found_->isChecked() ? QStringLiteral("解挂") : QStringLiteral("挂失"); }

QString TfrmReaderGs::question(const readerstore::Reader& r) const {
    return QStringLiteral("您选择的操作为：[") + operation() + QStringLiteral("],当前读者：卡号为") + r.number +
           QStringLiteral(",姓名为") + r.name + QStringLiteral(",是否确定操作？[Y/N]");
}

QString TfrmReaderGs::act(const readerstore::Reader& r) {
    const QString op = operation();
    // 解挂 sets the state 正常 and 挂失 sets 挂失. The returned message names the operation that was
    // chosen.
    readerstore::setState(app::session().connection(), r.number, op == QStringLiteral("解挂") ? QStringLiteral("正常") : QStringLiteral("挂失"));
    return op + QStringLiteral("操作成功！");
}
