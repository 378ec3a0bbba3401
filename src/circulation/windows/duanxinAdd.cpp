/*
 * Lets the librarian type mobile numbers, one per line, and confirm them. FormShow resets the box
 * and Ok before each showing. 确定 sets Ok only when something non-blank was typed, and the caller
 * then reads the lines through numbers().
 */
#include "circulation/windows/duanxinAdd.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmDuanxinAdd::TfrmDuanxinAdd(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmDuanxinAdd"));
    setWindowTitle(QStringLiteral("输入手机号码"));
    typedNumbers = ui::named<QPlainTextEdit>(nullptr, "Memo1");
    typedNumbers->setMinimumSize(260, 260);
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("请输入手机号码，每行一个：")));
    main->addWidget(typedNumbers);
    main->addLayout(dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("确定"), this, &TfrmDuanxinAdd::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("取消"), this, &TfrmDuanxinAdd::BitBtn2Click)}));
}

void TfrmDuanxinAdd::FormShow() {
    typedNumbers->clear();
    Ok = false;
    typedNumbers->setFocus();
}

QStringList TfrmDuanxinAdd::numbers() const {
    QStringList lines = typedNumbers->toPlainText().split(QLatin1Char('\n'));
    // Example: "111\n222\n" splits into "111", "222" and "". Only that one trailing empty entry is
    // dropped; blank lines in between stay in the result.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();  // the line break after the last number
    return lines;
}

void TfrmDuanxinAdd::BitBtn1Click() {
    if (typedNumbers->toPlainText().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入手机号码！"), this);
        typedNumbers->setFocus();
        return;
    }
    Ok = true;
    accept();
}

void TfrmDuanxinAdd::BitBtn2Click() {
    Ok = false;
    reject();
}
