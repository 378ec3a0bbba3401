#include "catalogue/windows/bookZxManDlg.h"

#include <QDate>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/GridFormats.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/bookZxDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

const QString kTable = QStringLiteral("书籍注销");
const QString kByNumber = QStringLiteral("[书籍编号]");
// The columns the librarian may change in the register.
const QStringList kEditable = {QStringLiteral("注销日期"), QStringLiteral("注销原因"), QStringLiteral("备注")};

QFrame* separator() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QString numberTaken(const QString& number) {
    return QStringLiteral("书籍编号【%1】已经存在！此书不能上架！").arg(number);
}

}  // namespace

const QStringList& TfrmBookZxMan::gridColumns() {
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("注销日期"), QStringLiteral("注销原因"), QStringLiteral("备注"),     QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("书籍价格"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("密级"),     QStringLiteral("存放位置"),
        QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("借出次数"), QStringLiteral("入库时间"),
    };
    return l;
}

TfrmBookZxMan::TfrmBookZxMan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmBookZxMan"));
    setWindowTitle(QStringLiteral("书籍注销管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = ui::named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setColumns(gridColumns());
    DBGridEh1->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    DBGridEh1->setTitle(QStringLiteral("备注"), QStringLiteral("注销备注"));
    DBGridEh1->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    DBGridEh1->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍名称"));
    DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
        DBGridEh1->setFooterSum(f);
    for (const QString& f : gridColumns())
        if (!kEditable.contains(f)) DBGridEh1->dataModel()->setReadOnlyField(f);
    gridformats::apply(DBGridEh1, {{QStringLiteral("书籍价格")}, {}, {QStringLiteral("注销日期")}});

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QToolButton* b = bookpicker::pictureButton(name, text, icon, this);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(24, 24));
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        connect(b, &QToolButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    QToolButton* withdraw = tool("ToolButton1", QStringLiteral("书籍注销"), QStyle::SP_TrashIcon, &TfrmBookZxMan::ToolButton1Click);
    QFrame* afterWithdraw = separator();
    bar->addWidget(afterWithdraw);
    QToolButton* restore = tool("ToolButton2", QStringLiteral("单个上架"), QStyle::SP_ArrowUp, &TfrmBookZxMan::ToolButton2Click);
    batchButton_ = tool("ToolButton3", QStringLiteral("批量上架"), QStyle::SP_FileDialogToParent, &TfrmBookZxMan::ToolButton3Click);
    bar->addWidget(separator());
    QToolButton* remove = tool("ToolButton4", QStringLiteral("删除记录"), QStyle::SP_DialogDiscardButton, &TfrmBookZxMan::ToolButton4Click);
    QToolButton* removeAll = tool("ToolButton5", QStringLiteral("删除全部"), QStyle::SP_DialogResetButton, &TfrmBookZxMan::ToolButton5Click);
    QFrame* afterDelete = separator();
    bar->addWidget(afterDelete);
    tool("ToolButton6", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView, &TfrmBookZxMan::ToolButton6Click);
    tool("ToolButton7", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &TfrmBookZxMan::ToolButton7Click);
    bar->addWidget(separator());
    tool("ToolButton8", QStringLiteral("选择输出列"), QStyle::SP_FileDialogListView, &TfrmBookZxMan::ToolButton8Click);
    tool("ToolButton9", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, &TfrmBookZxMan::ToolButton9Click);
    tool("ToolButton10", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, &TfrmBookZxMan::ToolButton10Click);
    bar->addWidget(separator());
    tool("ToolButton11", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, &QDialog::reject);
    bar->addStretch();
    // The management commands and the separators that go with them.
    managementOnly_ = {withdraw, afterWithdraw, restore, remove, removeAll, afterDelete};

    searchText = ui::named<QLineEdit>(nullptr, "Edit1");
    searchText->setMaximumWidth(260);
    connect(searchText, &QLineEdit::returnPressed, this, &TfrmBookZxMan::SpeedButton1Click);
    QToolButton* search = bookpicker::pictureButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmBookZxMan::SpeedButton1Click);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("书籍编号或名称")));
    searchRow->addWidget(searchText);
    searchRow->addWidget(search);
    searchRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(searchRow);
    main->addWidget(DBGridEh1, 1);
}

bool TfrmBookZxMan::postPending() {
    if (!ADOQuery1->isEditing()) return true;
    return guarded([&] { ADOQuery1->post(); });
}

void TfrmBookZxMan::done(int r) {
    // A change typed into the grid is written when the window closes; one the database
    // refuses was shown and is dropped.
    if (!postPending()) ADOQuery1->cancel();
    FormDialog::done(r);
}

void TfrmBookZxMan::setManagement(bool on) {
    management_ = on;
    for (QWidget* w : managementOnly_) w->setVisible(on);
    batchButton_->setVisible(mayRestore());
    DBGridEh1->setEditable(on);
}

bool TfrmBookZxMan::mayRestore() const {
    // The query mode is open to every operator who may query; putting books back on the
    // shelf from it needs the right of withdrawals.
    return management_ || app::session().OperatorRights.has(QStringLiteral("书籍注销"));
}

void TfrmBookZxMan::FormShow() {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    searchText->clear();
    ToolButton7Click();
}

void TfrmBookZxMan::ToolButton7Click() {
    if (!postPending()) return;
    guarded([&] { ADOQuery1->openTable(kTable, {}, {}, kByNumber); });
}

void TfrmBookZxMan::SpeedButton1Click() {
    if (!postPending()) return;
    const QString text = searchText->text();  // as typed
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号或书籍名称！"), this);
        searchText->setFocus();
        return;
    }
    guarded([&] {
        ADOQuery1->openTable(kTable, QStringLiteral("[书籍编号]=?"), {text});
        if (ADOQuery1->isEmpty())
            ADOQuery1->openTable(kTable, QStringLiteral("[书籍名称] like ?"), {QLatin1Char('%') + text + QLatin1Char('%')});
    });
}

void TfrmBookZxMan::ToolButton1Click() {
    if (!postPending()) return;
    windows::open<TfrmbookZx>();
    ToolButton7Click();
}

void TfrmBookZxMan::ToolButton2Click() {
    if (!postPending() || !ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前书籍上架？"), this)) return;
    const int id = ADOQuery1->integer(QStringLiteral("ID"));
    withdrawalstore::Restored r;
    if (!guarded([&] { r = withdrawalstore::restore(dm->ADOConnection1, id, QDate::currentDate()); })) return;
    switch (r.outcome) {
    case withdrawalstore::Outcome::NumberTaken: msg::error(numberTaken(r.number), this); return;
    case withdrawalstore::Outcome::Gone:
        guarded([&] { ADOQuery1->refresh(); });
        msg::warn(QStringLiteral("此注销记录已经不存在！"), this);
        return;
    case withdrawalstore::Outcome::Restored:
        guarded([&] { ADOQuery1->refresh(); });
        msg::info(QStringLiteral("书籍上架成功！"), this);
        return;
    }
}

void TfrmBookZxMan::ToolButton3Click() {
    if (!mayRestore() || !postPending() || !ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前显示的所有书籍都上架吗？"), this)) return;
    QVector<int> ids;
    const int key = ADOQuery1->fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < ADOQuery1->recordCount(); ++row) ids << ADOQuery1->valueAt(row, key).toInt();

    const QString working = QStringLiteral("系统正在执行上架操作... ");
    auto* progress = new TfrmDaoChu;
    progress->start(working, int(ids.size()));
    withdrawalstore::Batch b;
    const bool ran = guarded([&] {
        b = withdrawalstore::restoreAll(dm->ADOConnection1, ids, QDate::currentDate(), [&](int done) {
            progress->setText(working + QString::number(done));
            progress->setPosition(done);
        });
    });
    if (ran && b.outcome == withdrawalstore::Outcome::Restored) {
        progress->setText(QStringLiteral("批量上架成功！ "));
        QEventLoop pause;
        QTimer::singleShot(1000, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
    }
    delete progress;
    if (ran && b.outcome == withdrawalstore::Outcome::NumberTaken)
        msg::error(numberTaken(b.number) + QStringLiteral("本次批量上架没有上架任何书籍。"), this);
    guarded([&] { ADOQuery1->refresh(); });
}

void TfrmBookZxMan::ToolButton4Click() {
    if (!postPending() || !ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前记录？"), this)) return;
    guarded([&] { ADOQuery1->remove(); });
}

void TfrmBookZxMan::ToolButton5Click() {
    if (!postPending() || !ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除全部记录？"), this)) return;
    if (!guarded([&] { withdrawalstore::deleteAll(dm->ADOConnection1); })) return;
    guarded([&] { ADOQuery1->refresh(); });
    msg::info(QStringLiteral("删除全部记录成功！"), this);
}

void TfrmBookZxMan::ToolButton6Click() {
    if (!postPending()) return;
    TfrmFind* f = windows::open<TfrmFind>({}, [](TfrmFind* w) {
        w->setFields(kTable,
                     {"书籍编号", "书籍名称", "标准ISBN", "作者信息", "注销原因", "备注", "中图分类", "分类名称", "出版社名",
                      "出版地点", "出版日期", "存放位置", "书籍开本", "所属语种", "配送物品", "书籍版次", "所属丛书", "印刷版面",
                      "内容简介", "备注信息"},
                     {}, {"注销日期"});
        w->setWindowTitle(QStringLiteral("书籍注销查询"));
    });
    if (!f->Ok) return;
    guarded([&] { ADOQuery1->openTable(kTable, f->Condition.sql, f->Condition.params); });
}

void TfrmBookZxMan::ToolButton8Click() { chooseColumns(DBGridEh1, {}); }

void TfrmBookZxMan::ToolButton9Click() {
    if (postPending()) gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this);
}

void TfrmBookZxMan::ToolButton10Click() {
    if (postPending()) printGrid(DBGridEh1, QStringLiteral("书籍注销报表"), this);
}
