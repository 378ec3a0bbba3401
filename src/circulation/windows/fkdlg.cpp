/*
 * Builds the lost-fine register: an editable grid over a DataSet with count and sum footers, a
 * tool bar and three quick searches. Every listing goes through open, which binds the data set to
 * the session connection and has the return store fill it for one FineSearch, inside
 * counterpanel::guarded. FormShow clears the search boxes, sets both dates to today and lists
 * everything newest first. Adding goes through the add-fine window and relists all fines when that
 * window reports Ok; deleting removes a row through the data set after a confirmation.
 */
#include "circulation/windows/fkdlg.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/addfkDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/yulan2Dlg.h"

using ui::named;

using returnstore::FineSearch;

Tfrmfk::Tfrmfk(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmfk"));
    setWindowTitle(QStringLiteral("丢失罚款管理"));
    resize(1000, 600);
    fines_ = new DataSet(this);
    grid_ = named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(fines_);
    grid_->setColumns({"读者编号", "读者姓名", "读者性别", "读者类型", "罚款金额", "书籍名称", "罚款日期", "备注"});
    grid_->setEditable(true);
    grid_->setFooterText("读者编号", QStringLiteral("合计"));
    // Footer: 合计 under the number column, the row count under the name column and the fine sum
    // with two decimals.
    grid_->setFooterCount("读者姓名");
    grid_->setFooterSum("罚款金额", 2);
    // Rows with an odd record number (the first, the third, ...) on $FEFBE9.
    grid_->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    grid_->setAlternatingRowColors(true);

    auto* bar = new QHBoxLayout;
    // Creates a named tool button wired to a member slot; used both for the tool bar and for the
    // three search buttons.
    auto button = [&](const char* name, const QString& text, void (Tfrmfk::*slot)()) {
        auto* b = named<QToolButton>(this, name, text);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto tool = [&](const char* name, const QString& text, void (Tfrmfk::*slot)()) {
        bar->addWidget(button(name, text, slot));
    };
    tool("ToolButton1", QStringLiteral("添加(F3)"), &Tfrmfk::ToolButton1Click);
    tool("ToolButton2", QStringLiteral("删除(F6)"), &Tfrmfk::ToolButton2Click);
    tool("ToolButton3", QStringLiteral("显示全部"), &Tfrmfk::ToolButton3Click);
    tool("ToolButton4", QStringLiteral("报表打印"), &Tfrmfk::ToolButton4Click);
    tool("ToolButton5", QStringLiteral("导出数据"), &Tfrmfk::ToolButton5Click);
    // Built apart from tool because it closes the dialog through QDialog::reject, which is not a
    // Tfrmfk slot.
    auto* quit = named<QToolButton>(this, "ToolButton6", QStringLiteral("退出操作"));
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(quit);
    bar->addStretch();

    numberSearch_ = named<QLineEdit>(this, "Edit1");
    nameSearch_ = named<QLineEdit>(this, "Edit2");
    from_ = counterpanel::dayBox(this, "DateTimePicker1");
    to_ = counterpanel::dayBox(this, "DateTimePicker2");
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>")));
    search->addWidget(new QLabel(QStringLiteral("编号")));
    search->addWidget(numberSearch_);
    search->addWidget(button("SpeedButton1", QStringLiteral("查询"), &Tfrmfk::searchByNumber));
    search->addWidget(new QLabel(QStringLiteral("读者姓名")));
    search->addWidget(nameSearch_);
    search->addWidget(button("SpeedButton2", QStringLiteral("查询"), &Tfrmfk::searchByName));
    search->addWidget(new QLabel(QStringLiteral("罚款时间：")));
    search->addWidget(from_);
    search->addWidget(new QLabel(QStringLiteral("到")));
    search->addWidget(to_);
    search->addWidget(button("SpeedButton3", QStringLiteral("查询"), &Tfrmfk::searchByDates));
    search->addStretch();

    // Enter in a search box runs the same search as its button; the date range has no Enter
    // shortcut.
    connect(numberSearch_, &QLineEdit::returnPressed, this, &Tfrmfk::searchByNumber);
    connect(nameSearch_, &QLineEdit::returnPressed, this, &Tfrmfk::searchByName);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(search);
    main->addWidget(grid_, 1);
}

void Tfrmfk::FormShow() {
    numberSearch_->clear();
    nameSearch_->clear();
    from_->setDate(Day::today().date());
    to_->setDate(Day::today().date());
    ToolButton3Click();
}

void Tfrmfk::open(const FineSearch& search) {
    counterpanel::guarded(this, [&] {
        // Set on every search, so the data set always uses the session's current connection.
        fines_->setConnection(&app::session().connection());
        returnstore::openFines(*fines_, search);
    });
}

// Only the field of the chosen kind is filled and the rest stay empty; a name search, for example,
// carries no dates.
void Tfrmfk::searchByNumber() { open({FineSearch::By::ReaderNumber, numberSearch_->text(), {}, {}}); }

void Tfrmfk::searchByName() { open({FineSearch::By::NamePart, nameSearch_->text(), {}, {}}); }

void Tfrmfk::searchByDates() { open({FineSearch::By::Dates, {}, Day(from_->date()), Day(to_->date())}); }

void Tfrmfk::ToolButton1Click() {
    // resetEntry runs on the add window as it is opened, so each addition starts from an empty
    // entry.
    TfrmAddFk* w = windows::open<TfrmAddFk>({}, [](TfrmAddFk* d) { d->resetEntry(); });
    // Relists with By::All, not the NewestFirst search of 显示全部; a cancelled addition leaves the
    // list as it was.
    if (w->Ok) open({FineSearch::By::All, {}, {}, {}});
}

void Tfrmfk::ToolButton2Click() {
    // With an empty list there is nothing to delete, so no question is asked.
    if (fines_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除？"), this)) return;
    // Failures of the removal are handled by guarded, in the same way as for the searches.
    counterpanel::guarded(this, [&] { fines_->remove(); });
}

void Tfrmfk::ToolButton3Click() { open({FineSearch::By::NewestFirst, {}, {}, {}}); }
void Tfrmfk::ToolButton4Click() { printGrid(grid_, QStringLiteral("丢失罚款报表"), this); }
void Tfrmfk::ToolButton5Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
