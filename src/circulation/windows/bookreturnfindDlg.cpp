/*
 * Builds the return-history query window on LoanFindWindow, together with static openers that open
 * it modal and filling the screen before setting a title or a search. Searches select the fields
 * given by selectFields: the grid's columns as captured by rebuildSelectList at show time, or the
 * grid's current columns while that capture is empty. The today opener bypasses this by passing
 * every field of the returns history.
 */
#include "circulation/windows/bookreturnfindDlg.h"

#include <QLineEdit>
#include <QToolButton>

#include "shell/ListGrid.h"
#include "shell/Windows.h"

namespace {
const QString kCaption = QStringLiteral("书籍归还查询");

// Opens the window filling the screen, after `prepare`.
void openMaximised(const std::function<void(Tfrmbookreturnfind*)>& prepare) {
    windows::open<Tfrmbookreturnfind>({windows::Show::Modal, windows::Place::FillScreen}, prepare);
}
}  // namespace

Tfrmbookreturnfind::Tfrmbookreturnfind(QWidget* parent)
    : LoanFindWindow(loanquerystore::History::Returns, QStringLiteral("bookReturnfind"), QStringLiteral("书籍归还报表"), parent) {
    setObjectName(QStringLiteral("frmbookreturnfind"));
    setWindowTitle(kCaption);
    auto* quit = toolButton("ToolButton8", QStringLiteral("退出操作"), nullptr);
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    layOut({toolButton("ToolButton1", QStringLiteral("设置列选"), &LoanFindWindow::chooseColumns),
            toolButton("ToolButton3", QStringLiteral("高级查询"), &LoanFindWindow::advancedQuery),
            toolButton("ToolButton5", QStringLiteral("显示全部"), &LoanFindWindow::showAll),
            toolButton("ToolButton6", QStringLiteral("报表打印"), &LoanFindWindow::printReport),
            toolButton("ToolButton7", QStringLiteral("导出数据"), &LoanFindWindow::exportData), quit});
}

void Tfrmbookreturnfind::openFromMenu() {
    openMaximised([](Tfrmbookreturnfind* w) { w->setWindowTitle(kCaption); });
}

void Tfrmbookreturnfind::openToday() {
    openMaximised([](Tfrmbookreturnfind* w) {
        const Day today = Day::today();
        // Every column, whatever the select list holds.
        w->run(loanquery::returnedOn(today), loanquerystore::Order::ByReader,
               loanquerystore::fieldsOf(loanquerystore::History::Returns));
        w->setWindowTitle(QStringLiteral("【") + today.toString() + QStringLiteral("】 归还图书"));
    });
}

void Tfrmbookreturnfind::openForReader(const QString& readerNumber) {
    openMaximised([&readerNumber](Tfrmbookreturnfind* w) {
        w->setWindowTitle(kCaption);
        w->readerNumberBox()->setText(readerNumber);
        w->search();
    });
}

void Tfrmbookreturnfind::openForBook(const QString& bookNumber) {
    openMaximised([&bookNumber](Tfrmbookreturnfind* w) {
        w->setWindowTitle(kCaption);
        w->bookNumberBox()->setText(bookNumber);
        // Unlike the loan window, the book number here goes through the general search and not
        // through an exact book-number search.
        w->search();
    });
}

void Tfrmbookreturnfind::FormShow() {
    // The capture comes after the base class's show step, so it records the columns as they stand
    // after that step.
    LoanFindWindow::FormShow();
    rebuildSelectList();
}

QStringList Tfrmbookreturnfind::gridFields() const {
    QStringList fields;
    // Fields come in the order columnStates lists them, which is the order the grid shows its
    // columns.
    for (const gridlayouts::ColumnState& c : grid()->columnStates()) fields << c.field;
    return fields;
}

void Tfrmbookreturnfind::rebuildSelectList() { selectList_ = gridFields(); }

// An empty capture, for example before the first show, falls back to the grid's current columns.
QStringList Tfrmbookreturnfind::selectFields() const { return selectList_.isEmpty() ? gridFields() : selectList_; }
