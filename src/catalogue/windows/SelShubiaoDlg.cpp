/*
 * A small dialog that chooses between printing labels directly or by a range of numbers. With the
 * range option, both ends are required. When list_ is set, it is asked to show that range before
 * the dialog accepts, and a database error keeps the dialog open with its message. Ok tells the
 * caller whether to go on and print.
 */
#include "catalogue/windows/SelShubiaoDlg.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "catalogue/windows/BookLabels.h"
#include "core/Db.h"
#include "shell/Messages.h"

TfrmSelShubiao::TfrmSelShubiao(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmSelShubiao"));
    setWindowTitle(QStringLiteral("打印书标条码"));
    direct_ = ui::named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("直接打印"));
    byRange_ = ui::named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("输入编号范围打印"));
    // Direct printing is the default choice, and the range fields are ignored while it is checked.
    direct_->setChecked(true);
    fromNumber_ = ui::named<QLineEdit>(nullptr, "Edit1");
    toNumber_ = ui::named<QLineEdit>(nullptr, "Edit2");

    auto* group = ui::named<QGroupBox>(nullptr, "GroupBox1");
    group->setTitle(QStringLiteral("选择打印方式"));
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("编号从：")));
    range->addWidget(fromNumber_, 1);
    range->addWidget(new QLabel(QStringLiteral("—")));
    range->addWidget(toNumber_, 1);
    auto* inGroup = new QVBoxLayout(group);
    inGroup->addWidget(direct_);
    inGroup->addWidget(byRange_);
    inGroup->addLayout(range);

    auto* buttons = dlgkit::buttonRow({
        dlgkit::defaultButton("BitBtn1", QStringLiteral("开始打印"), this, &TfrmSelShubiao::BitBtn1Click),
        dlgkit::button("BitBtn2", QStringLiteral("取消打印"), this, &TfrmSelShubiao::BitBtn2Click),
    });
    auto* main = new QVBoxLayout(this);
    main->addWidget(group);
    main->addLayout(buttons);
    resize(420, 180);
}

// Only Ok is reset at each showing; the chosen option and the range texts stay as they were left.
void TfrmSelShubiao::FormShow() { Ok = false; }

void TfrmSelShubiao::BitBtn1Click() {
    if (byRange_->isChecked()) {
        const QString from = fromNumber_->text().trimmed();
        const QString to = toNumber_->text().trimmed();
        if (from.isEmpty() || to.isEmpty()) {
            msg::warn(QStringLiteral("请输入编号范围！"), this);
            (from.isEmpty() ? fromNumber_ : toNumber_)->setFocus();
            return;
        }
        // With no list_ set, the range is checked only for being filled in, and the dialog
        // accepts.
        if (list_) {
            try {
                list_->showNumberRange(from, to);
            } catch (const DbError& e) {
                msg::error(e.message(), this);
                // Returning here leaves Ok false and the dialog open, so the user can correct the
                // range.
                return;
            }
        }
    }
    Ok = true;
    accept();
}

void TfrmSelShubiao::BitBtn2Click() {
    Ok = false;
    reject();
}
