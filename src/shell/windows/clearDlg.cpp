#include "shell/windows/clearDlg.h"

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Session.h"
#include "core/storage/CleanUpStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

QDateEdit* dateBox(const char* name) {
    auto* d = ui::named<QDateEdit>(nullptr, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

}  // namespace

TfrmClear::TfrmClear(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmClear"));
    setWindowTitle(QStringLiteral("旧数据清理"));
    DateTimePicker1 = dateBox("DateTimePicker1");
    DateTimePicker2 = dateBox("DateTimePicker2");
    CheckBox1 = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("书籍归还记录"));
    CheckBox2 = ui::named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("期刊归还记录"));
    CheckBox3 = ui::named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("输入读者编号清理还书记录"));
    readerNumber = ui::named<QLineEdit>(nullptr, "Edit1");
    connect(CheckBox3, &QCheckBox::toggled, this, &TfrmClear::CheckBox3Click);

    auto* box = new QGroupBox(QStringLiteral("选择清理表"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("要清理的时间段：")), 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到")), 0, 2);
    grid->addWidget(DateTimePicker2, 0, 3);
    grid->addWidget(CheckBox1, 1, 1);
    grid->addWidget(CheckBox2, 1, 3);
    grid->addWidget(CheckBox3, 2, 0, 1, 2);
    grid->addWidget(readerNumber, 2, 2, 1, 2);
    auto* buttons = dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("开始清理(&E)"), this, &TfrmClear::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("取消关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);
}

void TfrmClear::FormShow() {
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    for (QCheckBox* b : {CheckBox1, CheckBox2, CheckBox3}) b->setChecked(false);
    readerNumber->clear();
    readerNumber->setEnabled(false);
}

void TfrmClear::CheckBox3Click() {
    readerNumber->setEnabled(CheckBox3->isChecked());
    if (CheckBox3->isChecked()) readerNumber->setFocus();
    else readerNumber->clear();
}

void TfrmClear::BitBtn1Click() {
    cleanupstore::OldReturns what;
    if (CheckBox3->isChecked()) {
        what.reader = readerNumber->text().trimmed();
        if (what.reader.isEmpty()) {
            msg::warn(QStringLiteral("请输入要清理的读者编号！"), this);
            readerNumber->clear();
            readerNumber->setFocus();
            return;
        }
    }
    what.from = DateTimePicker1->date();
    what.to = DateTimePicker2->date();
    what.books = CheckBox1->isChecked() && msg::askNo(QStringLiteral("是否确定清理书籍归还记录？"), this);
    what.periodicals = CheckBox2->isChecked() && msg::askNo(QStringLiteral("是否确定清理期刊归还记录？"), this);
    if (what.books || what.periodicals) {
        try {
            cleanupstore::deleteOldReturns(app::session().connection(), what);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
            return;
        }
    }
    msg::info(QStringLiteral("操作完成！"), this);
    accept();
}
