#include "catalogue/windows/bookDlg.h"

#include <QApplication>
#include <QCheckBox>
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
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/BookStore.h"
#include "catalogue/windows/BookLabels.h"
#include "catalogue/windows/BookListView.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/ItemListPanes.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/SystemTableStore.h"
#include "shell/ChangeFollower.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"

using booklistview::colourFixedCells;
using booklistview::toolButton;
using itemlistview::WaitCursor;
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

}  // namespace

// The list's rows for the label menus: the page it holds, or the books of a range of numbers
// read into that page whole, which the list shows until it is paged or searched again.
class Tfrmbook::LabelRows : public booklabels::BookRows {
public:
    explicit LabelRows(Tfrmbook* list) : list_(list) {}
    DataSet* labelRows() override { return list_->books_; }
    void showNumberRange(const QString& from, const QString& to) override {
        list_->showOtherRows([&] { bookstore::openNumberRange(*list_->books_, list_->ColumnList(), from, to); });
    }

private:
    Tfrmbook* list_;
};

Tfrmbook::Tfrmbook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbook"));
    setWindowTitle(QStringLiteral("书籍资料管理"));
    resize(1000, 720);
    booklistview::dressWindow(this);

    books_ = new DataSet(this);
    books_->setObjectName(QStringLiteral("ADOQuery1"));
    follower_ = new ChangeFollower(this, changes::Kind::Book, [this](const changes::Change& c) { booksChanged(c); });

    // Tool bar.
    columnsButton_ = toolButton("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView, this);
    QToolButton* addButton = toolButton("SpeedButton14", QStringLiteral("添加新书"), QStyle::SP_FileIcon, this);
    QToolButton* editButton = toolButton("SpeedButton15", QStringLiteral("修改资料"), QStyle::SP_FileDialogDetailedView, this);
    batchButton_ = toolButton("SpeedButton16", QStringLiteral("批量修改"), QStyle::SP_FileDialogContentsView, this);
    deleteButton_ = toolButton("SpeedButton17", QStringLiteral("删除书籍"), QStyle::SP_TrashIcon, this);
    deleteMarkedButton_ = toolButton("SpeedButton18", QStringLiteral("删除选中"), QStyle::SP_TrashIcon, this);
    deleteMarkedButton_->setVisible(false);
    selectionButton_ = toolButton("SpeedButton20", QStringLiteral("选中操作"), QStyle::SP_DialogApplyButton, this);
    QToolButton* advancedButton = toolButton("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, this);
    QToolButton* showAllButton = toolButton("SpeedButton21", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, this);
    QToolButton* printLabelsButton = toolButton("SpeedButton25", QStringLiteral("打印书标"), QStyle::SP_DriveFDIcon, this);
    QToolButton* designLabelsButton = toolButton("SpeedButton26", QStringLiteral("设计书标"), QStyle::SP_DesktopIcon, this);
    printButton_ = toolButton("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, this);
    exportButton_ = toolButton("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, this);
    QToolButton* closeButton = toolButton("SpeedButton22", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, this);
    connect(addButton, &QToolButton::clicked, this, &Tfrmbook::addBook);
    connect(editButton, &QToolButton::clicked, this, &Tfrmbook::editBook);
    connect(advancedButton, &QToolButton::clicked, this, &Tfrmbook::advancedSearch);
    connect(showAllButton, &QToolButton::clicked, this, [this] {
        try {
            showAll();
        } catch (const DbError& e) {
            msg::error(e.message(), this);
        }
    });
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    // The labels of the rows the list holds, or of a range of numbers the list then shows.
    labelRows_ = std::make_unique<LabelRows>(this);
    auto* printLabels = new QMenu(this);
    printLabels->setObjectName(QStringLiteral("PrintLabelMenu"));
    auto* designLabels = new QMenu(this);
    designLabels->setObjectName(QStringLiteral("DesignLabelMenu"));
    booklabels::fillMenus(printLabels, designLabels, labelRows_.get(), this);
    printLabelsButton->setMenu(printLabels);
    designLabelsButton->setMenu(designLabels);
    for (QToolButton* b : {printLabelsButton, designLabelsButton}) b->setPopupMode(QToolButton::InstantPopup);
    auto* toolBar = new QFrame;
    toolBar->setObjectName(QStringLiteral("Panel1"));
    auto* tools = new QHBoxLayout(toolBar);
    tools->setContentsMargins(4, 2, 4, 2);
    tools->setSpacing(2);
    for (QToolButton* b : {columnsButton_, addButton, editButton, batchButton_, deleteButton_, deleteMarkedButton_,
                           selectionButton_, advancedButton, showAllButton, printLabelsButton, designLabelsButton, printButton_,
                           exportButton_, closeButton})
        tools->addWidget(b);
    tools->addStretch();

    // Category tree.
    classTree_ = booklistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    classTree_->setExpandsOnDoubleClick(false);

    // Quick-search bar.
    search_ = booklistview::searchBar(this, [this] { quickSearch(); });
    const booklistview::SearchBar& bar = search_;
    markResultButton_ = named<QToolButton>(nullptr, "SpeedButton2", QStringLiteral("选中查询结果"));
    unmarkButton_ = named<QToolButton>(nullptr, "SpeedButton3", QStringLiteral("取消所有选中"));
    auto* searchBar = new QFrame;
    searchBar->setObjectName(QStringLiteral("Panel2"));
    searchBar->setLayout(bar.layout);
    bar.layout->setContentsMargins(4, 2, 4, 2);
    bar.layout->addWidget(markResultButton_);
    bar.layout->addWidget(unmarkButton_);

    // The list.
    grid_ = named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(books_);
    grid_->setItemDelegate(new booklistview::RowDelegate([this] { return mode_; }, grid_));
    colourFixedCells(grid_);
    setupMainGrid();
    connect(grid_, &QAbstractItemView::doubleClicked, this, &Tfrmbook::editBook);
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { gridMenu_->popup(grid_->viewport()->mapToGlobal(p)); });

    // Statistics bar.
    stats_ = new itemlistview::StatsBar(itemliststore::books(), true, {}, grid_, this);

    // Paging bar.
    auto* pagingBar = named<QFrame>(nullptr, "Panel7");
    const QList<QPushButton*> pageButtons = {dlgkit::button("Button1", QStringLiteral("第一页"), this, &Tfrmbook::firstPage),
                                             dlgkit::button("Button2", QStringLiteral("上一页"), this, &Tfrmbook::priorPage),
                                             dlgkit::button("Button3", QStringLiteral("下一页"), this, &Tfrmbook::nextPage),
                                             dlgkit::button("Button4", QStringLiteral("最后一页"), this, &Tfrmbook::lastPage)};
    valueCaption_ = named<QLabel>(nullptr, "Label6", QStringLiteral("图书总价："));
    QLabel* pageFigure = itemlistview::figureLabel("Label15");
    rowsCaption_ = named<QLabel>(nullptr, "Label1", QStringLiteral("总行数："));
    countedRows_ = itemlistview::figureLabel("Label2");
    auto* paging = new QHBoxLayout(pagingBar);
    paging->setContentsMargins(6, 2, 6, 2);
    for (QPushButton* b : pageButtons) paging->addWidget(b);
    paging->addSpacing(16);
    paging->addWidget(valueCaption_);
    paging->addWidget(stats_->valueFigure());
    paging->addSpacing(16);
    paging->addWidget(new QLabel(QStringLiteral("页数：")));
    paging->addWidget(pageFigure);
    paging->addSpacing(16);
    paging->addWidget(rowsCaption_);
    paging->addWidget(countedRows_);
    paging->addStretch();
    pager_ = std::make_unique<itemlistview::Pager>(books_, grid_, pageFigure, pageButtons);

    // The current book: borrowers, history and cover.
    currentBook_ = named<QFrame>(nullptr, "Panel5");
    tabs_ = new itemlistview::ItemTabs(itemliststore::books(), books_, this);
    cover_ = named<QLabel>(nullptr, "Image1");
    cover_->setFixedSize(150, 170);
    cover_->setScaledContents(true);
    cover_->setFrameShape(QFrame::Box);
    cover_->installEventFilter(this);
    cover_->hide();
    auto* current = new QHBoxLayout(currentBook_);
    current->setContentsMargins(0, 0, 0, 0);
    current->addWidget(tabs_->tabs(), 1);
    current->addWidget(cover_);
    currentBook_->setFixedHeight(170);

    connect(books_, &DataSet::currentChanged, this, &Tfrmbook::currentRowChanged);
    connect(books_, &DataSet::stateChanged, this, &Tfrmbook::currentRowChanged);
    connect(books_, &DataSet::opened, this, &Tfrmbook::currentRowChanged);

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    rightLayout->addWidget(searchBar);
    rightLayout->addWidget(grid_, 1);
    rightLayout->addWidget(stats_->bar());
    rightLayout->addWidget(pagingBar);
    rightLayout->addWidget(currentBook_);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(classTree_);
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
    grid_->setColumns(gridColumns());
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    grid_->setFooterCount(QStringLiteral("书籍名称"));
    grid_->setFooterSum(QStringLiteral("书籍价格"), 2);
    grid_->setFooterSum(QStringLiteral("藏书总量"));
    grid_->setFooterSum(QStringLiteral("馆内剩余"));
    grid_->setFooterSum(QStringLiteral("借出次数"));
}

ListQuery& Tfrmbook::pages() { return pager_->query(); }

int Tfrmbook::PageSize() const { return pager_->pageSize(); }
int Tfrmbook::CurrentPage() const { return pager_->currentPage(); }
int Tfrmbook::PageCount() const { return pager_->pageCount(); }

void Tfrmbook::FormShow() {
    const Connection& c = app::session().connection();
    books_->setConnection(&c);
    tabs_->setConnection(&c);
    follower_->follow(c);

    mode_ = booklist::modeOf(app::settings()->StatisticsMode);
    const bool full = mode_ == booklist::Mode::Full;
    columns_ = full ? QStringList() : booklist::countsOnlyColumns();
    stats_->bar()->setVisible(full);
    valueCaption_->setVisible(full);
    stats_->valueFigure()->setVisible(full);
    tabs_->setEnabled(full);
    currentBook_->setVisible(full);
    rowsCaption_->setVisible(!full);
    countedRows_->setVisible(!full);

    try {
        categorytree::fill(classTree_, categorytree::loadCached(c));
    } catch (const DbError& e) {
        classTree_->clear();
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
    if (!widthsSet_ && books_->isActive()) {
        // Widths that fit the usual contents; a saved layout replaces them.
        const std::pair<const char*, int> widths[] = {
            {"选中", 36},     {"在馆状态", 60}, {"书籍编号", 90}, {"书籍名称", 200}, {"当前本数", 60},
            {"标准ISBN", 130}, {"作者信息", 120}, {"中图分类", 80}, {"分类名称", 100}, {"种次号", 60},
            {"索书号", 100},   {"书籍价格", 80}, {"藏书总量", 60}, {"馆内剩余", 60},
        };
        for (const auto& [field, width] : widths) grid_->setFieldWidth(QString::fromUtf8(field), width);
        grid_->setColumnVisible(QStringLiteral("内容简介"), false);
        widthsSet_ = true;
    }
    // A saved layout (database/book.txt, moved to its working name) applies to the columns of
    // the result shown.
    grid_->loadLayout(kLayout);
    search_.text->clear();
}

void Tfrmbook::elseFind(const bookliststore::Filter& books, bool lastPage) { list(books, lastPage, false); }

void Tfrmbook::list(const bookliststore::Filter& books, bool lastPage, bool markHits) {
    ListQuery& q = pages();
    WaitCursor wait;
    const Connection& c = app::session().connection();
    // The figures of the whole filter are read on connections of their own once this one has
    // found the books and the page is drawn (its kept keys are its own, so the filter goes as
    // it was given); those of the listing before stop now.
    const auto requestStats = [&](const bookliststore::Filter& filter) {
        if (mode_ == booklist::Mode::Full) stats_->request(c, filter, app::settings()->OneToOne == 1, app::settings()->KindColumns);
    };
    requestStats(books);
    auto source = [&](const query::SqlCondition& where) { bookliststore::listBooks(q, columns_, where); };
    try {
        // A class of the tree is served by the indexes; any other condition is evaluated once
        // and listed by the keys it gave.
        const bookliststore::Filter listed =
            books.classRange ? books : bookliststore::Filter{bookliststore::keepKeys(c, books.where), false};
        // The hits of a search are marked before the page is read, so the page shows their marks.
        if (markHits) bookliststore::markBooks(c, listed.where);
        source(listed.where);
        q.open();
        if (lastPage) q.last();
    } catch (const DbError&) {
        // The list keeps its rows, the condition they were read by and its figures.
        source(condition_.where);
        requestStats(condition_);
        throw;
    }
    condition_ = books;
    byPages_ = true;
    totalRows_ = q.totalRows();
    countedRows_->setText(QString::number(totalRows_));
    pager_->listed(totalRows_);
}

void Tfrmbook::goToPage(const std::function<void(ListQuery&)>& move) {
    if (pager_->go(this, move)) byPages_ = true;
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
        else elseFind(bookliststore::classCondition(categorytree::split(text).code, app::session().connection().dialect()));
    } catch (const DbError&) {
    }
}

void Tfrmbook::quickSearch() {
    const QString text = search_.text->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        search_.text->setFocus();
        return;
    }
    try {
        list({bookliststore::quickSearch(app::session().connection(), booklistview::searchBy(search_.byNumber, search_.byPinyin, search_.byTitle), text,
                                         search_.fuzzy->isChecked())},
             false, true);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    search_.text->selectAll();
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

void Tfrmbook::addBook() {
    // The entry window may store several books; the list reads them all when it closes.
    bool saved = false;
    {
        const ChangeFollower::Quiet quiet(*follower_);
        saved = TfrmAddBook::showNew();
    }
    if (saved) guarded([&] { elseFind(condition_); });
    pager_->showPage();
}

void Tfrmbook::editBook() {
    if (!books_->isActive() || books_->isEmpty() || books_->isEditing()) return;
    const qint64 id = books_->value(QStringLiteral("ID")).toLongLong();
    const bool countsOnly = mode_ == booklist::Mode::CountsOnly;
    guarded([&] {
        // The full mode's page follows the change the save announces; the counts-only mode
        // lists again afterwards.
        std::optional<ChangeFollower::Quiet> quiet;
        if (countsOnly) quiet.emplace(*follower_);
        TfrmAddBook* entry = windows::instance<TfrmAddBook>();
        if (!entry->startEdit(id)) {  // gone meanwhile
            elseFind(condition_);
            return;
        }
        windows::open<TfrmAddBook>();
        if (countsOnly) elseFind(condition_);
    });
}

bool Tfrmbook::shows(const QVector<qint64>& ids) const {
    const int key = books_->fieldIndex(QStringLiteral("ID"));
    if (key < 0) return true;
    const QSet<qint64> wanted(ids.cbegin(), ids.cend());
    for (int row = 0; row < books_->recordCount(); ++row)
        if (wanted.contains(books_->valueAt(row, key).toLongLong())) return true;
    return false;
}

void Tfrmbook::booksChanged(const changes::Change& change) {
    if (!books_->isActive()) return;
    // The statistics bar sums the whole filter, so any book may change it, shown or not: its
    // figures are read again as at the listing, in the background.
    if (mode_ == booklist::Mode::Full) stats_->requestAgain(app::session().connection());
    if (books_->isEditing()) return;
    // Books changed or removed that the list does not show leave its rows as they are.
    if (change.action != changes::Action::Added && !change.ids.isEmpty() && !shows(change.ids)) return;
    const QVariant current = books_->isEmpty() ? QVariant() : books_->value(QStringLiteral("ID"));
    try {
        // Only the rows shown are read again: the page from its first key, or the rows
        // shown instead of a page.
        if (byPages_) pages().setPage(CurrentPage());
        else books_->refresh();
        if (current.isValid()) books_->locate(QStringLiteral("ID"), current);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    pager_->showPage();
}

void Tfrmbook::showOtherRows(const std::function<void()>& open) {
    open();
    byPages_ = false;
}

void Tfrmbook::currentRowChanged() {
    // The tabs follow the row themselves; the cover is the row's own.
    if (mode_ != booklist::Mode::Full || books_->isEmpty() || books_->isEditing()) {
        coverShown_.clear();
        cover_->hide();
        return;
    }
    showCover();
}

void Tfrmbook::showCover() {
    const QByteArray bytes = books_->value(QStringLiteral("bookimage")).toByteArray();
    // A row change reaches here up to three times (the page, its row, its state): the picture
    // shown is decoded once.
    if (!bytes.isEmpty() && bytes == coverShown_ && !cover_->isHidden()) return;
    coverShown_.clear();
    QPixmap p;
    if (!bytes.isEmpty() && p.loadFromData(bytes)) {
        cover_->setPixmap(p);
        cover_->show();
        coverShown_ = bytes;
    } else {
        cover_->clear();
        cover_->hide();
    }
}

bool Tfrmbook::eventFilter(QObject* watched, QEvent* e) {
    // The cover enlarged while the mouse is over it.
    if (watched == cover_ && e->type() == QEvent::Enter && !books_->isEmpty() && cover_->pixmap().isNull() == false) {
        const QPixmap p = cover_->pixmap();
        windows::open<TfrmShowPic>({}, [&](TfrmShowPic* w) { w->setPicture(p); });
    }
    return FormDialog::eventFilter(watched, e);
}

void Tfrmbook::hideEvent(QHideEvent* e) {
    stats_->cancel();  // figures no one will see
    FormDialog::hideEvent(e);
}

bool Tfrmbook::statisticsPending() const { return stats_->pending(); }

void Tfrmbook::notYet() { msg::info(QStringLiteral("该功能尚未提供！"), this); }
