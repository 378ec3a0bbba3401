/*
 * Deletes old return records in a chosen period, for book returns, periodical returns or both,
 * optionally for one reader only. FormShow resets the window to today with nothing checked.
 * BitBtn1Click fills a cleanupstore::OldReturns from the boxes, asks once per checked table and
 * runs one deleteOldReturns call.
 */
#include "shell/windows/clearDlg.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/App.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/storage/CleanUpStore.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

namespace {

// Made without a parent; the layout set on the dialog parents it.
QDateEdit* dateBox(const char* name) {
    auto* d = ui::named<QDateEdit>(nullptr, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(Day::textFormat());
    return d;
}

}  // namespace

TfrmClear::TfrmClear(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmClear"));
    setWindowTitle(QStringLiteral("旧数据清理"));
    fromDate = dateBox("DateTimePicker1");
    toDate = dateBox("DateTimePicker2");
    bookReturns = ui::named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("书籍归还记录"));
    periodicalReturns = ui::named<QCheckBox>(nullptr, "CheckBox2", QStringLiteral("期刊归还记录"));
    oneReader = ui::named<QCheckBox>(nullptr, "CheckBox3", QStringLiteral("输入读者编号清理还书记录"));
    readerNumber = ui::named<QLineEdit>(nullptr, "Edit1");
    // toggled fires on any change of the check, by click or by code, so the reader box follows it
    // either way.
    connect(oneReader, &QCheckBox::toggled, this, &TfrmClear::CheckBox3Click);

    auto* box = new QGroupBox(QStringLiteral("选择清理表"));
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("要清理的时间段：")), 0, 0);
    grid->addWidget(fromDate, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("到")), 0, 2);
    grid->addWidget(toDate, 0, 3);
    grid->addWidget(bookReturns, 1, 1);
    grid->addWidget(periodicalReturns, 1, 3);
    grid->addWidget(oneReader, 2, 0, 1, 2);
    grid->addWidget(readerNumber, 2, 2, 1, 2);
    auto* buttons = dlgkit::buttonRow({dlgkit::button("BitBtn1", QStringLiteral("开始清理(&E)"), this, &TfrmClear::BitBtn1Click),
                                       dlgkit::button("BitBtn2", QStringLiteral("取消关闭(&C)"), this, &QDialog::reject)});
    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);
}

void TfrmClear::FormShow() {
    fromDate->setDate(Day::today().date());
    toDate->setDate(Day::today().date());
    for (QCheckBox* b : {bookReturns, periodicalReturns, oneReader}) b->setChecked(false);
    readerNumber->clear();
    readerNumber->setEnabled(false);
}

// Unchecking empties the number, so a later check starts blank.
void TfrmClear::CheckBox3Click() {
    readerNumber->setEnabled(oneReader->isChecked());
    if (oneReader->isChecked()) readerNumber->setFocus();
    else readerNumber->clear();
}

void TfrmClear::BitBtn1Click() {
    cleanupstore::OldReturns what;
    // The reader number is checked before any question is asked; when the box is unchecked,
    // what.reader stays as constructed.
    if (oneReader->isChecked()) {
        what.reader = readerNumber->text().trimmed();
        if (what.reader.isEmpty()) {
            msg::warn(QStringLiteral("请输入要清理的读者编号！"), this);
            readerNumber->clear();
            readerNumber->setFocus();
            return;
        }
    }
    what.from = Day(fromDate->date());
    what.to = Day(toDate->date());
    // The question is asked only when the box is checked, and 否 drops that table.
    what.books = bookReturns->isChecked() && msg::askNo(QStringLiteral("是否确定清理书籍归还记录？"), this);
    what.periodicals = periodicalReturns->isChecked() && msg::askNo(QStringLiteral("是否确定清理期刊归还记录？"), this);
    // With nothing left to delete no call is made, yet the completion message still shows and the
    // window closes.
    if (what.books || what.periodicals) {
        try {
            cleanupstore::deleteOldReturns(app::session().connection(), what);
        } catch (const DbError& e) {
            msg::error(e.message(), this);
            // A failure keeps the window open with the entered choices.
            return;
        }
    }
    msg::info(QStringLiteral("操作完成！"), this);
    accept();
}
