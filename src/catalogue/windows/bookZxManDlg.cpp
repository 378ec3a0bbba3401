#include "catalogue/windows/bookZxManDlg.h"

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
#include "core/Day.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

const QString kTable = QStringLiteral("书籍注销");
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

    register_ = new DataSet(this);
    register_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(register_);
    grid_->setColumns(gridColumns());
    grid_->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    grid_->setTitle(QStringLiteral("备注"), QStringLiteral("注销备注"));
    grid_->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    grid_->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("书籍名称"));
    grid_->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
        grid_->setFooterSum(f);
    for (const QString& f : gridColumns())
        if (!kEditable.contains(f)) grid_->dataModel()->setReadOnlyField(f);
    gridformats::apply(grid_, {{QStringLiteral("书籍价格")}, {}, {QStringLiteral("注销日期")}});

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

    searchText_ = ui::named<QLineEdit>(nullptr, "Edit1");
    searchText_->setMaximumWidth(260);
    connect(searchText_, &QLineEdit::returnPressed, this, &TfrmBookZxMan::SpeedButton1Click);
    QToolButton* search = bookpicker::pictureButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmBookZxMan::SpeedButton1Click);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("书籍编号或名称")));
    searchRow->addWidget(searchText_);
    searchRow->addWidget(search);
    searchRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(searchRow);
    main->addWidget(grid_, 1);
}

bool TfrmBookZxMan::postPending() {
    if (!register_->isEditing()) return true;
    return guarded([&] { register_->post(); });
}

void TfrmBookZxMan::done(int r) {
    // A change typed into the grid is written when the window closes; one the database
    // refuses was shown and is dropped.
    if (!postPending()) register_->cancel();
    FormDialog::done(r);
}

void TfrmBookZxMan::setManagement(bool on) {
    management_ = on;
    for (QWidget* w : managementOnly_) w->setVisible(on);
    batchButton_->setVisible(mayRestore());
    grid_->setEditable(on);
}

bool TfrmBookZxMan::mayRestore() const {
    // The query mode is open to every operator who may query; putting books back on the
    // shelf from it needs the right of withdrawals.
    return management_ || app::session().OperatorRights.has(QStringLiteral("书籍注销"));
}

void TfrmBookZxMan::FormShow() {
    register_->setConnection(&app::session().connection());
    searchText_->clear();
    ToolButton7Click();
}

void TfrmBookZxMan::ToolButton7Click() {
    if (!postPending()) return;
    guarded([&] { withdrawalstore::openRegister(*register_); });
}

void TfrmBookZxMan::SpeedButton1Click() {
    if (!postPending()) return;
    const QString text = searchText_->text();  // as typed
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入书籍编号或书籍名称！"), this);
        searchText_->setFocus();
        return;
    }
    guarded([&] { withdrawalstore::findInRegister(*register_, text); });
}

void TfrmBookZxMan::ToolButton1Click() {
    if (!postPending()) return;
    windows::open<TfrmbookZx>();
    ToolButton7Click();
}

void TfrmBookZxMan::ToolButton2Click() {
    if (!postPending() || !register_->isActive() || register_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前书籍上架？"), this)) return;
    const int id = register_->integer(QStringLiteral("ID"));
    withdrawalstore::Restored r;
    if (!guarded([&] { r = withdrawalstore::restore(app::session().connection(), id, Day::today(), app::settings()->OneToOne); })) return;
    switch (r.outcome) {
    case withdrawalstore::Outcome::NumberTaken: msg::error(numberTaken(r.number), this); return;
    case withdrawalstore::Outcome::Gone:
        guarded([&] { register_->refresh(); });
        msg::warn(QStringLiteral("此注销记录已经不存在！"), this);
        return;
    case withdrawalstore::Outcome::Restored:
        guarded([&] { register_->refresh(); });
        msg::info(QStringLiteral("书籍上架成功！"), this);
        return;
    }
}

void TfrmBookZxMan::ToolButton3Click() {
    if (!mayRestore() || !postPending() || !register_->isActive() || register_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前显示的所有书籍都上架吗？"), this)) return;
    QVector<int> ids;
    const int key = register_->fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < register_->recordCount(); ++row) ids << register_->valueAt(row, key).toInt();

    const QString working = QStringLiteral("系统正在执行上架操作... ");
    auto* progress = new TfrmDaoChu;
    progress->start(working, int(ids.size()));
    withdrawalstore::Batch b;
    const bool ran = guarded([&] {
        b = withdrawalstore::restoreAll(app::session().connection(), ids, Day::today(), app::settings()->OneToOne, [&](int done) {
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
    guarded([&] { register_->refresh(); });
}

void TfrmBookZxMan::ToolButton4Click() {
    if (!postPending() || !register_->isActive() || register_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前记录？"), this)) return;
    guarded([&] { register_->remove(); });
}

void TfrmBookZxMan::ToolButton5Click() {
    if (!postPending() || !register_->isActive() || register_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除全部记录？"), this)) return;
    if (!guarded([&] { withdrawalstore::deleteAll(app::session().connection()); })) return;
    guarded([&] { register_->refresh(); });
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
    guarded([&] { withdrawalstore::openRegister(*register_, f->Condition); });
}

void TfrmBookZxMan::ToolButton8Click() { chooseColumns(grid_, {}); }

void TfrmBookZxMan::ToolButton9Click() {
    if (postPending()) gridexport::exportGrid(grid_, gridexport::Format::Excel, this);
}

void TfrmBookZxMan::ToolButton10Click() {
    if (postPending()) printGrid(grid_, QStringLiteral("书籍注销报表"), this);
}
