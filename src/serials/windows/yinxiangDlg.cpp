/*
 * Lists audio-visual items in items_ through audiovisualstore::openList. Every search path goes
 * through list(), which stores the condition it used in condition_ only when opening succeeds:
 * show all, number, name, tree node, the condition builder, and marked items. Adding, deleting and
 * an announced change then re-run that same condition. ChangeFollower calls itemsChanged for
 * changes the database announces. own() wraps the window's own writes in a Quiet and reports
 * database errors. FormShow must run first, because it gives items_ and the follower their
 * connection.
 */
#include "serials/windows/yinxiangDlg.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/ItemListStore.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/ItemListView.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/storage/AudioVisualStore.h"
#include "serials/windows/ItemPictures.h"
#include "serials/windows/addyxDlg.h"
#include "shell/ChangeFollower.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/ReportDesigner.h"
#include "shell/windows/findDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"
#include "shell/windows/yulandlg.h"

using itemliststore::audioVisual;

namespace {

// kTable names the table for the condition builder; kLabels names the report used to print and
// design barcodes.
const QString kTable = QStringLiteral("音像制品");
const QString kLabels = QStringLiteral("yxCode");

// Turns UTF-8 literals into a QStringList, for column and field names.
QStringList names(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* n : l) out << QString::fromUtf8(n);
    return out;
}

QFrame* separator() {
    auto* f = new QFrame;
    f->setFrameShape(QFrame::VLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

}  // namespace

TfrmYinXiang::TfrmYinXiang(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmYinXiang"));
    setWindowTitle(QStringLiteral("音像制品管理"));
    resize(1000, 680);
    itemlistview::dressWindow(this);

    items_ = new DataSet(this);
    // A hidden list is read again when it is shown; the list's own commands read it themselves.
    follower_ = new ChangeFollower(this, changes::Kind::AudioVisual, [this](const changes::Change& c) { itemsChanged(c); });
    // The grid is bound to items_, so the current row of items_ is the row the commands act on.
    items_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(items_);
    grid_->setColumns(names({"选中", "在馆状态", "编号", "名称", "ISBN", "密级", "主演", "导演", "价格", "分类号", "分类名称",
                             "商品类型", "总数量", "剩余数量", "出版社名", "出版地点", "出版日期", "存放位置", "所属语种",
                             "配送物品", "区域类型", "印刷版面", "入库时间", "备注信息"}));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The grid allows a multi-row selection, but the batch commands act on rows whose 选中 value is
    // set, not on the selection.
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The 编号 footer shows the text 合计, 名称 counts the rows, and price and quantities are summed.
    grid_->setFooterText(QStringLiteral("编号"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("名称"));
    grid_->setFooterSum(QStringLiteral("价格"), 2);
    grid_->setFooterSum(QStringLiteral("总数量"));
    grid_->setFooterSum(QStringLiteral("剩余数量"));
    grid_->setItemDelegate(new itemlistview::RowDelegate(audioVisual(), [] { return true; }, grid_));
    itemlistview::colourFixedCells(grid_);
    // Columns not listed keep the grid's default width.
    const std::pair<const char*, int> widths[] = {{"选中", 36},   {"在馆状态", 60}, {"编号", 90},     {"名称", 180},
                                                   {"价格", 70},   {"分类号", 70},   {"总数量", 60},   {"剩余数量", 60},
                                                   {"出版社名", 140}};
    for (const auto& [field, width] : widths) grid_->setFieldWidth(QString::fromUtf8(field), width);
    // A double click runs 修改资料, whose own check blocks it in browse mode.
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { ToolButton3Click(); });
    // A click on a row's 选中 cell switches its mark.
    connect(grid_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The clicked column is resolved through the model's field name, not through a fixed
        // column index.
        if (grid_->dataModel()->fieldAt(i.column()) == QStringLiteral("选中")) toggleMark(i.row());
    });
    // The picture follows both a move to another row and every re-open of the list.
    connect(items_, &DataSet::currentChanged, this, [this] { showPicture(); });
    connect(items_, &DataSet::opened, this, [this] { showPicture(); });

    typePanel_ = ui::named<QWidget>(nullptr, "Panel3");
    tree_ = itemlistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    picture_ = ui::named<QLabel>(nullptr, "Image1");
    // Fixed size with scaled contents, so every picture is stretched to 160×180. The label stays
    // hidden until a row with a picture is current.
    picture_->setFixedSize(160, 180);
    picture_->setScaledContents(true);
    picture_->hide();
    auto* panelLayout = new QVBoxLayout(typePanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(tree_, 1);
    panelLayout->addWidget(picture_, 0, Qt::AlignHCenter);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildSearchPanel());
    rightLayout->addWidget(grid_, 1);
    auto* splitter = ui::named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(typePanel_);
    splitter->addWidget(right);
    // Extra width goes to the list side; the starting sizes 200 and 800 add up to the window's
    // width of 1000.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 800});
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addWidget(buildToolBar());
    main->addWidget(splitter, 1);
}

// The local tool lambda creates a button, connects it and adds it to the row. editing_ collects
// seven widgets (four buttons, the 选中操作 button and two separators) so that setBrowseOnly can hide
// them.
QWidget* TfrmYinXiang::buildToolBar() {
    auto* bar = new QWidget;
    auto* tools = new QHBoxLayout(bar);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, auto slot) {
        QToolButton* b = itemlistview::toolButton(name, text, icon, this);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
        return b;
    };
    // Kept so that ToolButton14Click can change its text.
    treeButton_ = tool("ToolButton14", QStringLiteral("隐藏类型"), QStyle::SP_DirIcon, &TfrmYinXiang::ToolButton14Click);
    editing_ << tool("ToolButton1", QStringLiteral("添加资料"), QStyle::SP_FileDialogNewFolder, &TfrmYinXiang::ToolButton1Click);
    editing_ << tool("ToolButton3", QStringLiteral("修改资料"), QStyle::SP_FileDialogDetailedView, &TfrmYinXiang::ToolButton3Click);
    editing_ << tool("ToolButton12", QStringLiteral("删除资料"), QStyle::SP_TrashIcon, &TfrmYinXiang::ToolButton12Click);
    editing_ << tool("ToolButton13", QStringLiteral("删除选中"), QStyle::SP_DialogDiscardButton, &TfrmYinXiang::ToolButton13Click);
    editing_ << separator();
    // Each separator is appended to editing_ first, then added to the bar through last().
    tools->addWidget(editing_.last());
    // Not connected to a slot; its menu is attached by dropDown and supplies the actions.
    QToolButton* selection = itemlistview::toolButton("ToolButton18", QStringLiteral("选中操作"), QStyle::SP_DialogApplyButton, this);
    tools->addWidget(selection);
    editing_ << selection << separator();
    tools->addWidget(editing_.last());
    auto* selectionMenu = new QMenu(this);
    selectionMenu->setObjectName(QStringLiteral("PopupMenu3"));
    selectionMenu->addAction(QStringLiteral("【只显示选中记录】"), this, &TfrmYinXiang::showMarked);
    selectionMenu->addAction(QStringLiteral("【选中全部记录】"), this, &TfrmYinXiang::markAll);
    selectionMenu->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &TfrmYinXiang::unmarkAll);
    itemlistview::dropDown(selection, selectionMenu);
    tool("ToolButton5", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, &TfrmYinXiang::ToolButton5Click);
    tool("ToolButton6", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &TfrmYinXiang::ToolButton6Click);
    // The columns chosen stay while the window lives, that is until the program ends.
    tool("ToolButton2", QStringLiteral("选择输出列"), QStyle::SP_FileDialogListView, [this] { chooseColumns(grid_, {}); });
    // The barcode report receives the rows of items_ as currently listed, so it prints what the
    // last search showed.
    tool("ToolButton16", QStringLiteral("打印条码"), QStyle::SP_FileIcon, [this] {
        const report::DataSetRows rows(items_);
        previewReportFile(kLabels, &rows, {}, this);
    });
    tool("ToolButton17", QStringLiteral("条码设计"), QStyle::SP_FileDialogContentsView, [this] {
        const report::DataSetRows rows(items_);
        designReport(kLabels, &rows, this);
    });
    tool("ToolButton9", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon,
         [this] { printGrid(grid_, QStringLiteral("音像资料报表"), this); });
    // Export runs through the drop-down menu built over the grid.
    QToolButton* exportButton = itemlistview::toolButton("ToolButton8", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, this);
    tools->addWidget(exportButton);
    QMenu* exportMenu = itemlistview::exportMenu(grid_, this);
    exportMenu->setObjectName(QStringLiteral("PopupMenu1"));
    itemlistview::dropDown(exportButton, exportMenu);
    tool("ToolButton11", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, &QDialog::reject);
    tools->addStretch();
    return bar;
}

// Number and name are searched separately; Enter in either box does the same as its 查询 button.
QWidget* TfrmYinXiang::buildSearchPanel() {
    auto* panel = new QFrame;
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 2, 4, 2);
    numberText_ = ui::named<QLineEdit>(nullptr, "Edit1");
    nameText_ = ui::named<QLineEdit>(nullptr, "Edit2");
    connect(numberText_, &QLineEdit::returnPressed, this, &TfrmYinXiang::SpeedButton1Click);
    connect(nameText_, &QLineEdit::returnPressed, this, &TfrmYinXiang::SpeedButton2Click);
    auto searchButton = [this](const char* name, void (TfrmYinXiang::*slot)()) {
        auto* b = ui::named<QToolButton>(nullptr, name);
        b->setText(QStringLiteral("查询"));
        connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    row->addWidget(new QLabel(QStringLiteral("快速查询=>")));
    row->addWidget(new QLabel(QStringLiteral("编号：")));
    row->addWidget(numberText_);
    row->addWidget(searchButton("SpeedButton1", &TfrmYinXiang::SpeedButton1Click));
    row->addWidget(new QLabel(QStringLiteral("名称：")));
    row->addWidget(nameText_);
    row->addWidget(searchButton("SpeedButton2", &TfrmYinXiang::SpeedButton2Click));
    row->addStretch();
    return panel;
}

// Also blocks the double click, because ToolButton3Click checks whether the first editing button
// is visible.
void TfrmYinXiang::setBrowseOnly(bool on) {
    for (QWidget* w : editing_) w->setVisible(!on);
}

// The connection is set on items_ and the follower before anything is read.
void TfrmYinXiang::FormShow() {
    Connection& c = app::session().connection();
    items_->setConnection(&c);
    follower_->follow(c);
    try {
        // A failure to load the type tree empties the tree and shows the message, yet the list
        // below is still opened.
        categorytree::fill(tree_, categorytree::loadCached(c, booktypestore::ClassTable::AudioVisual));
    } catch (const DbError& e) {
        tree_->clear();
        msg::error(e.message(), this);
    }
    // Resets condition_ to the empty condition, so an earlier search does not survive a new
    // showing.
    ToolButton6Click();
    // The 在馆状态 column is shown only when OneToOne is 1.
    grid_->setColumnVisible(QStringLiteral("在馆状态"), app::settings()->OneToOne == 1);
    numberText_->clear();
    nameText_->clear();
}

// condition_ is assigned only after openList returns without throwing. On a failure, both the rows
// and the previous condition stay and false is returned.
bool TfrmYinXiang::list(const query::SqlCondition& where) {
    return own([&] {
        audiovisualstore::openList(*items_, where);
        condition_ = where;
    });
}

// The empty condition lists every item.
void TfrmYinXiang::ToolButton6Click() { list({}); }
void TfrmYinXiang::SpeedButton1Click() { list(audiovisualstore::numberIs(numberText_->text())); }
void TfrmYinXiang::SpeedButton2Click() { list(audiovisualstore::nameHolds(nameText_->text())); }

// A null item is ignored. The node text is split, and its code is turned into a class condition
// for the connection's SQL dialect.
void TfrmYinXiang::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const Dialect& d = app::session().connection().dialect();
    list(itemliststore::classCondition(audioVisual(), categorytree::split(item->text(0)).code, d).where);
}

// The condition builder receives three lists: text fields, the two quantity fields and the date
// field 入库时间. Its condition is used only when it closed with Ok.
void TfrmYinXiang::ToolButton5Click() {
    TfrmFind* f = windows::open<TfrmFind>({}, [](TfrmFind* w) {
        w->setFields(kTable,
                     names({"编号", "名称", "ISBN", "密级", "主演", "导演", "商品类型", "分类号", "分类名称", "出版社名", "出版地点",
                            "出版日期", "存放位置", "所属语种", "区域类型", "配送物品", "印刷版面"}),
                     names({"总数量", "剩余数量"}), names({"入库时间"}));
        w->setWindowTitle(QStringLiteral("音像制品、电子出版物、物品查询"));
    });
    if (f->Ok) list(f->Condition);
}

// The picture lives in the same panel, so hiding the tree hides the picture as well.
void TfrmYinXiang::ToolButton14Click() {
    const bool show = !typePanel_->isVisible();
    typePanel_->setVisible(show);
    treeButton_->setText(show ? QStringLiteral("隐藏类型树") : QStringLiteral("显示类型树"));
}

// ---- The entry window and deletes -------------------------------------------------------

void TfrmYinXiang::ToolButton1Click() {
    // After the entry window returns, the list is re-read with the current search so a new item
    // shows if it matches.
    TfrmAddYx::openNew(this);
    list(condition_);
}

void TfrmYinXiang::ToolButton3Click() {
    // Does nothing in browse mode or on an empty or closed list. isVisibleTo reads the button's
    // own hidden state even while the window is not shown.
    if (!editing_.first()->isVisibleTo(this) || !items_->isActive() || items_->isEmpty()) return;
    // The list reads itself again when the item's change is announced.
    TfrmAddYx::openEdit(items_->value(QStringLiteral("ID")), this);
}

void TfrmYinXiang::ToolButton12Click() {
    if (!items_->isActive() || items_->isEmpty()) return;
    if (!msg::ask(QStringLiteral("是否确定删除：《") + items_->text(QStringLiteral("名称")) + QStringLiteral("》？"), this)) return;
    // A lent item stays: its loans would name nothing and could never be returned.
    bool deleted = false;
    // The ID is read before the delete, while the current row still names the item.
    const QVariant id = items_->value(QStringLiteral("ID"));
    // removeUnlent returns false for a lent item. A database error ends here, after guarded's
    // message.
    if (!own([&] { deleted = audiovisualstore::removeUnlent(app::session().connection(), id); })) return;
    if (!deleted) msg::warn(QStringLiteral("此资料已经被借出，不能删除！"), this);
    else list(condition_);
}

// Deletes every marked item that is not lent. When any were lent, only the warning is shown and
// the list is not re-read here; otherwise every item is listed again.
void TfrmYinXiang::ToolButton13Click() {
    if (!items_->isActive() || items_->isEmpty()) return;
    if (!msg::askWarnNo(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    audiovisualstore::MarkedRemoval r;
    if (!own([&] { r = audiovisualstore::removeMarkedUnlent(app::session().connection()); })) return;
    if (r.lent > 0) msg::warn(QStringLiteral("选中的记录中有%1条资料已经被借出，不能删除！").arg(r.lent), this);
    else ToolButton6Click();
}

// ---- Marks ------------------------------------------------------------------------------

void TfrmYinXiang::toggleMark(int row) {
    // Out-of-range rows and a closed list are ignored.
    if (!items_->isActive() || row < 0 || row >= items_->recordCount()) return;
    own([&] {
        items_->moveTo(row);
        const QVariant v = items_->value(QStringLiteral("选中"));
        // A missing or null mark counts as unmarked, so NULL becomes true, true becomes false, and
        // false becomes true.
        items_->setValue(QStringLiteral("选中"), !(v.isValid() && !v.isNull() && v.toBool()));
        // Written at once inside own, so this window's own change does not trigger a second
        // reload.
        items_->post();
    });
}

// The marked condition becomes condition_, so later reloads keep showing only marked items.
void TfrmYinXiang::showMarked() { list(itemliststore::marked(app::session().connection(), audioVisual())); }

// Marks every item in the database, then lists all items so the marks show.
void TfrmYinXiang::markAll() {
    if (own([] { itemliststore::markAll(app::session().connection(), audioVisual()); })) ToolButton6Click();
}

void TfrmYinXiang::unmarkAll() {
    if (own([] { itemliststore::unmarkAll(app::session().connection(), audioVisual()); })) ToolButton6Click();
}

// ---- The picture, following the database ------------------------------------------------

void TfrmYinXiang::showPicture() {
    // Nothing changes while a row is being edited or when no row is current. An empty 图片 value
    // hides the label.
    if (!items_->isActive() || items_->isEmpty() || items_->isEditing()) return;
    const QString file = items_->text(QStringLiteral("图片"));
    if (file.isEmpty()) {
        picture_->clear();
        picture_->hide();
        return;
    }
    QPixmap p;
    // A picture that cannot be read shows the folder's no.jpg.
    if (!itempictures::load(file, p)) itempictures::load(QStringLiteral("no.jpg"), p);
    // The label is shown again even when it was hidden for an earlier row without a picture.
    picture_->setPixmap(p);
    picture_->show();
}

// The change's details are not used. An announced change re-runs the current search, except while
// items_ is editing, so an unposted change stays put.
void TfrmYinXiang::itemsChanged(const changes::Change&) {
    if (items_->isEditing()) return;
    list(condition_);
}

// The Quiet lives only for the duration of work. guarded returns false after showing the error,
// and each caller uses that to stop.
bool TfrmYinXiang::own(const std::function<void()>& work) {
    const ChangeFollower::Quiet quiet(*follower_);
    return dlgkit::guarded(this, work);
}
