/*
 * Builds the book-loan query window on LoanFindWindow over the loan history and adds the lost-loan
 * write-off and overdue buttons. Static openers open the window through windows::open and then run
 * a setup on it: today's loans ordered by reader, a reader number fed to the general search, or a
 * book number fed to searchBookNumber. Every search ends in LoanFindWindow::run with a condition
 * built by loanquery.
 */
#include "circulation/windows/booklendFindDlg.h"

#include <QLineEdit>
#include <QToolButton>

#include "circulation/LostLoan.h"
#include "core/DataSet.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

namespace {
const QString kCaption = QStringLiteral("书籍借阅查询");
}  // namespace

TfrmbooklendFind::TfrmbooklendFind(QWidget* parent)
    : LoanFindWindow(loanquerystore::History::Loans, QStringLiteral("bookLendfind"), QStringLiteral("书籍借阅报表"), parent) {
    setObjectName(QStringLiteral("frmbooklendFind"));
    setWindowTitle(kCaption);
    // These buttons are made with no member to call and are connected here to this class's own
    // slots, so that they can still be placed by layOut below.
    auto* lost = toolButton("ToolButton2", QStringLiteral("丢失处理"), nullptr);
    connect(lost, &QToolButton::clicked, this, &TfrmbooklendFind::writeOff);
    auto* overdue = toolButton("ToolButton4", QStringLiteral("显示超期"), nullptr);
    connect(overdue, &QToolButton::clicked, this, &TfrmbooklendFind::showOverdue);
    auto* quit = toolButton("ToolButton8", QStringLiteral("退出操作"), nullptr);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    layOut({toolButton("ToolButton1", QStringLiteral("设置列选"), &LoanFindWindow::chooseColumns), lost,
            toolButton("ToolButton3", QStringLiteral("高级查询"), &LoanFindWindow::advancedQuery), overdue,
            toolButton("ToolButton5", QStringLiteral("显示全部"), &LoanFindWindow::showAll),
            toolButton("ToolButton6", QStringLiteral("报表打印"), &LoanFindWindow::printReport),
            toolButton("ToolButton7", QStringLiteral("导出数据"), &LoanFindWindow::exportData), quit});
    // The card-reading button is created and then hidden, so it never shows in this window.
    toolButton("SpeedButton1", QStringLiteral("读卡"), nullptr)->hide();
}

void TfrmbooklendFind::openFromMenu() {
    windows::open<TfrmbooklendFind>({}, [](TfrmbooklendFind* w) { w->setWindowTitle(kCaption); });
}

void TfrmbooklendFind::openToday() {
    windows::open<TfrmbooklendFind>({}, [](TfrmbooklendFind* w) {
        const Day today = Day::today();
        // Today's loans are ordered by reader, and the title then carries the date so that it
        // differs from the menu caption.
        w->run(loanquery::lentOn(today), loanquerystore::Order::ByReader);
        w->setWindowTitle(QStringLiteral("【") + today.toString() + QStringLiteral("】 借出图书"));
    });
}

void TfrmbooklendFind::openForReader(const QString& readerNumber) {
    windows::open<TfrmbooklendFind>({}, [&readerNumber](TfrmbooklendFind* w) {
        w->setWindowTitle(kCaption);
        w->readerNumberBox()->setText(readerNumber);
        w->search();
    });
}

void TfrmbooklendFind::openForBook(const QString& bookNumber) {
    windows::open<TfrmbooklendFind>({}, [&bookNumber](TfrmbooklendFind* w) {
        w->setWindowTitle(kCaption);
        w->bookNumberBox()->setText(bookNumber);
        w->searchBookNumber();
    });
}

// Only an all-blank entry is refused; the untrimmed text is what goes to the query.
bool TfrmbooklendFind::searchBookNumber() {
    if (bookNumberBox()->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号！"), this);
        bookNumberBox()->setFocus();
        return false;
    }
    return run(loanquery::bookNumberIs(bookNumberBox()->text()));
}

void TfrmbooklendFind::showOverdue() {
    // The overdue range is worked out from today's date, so the same button lists different rows
    // on different days; the rows are ordered by reader.
    run(loanquery::dueClauses(loanquery::dueRange(loanquery::DueList::Overdue, Day::today())),
        loanquerystore::Order::ByReader);
}

void TfrmbooklendFind::writeOff() {
    // After a saved write-off the window shows every loan again.
    if (lostloan::writeOff(this, *rows())) showAll();
}
