#include "circulation/windows/fkdlg.h"

#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/CounterPanel.h"
#include "circulation/windows/addfkDlg.h"
#include "core/DataSet.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/yulan2Dlg.h"

using ui::named;

namespace {
const QString kTable = QStringLiteral("丢失罚款");
const QString kNewestFirst = QStringLiteral("[罚款日期] desc");
}  // namespace

Tfrmfk::Tfrmfk(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmfk"));
    setWindowTitle(QStringLiteral("丢失罚款管理"));
    resize(1000, 600);
    fines = new DataSet(&dm->ADOConnection1, this);
    grid = named<ListGrid>(this, "DBGridEh1");
    grid->setDataSet(fines);
    grid->setColumns({"读者编号", "读者姓名", "读者性别", "读者类型", "罚款金额", "书籍名称", "罚款日期", "备注"});
    grid->setEditable(true);
    grid->setFooterText("读者编号", QStringLiteral("合计"));
    grid->setFooterCount("读者姓名");
    grid->setFooterSum("罚款金额", 2);
    // Rows with an odd record number (the first, the third, ...) on $FEFBE9.
    grid->setStyleSheet(QStringLiteral("QTableView { background-color: #e9fbfe; alternate-background-color: #ffffff; }"));
    grid->setAlternatingRowColors(true);

    auto* bar = new QHBoxLayout;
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
    auto* quit = named<QToolButton>(this, "ToolButton6", QStringLiteral("退出操作"));
    connect(quit, &QToolButton::clicked, this, &QDialog::reject);
    bar->addWidget(quit);
    bar->addStretch();

    numberSearch = named<QLineEdit>(this, "Edit1");
    nameSearch = named<QLineEdit>(this, "Edit2");
    from = named<QDateEdit>(this, "DateTimePicker1");
    to = named<QDateEdit>(this, "DateTimePicker2");
    for (QDateEdit* d : {from, to}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("快速查询=>")));
    search->addWidget(new QLabel(QStringLiteral("编号")));
    search->addWidget(numberSearch);
    search->addWidget(button("SpeedButton1", QStringLiteral("查询"), &Tfrmfk::searchByNumber));
    search->addWidget(new QLabel(QStringLiteral("读者姓名")));
    search->addWidget(nameSearch);
    search->addWidget(button("SpeedButton2", QStringLiteral("查询"), &Tfrmfk::searchByName));
    search->addWidget(new QLabel(QStringLiteral("罚款时间：")));
    search->addWidget(from);
    search->addWidget(new QLabel(QStringLiteral("到")));
    search->addWidget(to);
    search->addWidget(button("SpeedButton3", QStringLiteral("查询"), &Tfrmfk::searchByDates));
    search->addStretch();

    connect(numberSearch, &QLineEdit::returnPressed, this, &Tfrmfk::searchByNumber);
    connect(nameSearch, &QLineEdit::returnPressed, this, &Tfrmfk::searchByName);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(search);
    main->addWidget(grid, 1);
}

void Tfrmfk::FormShow() {
    numberSearch->clear();
    nameSearch->clear();
    from->setDate(QDate::currentDate());
    to->setDate(QDate::currentDate());
    ToolButton3Click();
}

void Tfrmfk::open(const QString& where, const QVariantList& params, const QString& orderBy) {
    counterpanel::guarded(this, [&] { fines->openTable(kTable, where, params, orderBy); });
}

void Tfrmfk::searchByNumber() { open(QStringLiteral("[读者编号]=?"), {numberSearch->text()}); }

void Tfrmfk::searchByName() {
    open(QStringLiteral("[读者姓名] like ?"), {QLatin1Char('%') + nameSearch->text() + QLatin1Char('%')});
}

void Tfrmfk::searchByDates() {
    open(QStringLiteral("[罚款日期]>=? and [罚款日期]<=?"),
         {from->date().toString(QStringLiteral("yyyy-MM-dd")), to->date().toString(QStringLiteral("yyyy-MM-dd"))});
}

void Tfrmfk::ToolButton1Click() {
    TfrmAddFk* w = windows::open<TfrmAddFk>({}, [](TfrmAddFk* d) { d->resetEntry(); });
    if (w->Ok) open();
}

void Tfrmfk::ToolButton2Click() {
    if (fines->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除？"), this)) return;
    counterpanel::guarded(this, [&] { fines->remove(); });
}

void Tfrmfk::ToolButton3Click() { open({}, {}, kNewestFirst); }
void Tfrmfk::ToolButton4Click() { printGrid(grid, QStringLiteral("丢失罚款报表"), this); }
void Tfrmfk::ToolButton5Click() { gridexport::exportGrid(grid, gridexport::Format::Excel, this); }
