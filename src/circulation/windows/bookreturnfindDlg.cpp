#include "circulation/windows/bookreturnfindDlg.h"

#include <QDate>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "shell/ListGrid.h"
#include "shell/Windows.h"

namespace {
const QString kCaption = QStringLiteral("书籍归还查询");
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Opens the window maximised, after `prepare`.
void openMaximised(const std::function<void(Tfrmbookreturnfind*)>& prepare) {
    windows::open<Tfrmbookreturnfind>({}, [&prepare](Tfrmbookreturnfind* w) {
        prepare(w);
        if (const QScreen* s = w->screen()) w->setGeometry(s->availableGeometry());
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    });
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
        loanquery::Clauses c;
        c.add(QStringLiteral(" and [书籍归还清单].[归还日期]=?"), today());
        // Every column, whatever the select list holds.
        w->run(c, loanquerystore::Order::ByReader, loanquerystore::fieldsOf(loanquerystore::History::Returns));
        w->setWindowTitle(QStringLiteral("【") + today() + QStringLiteral("】 归还图书"));
    });
}

void Tfrmbookreturnfind::openForReader(const QString& readerNumber) {
    openMaximised([&readerNumber](Tfrmbookreturnfind* w) {
        w->setWindowTitle(kCaption);
        w->Edit5->setText(readerNumber);
        w->search();
    });
}

void Tfrmbookreturnfind::openForBook(const QString& bookNumber) {
    openMaximised([&bookNumber](Tfrmbookreturnfind* w) {
        w->setWindowTitle(kCaption);
        w->Edit1->setText(bookNumber);
        w->search();
    });
}

void Tfrmbookreturnfind::FormShow() {
    LoanFindWindow::FormShow();
    rebuildSelectList();
}

QStringList Tfrmbookreturnfind::gridFields() const {
    QStringList fields;
    for (const gridlayouts::ColumnState& c : DBGridEh1->columnStates()) fields << c.field;
    return fields;
}

void Tfrmbookreturnfind::rebuildSelectList() { selectList_ = gridFields(); }

QStringList Tfrmbookreturnfind::selectFields() const { return selectList_.isEmpty() ? gridFields() : selectList_; }
