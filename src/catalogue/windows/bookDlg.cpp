#include "catalogue/windows/bookDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/BookLabels.h"
#include "catalogue/windows/BookListView.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Settings.h"
#include "core/storage/MainListStore.h"
#include "core/storage/SystemTableStore.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"

using booklistview::colourFixedCells;
using booklistview::toolButton;
using ui::named;

namespace {

const QString kTable = QStringLiteral("书籍资料");
const QString kLayout = QStringLiteral("book");

// The columns of the list, in order; 内容简介 is hidden until the librarian shows it.
const QStringList& gridColumns() {
    static const QStringList l = {
        QStringLiteral("选中"),     QStringLiteral("在馆状态"), QStringLiteral("书籍编号"), QStringLiteral("书籍名称"),
        QStringLiteral("当前本数"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"), QStringLiteral("中图分类"),
        QStringLiteral("分类名称"), QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("书籍价格"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("密级"),     QStringLiteral("馆藏地"),
        QStringLiteral("存放位置"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"),
        QStringLiteral("书籍版次"), QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("借出次数"),
        QStringLiteral("入库时间"), QStringLiteral("备注信息"), QStringLiteral("内容简介"),
    };
    return l;
}

QLabel* figure(const char* name) {
    auto* l = named<QLabel>(nullptr, name);
    l->setMinimumWidth(60);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #0000FF;"));
    return l;
}

// Sets the mouse cursor to the wait cursor while a page loads.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The list's rows for the label menus: the page it holds, or the books of a range of numbers
// read into that page whole, which the list shows until it is paged or searched again.
class ListLabelRows : public booklabels::BookRows {
public:
    explicit ListLabelRows(Tfrmbook* list) : list_(list) {}
    DataSet* labelRows() override { return list_->ADOQuery1; }
    void showNumberRange(const QString& from, const QString& to) override {
        bookstore::openNumberRange(*list_->ADOQuery1, list_->ColumnList(), from, to);
    }

private:
    Tfrmbook* list_;
};

}  // namespace

Tfrmbook::Tfrmbook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbook"));
    setWindowTitle(QStringLiteral("书籍资料管理"));
    resize(1100, 720);
    booklistview::dressWindow(this);

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery4 = new DataSet(this);
    ADOQuery4->setObjectName(QStringLiteral("ADOQuery4"));
    ADOQuery5 = new DataSet(this);
    ADOQuery5->setObjectName(QStringLiteral("ADOQuery5"));

    // Tool bar.
    SpeedButton13 = toolButton("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView, this);
    SpeedButton14 = toolButton("SpeedButton14", QStringLiteral("添加新书"), QStyle::SP_FileIcon, this);
    SpeedButton15 = toolButton("SpeedButton15", QStringLiteral("修改资料"), QStyle::SP_FileDialogDetailedView, this);
    SpeedButton16 = toolButton("SpeedButton16", QStringLiteral("批量修改"), QStyle::SP_FileDialogContentsView, this);
    SpeedButton17 = toolButton("SpeedButton17", QStringLiteral("删除书籍"), QStyle::SP_TrashIcon, this);
    SpeedButton18 = toolButton("SpeedButton18", QStringLiteral("删除选中"), QStyle::SP_TrashIcon, this);
    SpeedButton18->setVisible(false);
    SpeedButton20 = toolButton("SpeedButton20", QStringLiteral("选中操作"), QStyle::SP_DialogApplyButton, this);
    SpeedButton19 = toolButton("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, this);
    SpeedButton21 = toolButton("SpeedButton21", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, this);
    SpeedButton25 = toolButton("SpeedButton25", QStringLiteral("打印书标"), QStyle::SP_DriveFDIcon, this);
    SpeedButton26 = toolButton("SpeedButton26", QStringLiteral("设计书标"), QStyle::SP_DesktopIcon, this);
    SpeedButton23 = toolButton("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, this);
    SpeedButton24 = toolButton("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, this);
    SpeedButton22 = toolButton("SpeedButton22", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, this);
    connect(SpeedButton14, &QToolButton::clicked, this, &Tfrmbook::addBook);
    connect(SpeedButton15, &QToolButton::clicked, this, &Tfrmbook::editBook);
    connect(SpeedButton19, &QToolButton::clicked, this, &Tfrmbook::advancedSearch);
    connect(SpeedButton21, &QToolButton::clicked, this, [this] {
        try {
            showAll();
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
    });
    connect(SpeedButton22, &QToolButton::clicked, this, &QDialog::reject);
    // The labels of the rows the list holds, or of a range of numbers the list then shows.
    labelRows_ = std::make_unique<ListLabelRows>(this);
    auto* printLabels = new QMenu(this);
    printLabels->setObjectName(QStringLiteral("PrintLabelMenu"));
    auto* designLabels = new QMenu(this);
    designLabels->setObjectName(QStringLiteral("DesignLabelMenu"));
    booklabels::fillMenus(printLabels, designLabels, labelRows_.get(), this);
    SpeedButton25->setMenu(printLabels);
    SpeedButton26->setMenu(designLabels);
    for (QToolButton* b : {SpeedButton25, SpeedButton26}) b->setPopupMode(QToolButton::InstantPopup);
    auto* toolBar = new QFrame;
    toolBar->setObjectName(QStringLiteral("Panel1"));
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    for (QToolButton* b : {SpeedButton13, SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton17, SpeedButton18,
                           SpeedButton20, SpeedButton19, SpeedButton21, SpeedButton25, SpeedButton26, SpeedButton23,
                           SpeedButton24, SpeedButton22})
        tools->addWidget(b);
    tools->addStretch();

    // Category tree.
    TreeView1 = booklistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    TreeView1->setExpandsOnDoubleClick(false);

    // Quick-search bar.
    const booklistview::SearchBar bar = booklistview::searchBar(this, [this] { quickSearch(); });
    RadioButton1 = bar.byNumber;
    RadioButton2 = bar.byPinyin;
    RadioButton3 = bar.byTitle;
    RadioButton4 = bar.byIsbn;
    CheckBox1 = bar.fuzzy;
    Edit1 = bar.text;
    SpeedButton1 = bar.search;
    SpeedButton2 = named<QToolButton>(nullptr, "SpeedButton2", QStringLiteral("选中查询结果"));
    SpeedButton3 = named<QToolButton>(nullptr, "SpeedButton3", QStringLiteral("取消所有选中"));
    auto* searchBar = new QFrame;
    searchBar->setObjectName(QStringLiteral("Panel2"));
    searchBar->setLayout(bar.layout);
    bar.layout->setContentsMargins(4, 2, 4, 2);
    bar.layout->addWidget(SpeedButton2);
    bar.layout->addWidget(SpeedButton3);

    // The list.
    DBGridEh1 = named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setItemDelegate(new booklistview::RowDelegate([this] { return mode_; }, DBGridEh1));
    colourFixedCells(DBGridEh1);
    setupMainGrid();
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &Tfrmbook::editBook);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(p)); });

    // Statistics bar.
    Panel4 = named<QFrame>(nullptr, "Panel4");
    Label4 = figure("Label4");
    Label17 = figure("Label17");
    Label9 = figure("Label9");
    Label12 = figure("Label12");
    Label14 = figure("Label14");
    auto* stats = new QHBoxLayout(Panel4);
    stats->setContentsMargins(6, 2, 6, 2);
    const std::pair<const char*, QLabel*> statItems[] = {
        {"总行数：", Label4}, {"馆藏总量：", Label17}, {"借出数量：", Label9}, {"剩余数量：", Label12}, {"书籍种类:", Label14}};
    for (const auto& [caption, value] : statItems) {
        stats->addWidget(new QLabel(QString::fromUtf8(caption)));
        stats->addWidget(value);
        stats->addSpacing(16);
    }
    stats->addStretch();

    // Paging bar.
    Panel7 = named<QFrame>(nullptr, "Panel7");
    Button1 = dlgkit::button("Button1", QStringLiteral("第一页"), this, &Tfrmbook::firstPage);
    Button2 = dlgkit::button("Button2", QStringLiteral("上一页"), this, &Tfrmbook::priorPage);
    Button3 = dlgkit::button("Button3", QStringLiteral("下一页"), this, &Tfrmbook::nextPage);
    Button4 = dlgkit::button("Button4", QStringLiteral("最后一页"), this, &Tfrmbook::lastPage);
    Label6 = named<QLabel>(nullptr, "Label6", QStringLiteral("图书总价："));
    Label7 = figure("Label7");
    Label7->setStyleSheet(QStringLiteral("color: #FF0000;"));
    Label15 = figure("Label15");
    Label1 = named<QLabel>(nullptr, "Label1", QStringLiteral("总行数："));
    Label2 = figure("Label2");
    auto* paging = new QHBoxLayout(Panel7);
    paging->setContentsMargins(6, 2, 6, 2);
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) paging->addWidget(b);
    paging->addSpacing(16);
    paging->addWidget(Label6);
    paging->addWidget(Label7);
    paging->addSpacing(16);
    paging->addWidget(new QLabel(QStringLiteral("页数：")));
    paging->addWidget(Label15);
    paging->addSpacing(16);
    paging->addWidget(Label1);
    paging->addWidget(Label2);
    paging->addStretch();

    // The current book: borrowers, history and cover.
    Panel5 = named<QFrame>(nullptr, "Panel5");
    PageControl1 = named<QTabWidget>(nullptr, "PageControl1");
    DBGridEh2 = named<ListGrid>(nullptr, "DBGridEh2");
    DBGridEh2->setDataSet(ADOQuery4);
    DBGridEh2->setColumns(bookliststore::borrowerColumns());
    DBGridEh3 = named<ListGrid>(nullptr, "DBGridEh3");
    DBGridEh3->setDataSet(ADOQuery5);
    DBGridEh3->setColumns(bookliststore::historyColumns());
    for (ListGrid* g : {DBGridEh2, DBGridEh3}) {
        colourFixedCells(g);
        g->setFooterText(QStringLiteral("读者编号"), QStringLiteral("合计"));
        g->setFooterCount(QStringLiteral("书籍编号"));
        g->setFooterSum(QStringLiteral("书籍价格"), 2);
    }
    DBGridEh3->setFooterSum(QStringLiteral("罚款金额"), 2);
    // The borrowers' tab leaves out what the list above already shows of the book; the
    // columns exist once the tab has rows to show, and keep their state afterwards.
    connect(ADOQuery4, &DataSet::opened, this, [this] {
        if (borrowerColumnsSet_ || !ADOQuery4->isActive()) return;
        for (const QString& f : {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("中图分类")})
            DBGridEh2->setColumnVisible(f, false);
        borrowerColumnsSet_ = true;
    });
    PageControl1->addTab(DBGridEh2, QStringLiteral("借阅人信息"));
    PageControl1->addTab(DBGridEh3, QStringLiteral("借阅历史"));
    Image1 = named<QLabel>(nullptr, "Image1");
    Image1->setFixedSize(150, 170);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    Image1->installEventFilter(this);
    Image1->hide();
    auto* current = new QHBoxLayout(Panel5);
    current->setContentsMargins(0, 0, 0, 0);
    current->addWidget(PageControl1, 1);
    current->addWidget(Image1);
    Panel5->setFixedHeight(170);

    connect(ADOQuery1, &DataSet::currentChanged, this, &Tfrmbook::currentRowChanged);
    connect(ADOQuery1, &DataSet::stateChanged, this, &Tfrmbook::currentRowChanged);
    connect(ADOQuery1, &DataSet::opened, this, &Tfrmbook::currentRowChanged);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(searchBar);
    rightLayout->addWidget(DBGridEh1, 1);
    rightLayout->addWidget(Panel4);
    rightLayout->addWidget(Panel7);
    rightLayout->addWidget(Panel5);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(TreeView1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addWidget(toolBar);
    main->addWidget(splitter, 1);

    connectCommands();
}

Tfrmbook::~Tfrmbook() = default;

void Tfrmbook::setupMainGrid() {
    DBGridEh1->setColumns(gridColumns());
    DBGridEh1->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    DBGridEh1->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍名称"));
    DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    DBGridEh1->setFooterSum(QStringLiteral("藏书总量"));
    DBGridEh1->setFooterSum(QStringLiteral("馆内剩余"));
    DBGridEh1->setFooterSum(QStringLiteral("借出次数"));
}

ListQuery& Tfrmbook::pages() {
    if (!pages_) {
        pages_ = std::make_unique<ListQuery>(&dm->ADOConnection1, ADOQuery1);
        DBGridEh1->setListQuery(pages_.get());
    }
    return *pages_;
}

int Tfrmbook::PageSize() const { return pages_ ? pages_->pageSize() : 0; }
int Tfrmbook::CurrentPage() const { return pages_ ? pages_->currentPage() : 0; }
int Tfrmbook::PageCount() const { return pages_ ? pages_->pageCount() : 0; }

void Tfrmbook::FormShow() {
    const Connection& c = dm->ADOConnection1;
    ADOQuery1->setConnection(&c);
    ADOQuery4->setConnection(&c);
    ADOQuery5->setConnection(&c);

    mode_ = booklist::modeOf(app::settings()->StatisticsMode);
    const bool full = mode_ == booklist::Mode::Full;
    columns_ = full ? QStringList() : booklist::countsOnlyColumns();
    Panel4->setVisible(full);
    Label6->setVisible(full);
    Label7->setVisible(full);
    Panel5->setVisible(full);
    Label1->setVisible(!full);
    Label2->setVisible(!full);

    try {
        categorytree::fill(TreeView1, categorytree::loadCached(c));
    } catch (const DbError& e) {
        TreeView1->clear();
        msg::error(e.message(), this);
    }

    try {
        // A page size that is no positive number would list nothing at all.
        const int size = systemtablestore::readParameters(c).pageSize.trimmed().toInt();
        pages().setPageSize(size > 0 ? size : 100);
        showAll();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    if (!widthsSet_ && ADOQuery1->isActive()) {
        // Widths that fit the usual contents; a saved layout replaces them.
        const std::pair<const char*, int> widths[] = {
            {"选中", 36},     {"在馆状态", 60}, {"书籍编号", 90}, {"书籍名称", 200}, {"当前本数", 60},
            {"标准ISBN", 130}, {"作者信息", 120}, {"中图分类", 80}, {"分类名称", 100}, {"种次号", 60},
            {"索书号", 100},   {"书籍价格", 80}, {"藏书总量", 60}, {"馆内剩余", 60},
        };
        for (const auto& [field, width] : widths) DBGridEh1->setFieldWidth(QString::fromUtf8(field), width);
        DBGridEh1->setColumnVisible(QStringLiteral("内容简介"), false);
        widthsSet_ = true;
    }
    // A saved layout (database/book.txt, moved to its working name) applies to the columns of
    // the result shown.
    DBGridEh1->loadLayout(kLayout);
    Edit1->clear();
}

void Tfrmbook::elseFind(const bookliststore::Filter& books, bool lastPage) { list(books, lastPage, false); }

void Tfrmbook::list(const bookliststore::Filter& books, bool lastPage, bool markHits) {
    ListQuery& q = pages();
    WaitCursor wait;
    const Connection& c = dm->ADOConnection1;
    // A class of the tree is served by the indexes; any other condition is evaluated once and
    // listed by the keys it gave.
    const bookliststore::Filter listed =
        books.classRange ? books : bookliststore::Filter{bookliststore::keepKeys(c, books.where), false};
    // The hits of a search are marked before the page is read, so the page shows their marks.
    if (markHits) bookliststore::markBooks(c, listed.where);
    bookliststore::Stats stats;
    if (mode_ == booklist::Mode::Full)
        stats = bookliststore::readStats(c, listed, app::settings()->OneToOne == 1, app::settings()->KindColumns);
    auto source = [&](const query::SqlCondition& where) { bookliststore::listBooks(q, columns_, where); };
    try {
        source(listed.where);
        q.open();
        if (lastPage) q.last();
    } catch (const DbError&) {
        source(condition_.where);  // the list keeps its rows and the condition they were read by
        throw;
    }
    condition_ = books;
    totalRows_ = q.totalRows();
    if (mode_ == booklist::Mode::Full) showStats(stats);
    Label2->setText(QString::number(totalRows_));
    const bool paging = booklist::pagingEnabled(totalRows_, q.pageSize());
    for (QPushButton* b : {Button1, Button2, Button3, Button4}) b->setEnabled(paging);
    showPage();
}

void Tfrmbook::showStats(const bookliststore::Stats& s) {
    const booklist::StatsTexts t = booklist::statsTexts(s);
    Label4->setText(t.rows);
    Label17->setText(t.copies);
    Label9->setText(t.lent);
    Label12->setText(t.remaining);
    Label14->setText(t.titles);
    Label7->setText(t.value);
}

void Tfrmbook::showPage() { Label15->setText(booklist::pageLabel(CurrentPage(), PageCount())); }

void Tfrmbook::goToPage(const std::function<void(ListQuery&)>& move) {
    try {
        WaitCursor wait;
        move(pages());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    showPage();
}

void Tfrmbook::firstPage() { goToPage([](ListQuery& q) { q.first(); }); }
void Tfrmbook::priorPage() { goToPage([](ListQuery& q) { q.prior(); }); }
void Tfrmbook::nextPage() { goToPage([](ListQuery& q) { q.next(); }); }
void Tfrmbook::lastPage() { goToPage([](ListQuery& q) { q.last(); }); }

void Tfrmbook::showAll() { elseFind({}); }

void Tfrmbook::TreeView1Click(QTreeWidgetItem* item) {
    // A click never reports an error: the list stays as it was.
    if (!item) return;
    try {
        const QString text = item->text(0);
        if (text == booklist::allBooksNode()) showAll();
        else elseFind(bookliststore::classCondition(categorytree::split(text).code, dm->dialect()));
    } catch (const DbError&) {
    }
}

void Tfrmbook::quickSearch() {
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        Edit1->setFocus();
        return;
    }
    const query::SqlCondition condition = bookliststore::quickSearch(booklistview::searchBy(RadioButton1, RadioButton2, RadioButton3), text, CheckBox1->isChecked());
    try {
        list({condition}, false, true);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    Edit1->selectAll();
}

void Tfrmbook::advancedSearch() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = kTable; });
    if (!f->Ok) return;
    try {
        elseFind({f->Condition});
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

bool Tfrmbook::openEntry(const QString& caption) { return TfrmAddBook::showFor(ADOQuery1, caption); }

void Tfrmbook::addBook() {
    try {
        mainliststore::prepareNewRow(*ADOQuery1, mainliststore::NewRow::Book, QDate::currentDate());
        const bool saved = openEntry(TfrmAddBook::addCaption());
        if (saved) elseFind(condition_);
        else pages().setPage(CurrentPage());  // the page as it was
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    showPage();
}

void Tfrmbook::editBook() {
    if (ADOQuery1->isEmpty()) return;
    try {
        if (mode_ == booklist::Mode::CountsOnly) {
            // The entry window needs every column, the cover picture too.
            const QVariant id = ADOQuery1->value(QStringLiteral("ID"));
            ADOQuery1->openTable(kTable, QStringLiteral("[ID]=?"), {id});
            if (ADOQuery1->isEmpty()) {
                elseFind(condition_);
                return;
            }
        }
        ADOQuery1->edit();
        openEntry(TfrmAddBook::editCaption());
        if (mode_ == booklist::Mode::CountsOnly) elseFind(condition_);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmbook::addFromMain() {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    try {
        mainliststore::prepareNewRow(*ADOQuery1, mainliststore::NewRow::Book, QDate::currentDate());
        openEntry(mainliststore::newRowCaption(mainliststore::NewRow::Book));
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void Tfrmbook::currentRowChanged() {
    if (mode_ != booklist::Mode::Full) return;
    if (ADOQuery1->isEmpty() || ADOQuery1->isEditing()) {
        ADOQuery4->close();
        ADOQuery5->close();
        Image1->hide();
        return;
    }
    showCover();
    try {
        const int id = ADOQuery1->integer(QStringLiteral("ID"));
        bookliststore::openBorrowers(*ADOQuery4, id);
        bookliststore::openHistory(*ADOQuery5, id);
    } catch (const DbError&) {
        ADOQuery4->close();
        ADOQuery5->close();
    }
}

void Tfrmbook::showCover() {
    const QByteArray bytes = ADOQuery1->value(QStringLiteral("bookimage")).toByteArray();
    QPixmap p;
    if (!bytes.isEmpty() && p.loadFromData(bytes)) {
        Image1->setPixmap(p);
        Image1->show();
    } else {
        Image1->clear();
        Image1->hide();
    }
}

bool Tfrmbook::eventFilter(QObject* watched, QEvent* e) {
    // The cover enlarged while the mouse is over it.
    if (watched == Image1 && e->type() == QEvent::Enter && !ADOQuery1->isEmpty() && Image1->pixmap().isNull() == false) {
        const QPixmap p = Image1->pixmap();
        windows::open<TfrmShowPic>({}, [&](TfrmShowPic* w) { w->setPicture(p); });
    }
    return FormDialog::eventFilter(watched, e);
}

void Tfrmbook::notYet() { msg::info(QStringLiteral("该功能尚未提供！"), this); }
