/*
 * A pre-cataloguing list of 书籍预编 rows: a tree of the cached classes under a 全部图书 root on the left,
 * and a search bar over an editable grid on the right. Every listing goes through openRows, which
 * reopens rows_ with a condition and sets up the grid columns after the first successful open.
 * Add, save and Enter edit rows in the grid; a pending edit is posted before actions that reload
 * rows or act on marks, and cancelled on close. Mark actions change the 选中 column in the table and
 * then list every row again.
 */
#include "catalogue/windows/bookYbDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "catalogue/storage/BookStore.h"
#include "catalogue/storage/PreCatalogueStore.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Session.h"
#include "core/rules/TextRoutines.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
// treeClick recognises the root by this text.
const QString kAllBooks = QStringLiteral("全部图书");
const Connection& db() { return app::session().connection(); }

const QStringList& gridColumns() {
    // The grid's column order; 选中 comes first and holds each row's mark.
    static const QStringList l = {
        QStringLiteral("选中"),     QStringLiteral("标准ISBN"), QStringLiteral("书籍名称"), QStringLiteral("当前本数"),
        QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("书籍价格"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"),
        QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"),
        QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("内容简介"),
    };
    return l;
}
}  // namespace

TfrmbookYb::TfrmbookYb(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmbookYb"));
    setWindowTitle(QStringLiteral("书籍预编管理"));
    rows_ = new DataSet(&db(), this);
    rows_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(this, "DBGridEh1");
    grid_->setDataSet(rows_);
    grid_->setEditable(true);
    // The event filter catches Enter in the grid for row-wise entry.
    grid_->installEventFilter(this);
    classTree_ = ui::named<QTreeWidget>(this, "TreeView1");
    classTree_->setHeaderHidden(true);
    connect(classTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeClick(item); });

    searchText_ = ui::named<QLineEdit>(this, "Edit1");
    connect(searchText_, &QLineEdit::returnPressed, this, &TfrmbookYb::search);
    byIsbn_ = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("按ISBN查询"));
    auto* byTitle = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("按书籍名称"));
    // Searches start by ISBN with fuzzy matching on.
    byIsbn_->setChecked(true);
    fuzzy_ = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("模糊查询"));
    fuzzy_->setChecked(true);

    auto tool = [this](const char* name, const QString& text, void (TfrmbookYb::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // A null slot means the button is connected separately: the mark menu button, and
        // SpeedButton10 below.
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("查询内容")));
    searchBar->addWidget(searchText_, 1);
    searchBar->addWidget(tool("SpeedButton1", QStringLiteral("查询"), &TfrmbookYb::search));
    searchBar->addWidget(byIsbn_);
    searchBar->addWidget(byTitle);
    searchBar->addWidget(fuzzy_);

    markMenu_ = new QMenu(this);
    markMenu_->addAction(QStringLiteral("【只显示选中记录】"), this, &TfrmbookYb::showMarked);
    markMenu_->addAction(QStringLiteral("【选中全部记录】"), this, &TfrmbookYb::markAll);
    markMenu_->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &TfrmbookYb::unmarkAll);
    markMenu_->addAction(QStringLiteral("【批量修改ISBN为标准13位】"), this, &TfrmbookYb::isbnTo13);
    QToolButton* markButton = tool("SpeedButton6", QStringLiteral("选中操作"), nullptr);
    connect(markButton, &QToolButton::clicked, this,
            [this, markButton] { markMenu_->popup(markButton->mapToGlobal(QPoint(0, markButton->height()))); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(tool("SpeedButton2", QStringLiteral("添加预编"), &TfrmbookYb::addClick));
    bar->addWidget(tool("SpeedButton3", QStringLiteral("保存资料"), &TfrmbookYb::saveClick));
    bar->addWidget(tool("SpeedButton4", QStringLiteral("删除书籍"), &TfrmbookYb::deleteClick));
    bar->addWidget(tool("SpeedButton5", QStringLiteral("删除选中"), &TfrmbookYb::deleteMarkedClick));
    bar->addWidget(markButton);
    bar->addWidget(tool("SpeedButton19", QStringLiteral("高级查询"), &TfrmbookYb::findClick));
    bar->addWidget(tool("SpeedButton7", QStringLiteral("显示全部"), &TfrmbookYb::showAll));
    bar->addWidget(tool("SpeedButton8", QStringLiteral("报表打印"), &TfrmbookYb::printClick));
    bar->addWidget(tool("SpeedButton9", QStringLiteral("导出数据"), &TfrmbookYb::exportClick));
    bar->addWidget(tool("SpeedButton10", QStringLiteral("退出操作"), nullptr));
    connect(findChild<QToolButton*>(QStringLiteral("SpeedButton10")), &QToolButton::clicked, this, &QDialog::reject);
    bar->addStretch(1);

    auto* right = new QWidget;
    auto* rightLay = new QVBoxLayout(right);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->addLayout(searchBar);
    rightLay->addWidget(grid_, 1);
    auto* split = new QSplitter;
    split->addWidget(classTree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    // The tree starts 200 pixels wide; the stretch factor gives any extra width to the right side.
    split->setSizes({200, 800});
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);
    resize(1000, 650);
}

void TfrmbookYb::FormShow() {
    // rows_ is pointed at the session's current connection on each showing.
    rows_->setConnection(&db());
    grid_->loadLayout(QString::fromLatin1(kLayout));
    classTree_->clear();
    try {
        // A single root with ID 0 holds the classes from the cache.
        categorytree::Forest forest{{0, kAllBooks, categorytree::loadCached(db())}};
        categorytree::fill(classTree_, forest);
        if (classTree_->topLevelItemCount() > 0) classTree_->topLevelItem(0)->setExpanded(true);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    // The rows are listed even if the tree could not be loaded.
    showAll();
    searchText_->clear();
}

void TfrmbookYb::openRows(const query::SqlCondition& where) {
    try {
        precataloguestore::open(*rows_, where);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // The columns are set only once, with a dynamic property on the grid as the flag; a failed
    // open returns earlier, so the first successful open sets them.
    if (grid_->property("columnsSet").toBool()) return;
    grid_->setProperty("columnsSet", true);
    grid_->setColumns(gridColumns());
    grid_->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    grid_->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    grid_->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    grid_->setFooterText(QStringLiteral("标准ISBN"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("书籍名称"));
    grid_->setMoneyFormat(QStringLiteral("书籍价格"), QStringLiteral("￥"));
    grid_->setFooterSum(QStringLiteral("书籍价格"), 2);
    grid_->setFieldWidth(QStringLiteral("书籍名称"), 200);
    grid_->setFieldWidth(QStringLiteral("选中"), 40);
}

void TfrmbookYb::showAll() { openRows({}); }

void TfrmbookYb::treeClick(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->text(0) == kAllBooks) {
        showAll();
        return;
    }
    // Only the class number before the separator is used; bookstore::classPrefix builds the
    // condition from it for the connection's dialect.
    const QString code = categorytree::split(item->text(0)).code;
    openRows(bookstore::classPrefix(db().dialect(), code));
}

void TfrmbookYb::search() {
    // Text of blanks only counts as empty and gets the warning.
    const QString text = searchText_->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        searchText_->setFocus();
        return;
    }
    // The radio button picks ISBN or title, and the check box picks fuzzy or exact matching.
    openRows(precataloguestore::search(byIsbn_->isChecked(), text, fuzzy_->isChecked()));
}

void TfrmbookYb::findClick() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍预编"); });
    // The rows are reloaded only when the query dialog returns with Ok.
    if (f->Ok) openRows(f->Condition);
}

void TfrmbookYb::addClick() {
    // A pending edit is posted first; if that post fails, no new row is added.
    if (rows_->isEditing() && !postEdit()) return;
    try {
        rows_->append();
        // A new row starts unmarked.
        rows_->setValue(QStringLiteral("选中"), 0);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Puts the cursor on the ISBN cell of the new row, taking recNo as the model row.
    const QModelIndex at = grid_->model()->index(rows_->recNo(), grid_->dataModel()->columnOf(QStringLiteral("标准ISBN")));
    grid_->setCurrentIndex(at);
    grid_->setFocus();
}

void TfrmbookYb::saveClick() {
    if (!rows_->isEditing()) return;
    grid_->setCurrentIndex(grid_->currentIndex());  // ends the cell editor, keeping its text
    try {
        // A failed post keeps the row in edit.
        rows_->post();
    } catch (const DbError& e) {
        // The row stays as typed, so that it can be mended and saved again.
        msg::error(e.message(), this);
    }
}

bool TfrmbookYb::postEdit() {
    // Nothing to post counts as success.
    if (!rows_->isEditing()) return true;
    try {
        rows_->post();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    return true;
}

void TfrmbookYb::deleteClick() {
    if (rows_->isEmpty()) return;
    if (!msg::askOkCancel(QStringLiteral("是否确定删除？"), this)) return;
    try {
        // A row still being inserted is not in the table yet, so it is only discarded; any other
        // row is deleted.
        if (rows_->state() == DataSet::State::Insert) rows_->cancel();
        else rows_->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmbookYb::deleteMarkedClick() {
    if (rows_->isEmpty()) return;
    // An edit is posted first so that a changed mark is in the table before removeMarked runs.
    if (rows_->state() == DataSet::State::Edit && !postEdit()) return;
    if (!msg::askWarn(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    // Bulk deletion needs two confirmations in a row.
    if (!msg::askInfo(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), this)) return;
    try {
        precataloguestore::removeMarked(db());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Lists every row again after the deletion.
    showAll();
}

void TfrmbookYb::showMarked() {
    if (rows_->state() == DataSet::State::Edit && !postEdit()) return;
    // Lists only the rows whose mark is set.
    openRows(precataloguestore::marked(db().dialect()));
}

void TfrmbookYb::markAll() {
    try {
        precataloguestore::markAll(db());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    // Lists every row again so the new marks show.
    showAll();
}

void TfrmbookYb::unmarkAll() {
    try {
        precataloguestore::unmarkAll(db());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showAll();
}

void TfrmbookYb::isbnTo13() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量修改ISBN为13位】？"), this)) return;
    int failed = 0;
    try {
        // All ID and ISBN pairs are read first and then rewritten inside one transaction.
        const QVector<precataloguestore::Isbn> rows = precataloguestore::isbns(db());
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在执行操作... "), rows.size());
        Transaction tx(db());
        for (int i = 0; i < rows.size(); ++i) {
            // The progress bar updates every 100 rows and on the last one; with 250 rows it moves
            // at 1, 101, 201 and 250.
            if (i % 100 == 0 || i + 1 == rows.size()) {
                progress.setPosition(i + 1);
                progress.setText(QStringLiteral("系统正在执行操作... ") + QString::number(i + 1));
            }
            const QString& isbn = rows[i].isbn;
            // Only ISBNs containing a hyphen are converted; empty or hyphen-free ones are skipped.
            if (isbn.isEmpty() || !isbn.contains(QLatin1Char('-'))) continue;
            try {
                // IsbnToEan13 throws invalid_argument for an ISBN it cannot convert; that row is
                // counted in failed and left unchanged.
                const QString ean = IsbnToEan13(isbn);
                // A row is written only when the converted text differs.
                if (ean != isbn) precataloguestore::setIsbn(db(), rows[i].id, ean);
            } catch (const std::invalid_argument&) {
                ++failed;  // kept as typed
            }
        }
        // A database failure earlier in the loop skips this commit and shows only the database
        // message, not the failure count.
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (failed > 0) msg::warn(QStringLiteral("有%1条ISBN无法转换为13位，已保持原样！").arg(failed), this);
}

void TfrmbookYb::printClick() { printGrid(grid_, QStringLiteral("书籍预编报表"), this); }

void TfrmbookYb::exportClick() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }

bool TfrmbookYb::eventFilter(QObject* watched, QEvent* e) {
    // Enter moves along the row; on the last column it starts the next record.
    if (watched == grid_ && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {  // an open cell editor takes its own keys
            const QModelIndex at = grid_->currentIndex();
            // last is the index of the grid's rightmost column.
            const int last = grid_->model()->columnCount() - 1;
            // Moves one cell right; on the last column, or with no current cell, a new record is
            // started instead.
            if (at.isValid() && at.column() < last) grid_->setCurrentIndex(at.sibling(at.row(), at.column() + 1));
            else addClick();
            // Enter is consumed in both cases, so the grid never handles it itself.
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}

void TfrmbookYb::done(int r) {
    // An unsaved edit is discarded on close, not posted.
    if (rows_->isEditing()) rows_->cancel();
    FormDialog::done(r);
}
