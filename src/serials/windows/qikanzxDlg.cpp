/*
 * Withdraws one periodical issue from the shelf. A number typed into Edit1 (then Enter), or one
 * chosen in TfrmSelQikanLd, is looked up through periodicalstore::openByNumber into found_. The
 * columns of displayedColumns() then fill the read-only boxes, and the issue's ID goes to
 * shownIssue_. BitBtn1Click passes shownIssue_ to itemwithdrawalstore::withdraw, together with a
 * Note made of the date, reason, remark and operator. FormShow must run before any look-up,
 * because it gives found_ its connection. clearIssue resets the issue after a miss, a declined
 * lent issue or a withdrawal, while the date, reason and remark stay.
 */
#include "serials/windows/qikanzxDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/rules/BookState.h"
#include "catalogue/storage/ItemWithdrawalStore.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/storage/PeriodicalStore.h"
#include "serials/windows/selqikanldDlg.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

namespace {
// Shared by a look-up that finds nothing and by a withdrawal that registered no row.
const QString kNotFound = QStringLiteral("没有找到该期刊编号！");
}  // namespace

// SpeedButton2Click writes column i into issueFields_[i] for every box, so this list must keep the
// boxes' order and have at least as many entries as there are boxes.
const QStringList& TfrmQikanZx::displayedColumns() {
    static const QStringList l = {
        QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
        QStringLiteral("期刊价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("期刊刊次"),
    };
    return l;
}

TfrmQikanZx::TfrmQikanZx(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmQikanZx"));
    setWindowTitle(QStringLiteral("期刊注销"));
    // Has no connection until FormShow sets one, so a look-up before FormShow cannot run.
    found_ = new DataSet(this);

    numberEdit_ = ui::named<QLineEdit>(nullptr, "Edit1");
    numberEdit_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFF00; color: #0000FF; font-weight: bold; }"));
    // Enter in the number box runs the look-up directly. The hidden SpeedButton2 is wired to the
    // same slot, so a click on it by name does the same.
    connect(numberEdit_, &QLineEdit::returnPressed, this, &TfrmQikanZx::SpeedButton2Click);
    auto* lookUp = ui::named<QToolButton>(this, "SpeedButton2");
    lookUp->setVisible(false);
    connect(lookUp, &QToolButton::clicked, this, &TfrmQikanZx::SpeedButton2Click);

    auto* issue = new QGroupBox(QStringLiteral("期刊信息"));
    auto* grid = new QGridLayout(issue);
    grid->addWidget(new QLabel(QStringLiteral("期刊编号：")), 0, 0);
    grid->addWidget(numberEdit_, 0, 1);
    grid->addWidget(dlgkit::button("BitBtn5", QStringLiteral("查找(&E)"), this, &TfrmQikanZx::BitBtn5Click), 0, 3);
    static const char* const captions[] = {"期刊名称:", "标准ISSN:", "主编信息：", "期刊价格：", "出版社名：",
                                           "分 类 号：", "分类名称：", "存放位置：", "期刊刊次："};
    // Nine boxes, one for each caption and each entry of displayedColumns().
    for (int i = 0; i < 9; ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("Edit%1").arg(i + 2));
        e->setReadOnly(true);
        issueFields_ << e;
        // 期刊名称 takes a whole line; the others go two to a line.
        const int row = i == 0 ? 1 : 2 + (i - 1) / 2;
        // Worked cells: i=0 gives row 1, column 0. i=1 gives row 2, column 0. i=2 gives row 2,
        // column 2. i=8 gives row 2+7/2=5, column (7%2)*2=2. Labels sit in columns 0 and 2, their
        // boxes in columns 1 and 3.
        const int col = i == 0 ? 0 : ((i - 1) % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i])), row, col);
        // The first box spans three columns (1 to 3), so it reaches the right edge like the paired
        // rows below it.
        grid->addWidget(e, row, col + 1, 1, i == 0 ? 3 : 1);
    }
    // Only the box columns 1 and 3 stretch, so the caption columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    withdrawDate_ = ui::named<QDateEdit>(nullptr, "DateTimePicker1");
    withdrawDate_->setCalendarPopup(true);
    withdrawDate_->setDisplayFormat(Day::textFormat());
    reasonEdit_ = ui::named<QLineEdit>(nullptr, "Edit11");
    remarkEdit_ = ui::named<QPlainTextEdit>(nullptr, "Memo1");
    remarkEdit_->setFixedHeight(64);
    auto* what = new QGroupBox(QStringLiteral("注销信息"));
    auto* form = new QGridLayout(what);
    form->addWidget(new QLabel(QStringLiteral("注销日期：")), 0, 0);
    form->addWidget(withdrawDate_, 0, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("注销原因：")), 1, 0);
    form->addWidget(reasonEdit_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注：")), 2, 0, Qt::AlignTop);
    form->addWidget(remarkEdit_, 2, 1);

    auto* ok = dlgkit::button("BitBtn1", QStringLiteral("确定"), this, &TfrmQikanZx::BitBtn1Click);
    auto* close = dlgkit::button("BitBtn4", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(issue);
    main->addWidget(what);
    main->addLayout(dlgkit::buttonRow({ok, close}));
    resize(560, 0);
}

// Runs on every showing. It clears the reason and remark too and resets the date to today, so
// those survive only between withdrawals within one showing.
void TfrmQikanZx::FormShow() {
    found_->setConnection(&app::session().connection());
    clearIssue();
    reasonEdit_->clear();
    remarkEdit_->clear();
    withdrawDate_->setDate(Day::today().date());
    numberEdit_->setFocus();
}

// With shownIssue_ back at 0 and found_ closed, BitBtn1Click refuses to withdraw until a new
// look-up succeeds.
void TfrmQikanZx::clearIssue() {
    numberEdit_->clear();
    for (QLineEdit* e : issueFields_) e->clear();
    shownIssue_ = 0;
    found_->close();
}

void TfrmQikanZx::focusNumber() {
    numberEdit_->selectAll();
    numberEdit_->setFocus();
}

// On a database error only the message is shown; the boxes and shownIssue_ keep what the previous
// look-up put there.
void TfrmQikanZx::SpeedButton2Click() {
    try {
        periodicalstore::openByNumber(*found_, numberEdit_->text().trimmed());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // An unknown number clears all issue boxes, so no earlier issue stays on screen to be
    // withdrawn by mistake.
    if (found_->isEmpty()) {
        msg::warn(kNotFound, this);
        clearIssue();
        focusNumber();
        return;
    }
    for (int i = 0; i < issueFields_.size(); ++i) issueFields_[i]->setText(found_->text(displayedColumns()[i]));
    // The ID is the key that withdraw receives; 0 is kept for "nothing shown".
    shownIssue_ = found_->integer(QStringLiteral("ID"));
    // Whether the issue is out is decided from the setting OneToOne being 1, together with the
    // issue's 在馆状态, 馆内剩余 and 馆藏总量.
    const bool lent = bookstate::isOut(app::settings()->OneToOne == 1, found_->text(QStringLiteral("在馆状态")),
                                       found_->value(QStringLiteral("馆内剩余")), found_->value(QStringLiteral("馆藏总量")));
    // A lent issue needs a yes to stay shown. Declining clears it; accepting leaves it shown so 确定
    // can withdraw it.
    if (lent && !msg::ask(QStringLiteral("此期刊已经被借出！是否继续注销？"), this)) {
        clearIssue();
        focusNumber();
    }
}

// Opens the picker just under the number box and reads its Ok and QikanNumber once windows::open
// returns. A cancelled pick changes nothing; a chosen number is looked up exactly as if typed and
// confirmed with Enter.
void TfrmQikanZx::BitBtn5Click() {
    // The global position of the number box's bottom-left corner.
    const QPoint under = numberEdit_->mapToGlobal(QPoint(0, numberEdit_->height()));
    auto* picker = windows::open<TfrmSelQikanLd>({}, [under](TfrmSelQikanLd* w) { w->move(under); });
    if (!picker->Ok) return;
    numberEdit_->setText(picker->QikanNumber);
    SpeedButton2Click();
}

// Three checks must all pass: the number box is not blank, the name box (the first issue box) is
// not blank, and shownIssue_ is not 0.
void TfrmQikanZx::BitBtn1Click() {
    // Only the issue whose data the window shows is withdrawn.
    if (numberEdit_->text().trimmed().isEmpty() || issueFields_.first()->text().trimmed().isEmpty() || shownIssue_ == 0) {
        msg::warn(QStringLiteral("请查找要注销的期刊！"), this);
        numberEdit_->setFocus();
        return;
    }
    // A second confirmation; answering no leaves the shown issue and all inputs untouched.
    if (!msg::askNo(QStringLiteral("是否确定注销当前期刊？"), this)) return;
    const itemwithdrawalstore::Note note{Day(withdrawDate_->date()), reasonEdit_->text(), remarkEdit_->toPlainText(),
                                         app::session().OperatorName};
    // withdraw returns how many register rows it wrote for shownIssue_; 0 means no issue with that
    // ID remained.
    int registered = 0;
    try {
        registered = itemwithdrawalstore::withdraw(app::session().connection(), itemwithdrawalstore::periodicals(), shownIssue_, note);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (registered == 0) msg::warn(kNotFound, this);  // removed meanwhile, elsewhere
    else msg::info(QStringLiteral("期刊注销成功！"), this);
    // The issue is cleared after both outcomes, but the date, reason and remark stay for the next
    // issue.
    clearIssue();
    numberEdit_->setFocus();
}
