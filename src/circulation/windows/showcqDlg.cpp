/*
 * Lists open loans by due date in a read-only grid and acts on the listed rows. Each list is a
 * DueRange computed from today and an optional day count, turned into clauses for
 * loanquerystore::open and ordered by reader when the range asks for it. After each successful
 * open the ChangeFollower is pointed at the data set's connection and told the rows are current,
 * so later loan changes reread them. SMS notices, lost-loan write-off, print and export all work
 * on what is listed.
 */
#include "circulation/windows/showcqDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/LostLoan.h"
#include "circulation/SmsJob.h"
#include "circulation/storage/LoanQueryStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ChangeFollower.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/yulan2Dlg.h"

using loanquery::DueList;

TfrmShowCq::TfrmShowCq(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmShowCq"));
    setWindowTitle(QStringLiteral("书籍未还超期查询"));
    // Kept above other windows; openOverdue shows it modeless at a corner.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(1000, 560);
    loans_ = new DataSet(this);
    loans_->setObjectName(QStringLiteral("ADOQuery1"));
    // Rereads loans_ once for each loan change event; it only starts following after the first
    // successful list.
    follower_ = new ChangeFollower(this, changes::Kind::Loan, ChangeFollower::rereading(loans_, this), ChangeFollower::Pace::OncePerEvent);
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(loans_);
    grid_->setEditable(false);
    grid_->setColumns({"应还日期", "读者编号", "读者姓名", "联系电话", "读者类型", "单位部门", "书籍编号", "书籍名称",
                           "当前本数", "中图分类", "借阅日期", "书籍价格", "作者信息", "分类名称", "出版社名", "出版日期",
                           "书籍页码", "操作员"});
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("书籍编号"));
    grid_->setFooterSum(QStringLiteral("书籍价格"), 2);
    grid_->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    grid_->setAlternatingRowColors(true);

    auto* bar = new QHBoxLayout;
    auto tool = [&](const char* name, const QString& text, void (TfrmShowCq::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    tool("ToolButton1", QStringLiteral("报表打印"), &TfrmShowCq::printReport);
    tool("ToolButton2", QStringLiteral("导出数据"), &TfrmShowCq::exportData);
    auto* quit = ui::named<QToolButton>(this, "ToolButton3", QStringLiteral("退出操作"));
    connect(quit, &QToolButton::clicked, this, &QDialog::close);
    bar->addWidget(quit);
    tool("ToolButton4", QStringLiteral("发送短信"), &TfrmShowCq::sendNotices);
    tool("ToolButton5", QStringLiteral("丢失处理"), &TfrmShowCq::writeOff);
    tool("ToolButton6", QStringLiteral("已经超期"), &TfrmShowCq::showOverdue);
    tool("ToolButton7", QStringLiteral("本月到期"), &TfrmShowCq::showThisMonth);
    tool("ToolButton8", QStringLiteral("下月到期"), &TfrmShowCq::showNextMonth);
    bar->addSpacing(12);
    auto dayBox = [this](const char* name) {
        // Both day boxes start at 10; their text is parsed by loanquery::dayCount only when the
        // matching 查询 button is pressed.
        auto* e = ui::named<QLineEdit>(this, name, QStringLiteral("10"));
        e->setMaximumWidth(48);
        return e;
    };
    daysAhead_ = dayBox("Edit1");
    daysWithin_ = dayBox("Edit2");
    bar->addWidget(new QLabel(QStringLiteral("还有"), this));
    bar->addWidget(daysAhead_);
    bar->addWidget(new QLabel(QStringLiteral("天到期"), this));
    auto* dayButton = ui::named<QToolButton>(this, "SpeedButton1", QStringLiteral("查询"));
    connect(dayButton, &QToolButton::clicked, this, &TfrmShowCq::dueOnDay);
    bar->addWidget(dayButton);
    bar->addSpacing(12);
    bar->addWidget(daysWithin_);
    bar->addWidget(new QLabel(QStringLiteral("天内所有到期"), this));
    auto* upToButton = ui::named<QToolButton>(this, "SpeedButton2", QStringLiteral("查询"));
    connect(upToButton, &QToolButton::clicked, this, &TfrmShowCq::dueUpTo);
    bar->addWidget(upToButton);
    bar->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid_, 1);
}

void TfrmShowCq::openOverdue() { windows::open<TfrmShowCq>({windows::Show::Modeless, windows::Place::Corner}); }

void TfrmShowCq::FormShow() {
    // The department column takes its title from the settings on every show, so a changed label
    // appears at the next opening.
    grid_->setTitle(QStringLiteral("单位部门"), app::settings()->BranchGroupLabel);
    // Every show lists the overdue loans afresh.
    showOverdue();
}

bool TfrmShowCq::showList(DueList list, int days) {
    // The three fixed lists pass the default 0 days; dueOnDay and dueUpTo pass the parsed count.
    const loanquery::DueRange range = loanquery::dueRange(list, Day::today(), days);
    try {
        loans_->setConnection(&app::session().connection());
        loanquerystore::open(*loans_, loanquerystore::History::Loans, {}, loanquery::dueClauses(range),
                             range.byReader ? loanquerystore::Order::ByReader : loanquerystore::Order::None);
    } catch (const DbError& e) {
        // On a database error the message is shown and the follower is left untouched, and the
        // caller gets false.
        msg::error(e.message(), this);
        return false;
    }
    // The follower is attached and marked current only after the new rows are open.
    follower_->follow(*loans_->connection());
    follower_->listed();
    return true;
}

void TfrmShowCq::showOverdue() { showList(DueList::Overdue); }
void TfrmShowCq::showThisMonth() { showList(DueList::ThisMonth); }
void TfrmShowCq::showNextMonth() { showList(DueList::NextMonth); }

void TfrmShowCq::dueOnDay() {
    // Text that dayCount rejects yields no value and the list stays unchanged; with the default 10
    // the list shows loans due on the day ten days ahead.
    if (const auto days = loanquery::dayCount(daysAhead_->text())) showList(DueList::OnDay, *days);
}

void TfrmShowCq::dueUpTo() {
    if (const auto days = loanquery::dayCount(daysWithin_->text())) showList(DueList::UpTo, *days);
}

void TfrmShowCq::sendNotices() {
    // Permission is checked before asking, so a user without it never reaches the confirmation.
    if (!sms::maySend()) {
        msg::warn(QStringLiteral("您没有发送短信的权限！"), this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否确定发送短信通知？"), this)) return;
    // One notice per listed loan, in the order the list shows.
    QVector<sms::Notice> notices;
    // Every row from 0 to recordCount()-1 is read by position, not only the current row; with an
    // inactive data set the vector stays empty and is still passed on.
    if (loans_->isActive()) {
        const int phone = loans_->fieldIndex(QStringLiteral("联系电话"));
        const int title = loans_->fieldIndex(QStringLiteral("书籍名称"));
        for (int row = 0; row < loans_->recordCount(); ++row)
            notices.push_back({asText(loans_->valueAt(row, phone)), sms::overdueNotice(asText(loans_->valueAt(row, title)))});
    }
    sms::sendNotices(this, app::session().connection(), notices);
}

void TfrmShowCq::writeOff() {
    // After a saved write-off the window lists the overdue loans again.
    if (lostloan::writeOff(this, *loans_)) showOverdue();
}

void TfrmShowCq::printReport() { printGrid(grid_, QStringLiteral(" 书籍借阅超期报表"), this); }

void TfrmShowCq::exportData() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
