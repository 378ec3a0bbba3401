/*
 * Withdraws one book at a time. Enter in the number box, the hidden look-up button and a pick from
 * the book picker all end in the same look-up. That look-up opens the book into book_, fills the
 * nine read-only boxes and keeps its ID in shownBook_. 确定 withdraws only that ID, with the day,
 * reason, remark and operator name. It then clears the book but keeps the note fields. FormShow
 * binds book_ to the session's connection, so it has to run before any look-up.
 */
#include "catalogue/windows/bookZxDlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/rules/BookState.h"
#include "catalogue/storage/BookEntryStore.h"
#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"

namespace {
// One message serves both cases: a number that matches no book, and a withdrawal that finds no row
// for the shown ID.
const QString kNotFound = QStringLiteral("没有找到该书籍编号！");
}  // namespace

// The order must follow the boxes Edit2..Edit10 and their captions in the constructor, because
// SpeedButton2Click fills box i from column i. The caption 分 类 号 shows 中图分类.
const QStringList& TfrmbookZx::displayedColumns() {
    static const QStringList l = {
        QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("书籍价格"), QStringLiteral("出版社名"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("存放位置"), QStringLiteral("书籍页码"),
    };
    return l;
}

TfrmbookZx::TfrmbookZx(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookZx"));
    setWindowTitle(QStringLiteral("书籍注销"));
    book_ = new DataSet(this);
    book_->setObjectName(QStringLiteral("ADOQuery2"));

    bookNumber_ = ui::named<QLineEdit>(nullptr, "Edit1");
    bookNumber_->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFF00; color: #0000FF; font-weight: bold; }"));
    // Enter in the number box runs the look-up, so a typed or scanned number is looked up at once.
    // The hidden SpeedButton2 keeps the same action under its name.
    connect(bookNumber_, &QLineEdit::returnPressed, this, &TfrmbookZx::SpeedButton2Click);
    auto* lookUp = ui::named<QToolButton>(this, "SpeedButton2");
    lookUp->setVisible(false);
    connect(lookUp, &QToolButton::clicked, this, &TfrmbookZx::SpeedButton2Click);

    auto* book = new QGroupBox(QStringLiteral("书籍信息"));
    auto* grid = new QGridLayout(book);
    grid->addWidget(new QLabel(QStringLiteral("书籍编号：")), 0, 0);
    grid->addWidget(bookNumber_, 0, 1);
    grid->addWidget(dlgkit::button("BitBtn5", QStringLiteral("查找(&E)"), this, &TfrmbookZx::BitBtn5Click), 0, 3);
    // The two arrays and displayedColumns() each hold nine entries in the same order, and the loop
    // count of 9 depends on that.
    static const char* const names[] = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10"};
    static const char* const captions[] = {"书籍名称：", "标准ISBN：", "作者信息：", "书籍价格：", "出版社名：",
                                           "分 类 号：", "分类名称：", "存放位置：", "书籍页码："};
    for (int i = 0; i < 9; ++i) {
        auto* e = ui::named<QLineEdit>(nullptr, names[i]);
        e->setReadOnly(true);
        bookFields_ << e;
        // 书籍名称 takes a whole line; the others go two to a line.
        const int row = i == 0 ? 1 : 2 + (i - 1) / 2;
        const int col = i == 0 ? 0 : ((i - 1) % 2) * 2;
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i])), row, col);
        grid->addWidget(e, row, col + 1, 1, i == 0 ? 3 : 1);
    }
    // Columns 1 and 3 hold the boxes and take the extra width, while the label columns 0 and 2
    // stay narrow.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    withdrawDate_ = ui::named<QDateEdit>(nullptr, "DateTimePicker1");
    withdrawDate_->setCalendarPopup(true);
    withdrawDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    reason_ = ui::named<QLineEdit>(nullptr, "Edit11");
    remark_ = ui::named<QPlainTextEdit>(nullptr, "Memo1");
    remark_->setFixedHeight(64);
    auto* what = new QGroupBox(QStringLiteral("注销信息"));
    auto* form = new QGridLayout(what);
    form->addWidget(new QLabel(QStringLiteral("注销日期：")), 0, 0);
    form->addWidget(withdrawDate_, 0, 1, Qt::AlignLeft);
    form->addWidget(new QLabel(QStringLiteral("注销原因：")), 1, 0);
    form->addWidget(reason_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备    注：")), 2, 0, Qt::AlignTop);
    form->addWidget(remark_, 2, 1);

    auto* ok = dlgkit::button("BitBtn1", QStringLiteral("确定"), this, &TfrmbookZx::BitBtn1Click);
    auto* close = dlgkit::button("BitBtn4", QStringLiteral("关闭ESC"), this, &QDialog::reject);
    auto* main = new QVBoxLayout(this);
    main->addWidget(book);
    main->addWidget(what);
    main->addLayout(dlgkit::buttonRow({ok, close}));
    resize(560, 0);
}

// Runs at each showing. The reason and remark are cleared only here, so while the window stays
// open they carry over from one withdrawn book to the next.
void TfrmbookZx::FormShow() {
    book_->setConnection(&app::session().connection());
    clearBook();
    reason_->clear();
    remark_->clear();
    withdrawDate_->setDate(Day::today().date());
    bookNumber_->setFocus();
}

// Closing book_ and setting shownBook_ to 0 is what makes BitBtn1Click refuse until a new look-up
// succeeds.
void TfrmbookZx::clearBook() {
    bookNumber_->clear();
    for (QLineEdit* e : bookFields_) e->clear();
    shownBook_ = 0;
    book_->close();
}

// Selecting the text lets the next scan or typed number replace the rejected one directly.
void TfrmbookZx::focusNumber() {
    bookNumber_->selectAll();
    bookNumber_->setFocus();
}

// On a DbError the method returns before touching anything, so the previously shown book and
// shownBook_ remain.
void TfrmbookZx::SpeedButton2Click() {
    const QString number = bookNumber_->text().trimmed();
    try {
        bookentrystore::openByNumber(*book_, number);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (book_->isEmpty()) {
        msg::warn(kNotFound, this);
        clearBook();
        focusNumber();
        return;
    }
    for (int i = 0; i < bookFields_.size(); ++i) bookFields_[i]->setText(book_->text(displayedColumns()[i]));
    shownBook_ = book_->integer(QStringLiteral("ID"));
    // isOut decides from the one-row-per-copy setting, the status text, the copies remaining and
    // the total. If the book is out and the operator declines, the book is cleared. If the
    // operator accepts, it stays shown and can be withdrawn.
    const bool out = bookstate::isOut(app::settings()->OneToOne == 1, book_->text(QStringLiteral("在馆状态")),
                                      book_->value(QStringLiteral("馆内剩余")), book_->value(QStringLiteral("藏书总量")));
    if (out && !msg::ask(QStringLiteral("此书已经被借出！是否继续注销？"), this)) {
        clearBook();
        focusNumber();
    }
}

// The picker opens just below the number box. The picked number is used only when the picker
// reports Ok, and it then goes through the same look-up and checks as a typed number.
void TfrmbookZx::BitBtn5Click() {
    const QPoint under = bookNumber_->mapToGlobal(QPoint(0, bookNumber_->height()));
    auto* picker = windows::open<TfrmSelBookLd>({}, [under](TfrmSelBookLd* w) { w->move(under); });
    if (!picker->Ok) return;
    bookNumber_->setText(picker->BookNumber);
    SpeedButton2Click();
}

void TfrmbookZx::BitBtn1Click() {
    // Only the book whose data the window shows is withdrawn.
    if (bookNumber_->text().trimmed().isEmpty() || shownBook_ == 0) {
        msg::warn(QStringLiteral("请查找要注销的书籍！"), this);
        bookNumber_->setFocus();
        return;
    }
    if (!msg::askWarnNo(QStringLiteral("是否确定注销当前书籍？"), this)) return;
    // The note is taken from the current fields and the session's operator name at the moment of
    // confirming.
    const withdrawalstore::Note note{Day(withdrawDate_->date()), reason_->text(), remark_->toPlainText(), app::session().OperatorName};
    int registered = 0;
    try {
        // withdraw returns how many register rows it wrote, and 0 means the ID no longer had a
        // book row. On a DbError the book stays shown so the operator can try again.
        registered = withdrawalstore::withdraw(app::session().connection(), shownBook_, note);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (registered == 0) {
        msg::warn(kNotFound, this);  // removed meanwhile, elsewhere
    } else {
        msg::info(QStringLiteral("书籍注销成功！"), this);
    }
    // After either outcome the book is cleared, while the date, reason and remark stay for the
    // next book.
    clearBook();
    bookNumber_->setFocus();
}
