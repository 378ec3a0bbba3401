#include "circulation/windows/bookFFmanDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "circulation/windows/bookFFDlg.h"
#include "core/DataSet.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
const QString kTable = QStringLiteral("书籍发放");
const QString kOrder = QStringLiteral("[书籍编号]");
}  // namespace

TfrmBookFFman::TfrmBookFFman(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookFFman"));
    setWindowTitle(QStringLiteral("书籍发放管理"));
    ADOQuery1 = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
    DBGridEh1 = ui::named<ListGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);

    auto tool = [this](const char* name, const QString& text, void (TfrmBookFFman::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    handOutButton = tool("ToolButton1", QStringLiteral("书籍发放"), &TfrmBookFFman::handOutClick);
    deleteButton = tool("ToolButton2", QStringLiteral("删除记录"), &TfrmBookFFman::deleteClick);
    batchDelete = ui::named<QToolButton>(this, "ToolButton3", QStringLiteral("批量删除"));  // does nothing
    batchDelete->hide();
    auto* bar = new QHBoxLayout;
    bar->addWidget(handOutButton);
    bar->addWidget(deleteButton);
    bar->addWidget(batchDelete);
    bar->addWidget(tool("ToolButton5", QStringLiteral("高级查询"), &TfrmBookFFman::findClick));
    bar->addWidget(tool("ToolButton6", QStringLiteral("显示全部"), &TfrmBookFFman::showAll));
    bar->addWidget(tool("ToolButton7", QStringLiteral("选择输出列"), &TfrmBookFFman::chooseColumns));
    bar->addWidget(tool("ToolButton8", QStringLiteral("导出数据"), &TfrmBookFFman::exportClick));
    bar->addWidget(tool("ToolButton9", QStringLiteral("报表打印"), &TfrmBookFFman::printClick));
    bar->addWidget(tool("ToolButton10", QStringLiteral("退出操作"), &TfrmBookFFman::reject));
    bar->addSpacing(16);
    bookText = ui::named<QLineEdit>(this, "Edit1");
    readerText = ui::named<QLineEdit>(this, "Edit2");
    bar->addWidget(new QLabel(QStringLiteral("书籍编号或名称")));
    bar->addWidget(bookText);
    bar->addWidget(tool("SpeedButton1", QStringLiteral("查询"), &TfrmBookFFman::bookSearch));
    bar->addWidget(new QLabel(QStringLiteral("读者编号或名称：")));
    bar->addWidget(readerText);
    bar->addWidget(tool("SpeedButton2", QStringLiteral("查询"), &TfrmBookFFman::readerSearch));
    bar->addStretch(1);
    connect(bookText, &QLineEdit::returnPressed, this, &TfrmBookFFman::bookSearch);
    connect(readerText, &QLineEdit::returnPressed, this, &TfrmBookFFman::readerSearch);

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(DBGridEh1, 1);
    resize(1000, 600);
}

void TfrmBookFFman::setManaging(bool on) {
    setWindowTitle(on ? QStringLiteral("书籍发放管理") : QStringLiteral("书籍发放查询"));
    handOutButton->setVisible(on);
    deleteButton->setVisible(on);
    DBGridEh1->setEditable(on);
}

void TfrmBookFFman::FormShow() {
    bookText->clear();
    readerText->clear();
    showAll();
}

bool TfrmBookFFman::openRows(const QString& where, const Params& params) {
    try {
        ADOQuery1->openTable(kTable, where, params, kOrder);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    if (!columnsReady_) {
        columnsReady_ = true;
        DBGridEh1->setColumns({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("书籍编号"),
                               QStringLiteral("书籍名称"), QStringLiteral("发放数量"), QStringLiteral("价值金额"),
                               QStringLiteral("发放日期"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
                               QStringLiteral("书籍价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
                               QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"),
                               QStringLiteral("书籍页码"), QStringLiteral("读者类型")});
        DBGridEh1->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
        DBGridEh1->setFooterCount(QStringLiteral("读者姓名"));
        DBGridEh1->setFooterSum(QStringLiteral("发放数量"));
        DBGridEh1->setFooterSum(QStringLiteral("价值金额"), 2);
        DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2);
    }
    return !ADOQuery1->isEmpty();
}

void TfrmBookFFman::showAll() { openRows({}, {}); }

void TfrmBookFFman::bookSearch() {
    const QString text = bookText->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号或书籍名称！"), this);
        bookText->setFocus();
        return;
    }
    if (!openRows(QStringLiteral("[书籍编号]=?"), {text}))
        openRows(QStringLiteral("[书籍名称] like ?"), {QLatin1Char('%') + text + QLatin1Char('%')});
}

void TfrmBookFFman::readerSearch() {
    const QString text = readerText->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入读者编号或读者名称！"), this);
        readerText->setFocus();
        return;
    }
    const QString like = QLatin1Char('%') + text + QLatin1Char('%');
    if (!openRows(QStringLiteral("[读者编号] like ?"), {like})) openRows(QStringLiteral("[读者姓名] like ?"), {like});
}

void TfrmBookFFman::findClick() {
    auto* f = windows::instance<TfrmFind>();
    f->setFields(kTable,
                 {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                  QStringLiteral("读者类型"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("中图分类"),
                  QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期")},
                 {QStringLiteral("发放数量"), QStringLiteral("价值金额")}, {QStringLiteral("发放日期")});
    f->setWindowTitle(QStringLiteral("书籍发放查询"));
    windows::execModal(f);
    if (f->Ok) openRows(f->Condition.sql, f->Condition.params);
}

void TfrmBookFFman::handOutClick() {
    windows::open<TfrmBookFF>({windows::Show::Modeless});
    showAll();
}

void TfrmBookFFman::deleteClick() {
    if (ADOQuery1->isEmpty()) return;
    if (!msg::ask(QStringLiteral("是否确定删除当前记录？"), this)) return;
    try {
        ADOQuery1->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmBookFFman::chooseColumns() { ::chooseColumns(DBGridEh1, {}); }

void TfrmBookFFman::exportClick() { gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this); }

void TfrmBookFFman::printClick() { printGrid(DBGridEh1, QStringLiteral("书籍发放报表"), this); }
