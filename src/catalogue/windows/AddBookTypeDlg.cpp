/*
 * Collects one class's number and name for the category editor and reports through Ok whether 保存
 * closed it. The constructor puts two boxes in a group box with 保存 as the default button. FormShow
 * clears Ok and focuses the number. BitBtn1Click checks the texts before accepting, and
 * BitBtn2Click clears Ok and rejects. The caller fills the boxes with setTexts, shows the dialog,
 * then reads code() and name().
 */
#include "catalogue/windows/AddBookTypeDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

TfrmAddBookType::TfrmAddBookType(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAddBookType"));
    setWindowTitle(QStringLiteral("添加修改图书类型"));
    // Created without a parent; each box takes the group box as its parent when the form layout
    // adds it.
    codeBox = ui::named<QLineEdit>(nullptr, "Edit1");
    nameBox = ui::named<QLineEdit>(nullptr, "Edit2");
    auto* box = new QGroupBox(QStringLiteral("分类信息"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("分类号："), codeBox);
    form->addRow(QStringLiteral("分类名："), nameBox);
    QPushButton* save = dlgkit::button("BitBtn1", QStringLiteral("保存"), this, &TfrmAddBookType::BitBtn1Click);
    // As the default button, 保存 runs on Enter in either box, so Enter goes through the same
    // checks.
    save->setDefault(true);
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(dlgkit::buttonRow({save, dlgkit::button("BitBtn2", QStringLiteral("取消"), this, &TfrmAddBookType::BitBtn2Click)}));
    setMinimumWidth(320);
}

void TfrmAddBookType::FormShow() {
    // Only BitBtn1Click sets Ok to true, so clearing it on each show keeps an earlier save from
    // counting when this showing ends by Esc or the window's close button.
    Ok = false;
    codeBox->setFocus();
}

void TfrmAddBookType::setTexts(const QString& code, const QString& name) {
    codeBox->setText(code);
    nameBox->setText(name);
}

QString TfrmAddBookType::code() const { return codeBox->text(); }
QString TfrmAddBookType::name() const { return nameBox->text(); }

void TfrmAddBookType::BitBtn1Click() {
    // When both boxes are empty, focus goes to the number box; when only the name is empty, it
    // goes to the name box.
    if (codeBox->text().isEmpty() || nameBox->text().isEmpty()) {
        msg::warn(QStringLiteral("分类号和分类名必须填写！"), this);
        (codeBox->text().isEmpty() ? codeBox : nameBox)->setFocus();
        return;
    }
    // The tree keeps a class as "分类号*分类名": a "*" in the number would cut it there.
    if (codeBox->text().contains(QLatin1Char('*'))) {
        msg::warn(QStringLiteral("分类号中不能有“*”！"), this);
        codeBox->setFocus();
        return;
    }
    // refuseStarInName is false unless something derived from this class sets it, so a plain
    // dialog accepts a "*" in the name.
    if (refuseStarInName && nameBox->text().contains(QLatin1Char('*'))) {
        msg::warn(QStringLiteral("分类名中不能有“*”！"), this);
        nameBox->setFocus();
        return;
    }
    // Ok is set before accept() so a caller reading it after the modal run sees true.
    Ok = true;
    accept();
}

void TfrmAddBookType::BitBtn2Click() {
    Ok = false;
    reject();
}
