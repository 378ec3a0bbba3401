/*
 * Lists the register of books handed out in a grid with footer totals, where it can be searched,
 * edited, deleted, exported and printed. Every search goes through openRows, which reopens
 * handOuts_ with a RegisterSearch and sets the grid's columns the first time it succeeds.
 * setManaging switches between a managing mode, with the hand-out and delete buttons and an
 * editable grid, and a query-only mode under another title. The hand-out button opens the 书籍发放
 * window and then reloads the whole register.
 */
#include "circulation/windows/bookFFmanDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/bookFFDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using distributionstore::RegisterSearch;

TfrmBookFFman::TfrmBookFFman(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookFFman"));
    setWindowTitle(QStringLiteral("书籍发放管理"));
    handOuts_ = new DataSet(this);
    handOuts_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(handOuts_);

    // Each tool button is flat and text-only and is connected to its slot as it is made.
    auto tool = [this](const char* name, const QString& text, void (TfrmBookFFman::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setAutoRaise(true);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    handOutButton_ = tool("ToolButton1", QStringLiteral("书籍发放"), &TfrmBookFFman::handOutClick);
    deleteButton_ = tool("ToolButton2", QStringLiteral("删除记录"), &TfrmBookFFman::deleteClick);
    batchDelete_ = ui::named<QToolButton>(this, "ToolButton3", QStringLiteral("批量删除"));  // does nothing
    batchDelete_->hide();
    // The flat buttons side by side, as on a tool bar: the row leaves room on a 1024-wide
    // screen for the frame a window manager draws around the window.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(0);
    tools->addWidget(handOutButton_);
    tools->addWidget(deleteButton_);
    tools->addWidget(batchDelete_);
    tools->addWidget(tool("ToolButton5", QStringLiteral("高级查询"), &TfrmBookFFman::findClick));
    tools->addWidget(tool("ToolButton6", QStringLiteral("显示全部"), &TfrmBookFFman::showAll));
    tools->addWidget(tool("ToolButton7", QStringLiteral("选择输出列"), &TfrmBookFFman::chooseColumns));
    tools->addWidget(tool("ToolButton8", QStringLiteral("导出数据"), &TfrmBookFFman::exportClick));
    tools->addWidget(tool("ToolButton9", QStringLiteral("报表打印"), &TfrmBookFFman::printClick));
    tools->addWidget(tool("ToolButton10", QStringLiteral("退出操作"), &TfrmBookFFman::reject));
    auto* bar = new QHBoxLayout;
    bar->addLayout(tools);
    bar->addSpacing(16);
    bookText_ = ui::named<QLineEdit>(this, "Edit1");
    readerText_ = ui::named<QLineEdit>(this, "Edit2");
    bar->addWidget(new QLabel(QStringLiteral("书籍编号或名称")));
    bar->addWidget(bookText_);
    bar->addWidget(tool("SpeedButton1", QStringLiteral("查询"), &TfrmBookFFman::bookSearch));
    bar->addWidget(new QLabel(QStringLiteral("读者编号或名称：")));
    bar->addWidget(readerText_);
    bar->addWidget(tool("SpeedButton2", QStringLiteral("查询"), &TfrmBookFFman::readerSearch));
    bar->addStretch(1);
    connect(bookText_, &QLineEdit::returnPressed, this, &TfrmBookFFman::bookSearch);
    connect(readerText_, &QLineEdit::returnPressed, this, &TfrmBookFFman::readerSearch);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(grid_, 1);
    resize(1000, 600);
}

// Off hides the hand-out and delete buttons and makes the grid read-only; on restores both. The
// title follows the mode.
void TfrmBookFFman::setManaging(bool on) {
    setWindowTitle(on ? QStringLiteral("书籍发放管理") : QStringLiteral("书籍发放查询"));
    handOutButton_->setVisible(on);
    deleteButton_->setVisible(on);
    grid_->setEditable(on);
}

void TfrmBookFFman::FormShow() {
    // Each showing starts with empty search boxes and the whole register.
    bookText_->clear();
    readerText_->clear();
    showAll();
}

// Returns true only when rows were found. A DbError shows its message and returns false before the
// columns are set.
bool TfrmBookFFman::openRows(const RegisterSearch& search) {
    try {
        handOuts_->setConnection(&app::session().connection());
        distributionstore::openRegister(*handOuts_, search);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    // Columns and footers are set only on the first successful open; later opens leave the grid's
    // columns as they are.
    if (!columnsReady_) {
        columnsReady_ = true;
        grid_->setColumns({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("书籍编号"),
                               QStringLiteral("书籍名称"), QStringLiteral("发放数量"), QStringLiteral("价值金额"),
                               QStringLiteral("发放日期"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                               QStringLiteral("书籍价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
                               QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"),
                               QStringLiteral("书籍页码"), QStringLiteral("读者类型")});
        grid_->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
        grid_->setFooterCount(QStringLiteral("读者姓名"));
        grid_->setFooterSum(QStringLiteral("发放数量"));
        // Amounts are summed with 2 decimals; the quantity sum and the row count under the name
        // use the defaults.
        grid_->setFooterSum(QStringLiteral("价值金额"), 2);
        grid_->setFooterSum(QStringLiteral("书籍价格"), 2);
    }
    // An empty result lets the search methods fall back to a looser search.
    return !handOuts_->isEmpty();
}

void TfrmBookFFman::showAll() { openRows({}); }

void TfrmBookFFman::bookSearch() {
    const QString text = bookText_->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号或书籍名称！"), this);
        bookText_->setFocus();
        return;
    }
    // An exact book number is tried first, then part of the title. For example, text "123" with no
    // book numbered 123 lists the books whose titles contain 123.
    if (!openRows({RegisterSearch::By::BookNumber, text, {}})) openRows({RegisterSearch::By::TitlePart, text, {}});
}

void TfrmBookFFman::readerSearch() {
    const QString text = readerText_->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入读者编号或读者名称！"), this);
        readerText_->setFocus();
        return;
    }
    // Part of the reader number is tried first, then part of the reader's name.
    if (!openRows({RegisterSearch::By::ReaderNumberPart, text, {}})) openRows({RegisterSearch::By::ReaderNamePart, text, {}});
}

void TfrmBookFFman::findClick() {
    auto* f = windows::instance<TfrmFind>();
    // The two amounts and the date are passed in lists of their own, apart from the other fields.
    f->setFields(QStringLiteral("书籍发放"),
                 {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                  QStringLiteral("读者类型"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("中图分类"),
                  QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期")},
                 {QStringLiteral("发放数量"), QStringLiteral("价值金额")}, {QStringLiteral("发放日期")});
    f->setWindowTitle(QStringLiteral("书籍发放查询"));
    windows::execModal(f);
    // The condition built in the search window is used only when that window was confirmed;
    // otherwise the rows stay as they were.
    if (f->Ok) openRows({RegisterSearch::By::Builder, {}, f->Condition});
}

void TfrmBookFFman::handOutClick() {
    // The register is reloaded right after the hand-out window is opened.
    windows::open<TfrmBookFF>({windows::Show::Modeless});
    showAll();
}

void TfrmBookFFman::deleteClick() {
    // Nothing happens on an empty register. remove() deletes the current row, and a DbError only
    // shows its message.
    if (handOuts_->isEmpty()) return;
    if (!msg::ask(QStringLiteral("是否确定删除当前记录？"), this)) return;
    try {
        handOuts_->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// The column chooser, the Excel export and the printed report all work on the grid as it is shown.
void TfrmBookFFman::chooseColumns() { ::chooseColumns(grid_, {}); }

void TfrmBookFFman::exportClick() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }

void TfrmBookFFman::printClick() { printGrid(grid_, QStringLiteral("书籍发放报表"), this); }
