#include "catalogue/windows/bookFindDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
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
#include "core/DataSet.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

using ui::named;

namespace {

const QString kLayout = QStringLiteral("bookfind");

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
    resize(1100, 700);
    booklistview::dressWindow(this);

    ADOQuery1 = new DataSet(this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    DBGridEh1 = named<ListGrid>(nullptr, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setItemDelegate(new booklistview::RowDelegate([] { return booklist::Mode::Full; }, DBGridEh1));
    DBGridEh1->setColumns(gridColumns());
    DBGridEh1->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    DBGridEh1->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    DBGridEh1->setFooterText(QStringLiteral("书籍编号"), QStringLiteral("本页合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍名称"));
    DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    for (const QString& f : {QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")})
        DBGridEh1->setFooterSum(f);
    booklistview::colourFixedCells(DBGridEh1);

    // Tool bar.
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        QToolButton* b = booklistview::toolButton(name, text, icon, this);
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

    TreeView1 = booklistview::categoryTree(this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });

    const booklistview::SearchBar bar = booklistview::searchBar(this, [this] { quickSearch(); });
    RadioButton1 = bar.byNumber;
    RadioButton2 = bar.byPinyin;
    RadioButton3 = bar.byTitle;
    RadioButton4 = bar.byIsbn;
    CheckBox1 = bar.fuzzy;
    Edit1 = bar.text;

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addLayout(bar.layout);
    rightLayout->addWidget(DBGridEh1, 1);
    auto* splitter = named<QSplitter>(nullptr, "Splitter1");
    splitter->addWidget(TreeView1);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 900});
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addWidget(splitter, 1);
}

void Tfrmbookfind::showReceived(const QDate& day) {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    list(bookfindstore::receivedOn(day), true);
    setWindowTitle(QStringLiteral("【") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("】 入库书籍"));
}

void Tfrmbookfind::FormShow() {
    ADOQuery1->setConnection(&dm->ADOConnection1);
    layoutPending_ = true;
    applyLayout();
    try {
        categorytree::fill(TreeView1, categorytree::loadCached(dm->ADOConnection1));
    } catch (const DbError& e) {
        TreeView1->clear();
        msg::error(e.message(), this);
    }
    Edit1->clear();
    Edit1->setFocus();
}

bool Tfrmbookfind::list(const query::SqlCondition& where, bool byNumber) {
    try {
        bookfindstore::open(*ADOQuery1, where, byNumber);
        applyLayout();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void Tfrmbookfind::applyLayout() {
    if (!ADOQuery1->isActive()) return;
    if (!widthsSet_) {
        // Widths that fit the usual contents; a saved layout replaces them.
        const std::pair<const char*, int> widths[] = {
            {"在馆状态", 60}, {"书籍编号", 90}, {"书籍名称", 200}, {"当前本数", 60}, {"标准ISBN", 130},
            {"作者信息", 120}, {"中图分类", 80}, {"种次号", 60}, {"书籍价格", 80}, {"藏书总量", 60}, {"馆内剩余", 60},
        };
        for (const auto& [field, width] : widths) DBGridEh1->setFieldWidth(QString::fromUtf8(field), width);
        widthsSet_ = true;
    }
    // database/bookfind.txt, moved to its working name, once per showing.
    if (layoutPending_) {
        DBGridEh1->loadLayout(kLayout);
        layoutPending_ = false;
    }
}

void Tfrmbookfind::showAll() { list({}, true); }

void Tfrmbookfind::TreeView1Click(QTreeWidgetItem* item) {
    // A click never reports an error: the list stays as it was.
    if (!item) return;
    const QString text = item->text(0);
    if (text == booklist::allBooksNode()) {
        showAll();
        return;
    }
    try {
        bookfindstore::open(*ADOQuery1, bookliststore::classCondition(categorytree::split(text).code, dm->dialect()).where, false);
    } catch (const DbError&) {
        return;
    }
    applyLayout();
}

void Tfrmbookfind::quickSearch() {
    if (Edit1->text().trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        Edit1->setFocus();
        return;
    }
    // The text as typed; only an ISBN loses the blanks around it.
    using bookliststore::SearchBy;
    const SearchBy by = booklistview::searchBy(RadioButton1, RadioButton2, RadioButton3);
    const QString text = by == SearchBy::Isbn ? Edit1->text().trimmed() : Edit1->text();
    list(bookliststore::quickSearch(dm->ADOConnection1, by, text, CheckBox1->isChecked()), false);
}

void Tfrmbookfind::advancedSearch() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍资料"); });
    if (f->Ok) list(f->Condition, false);
}
