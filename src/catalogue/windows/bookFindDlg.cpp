/*
 * Lists books one whole result at a time, unpaged: all books, a class picked in the category tree,
 * a quick search, a condition from the condition builder, or the books received on one day. Each
 * command builds a condition and passes it to list() or straight to bookfindstore::open; after a
 * result opens, applyLayout sets the default column widths once and loads the saved layout once
 * per showing. FormShow must run before a showing: it sets the connection, starts following book
 * changes and arms the layout load. After that, booksChanged re-reads the result whenever an
 * announced change may touch it.
 */
#include "catalogue/windows/bookFindDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/rules/BookList.h"
#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/BookCommandStore.h"
#include "catalogue/windows/BookListView.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "shell/ChangeFollower.h"
#include "shell/DlgKit.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using ui::named;

namespace {

// The name under which the grid layout is loaded and under which the column chooser works, so both
// use the same saved layout.
const QString kLayout = QStringLiteral("bookfind");

// The grid's columns, in display order; the delegate and the footers below refer to these names.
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

}  // namespace

Tfrmbookfind::Tfrmbookfind(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookfind"));
    setWindowTitle(QStringLiteral("书籍资料查询"));
    resize(1000, 700);
    booklistview::dressWindow(this);

    books_ = new DataSet(this);
    books_->setObjectName(QStringLiteral("ADOQuery1"));
    // Book changes reach booksChanged only after FormShow has called follow on the session's
    // connection.
    follower_ = new ChangeFollower(this, changes::Kind::Book, [this](const changes::Change& c) { booksChanged(c); });
    grid_ = named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(books_);
    // Rows are always drawn as in the full statistics mode, whatever the settings say.
    grid_->setItemDelegate(new booklistview::RowDelegate([] { return booklist::Mode::Full; }, grid_));
    grid_->setColumns(gridColumns());
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    grid_->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    grid_->setFooterCount(QStringLiteral("书籍名称"));
    grid_->setFooterSum(QStringLiteral("书籍价格"), 2);
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
        grid_->setFooterSum(f);
    booklistview::colourFixedCells(grid_);

    // Tool bar.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // Creates each button and adds it to the bar at once, so the order of the calls below is the
    // order of the buttons on the bar.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        QToolButton* b = booklistview::toolButton(name, text, icon, this);
        tools->addWidget(b);
        return b;
    };
    connect(tool("SpeedButton13", QStringLiteral("设置列选"), QStyle::SP_FileDialogListView), &QToolButton::clicked, this,
            [this] { chooseColumns(grid_, kLayout); });
    connect(tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView), &QToolButton::clicked, this,
            &Tfrmbookfind::advancedSearch);
    connect(tool("SpeedButton21", QStringLiteral("显示全部"), QStyle::SP_BrowserReload), &QToolButton::clicked, this,
            &Tfrmbookfind::showAll);
    connect(tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon), &QToolButton::clicked, this,
            [this] { printGrid(grid_, QStringLiteral("书籍资料报表"), this); });
    connect(tool("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton), &QToolButton::clicked, this,
            [this] { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); });
    connect(tool("SpeedButton22", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton), &QToolButton::clicked, this,
            &QDialog::reject);
    tools->addStretch();

    classTree_ = booklistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });

    search_ = booklistview::searchBar(this, [this] { quickSearch(); });
    const booklistview::SearchBar& bar = search_;

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar.layout);
    rightLayout->addWidget(grid_, 1);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(classTree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addWidget(splitter, 1);
}

// Sets the connection itself, so the day's books can be listed without FormShow. The title is
// changed even when listing fails.
void Tfrmbookfind::showReceived(const Day& day) {
    books_->setConnection(&app::session().connection());
    list(bookfindstore::receivedOn(day), true);
    setWindowTitle(QStringLiteral("【") + day.toString() + QStringLiteral("】 入库书籍"));
}

void Tfrmbookfind::FormShow() {
    const Connection& c = app::session().connection();
    books_->setConnection(&c);
    follower_->follow(c);
    // Arming the load before applyLayout means a result still open from an earlier showing gets
    // the saved layout now; otherwise the first result that opens gets it.
    layoutPending_ = true;
    applyLayout();
    try {
        categorytree::fill(classTree_, categorytree::loadCached(c));
    } catch (const DbError& e) {
        classTree_->clear();
        msg::error(e.message(), this);
    }
    search_.text->clear();
    search_.text->setFocus();
}

// Returns true once the rows are open and the layout is applied. On a DbError it shows the message
// and returns false instead of throwing.
bool Tfrmbookfind::list(const query::SqlCondition& where, bool byNumber) {
    try {
        bookfindstore::open(*books_, where, byNumber);
        applyLayout();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void Tfrmbookfind::applyLayout() {
    if (!books_->isActive()) return;
    // Default widths are set only on the first open result in the window's life. The saved layout
    // loaded just after may replace them.
    if (!widthsSet_) {
        // Widths that fit the usual contents; a saved layout replaces them.
        const std::pair<const char*, int> widths[] = {
            {"在馆状态", 60}, {"书籍编号", 90}, {"书籍名称", 200}, {"当前本数", 60}, {"标准ISBN", 130},
            {"作者信息", 120}, {"中图分类", 80}, {"种次号", 60}, {"书籍价格", 80}, {"藏书总量", 60}, {"馆内剩余", 60},
        };
        for (const auto& [field, width] : widths) grid_->setFieldWidth(QString::fromUtf8(field), width);
        widthsSet_ = true;
    }
    // database/bookfind.txt, moved to its working name, once per showing.
    if (layoutPending_) {
        grid_->loadLayout(kLayout);
        layoutPending_ = false;
    }
}

// While a row is being edited nothing is re-read, so the edit is not lost.
void Tfrmbookfind::booksChanged(const changes::Change& change) {
    if (!books_->isActive() || books_->isEditing()) return;
    // Books changed or removed that the result does not hold leave it as it is; a book added
    // may belong to it.
    if (change.action != changes::Action::Added && !change.ids.isEmpty()) {
        const int key = books_->fieldIndex(QStringLiteral("ID"));
        const QSet<qint64> wanted(change.ids.cbegin(), change.ids.cend());
        // Without an ID column there is no way to tell which rows a change touches, so the result
        // counts as affected. Example: removed ids {5, 9} with row 9 shown refreshes; with neither
        // shown, it returns.
        bool shown = key < 0;
        for (int row = 0; row < books_->recordCount() && !shown; ++row)
            shown = wanted.contains(books_->valueAt(row, key).toLongLong());
        if (!shown) return;
    }
    try {
        // Re-reads the result with the query it was opened by, so a book that was added appears
        // only if that query matches it.
        books_->refresh();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

// The condition is empty and byNumber is true, as for the books of a day; every search passes
// false.
void Tfrmbookfind::showAll() { list({}, true); }

void Tfrmbookfind::TreeView1Click(QTreeWidgetItem* item) {
    // A click never reports an error: the list stays as it was.
    if (!item) return;
    const QString text = item->text(0);
    if (text == booklist::allBooksNode()) {
        showAll();
        return;
    }
    // The class is opened directly rather than through list(), so a DbError is swallowed here and
    // the layout step is skipped.
    try {
        bookfindstore::open(*books_, bookliststore::classCondition(categorytree::split(text).code, app::session().connection().dialect()).where, false);
    } catch (const DbError&) {
        return;
    }
    applyLayout();
}

void Tfrmbookfind::quickSearch() {
    // Blank input, or input of spaces only, lists nothing and returns focus to the box.
    if (search_.text->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        search_.text->setFocus();
        return;
    }
    // The text as typed; only an ISBN loses the blanks around it.
    using bookliststore::SearchBy;
    const SearchBy by = booklistview::searchBy(search_.byNumber, search_.byPinyin, search_.byTitle);
    // Example: " 9787111  " is searched as "9787111" by ISBN, but as typed, blanks included, by
    // title or pinyin.
    const QString text = by == SearchBy::Isbn ? search_.text->text().trimmed() : search_.text->text();
    // list() catches its own DbError; guarded covers what quickSearch throws while building the
    // condition.
    dlgkit::guarded(this, [&] { list(bookliststore::quickSearch(app::session().connection(), by, text, search_.fuzzy->isChecked()), false); });
}

void Tfrmbookfind::advancedSearch() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍资料"); });
    // When the builder is cancelled (Ok false), the list stays as it was.
    if (f->Ok) list(f->Condition, false);
}
