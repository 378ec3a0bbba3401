/*
 * Builds and runs the book query window: a tool bar, a category tree on the left, and on the right
 * a search bar above a grid bound to one DataSet. Every way of filling the grid goes through
 * bookfind::open on that DataSet: show all, a tree click, the quick search, the advanced search
 * and the received-on-a-day list. After each fill, applyLayout sets default column widths once per
 * window and loads the saved layout once per showing. FormShow connects the DataSet, arms that
 * layout load and fills the tree. FormShow is also where FindRowDelegate gets nothing; it paints
 * each cell from its record's own values.
 */
#include "catalogue/bookFindDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/BookList.h"
#include "catalogue/CategoryTree.h"
#include "catalogue/CategoryTreeWidget.h"
#include "catalogue/storage/BookCommands.h"
#include "shell/DataSet.h"
#include "shell/DataSetModel.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/findtyDlg.h"
#include "shell/frmselectitem.h"
#include "shell/yulan2Dlg.h"

using ui::named;

namespace {

// The name under which the column choice and the grid layout are saved and loaded; chooseColumns
// and loadLayout must use the same one.
const QString kLayout = QStringLiteral("bookfind");

// Field names of the grid's columns in display order, built once on first use.
const QStringList& gridColumns() {
    static const QStringList l = {
        QStringLiteral("在馆状态"), QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("当前本数"),
        QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("书籍价格"), QStringLiteral("藏书总量"),
        QStringLiteral("馆内剩余"), QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"),
        QStringLiteral("书籍页码"), QStringLiteral("密级"),     QStringLiteral("馆藏地"),   QStringLiteral("存放位置"),
        QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("借出次数"), QStringLiteral("入库时间"),
        QStringLiteral("备注信息"), QStringLiteral("内容简介"),
    };
    return l;
}

// Rows tinted as in the book list's full mode (odd record numbers, lent books); the figures
// in the list's colours.
class FindRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Reads the record at the cell's row index, so model rows must match DataSet records one for
    // one. Rows at or past recordCount keep the default style.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        // The static_cast relies on the grid's model being a DataSetModel.
        const auto* model = static_cast<const DataSetModel*>(i.model());
        const DataSet* ds = model->dataSet();
        if (!ds || i.row() >= ds->recordCount()) return;
        const QString state = ds->valueAt(i.row(), ds->fieldIndex(QStringLiteral("在馆状态"))).toString();
        const QVariant left = ds->valueAt(i.row(), ds->fieldIndex(QStringLiteral("馆内剩余")));
        // Record numbers count from 1: view row 0 is record 1, an odd number. rowTint gets that
        // number, full mode, the 在馆状态 text and the raw 馆内剩余 value.
        const booklist::Tint tint = booklist::rowTint(i.row() + 1, booklist::Mode::Full, state, left);
        // Rows without a tint get an explicit white brush instead of the default background.
        o->backgroundBrush = tint == booklist::Tint::None ? QBrush(Qt::white) : QBrush(booklist::tintColour(tint));
        const QString field = model->fieldAt(i.column());
        const bool red = field == QStringLiteral("书籍价格") || field == QStringLiteral("藏书总量");
        const bool blue = field == QStringLiteral("馆内剩余") || field == QStringLiteral("在馆状态");
        // Price and total holdings are red, remaining copies and state are blue. Price, total
        // holdings and remaining copies are also bold.
        if (red || blue) o->palette.setColor(QPalette::Text, red ? QColor(255, 0, 0) : QColor(0, 0, 255));
        if (red || field == QStringLiteral("馆内剩余")) o->font.setBold(true);
        // The yuan sign goes only on a non-empty price, so a cell showing 25.00 shows ￥25.00 and
        // an empty price stays empty.
        if (field == QStringLiteral("书籍价格") && !o->text.isEmpty()) o->text = QStringLiteral("￥") + o->text;
    }
};

}  // namespace

// Only the widgets are built here. The DataSet gets its connection later, in FormShow or
// showReceived.
Tfrmbookfind::Tfrmbookfind(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookfind"));
    setWindowTitle(QStringLiteral("书籍资料查询"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(1100, 700);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, booklist::fixedColour());
    setPalette(pal);

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // Created without a parent; the grid and the other widgets get theirs when the layouts below
    // are installed on the window.
    DBGridEh1 = named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setItemDelegate(new FindRowDelegate(DBGridEh1));
    DBGridEh1->setColumns(gridColumns());
    // Two columns show under other titles: 当前本数 as 卷册号 and 标准ISBN as ISBN.
    DBGridEh1->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    DBGridEh1->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    // Footer row: a label under the number, a count of titles, the price summed to two decimals
    // with the yuan sign, and plain sums of total holdings, remaining copies and loan counts.
    DBGridEh1->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍名称"));
    DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
        DBGridEh1->setFooterSum(f);
    // Both headers take the same fixed colour as the window background. The row header is also
    // blue and bold.
    const QString fixed = booklist::fixedColour().name();
    DBGridEh1->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; padding: 0 3px; }").arg(fixed));
    DBGridEh1->verticalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; padding: 0 3px; color: #0000FF; font-weight: bold; }").arg(fixed));

    // Tool bar.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // tool creates, styles and appends a button to the bar, so the bar shows the buttons in the
    // order of the calls below.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = named<QToolButton>(nullptr, name, text);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(style()->standardIcon(icon));
        b->setIconSize(QSize(28, 28));
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        tools->addWidget(b);
        return b;
    };
    connect(tool("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView), &QToolButton::clicked, this,
            [this] { chooseColumns(DBGridEh1, kLayout); });
    connect(tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView), &QToolButton::clicked, this,
            &Tfrmbookfind::advancedSearch);
    connect(tool("SpeedButton21", QStringLiteral("显示全部"), QStyle::SP_BrowserReload), &QToolButton::clicked, this,
            &Tfrmbookfind::showAll);
    connect(tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon), &QToolButton::clicked, this,
            [this] { printGrid(DBGridEh1, QStringLiteral("书籍资料报表"), this); });
    connect(tool("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton), &QToolButton::clicked, this,
            [this] { gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this); });
    connect(tool("SpeedButton22", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton), &QToolButton::clicked, this,
            &QDialog::reject);
    tools->addStretch();

    TreeView1 = named<QTreeWidget>(nullptr, "TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setMinimumWidth(160);
    // A click expands the clicked node before listing its books.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) item->setExpanded(true);
        TreeView1Click(item);
    });

    RadioButton1 = named<QRadioButton>(nullptr, "RadioButton1", QStringLiteral("按书籍编号"));
    RadioButton2 = named<QRadioButton>(nullptr, "RadioButton2", QStringLiteral("按书名拼音"));
    RadioButton3 = named<QRadioButton>(nullptr, "RadioButton3", QStringLiteral("按书籍名称"));
    RadioButton4 = named<QRadioButton>(nullptr, "RadioButton4", QStringLiteral("按ISBN"));
    // By ISBN with fuzzy matching is the starting choice.
    RadioButton4->setChecked(true);
    CheckBox1 = named<QCheckBox>(nullptr, "CheckBox1", QStringLiteral("模糊查询"));
    CheckBox1->setChecked(true);
    Edit1 = named<QLineEdit>(nullptr, "Edit1");
    Edit1->setMinimumWidth(200);
    Edit1->setStyleSheet(QStringLiteral("color: #0000FF; font-weight: bold;"));
    // Enter in the box and the search button both run quickSearch.
    connect(Edit1, &QLineEdit::returnPressed, this, &Tfrmbookfind::quickSearch);
    auto* search = named<QToolButton>(nullptr, "SpeedButton1", QStringLiteral("查询"));
    search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    search->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(search, &QToolButton::clicked, this, &Tfrmbookfind::quickSearch);
    auto* searchBar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{RadioButton1, RadioButton2, RadioButton3, RadioButton4, CheckBox1})
        searchBar->addWidget(w);
    searchBar->addWidget(Edit1, 1);
    searchBar->addWidget(search);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(searchBar);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(TreeView1);
    splitter->addWidget(right);
    // The grid side takes all extra width; 200 and 900 is only the starting split.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addWidget(splitter, 1);
}

// Sets the connection itself instead of relying on FormShow. Lists the day's received books with
// byNumber set. The title it sets replaces the one openFind gave and shows the day as yyyy-MM-dd
// in corner brackets.
void Tfrmbookfind::showReceived(const QDate& day) {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    list(bookfind::receivedOn(day), true);
    setWindowTitle(QStringLiteral("【") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("】 入库书籍"));
}

void Tfrmbookfind::FormShow() {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    // Arming layoutPending_ here makes the saved layout load again on each showing. If the DataSet
    // is not open yet, applyLayout returns early and the load waits for the first successful list.
    layoutPending_ = true;
    applyLayout();
    // A failed tree load leaves an empty tree and shows the error; the window still opens.
    try {
        categorytree::fill(TreeView1, categorytree::loadCached(dm->ADOConnection1));
    } catch (const DbError& e) {
        TreeView1->clear();
        msg::error(e.message(), this);
    }
    Edit1->clear();
    Edit1->setFocus();
}

// The layout is applied only after a successful open. On a database error the message is shown and
// false is returned.
bool Tfrmbookfind::list(const query::SqlCondition& where, bool byNumber) {
    try {
        bookfind::open(*ADOQuery1, where, byNumber);
        applyLayout();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void Tfrmbookfind::applyLayout() {
    // Until the DataSet is open there are no columns to size, so both flags stay as they were.
    if (!ADOQuery1->isActive()) return;
    if (!widthsSet_) {
        // Widths that fit the usual contents; a saved layout replaces them.
        const std::pair<const char*, int> widths[] = {
            {"在馆状态", 60}, {"书籍编号", 90}, {"书籍名称", 200}, {"当前本数", 60}, {"标准ISBN", 130},
            {"作者信息", 120}, {"中图分类", 80}, {"种次号", 60}, {"书籍价格", 80}, {"藏书总量", 60}, {"馆内剩余", 60},
        };
        // Defaults go in once per window, before the saved layout is loaded, so a saved layout
        // overrides them.
        for (const auto& [field, width] : widths) DBGridEh1->setFieldWidth(QString::fromUtf8(field), width);
        widthsSet_ = true;
    }
    // database/bookfind.txt, moved to its working name, once per showing.
    if (layoutPending_) {
        DBGridEh1->loadLayout(kLayout);
        layoutPending_ = false;
    }
}

// An empty condition with byNumber set, as the day list uses.
void Tfrmbookfind::showAll() { list({}, true); }

void Tfrmbookfind::TreeView1Click(QTreeWidgetItem* item) {
    // A click never reports an error: the list stays as it was.
    if (!item) return;
    const QString text = item->text(0);
    // The all-books node lists as showAll does. Any other node's text is split, and its class code
    // becomes the condition.
    if (text == booklist::allBooksNode()) {
        showAll();
        return;
    }
    try {
        // byNumber is false here, and errors are swallowed: the grid keeps its previous rows and
        // applyLayout is skipped.
        bookfind::open(*ADOQuery1, booklist::classCondition(categorytree::split(text).code, dm->dialect()).where, false);
    } catch (const DbError&) {
        return;
    }
    applyLayout();
}

void Tfrmbookfind::quickSearch() {
    // Text of blanks only is refused as well as empty text.
    if (Edit1->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        Edit1->setFocus();
        return;
    }
    // The text as typed; only an ISBN loses the blanks around it.
    using booklist::SearchBy;
    // When none of the first three buttons is checked, the search is by ISBN.
    const SearchBy by = RadioButton1->isChecked()   ? SearchBy::Number
                        : RadioButton2->isChecked() ? SearchBy::Pinyin
                        : RadioButton3->isChecked() ? SearchBy::Title
                                                    : SearchBy::Isbn;
    // An ISBN typed as " 9787" searches as "9787"; a title typed with surrounding blanks keeps
    // them.
    const QString text = by == SearchBy::Isbn ? Edit1->text().trimmed() : Edit1->text();
    list(booklist::quickSearch(by, text, CheckBox1->isChecked()), false);
}

void Tfrmbookfind::advancedSearch() {
    // Ok and Condition are read as soon as windows::open returns, so the query window must have
    // finished by then. The table name is set in the setup before it runs.
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍资料"); });
    if (f->Ok) list(f->Condition, false);
}
