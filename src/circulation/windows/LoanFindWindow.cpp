/*
 * Builds and runs the window that loan queries and return histories share. The constructor makes
 * the data set that reads in steps, a change follower that reads it again, and the grid with its
 * titles and footer; then, by Panel, it wires either the two quick-search boxes or the filter
 * panel's boxes and lists to the searches. Every search ends in run, which opens the history's
 * join on the session's connection, points the follower at that connection and tells it a fresh
 * list is shown. FormShow opens an empty result on the first show so the grid has columns, then
 * refills the filter lists and dates.
 */
#include "circulation/windows/LoanFindWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/storage/ReaderTypeStore.h"
#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/DeskWindows.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ChangeFollower.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/RowsToEnd.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using loanquerystore::History;

LoanFindWindow::LoanFindWindow(History history, const QString& layoutName, const QString& printTitle, QWidget* parent,
                               const counter::ItemKind& kind, Panel panel)
    : FormDialog(parent), history_(history), kind_(kind), panel_(panel), layoutName_(layoutName), printTitle_(printTitle) {
    resize(1000, 640);
    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    // A common part of a title finds tens of thousands of loans: the first screenful shows at
    // once and the rest comes in steps between the librarian's events; the footer's count and
    // sums follow the rows as they come.
    rows_->setReadInSteps(kFirstRows);
    connect(rows_, &DataSet::readFailed, this, [this](const QString& message) { msg::error(message, this); });
    // The follower keeps loan changes only; a return history reacts only to removals, because a
    // loan ending is what adds a return row. The history is captured by value, so the filter does
    // not depend on this.
    follower_ = new ChangeFollower(
        this,
        [history](const changes::Change& c) {
            // Loans lent, renewed or ended change the loan list; a return history grows when loans end.
            return c.kind == changes::Kind::Loan && (history == History::Loans || c.action == changes::Action::Removed);
        },
        ChangeFollower::rereading(rows_, this), ChangeFollower::Pace::OncePerEvent);
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setEditable(false);
    // With no fields, the grid's columns become every field of the history except the command
    // fields.
    leaveOutColumns({});
    const QStringList columns = loanquerystore::fieldsOf(history, kind);
    // Only a history that has 当前本数 gets that column captioned 卷册号.
    if (columns.contains(QStringLiteral("当前本数"))) grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
    grid_->setFooterCount(kind.numberColumn);
    // A two-decimal sum is set only for those of the price, rent and fine fields that the history
    // has; a field it lacks gets no footer.
    for (const QString& sum : {kind.priceColumn, QStringLiteral("租金金额"), QStringLiteral("罚款金额")})
        if (columns.contains(sum)) grid_->setFooterSum(sum, 2);
    // Rows with an odd record number on $FEFBE9; the record numbers on $FDE5C3 (the grid's own).
    grid_->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    grid_->setAlternatingRowColors(true);

    // With Panel::None the constructor stops here, so every box pointer stays null and only the
    // run-based lists fill the grid.
    if (panel == Panel::None) return;
    // The quick search makes only two boxes, each searching on Enter by its own field alone; the
    // filter boxes stay null, and filter() returns early for this panel.
    if (panel == Panel::QuickSearch) {
        bookNumber_ = ui::named<QLineEdit>(this, "Edit1");
        readerNumber_ = ui::named<QLineEdit>(this, "Edit2");
        connect(bookNumber_, &QLineEdit::returnPressed, this, &LoanFindWindow::searchItemNumber);
        connect(readerNumber_, &QLineEdit::returnPressed, this, &LoanFindWindow::searchReaderNumber);
        return;
    }
    // In the filter panel, Enter in any of the six boxes runs the combined search.
    auto box = [this](const char* name) {
        auto* e = ui::named<QLineEdit>(this, name);
        connect(e, &QLineEdit::returnPressed, this, &LoanFindWindow::search);
        return e;
    };
    bookNumber_ = box("Edit1");
    title_ = box("Edit2");
    author_ = box("Edit3");
    publisher_ = box("Edit4");
    readerNumber_ = box("Edit5");
    readerName_ = box("Edit6");
    // The lists are editable so a value missing from them can be typed; choosing an entry runs the
    // search at once.
    auto list = [this](const char* name) {
        auto* c = ui::named<QComboBox>(this, name);
        c->setEditable(true);
        c->setMinimumWidth(120);
        connect(c, &QComboBox::activated, this, &LoanFindWindow::search);
        return c;
    };
    readerType_ = list("ComboBox1");
    department_ = list("ComboBox2");
    departmentLabel_ = new QLabel(this);
    dateRange_ = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("按借阅日期从"));
    from_ = counterpanel::dayBox(this, "DateTimePicker1");
    to_ = counterpanel::dayBox(this, "DateTimePicker2");
    fuzzy_ = ui::named<QCheckBox>(this, "CheckBox2", QStringLiteral("模糊查询"));
    // Fuzzy matching is on until the librarian clears it.
    fuzzy_->setChecked(true);
    searchButton_ = ui::named<QToolButton>(this, "SpeedButton5", QStringLiteral("查询"));
    connect(searchButton_, &QToolButton::clicked, this, &LoanFindWindow::search);
}

// Starts from the history's full field list on each call, so calls do not add up: a later call
// with fewer fields shows again what an earlier one hid.
void LoanFindWindow::leaveOutColumns(const QStringList& fields) {
    QStringList columns = loanquerystore::fieldsOf(history_, kind_);
    // The loan list's command fields are read, not shown.
    for (const QString& hidden : loanquerystore::commandFields() + fields) columns.removeAll(hidden);
    grid_->setColumns(columns);
}

// A null slot leaves the button named but unconnected, for the caller to wire.
QToolButton* LoanFindWindow::toolButton(const char* name, const QString& text, void (LoanFindWindow::*slot)()) {
    auto* b = ui::named<QToolButton>(this, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (slot) connect(b, &QToolButton::clicked, this, slot);
    return b;
}

// Only the Filter and QuickSearch panels add a row; with None the bar is followed by the grid,
// whose stretch factor of 1 gives it the spare height.
void LoanFindWindow::layOut(const QList<QToolButton*>& tools) {
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : tools) bar->addWidget(b);
    bar->addStretch();
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    if (panel_ == Panel::Filter) main->addLayout(filterPanel());
    if (panel_ == Panel::QuickSearch) main->addLayout(quickSearchPanel());
    main->addWidget(grid_, 1);
}

QLayout* LoanFindWindow::filterPanel() {
    auto* panel = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    const QList<QPair<QString, QLineEdit*>> boxes = {
        {QStringLiteral("书籍编号："), bookNumber_}, {QStringLiteral("书籍名称："), title_}, {QStringLiteral("作者信息："), author_},
        {QStringLiteral("出 版 社："), publisher_}, {QStringLiteral("读者编号："), readerNumber_}, {QStringLiteral("读者姓名："), readerName_},
    };
    // Four boxes to a row, each taking a label column and a box column: boxes 0–3 fill row 0
    // columns 0–7, and 读者编号 (i = 4) and 读者姓名 (i = 5) land in row 1 columns 0–3, which leaves
    // columns 4–7 of row 1 for the two lists below.
    for (int i = 0; i < boxes.size(); ++i) {
        panel->addWidget(label(boxes[i].first), i / 4, (i % 4) * 2);
        panel->addWidget(boxes[i].second, i / 4, (i % 4) * 2 + 1);
    }
    panel->addWidget(label(QStringLiteral("读者类型：")), 1, 4);
    panel->addWidget(readerType_, 1, 5);
    panel->addWidget(departmentLabel_, 1, 6);
    panel->addWidget(department_, 1, 7);
    auto* range = new QHBoxLayout;
    range->addWidget(dateRange_);
    range->addWidget(from_);
    range->addWidget(label(QStringLiteral("到：")));
    range->addWidget(to_);
    range->addSpacing(16);
    range->addWidget(fuzzy_);
    range->addStretch();
    range->addWidget(searchButton_);
    // The date range row spans all eight columns of row 2.
    panel->addLayout(range, 2, 0, 1, 8);
    return panel;
}

QLayout* LoanFindWindow::quickSearchPanel() {
    auto* row = new QHBoxLayout;
    // The slot is taken as auto because the two search slots return bool, which the clicked signal
    // simply ignores.
    auto search = [this](const char* name, auto slot) {
        auto* b = ui::named<QToolButton>(this, name, QStringLiteral("查询"));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    row->addWidget(new QLabel(QStringLiteral("快速查询=>"), this));
    row->addWidget(new QLabel(kind_.numberColumn + QStringLiteral("："), this));
    row->addWidget(bookNumber_);
    row->addWidget(search("SpeedButton1", &LoanFindWindow::searchItemNumber));
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("读者编号："), this));
    row->addWidget(readerNumber_);
    row->addWidget(search("SpeedButton2", &LoanFindWindow::searchReaderNumber));
    row->addWidget(dlgkit::button("BitBtn6", QStringLiteral("读卡"), this, &LoanFindWindow::readCard));
    row->addStretch();
    return row;
}

// The branch label is read on each show, so a changed setting reaches both the grid's column title
// and the department caption.
void LoanFindWindow::FormShow() {
    const QString branch = app::settings()->BranchGroupLabel;
    grid_->setTitle(QStringLiteral("单位部门"), branch);
    // The grid's columns stand once it holds a result: the first show opens an empty one.
    if (!rows_->isActive()) run(loanquery::noRows());
    // The saved layout is applied after run, once the columns it names exist.
    if (!layoutName_.isEmpty()) grid_->loadLayout(layoutName_);
    // The quick search clears both boxes and starts at the item number; both non-filter panels
    // then tell the follower the window is shown.
    if (panel_ != Panel::Filter) {
        if (panel_ == Panel::QuickSearch) {
            bookNumber_->clear();
            readerNumber_->clear();
            bookNumber_->setFocus();
        }
        follower_->shown();
        return;
    }
    departmentLabel_->setText(branch + QStringLiteral("："));
    // The index −1 and empty edit text leave no reader type or department chosen; otherwise the
    // first item added would become currentText and narrow every search.
    auto refill = [this](QComboBox* box, const QStringList& values) {
        box->clear();
        box->addItems(values);
        box->setCurrentIndex(-1);
        box->setEditText({});
    };
    // A database failure is reported and the window still shows, with the dates set.
    try {
        const Connection& c = app::session().connection();
        refill(readerType_, readertypestore::names(c, true));
        refill(department_, readertypestore::departmentsByName(c));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // Both ends of the date range start at today, whether or not the range is ticked.
    from_->setDate(Day::today().date());
    to_->setDate(Day::today().date());
    follower_->shown();
}

loanquery::Filter LoanFindWindow::filter() const {
    loanquery::Filter f;
    // The quick search has no filter boxes (they are null), so it returns an empty filter.
    if (panel_ == Panel::QuickSearch) return f;
    f.bookNumber = bookNumber_->text();
    f.title = title_->text();
    f.author = author_->text();
    f.publisher = publisher_->text();
    f.readerNumber = readerNumber_->text();
    f.readerName = readerName_->text();
    f.readerType = readerType_->currentText();
    f.department = department_->currentText();
    f.fuzzy = fuzzy_->isChecked();
    f.dateRange = dateRange_->isChecked();
    f.from = Day(from_->date());
    f.to = Day(to_->date());
    return f;
}

// Empty fields fall back to selectFields(). On a DbError the follower is left as it was and false
// is returned; on success the follower watches the data set's connection and learns a new list is
// shown.
bool LoanFindWindow::run(const loanquery::Clauses& clauses, loanquerystore::Order order, const QStringList& fields) {
    try {
        rows_->setConnection(&app::session().connection());
        loanquerystore::open(*rows_, history_, fields.isEmpty() ? selectFields() : fields, clauses, order, kind_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    follower_->follow(*rows_->connection());
    follower_->listed();
    return true;
}

void LoanFindWindow::search() {
    loanquery::Clauses clauses;
    try {
        // Building the clauses may read the database, so it sits in its own try.
        clauses = loanquerystore::filterClauses(app::session().connection(), filter(), history_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Empty clauses mean nothing was asked; no query runs and the current list stays.
    if (clauses.isEmpty()) {
        msg::info(QStringLiteral("请输入查询条件！"), this);
        return;
    }
    run(clauses);
}

bool LoanFindWindow::searchItemNumber() {
    // Only the trimmed text is checked, but the untrimmed text is searched: " 123" passes the
    // check and is looked up with its space.
    if (bookNumber_->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号！"), this);
        bookNumber_->setFocus();
        return false;
    }
    return run(loanquery::itemNumberIs(bookNumber_->text(), kind_));
}

bool LoanFindWindow::searchReaderNumber() {
    if (readerNumber_->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入读者编号！"), this);
        readerNumber_->setFocus();
        return false;
    }
    return run(loanquery::readerNumberIs(readerNumber_->text()));
}

void LoanFindWindow::readCard() {
    const std::optional<QString> read = deskwindows::readCardReader(this);
    // No number read leaves the box and the list as they were.
    if (!read) return;
    readerNumber_->setText(*read);
    searchReaderNumber();
}

void LoanFindWindow::showOverdue() {
    // The due range is computed from today, and the list is ordered by reader.
    run(loanquery::dueClauses(loanquery::dueRange(loanquery::DueList::Overdue, Day::today()), kind_),
        loanquerystore::Order::ByReader);
}

// No clauses: the whole history, by reader.
void LoanFindWindow::showAll() { run({}, loanquerystore::Order::ByReader); }

void LoanFindWindow::advancedQuery() {
    // The condition builder is offered three tables: the kind's item table, 读者资料 and the history's
    // own table.
    const QString tables = kind_.itemTable + QStringLiteral(",读者资料,") + loanquerystore::tableOf(history_, kind_);
    auto* f = windows::open<TfrmFindTy>({}, [&tables](TfrmFindTy* w) { w->TableName = tables; });
    // A cancelled builder or an empty condition runs nothing, so the current list stays.
    if (!f->Ok || f->Condition.isEmpty()) return;
    run(loanquery::builderCondition(f->Condition));
}

void LoanFindWindow::chooseColumns() { ::chooseColumns(grid_, layoutName_); }

void LoanFindWindow::printReport() {
    // The rest of the result is read first; when that read returns false nothing is printed.
    if (rowstoend::read(*rows_, this, rowstoend::Purpose::Print)) printGrid(grid_, printTitle_, this);
}

void LoanFindWindow::exportData() {
    // As with printing, the export happens only after every row has been read.
    if (rowstoend::read(*rows_, this, rowstoend::Purpose::Export)) gridexport::exportGrid(grid_, gridexport::Format::Excel, this);
}
