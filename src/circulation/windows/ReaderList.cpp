#include "circulation/windows/ReaderList.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "circulation/storage/ReaderTypeStore.h"
#include "circulation/windows/ReaderGrids.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/SystemTableStore.h"
#include "shell/Devices.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
const QString kAllReaders = QStringLiteral("全部读者");
const QString kTypes = QStringLiteral("读者类型");
}  // namespace

ReaderListWindow::ReaderListWindow(const QString& layout, const QStringList& columns, const char* searchName,
                                   const char* cardName, bool cardAsPushButton, QWidget* parent)
    : FormDialog(parent), columns_(columns), layout_(layout) {
    ADOQuery1 = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
    query_ = std::make_unique<ListQuery>(dm ? &dm->ADOConnection1 : nullptr, ADOQuery1);
    DBGridEh1 = ui::named<ListGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setListQuery(query_.get());
    readergrids::showReaderColumns(DBGridEh1, columns);

    TreeView1 = ui::named<QTreeWidget>(this, "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setMaximumWidth(200);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { treeClick(i); });

    Edit1 = ui::named<QLineEdit>(this, "Edit1");
    connect(Edit1, &QLineEdit::returnPressed, this, &ReaderListWindow::search);
    RadioButton1 = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("按读者编号"));
    RadioButton2 = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("按姓名拼音"));
    RadioButton3 = ui::named<QRadioButton>(this, "RadioButton3", QStringLiteral("按读者姓名"));
    RadioButton1->setChecked(true);
    CheckBox1 = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("模糊查询"));
    CheckBox1->setChecked(true);
    auto* glyph = ui::named<QToolButton>(this, searchName);
    glyph->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    glyph->setToolTip(QStringLiteral("查询"));
    searchButton = glyph;
    connect(searchButton, &QAbstractButton::clicked, this, &ReaderListWindow::search);
    if (cardAsPushButton) {
        cardButton = ui::named<QPushButton>(this, cardName, QStringLiteral("读卡"));
    } else {
        auto* b = ui::named<QToolButton>(this, cardName);
        b->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
        b->setToolTip(QStringLiteral("读卡"));
        cardButton = b;
    }
    connect(cardButton, &QAbstractButton::clicked, this, &ReaderListWindow::cardRead);

    SpeedButton13 = toolButton("SpeedButton13", QStringLiteral("设置列选"));
    SpeedButton19 = toolButton("SpeedButton19", QStringLiteral("高级查询"));
    SpeedButton20 = toolButton("SpeedButton20", QStringLiteral("显示全部"));
    SpeedButton23 = toolButton("SpeedButton23", QStringLiteral("报表打印"));
    SpeedButton25 = toolButton("SpeedButton25", QStringLiteral("退出操作"));
    SpeedButton2 = toolButton("SpeedButton2", QStringLiteral("到期查询"));
    connect(SpeedButton13, &QToolButton::clicked, this, &ReaderListWindow::chooseColumns);
    connect(SpeedButton19, &QToolButton::clicked, this, &ReaderListWindow::advancedQuery);
    connect(SpeedButton20, &QToolButton::clicked, this, &ReaderListWindow::showAll);
    connect(SpeedButton23, &QToolButton::clicked, this, &ReaderListWindow::printReport);
    connect(SpeedButton25, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { showExpired(); });

    firstPage = ui::named<QPushButton>(this, "FirstPage", QStringLiteral("第一页"));
    priorPage = ui::named<QPushButton>(this, "PriorPage", QStringLiteral("上一页"));
    nextPage = ui::named<QPushButton>(this, "NextPage", QStringLiteral("下一页"));
    lastPage = ui::named<QPushButton>(this, "LastPage", QStringLiteral("最后一页"));
    pageLabel = ui::named<QLabel>(this, "PageLabel");
    rowsLabel = ui::named<QLabel>(this, "RowsLabel");
    auto page = [this](void (ListQuery::*move)()) {
        try {
            (query_.get()->*move)();
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
        showPage();
    };
    connect(firstPage, &QPushButton::clicked, this, [page] { page(&ListQuery::first); });
    connect(priorPage, &QPushButton::clicked, this, [page] { page(&ListQuery::prior); });
    connect(nextPage, &QPushButton::clicked, this, [page] { page(&ListQuery::next); });
    connect(lastPage, &QPushButton::clicked, this, [page] { page(&ListQuery::last); });
    for (QPushButton* b : {firstPage, priorPage, nextPage, lastPage}) b->setAutoDefault(false);
    showPage();
}

ReaderListWindow::~ReaderListWindow() = default;

QToolButton* ReaderListWindow::toolButton(const char* name, const QString& text) {
    auto* b = ui::named<QToolButton>(this, name, text);
    b->setAutoRaise(true);
    return b;
}

QHBoxLayout* ReaderListWindow::searchBar() {
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("查询内容：")));
    bar->addWidget(Edit1, 1);
    bar->addWidget(searchButton);
    bar->addWidget(cardButton);
    bar->addWidget(RadioButton1);
    bar->addWidget(RadioButton2);
    bar->addWidget(RadioButton3);
    bar->addWidget(CheckBox1);
    return bar;
}

QHBoxLayout* ReaderListWindow::pageBar() {
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {firstPage, priorPage, nextPage, lastPage}) bar->addWidget(b);
    bar->addSpacing(12);
    bar->addWidget(pageLabel);
    bar->addSpacing(12);
    bar->addWidget(rowsLabel);
    bar->addStretch();
    return bar;
}

void ReaderListWindow::layOut(const QList<QToolButton*>& tools, QWidget* below) {
    auto* toolRow = new QHBoxLayout;
    for (QToolButton* b : tools) toolRow->addWidget(b);
    toolRow->addStretch();
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(searchBar());
    listLayout->addWidget(DBGridEh1, 1);
    listLayout->addLayout(pageBar());
    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(list);
    if (below) {
        right->addWidget(below);
        right->setStretchFactor(0, 3);
        right->setStretchFactor(1, 2);
    }
    auto* middle = new QSplitter(Qt::Horizontal);
    middle->addWidget(TreeView1);
    middle->addWidget(right);
    middle->setStretchFactor(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(toolRow);
    main->addWidget(middle, 1);
}

void ReaderListWindow::showPage() {
    const int pages = query_->pageCount();
    pageLabel->setText(QStringLiteral("页数：%1/%2").arg(pages == 0 ? 1 : query_->currentPage()).arg(pages));
    rowsLabel->setText(QStringLiteral("总行数：%1").arg(query_->totalRows()));
    for (QPushButton* b : {firstPage, priorPage, nextPage, lastPage}) b->setEnabled(pages > 1);
}

void ReaderListWindow::showCommon() {
    readergrids::titleDepartment(DBGridEh1);
    DBGridEh1->loadLayout(layout_);
    rebuildTree();
    Edit1->clear();
    Edit1->setFocus();
}

bool ReaderListWindow::showCondition(const readerstore::Condition& c) { return load(c, false); }

bool ReaderListWindow::load(const readerstore::Condition& c, bool quiet) {
    bool ok = true;
    try {
        if (ADOQuery1->isEditing()) ADOQuery1->post();
        // Rows per page: 分页记录, as the book list reads it.
        const int size = systemtablestore::readParameters(*ADOQuery1->connection()).pageSize.trimmed().toInt();
        query_->setSource(QStringLiteral("读者资料"), {}, c.where, c.params);
        query_->setPageSize(size > 0 ? size : 100);
        query_->open();
        condition_ = c;
    } catch (const DbError& e) {
        // The pages keep coming from the condition shown.
        try {
            query_->setSource(QStringLiteral("读者资料"), {}, condition_.where, condition_.params);
        } catch (const DbError&) {
        }
        if (!quiet) msg::error(e.message(), this);
        ok = false;
    }
    showPage();
    return ok;
}

void ReaderListWindow::showAll() { showCondition({}); }

void ReaderListWindow::search() {
    if (Edit1->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        Edit1->setFocus();
        return;
    }
    const auto field = RadioButton2->isChecked()   ? readerstore::SearchField::Pinyin
                       : RadioButton3->isChecked() ? readerstore::SearchField::Name
                                                   : readerstore::SearchField::Number;
    showCondition(readerstore::search(field, CheckBox1->isChecked(), Edit1->text()));
}

void ReaderListWindow::cardRead() {
    QByteArray number;
    if (devices::cardReader()->Read(2, &number) != 0) {
        msg::error(QStringLiteral("初始化失败！"), this);
        return;
    }
    Edit1->setText(fromGbk(number));
    search();
}

void ReaderListWindow::showExpired(const QDate& day) { showCondition(readerstore::expiredOn(day)); }

void ReaderListWindow::advancedQuery() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("读者资料"); });
    if (f->Ok) showCondition(readerstore::builderCondition(f->Condition.sql, f->Condition.params));
}

void ReaderListWindow::chooseColumns() { ::chooseColumns(DBGridEh1, layout_); }

void ReaderListWindow::withWholeResult(const std::function<void(ListGrid*)>& f) {
    DataSet all(ADOQuery1->connection());
    ListGrid grid;
    grid.setDataSet(&all);
    readergrids::showReaderColumns(&grid, columns_);
    try {
        readerstore::openWhole(all, condition_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    grid.applyColumnStates(DBGridEh1->columnStates());
    f(&grid);
}

void ReaderListWindow::printReport() {
    withWholeResult([this](ListGrid* g) { printGrid(g, QStringLiteral("读者资料报表"), this); });
}

void ReaderListWindow::rebuildTree() {
    TreeView1->clear();
    auto* all = new QTreeWidgetItem(TreeView1, {kAllReaders});
    auto* types = new QTreeWidgetItem(TreeView1, {kTypes});
    auto* departments = new QTreeWidgetItem(TreeView1, {app::settings()->BranchGroupLabel});
    Q_UNUSED(all);
    try {
        for (const QString& t : readertypestore::names(dm->ADOConnection1, true)) new QTreeWidgetItem(types, {t});
        for (const QString& d : readertypestore::departmentsByName(dm->ADOConnection1)) new QTreeWidgetItem(departments, {d});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    TreeView1->expandAll();
}

void ReaderListWindow::treeClick(QTreeWidgetItem* item) {
    if (!item) return;
    QTreeWidgetItem* parent = item->parent();
    readerstore::Condition c;
    if (!parent) {
        if (item->text(0) != kAllReaders) return;
    } else if (TreeView1->indexOfTopLevelItem(parent) == 1) {
        c = readerstore::byType(item->text(0));
    } else {
        c = readerstore::byDepartment(item->text(0));
    }
    load(c, true);  // a click that fails leaves the list as it was, without a message
}
