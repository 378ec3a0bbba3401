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
#include "circulation/windows/ChangeFollower.h"
#include "circulation/windows/CounterPanel.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using loanquerystore::History;

LoanFindWindow::LoanFindWindow(History history, const QString& layoutName, const QString& printTitle, QWidget* parent)
    : FormDialog(parent), history_(history), layoutName_(layoutName), printTitle_(printTitle) {
    resize(1000, 640);
    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    follower_ = new ChangeFollower(this, rows_, [history](const changes::Change& c) {
        // Loans lent, renewed or ended change the loan list; a return history grows when loans end.
        return c.kind == changes::Kind::Loan && (history == History::Loans || c.action == changes::Action::Removed);
    });
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setEditable(false);
    QStringList columns = loanquerystore::fieldsOf(history);
    // The loan list's command fields are read, not shown.
    for (const char* hidden : {"联系电话", "读者性别", "身份证号", "ID", "借阅序号"}) columns.removeAll(QString::fromUtf8(hidden));
    grid_->setColumns(columns);
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("书籍编号"));
    for (const char* sum : {"书籍价格", "租金金额", "罚款金额"})
        if (columns.contains(QString::fromUtf8(sum))) grid_->setFooterSum(QString::fromUtf8(sum), 2);
    // Rows with an odd record number on $FEFBE9; the record numbers on $FDE5C3 (the grid's own).
    grid_->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    grid_->setAlternatingRowColors(true);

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
    fuzzy_->setChecked(true);
    searchButton_ = ui::named<QToolButton>(this, "SpeedButton5", QStringLiteral("查询"));
    connect(searchButton_, &QToolButton::clicked, this, &LoanFindWindow::search);
}

QToolButton* LoanFindWindow::toolButton(const char* name, const QString& text, void (LoanFindWindow::*slot)()) {
    auto* b = ui::named<QToolButton>(this, name, text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (slot) connect(b, &QToolButton::clicked, this, slot);
    return b;
}

void LoanFindWindow::layOut(const QList<QToolButton*>& tools) {
    auto* bar = new QHBoxLayout;
    for (QToolButton* b : tools) bar->addWidget(b);
    bar->addStretch();

    auto* panel = new QGridLayout;
    auto label = [this](const QString& text) { return new QLabel(text, this); };
    const QList<QPair<QString, QLineEdit*>> boxes = {
        {QStringLiteral("书籍编号："), bookNumber_}, {QStringLiteral("书籍名称："), title_}, {QStringLiteral("作者信息："), author_},
        {QStringLiteral("出 版 社："), publisher_}, {QStringLiteral("读者编号："), readerNumber_}, {QStringLiteral("读者姓名："), readerName_},
    };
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
    panel->addLayout(range, 2, 0, 1, 8);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(panel);
    main->addWidget(grid_, 1);
}

void LoanFindWindow::FormShow() {
    const QString branch = app::settings()->BranchGroupLabel;
    grid_->setTitle(QStringLiteral("单位部门"), branch);
    departmentLabel_->setText(branch + QStringLiteral("："));
    // The grid's columns stand once it holds a result: the first show opens an empty one.
    if (!rows_->isActive()) run(loanquery::noRows());
    grid_->loadLayout(layoutName_);
    auto refill = [this](QComboBox* box, const QStringList& values) {
        box->clear();
        box->addItems(values);
        box->setCurrentIndex(-1);
        box->setEditText({});
    };
    try {
        const Connection& c = app::session().connection();
        refill(readerType_, readertypestore::names(c, true));
        refill(department_, readertypestore::departmentsByName(c));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    from_->setDate(Day::today().date());
    to_->setDate(Day::today().date());
    follower_->shown();
}

loanquery::Filter LoanFindWindow::filter() const {
    loanquery::Filter f;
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

bool LoanFindWindow::run(const loanquery::Clauses& clauses, loanquerystore::Order order, const QStringList& fields) {
    try {
        rows_->setConnection(&app::session().connection());
        loanquerystore::open(*rows_, history_, fields.isEmpty() ? selectFields() : fields, clauses, order);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    follower_->opened();
    return true;
}

void LoanFindWindow::search() {
    const loanquery::Clauses clauses = loanquery::filterClauses(filter(), loanquerystore::tableOf(history_));
    if (clauses.isEmpty()) {
        msg::info(QStringLiteral("请输入查询条件！"), this);
        return;
    }
    run(clauses);
}

void LoanFindWindow::showAll() { run({}, loanquerystore::Order::ByReader); }

void LoanFindWindow::advancedQuery() {
    const QString tables = QStringLiteral("书籍资料,读者资料,") + loanquerystore::tableOf(history_);
    auto* f = windows::open<TfrmFindTy>({}, [&tables](TfrmFindTy* w) { w->TableName = tables; });
    if (!f->Ok || f->Condition.isEmpty()) return;
    run(loanquery::builderCondition(f->Condition));
}

void LoanFindWindow::chooseColumns() { ::chooseColumns(grid_, layoutName_); }

void LoanFindWindow::printReport() { printGrid(grid_, printTitle_, this); }

void LoanFindWindow::exportData() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
