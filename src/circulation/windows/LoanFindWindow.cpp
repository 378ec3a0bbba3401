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
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using loanquerystore::History;

LoanFindWindow::LoanFindWindow(History history, const QString& layoutName, const QString& printTitle, QWidget* parent)
    : FormDialog(parent), history_(history), layoutName_(layoutName), printTitle_(printTitle) {
    resize(1000, 640);
    ADOQuery1 = new DataSet(&dm->ADOConnection1, this);
    DBGridEh1 = ui::named<ListGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setEditable(false);
    QStringList columns = loanquerystore::fieldsOf(history);
    // The loan list's command fields are read, not shown.
    for (const char* hidden : {"联系电话", "读者性别", "身份证号", "ID", "借阅序号"}) columns.removeAll(QString::fromUtf8(hidden));
    DBGridEh1->setColumns(columns);
    DBGridEh1->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    DBGridEh1->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍编号"));
    for (const char* sum : {"书籍价格", "租金金额", "罚款金额"})
        if (columns.contains(QString::fromUtf8(sum))) DBGridEh1->setFooterSum(QString::fromUtf8(sum), 2);
    // Rows with an odd record number on $FEFBE9; the record numbers on $FDE5C3 (the grid's own).
    DBGridEh1->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    DBGridEh1->setAlternatingRowColors(true);

    auto box = [this](const char* name) {
        auto* e = ui::named<QLineEdit>(this, name);
        connect(e, &QLineEdit::returnPressed, this, &LoanFindWindow::search);
        return e;
    };
    Edit1 = box("Edit1");
    Edit2 = box("Edit2");
    Edit3 = box("Edit3");
    Edit4 = box("Edit4");
    Edit5 = box("Edit5");
    Edit6 = box("Edit6");
    auto list = [this](const char* name) {
        auto* c = ui::named<QComboBox>(this, name);
        c->setEditable(true);
        c->setMinimumWidth(120);
        connect(c, &QComboBox::activated, this, &LoanFindWindow::search);
        return c;
    };
    ComboBox1 = list("ComboBox1");
    ComboBox2 = list("ComboBox2");
    branchLabel = new QLabel(this);
    CheckBox1 = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("按借阅日期从"));
    auto date = [this](const char* name) {
        auto* d = ui::named<QDateEdit>(this, name);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return d;
    };
    DateTimePicker1 = date("DateTimePicker1");
    DateTimePicker2 = date("DateTimePicker2");
    CheckBox2 = ui::named<QCheckBox>(this, "CheckBox2", QStringLiteral("模糊查询"));
    CheckBox2->setChecked(true);
    SpeedButton5 = ui::named<QToolButton>(this, "SpeedButton5", QStringLiteral("查询"));
    connect(SpeedButton5, &QToolButton::clicked, this, &LoanFindWindow::search);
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
        {QStringLiteral("书籍编号："), Edit1}, {QStringLiteral("书籍名称："), Edit2}, {QStringLiteral("作者信息："), Edit3},
        {QStringLiteral("出 版 社："), Edit4}, {QStringLiteral("读者编号："), Edit5}, {QStringLiteral("读者姓名："), Edit6},
    };
    for (int i = 0; i < boxes.size(); ++i) {
        panel->addWidget(label(boxes[i].first), i / 4, (i % 4) * 2);
        panel->addWidget(boxes[i].second, i / 4, (i % 4) * 2 + 1);
    }
    panel->addWidget(label(QStringLiteral("读者类型：")), 1, 4);
    panel->addWidget(ComboBox1, 1, 5);
    panel->addWidget(branchLabel, 1, 6);
    panel->addWidget(ComboBox2, 1, 7);
    auto* range = new QHBoxLayout;
    range->addWidget(CheckBox1);
    range->addWidget(DateTimePicker1);
    range->addWidget(label(QStringLiteral("到：")));
    range->addWidget(DateTimePicker2);
    range->addSpacing(16);
    range->addWidget(CheckBox2);
    range->addStretch();
    range->addWidget(SpeedButton5);
    panel->addLayout(range, 2, 0, 1, 8);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(panel);
    main->addWidget(DBGridEh1, 1);
}

void LoanFindWindow::FormShow() {
    const QString branch = app::settings()->BranchGroupLabel;
    DBGridEh1->setTitle(QStringLiteral("单位部门"), branch);
    branchLabel->setText(branch + QStringLiteral("："));
    // The grid's columns stand once it holds a result: the first show opens an empty one.
    if (!ADOQuery1->isActive()) run({QStringLiteral(" and 1=0"), {}});
    DBGridEh1->loadLayout(layoutName_);
    auto refill = [this](QComboBox* box, const QStringList& values) {
        box->clear();
        box->addItems(values);
        box->setCurrentIndex(-1);
        box->setEditText({});
    };
    try {
        refill(ComboBox1, readertypestore::names(dm->ADOConnection1, true));
        refill(ComboBox2, readertypestore::departmentsByName(dm->ADOConnection1));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
}

loanquery::Filter LoanFindWindow::filter() const {
    loanquery::Filter f;
    f.bookNumber = Edit1->text();
    f.title = Edit2->text();
    f.author = Edit3->text();
    f.publisher = Edit4->text();
    f.readerNumber = Edit5->text();
    f.readerName = Edit6->text();
    f.readerType = ComboBox1->currentText();
    f.department = ComboBox2->currentText();
    f.fuzzy = CheckBox2->isChecked();
    f.dateRange = CheckBox1->isChecked();
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    return f;
}

bool LoanFindWindow::run(const loanquery::Clauses& clauses, loanquerystore::Order order, const QStringList& fields) {
    try {
        loanquerystore::open(*ADOQuery1, history_, fields.isEmpty() ? selectFields() : fields, clauses, order);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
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
    run({QStringLiteral(" and ") + f->Condition.sql, f->Condition.params});
}

void LoanFindWindow::chooseColumns() { ::chooseColumns(DBGridEh1, layoutName_); }

void LoanFindWindow::printReport() { printGrid(DBGridEh1, printTitle_, this); }

void LoanFindWindow::exportData() { gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this); }
