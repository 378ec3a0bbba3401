/*
 * Defines the periodical loan and return history windows and the overdue list, each a
 * LoanFindWindow on the periodical kind with its own tool row. PeriodicalHistoryWindow builds the
 * shared tool row for the two searchable windows, and the subclasses add their names, captions and
 * hidden columns. The static openers go through openAs, which captions and maximises the window.
 * The today variants run a query for today's date and retitle the window. TfrmshowqkCq has no
 * search panel and relists overdue loans every time it is shown.
 */
#include "serials/windows/qikanlendFindDlg.h"

#include <QToolButton>

#include "core/Day.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"

using loanquerystore::History;

namespace {

const QString kLendCaption = QStringLiteral("期刊借阅查询");
const QString kReturnCaption = QStringLiteral("期刊归还查询");

// Opens the window of `W` maximised under `caption`, after `prepare`.
template <typename W>
void openAs(const QString& caption, const std::function<void(W*)>& prepare = {}) {
    // The caption is set before prepare runs, so prepare can replace it, as both today openers do.
    windows::open<W>({}, [&](W* w) {
        w->setWindowTitle(caption);
        if (prepare) prepare(w);
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    });
}

}  // namespace

PeriodicalHistoryWindow::PeriodicalHistoryWindow(History history, const QString& layoutName, const QString& printTitle,
                                                 QWidget* parent)
    : LoanFindWindow(history, layoutName, printTitle, parent, counter::periodicals(), Panel::QuickSearch) {
    QList<QToolButton*> tools = {toolButton("SpeedButton13", QStringLiteral("设置列选"), &LoanFindWindow::chooseColumns),
                                 toolButton("SpeedButton19", QStringLiteral("高级查询"), &LoanFindWindow::advancedQuery)};
    // Overdue listing applies only to the loans history, so the returns window gets no 显示超期
    // button.
    if (history == History::Loans) tools << toolButton("SpeedButton3", QStringLiteral("显示超期"), &LoanFindWindow::showOverdue);
    // Created with no slot, so it is wired to reject() by hand on the next line.
    auto* quit = toolButton("SpeedButton25", QStringLiteral("退出操作"), nullptr);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    // Order on screen: the history-specific tools first, then show all, print, export and quit
    // last.
    layOut(tools + QList<QToolButton*>{toolButton("SpeedButton20", QStringLiteral("显示全部"), &LoanFindWindow::showAll),
                                       toolButton("SpeedButton23", QStringLiteral("报表打印"), &LoanFindWindow::printReport),
                                       toolButton("SpeedButton24", QStringLiteral("导出数据"), &LoanFindWindow::exportData), quit});
}

Tfrmqikanlendfind::Tfrmqikanlendfind(QWidget* parent)
    : PeriodicalHistoryWindow(History::Loans, QStringLiteral("qkLendfind"), QStringLiteral("期刊借阅报表"), parent) {
    setObjectName(QStringLiteral("frmqikanlendfind"));
    setWindowTitle(kLendCaption);
    // Only the loans window hides 期刊刊期; the returns window keeps every column.
    leaveOutColumns({QStringLiteral("期刊刊期")});
}

void Tfrmqikanlendfind::openFromMenu() { openAs<Tfrmqikanlendfind>(kLendCaption); }

void Tfrmqikanlendfind::openToday() {
    openAs<Tfrmqikanlendfind>(kLendCaption, [](Tfrmqikanlendfind* w) {
        const Day today = Day::today();
        // Lists today's loans ordered by reader, then replaces the caption with one that names
        // today's date.
        w->run(loanquery::lentOn(today, counter::periodicals()), loanquerystore::Order::ByReader);
        w->setWindowTitle(QStringLiteral("【") + today.toString() + QStringLiteral("】 借出期刊"));
    });
}

Tfrmqikanreturnfind::Tfrmqikanreturnfind(QWidget* parent)
    : PeriodicalHistoryWindow(History::Returns, QStringLiteral("qkReturnfind"), QStringLiteral("期刊归还报表"), parent) {
    setObjectName(QStringLiteral("frmqikanreturnfind"));
    setWindowTitle(kReturnCaption);
}

void Tfrmqikanreturnfind::openFromMenu() { openAs<Tfrmqikanreturnfind>(kReturnCaption); }

void Tfrmqikanreturnfind::openToday() {
    openAs<Tfrmqikanreturnfind>(kReturnCaption, [](Tfrmqikanreturnfind* w) {
        const Day today = Day::today();
        w->run(loanquery::returnedOn(today, counter::periodicals()), loanquerystore::Order::ByReader);
        w->setWindowTitle(QStringLiteral("【") + today.toString() + QStringLiteral("】 归还期刊"));
    });
}

TfrmshowqkCq::TfrmshowqkCq(QWidget* parent)
    : LoanFindWindow(History::Loans, {}, QStringLiteral(" 期刊借阅超期报表"), parent, counter::periodicals(), Panel::None) {
    setObjectName(QStringLiteral("frmshowqkCq"));
    setWindowTitle(QStringLiteral("期刊未还超期查询"));
    leaveOutColumns({QStringLiteral("期刊刊次")});
    auto* quit = toolButton("SpeedButton25", QStringLiteral("退出操作"), nullptr);
    // Quit calls close() here, where the history windows call reject().
    connect(quit, &QToolButton::clicked, this, &QDialog::close);
    layOut({toolButton("SpeedButton23", QStringLiteral("报表打印"), &LoanFindWindow::printReport),
            toolButton("SpeedButton24", QStringLiteral("导出数据"), &LoanFindWindow::exportData), quit});
}

void TfrmshowqkCq::openOverdue() { windows::open<TfrmshowqkCq>({windows::Show::Modeless}); }

void TfrmshowqkCq::FormShow() {
    // The base show runs first; showOverdue then relists, so every appearance shows current data.
    LoanFindWindow::FormShow();
    // Every show lists the overdue loans afresh.
    showOverdue();
}
