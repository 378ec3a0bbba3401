#include "serials/windows/qikanzxManDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/storage/ItemWithdrawalStore.h"
#include "catalogue/windows/GridFormats.h"
#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "serials/windows/qikanzxDlg.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

const QString kTable = QStringLiteral("期刊注销");
// The columns the librarian may change in the register.
const QStringList kEditable = {QStringLiteral("注销原因"), QStringLiteral("备注")};

QFrame* separator() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

const QStringList& TfrmQikanZxMan::gridColumns() {
    static const QStringList l = {
        QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"), QStringLiteral("主编信息"),
        QStringLiteral("注销原因"), QStringLiteral("备注"),     QStringLiteral("期刊价格"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("期刊刊次"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("所属语种"), QStringLiteral("配送物品"),
        QStringLiteral("存放位置"), QStringLiteral("期刊开本"), QStringLiteral("期刊刊期"), QStringLiteral("总刊次数"),
        QStringLiteral("期刊页数"), QStringLiteral("借出次数"), QStringLiteral("入库时间"), QStringLiteral("备注信息"),
    };
    return l;
}

TfrmQikanZxMan::TfrmQikanZxMan(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmQikanZxMan"));
    setWindowTitle(QStringLiteral("期刊注销管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1000, 640);

    rows_ = new DataSet(this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setColumns(gridColumns());
    grid_->setTitle(QStringLiteral("备注"), QStringLiteral("注销备注"));
    grid_->setFooterCount(QStringLiteral("期刊编号"));
    grid_->setFooterSum(QStringLiteral("期刊价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) grid_->setFooterSum(f);
    for (const QString& f : gridColumns())
        if (!kEditable.contains(f)) grid_->dataModel()->setReadOnlyField(f);
    gridformats::apply(grid_, {{QStringLiteral("期刊价格")}, {}, {}});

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
    QToolButton* withdraw = tool("ToolButton2", QStringLiteral("期刊注销"), QStyle::SP_TrashIcon, &TfrmQikanZxMan::ToolButton2Click);
    QFrame* afterWithdraw = separator();
    bar->addWidget(afterWithdraw);
    QToolButton* restore = tool("ToolButton14", QStringLiteral("期刊上架"), QStyle::SP_ArrowUp, &TfrmQikanZxMan::ToolButton14Click);
    QToolButton* remove = tool("ToolButton3", QStringLiteral("删除记录"), QStyle::SP_DialogDiscardButton, &TfrmQikanZxMan::ToolButton3Click);
    QFrame* afterDelete = separator();
    bar->addWidget(afterDelete);
    tool("ToolButton5", QStringLiteral("高级查询"), QStyle::SP_FileDialogContentsView, &TfrmQikanZxMan::ToolButton5Click);
    tool("ToolButton6", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &TfrmQikanZxMan::ToolButton6Click);
    bar->addWidget(separator());
    tool("ToolButton1", QStringLiteral("选择输出列"), QStyle::SP_FileDialogListView, &TfrmQikanZxMan::ToolButton1Click);
    tool("ToolButton8", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, &TfrmQikanZxMan::ToolButton8Click);
    tool("ToolButton9", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, &TfrmQikanZxMan::ToolButton9Click);
    bar->addWidget(separator());
    tool("ToolButton11", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, &QDialog::reject);
    bar->addStretch();
    managementOnly_ = {withdraw, afterWithdraw, restore, remove, afterDelete};

    searchText_ = ui::named<QLineEdit>(nullptr, "Edit1");
    searchText_->setMaximumWidth(260);
    connect(searchText_, &QLineEdit::returnPressed, this, &TfrmQikanZxMan::SpeedButton1Click);
    QToolButton* search = bookpicker::pictureButton("SpeedButton1", QStringLiteral("查询"), QStyle::SP_FileDialogContentsView, this);
    connect(search, &QToolButton::clicked, this, &TfrmQikanZxMan::SpeedButton1Click);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("快速查询=>")));
    searchRow->addWidget(new QLabel(QStringLiteral("期刊编号或名称")));
    searchRow->addWidget(searchText_);
    searchRow->addWidget(search);
    searchRow->addStretch();

    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addLayout(searchRow);
    main->addWidget(grid_, 1);
}

bool TfrmQikanZxMan::postPending() {
    if (!rows_->isEditing()) return true;
    return guarded([&] { rows_->post(); });
}

void TfrmQikanZxMan::done(int r) {
    // A change typed into the grid is written when the window closes; one the database refuses
    // was shown and is dropped.
    if (!postPending()) rows_->cancel();
    FormDialog::done(r);
}

void TfrmQikanZxMan::setManagement(bool on) {
    management_ = on;
    for (QWidget* w : managementOnly_) w->setVisible(on);
    grid_->setEditable(on);
}

void TfrmQikanZxMan::FormShow() {
    rows_->setConnection(&app::session().connection());
    searchText_->clear();
    ToolButton6Click();
}

void TfrmQikanZxMan::ToolButton6Click() {
    if (!postPending()) return;
    guarded([&] { itemwithdrawalstore::open(*rows_, itemwithdrawalstore::periodicals()); });
}

void TfrmQikanZxMan::SpeedButton1Click() {
    if (!postPending()) return;
    const QString text = searchText_->text();  // as typed
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入期刊编号或期刊名称！"), this);
        searchText_->setFocus();
        return;
    }
    // The exact number first; else a title holding the text.
    guarded([&] { itemwithdrawalstore::find(*rows_, itemwithdrawalstore::periodicals(), text); });
}

void TfrmQikanZxMan::ToolButton2Click() {
    if (!postPending()) return;
    windows::open<TfrmQikanZx>();
    ToolButton6Click();
}

void TfrmQikanZxMan::ToolButton14Click() {
    if (!postPending() || !rows_->isActive() || rows_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定把当前期刊上架？"), this)) return;
    const int id = rows_->integer(QStringLiteral("ID"));
    itemwithdrawalstore::Restored r;
    if (!guarded([&] {
            r = itemwithdrawalstore::restore(app::session().connection(), itemwithdrawalstore::periodicals(), id, Day::today());
        }))
        return;
    switch (r.outcome) {
    case itemwithdrawalstore::Outcome::NumberTaken:
        msg::error(QStringLiteral("期刊编号【%1】已经存在！此期刊不能上架！").arg(r.number), this);
        return;
    case itemwithdrawalstore::Outcome::Gone:
        guarded([&] { rows_->refresh(); });
        msg::warn(QStringLiteral("此注销记录已经不存在！"), this);
        return;
    case itemwithdrawalstore::Outcome::Restored:
        guarded([&] { rows_->refresh(); });
        msg::info(QStringLiteral("期刊上架成功！"), this);
        return;
    }
}

void TfrmQikanZxMan::ToolButton3Click() {
    if (!postPending() || !rows_->isActive() || rows_->isEmpty()) return;
    if (!msg::askNo(QStringLiteral("是否确定删除当前记录？"), this)) return;
    guarded([&] { rows_->remove(); });
}

void TfrmQikanZxMan::ToolButton5Click() {
    if (!postPending()) return;
    TfrmFind* f = windows::open<TfrmFind>({}, [](TfrmFind* w) {
        w->setFields(kTable,
                     {"期刊编号", "期刊名称", "标准ISSN", "主编信息", "注销原因", "备注", "中图分类", "分类名称", "出版社名",
                      "出版地点", "存放位置", "期刊刊次", "期刊开本", "所属语种", "配送物品", "期刊刊期", "总刊次数", "备注信息"},
                     {}, {"注销日期"});
        w->setWindowTitle(QStringLiteral("期刊注销查询"));
    });
    if (!f->Ok) return;
    guarded([&] { itemwithdrawalstore::open(*rows_, itemwithdrawalstore::periodicals(), f->Condition); });
}

void TfrmQikanZxMan::ToolButton1Click() { chooseColumns(grid_, {}); }

void TfrmQikanZxMan::ToolButton8Click() {
    if (postPending()) gridexport::exportGrid(grid_, gridexport::Format::Excel, this);
}

void TfrmQikanZxMan::ToolButton9Click() {
    if (postPending()) printGrid(grid_, QStringLiteral("期刊注销报表"), this);
}
