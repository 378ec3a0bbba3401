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
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/rules/TextRoutines.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/yulan2Dlg.h"

namespace {
const QString kTable = QStringLiteral("书籍预编");
const QString kOrder = QStringLiteral("[标准ISBN]");
const QString kAllBooks = QStringLiteral("全部图书");
const Connection& db() { return dm->ADOConnection1; }

const QStringList& gridColumns() {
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
    ADOQuery1 = new DataSet(dm ? &dm->ADOConnection1 : nullptr, this);
    DBGridEh1 = ui::named<ListGrid>(this, "DBGridEh1");
    DBGridEh1->setDataSet(ADOQuery1);
    DBGridEh1->setEditable(true);
    DBGridEh1->installEventFilter(this);
    TreeView1 = ui::named<QTreeWidget>(this, "TreeView1");
    TreeView1->setHeaderHidden(true);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { treeClick(item); });

    Edit1 = ui::named<QLineEdit>(this, "Edit1");
    connect(Edit1, &QLineEdit::returnPressed, this, &TfrmbookYb::search);
    RadioButton1 = ui::named<QRadioButton>(this, "RadioButton1", QStringLiteral("按ISBN查询"));
    RadioButton2 = ui::named<QRadioButton>(this, "RadioButton2", QStringLiteral("按书籍名称"));
    RadioButton1->setChecked(true);
    CheckBox1 = ui::named<QCheckBox>(this, "CheckBox1", QStringLiteral("模糊查询"));
    CheckBox1->setChecked(true);

    auto tool = [this](const char* name, const QString& text, void (TfrmbookYb::*slot)()) {
        auto* b = ui::named<QToolButton>(this, name, text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (slot) connect(b, &QToolButton::clicked, this, slot);
        return b;
    };
    auto* searchBar = new QHBoxLayout;
    searchBar->addWidget(new QLabel(QStringLiteral("查询内容")));
    searchBar->addWidget(Edit1, 1);
    searchBar->addWidget(tool("SpeedButton1", QStringLiteral("查询"), &TfrmbookYb::search));
    searchBar->addWidget(RadioButton1);
    searchBar->addWidget(RadioButton2);
    searchBar->addWidget(CheckBox1);

    markMenu = new QMenu(this);
    markMenu->addAction(QStringLiteral("【只显示选中记录】"), this, &TfrmbookYb::showMarked);
    markMenu->addAction(QStringLiteral("【选中全部记录】"), this, &TfrmbookYb::markAll);
    markMenu->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &TfrmbookYb::unmarkAll);
    markMenu->addAction(QStringLiteral("【批量修改ISBN为标准13位】"), this, &TfrmbookYb::isbnTo13);
    QToolButton* markButton = tool("SpeedButton6", QStringLiteral("选中操作"), nullptr);
    connect(markButton, &QToolButton::clicked, this,
            [this, markButton] { markMenu->popup(markButton->mapToGlobal(QPoint(0, markButton->height()))); });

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
    rightLay->addWidget(DBGridEh1, 1);
    auto* split = new QSplitter;
    split->addWidget(TreeView1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800});
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);
    resize(1100, 650);
}

void TfrmbookYb::FormShow() {
    DBGridEh1->loadLayout(QString::fromLatin1(kLayout));
    TreeView1->clear();
    try {
        categorytree::Forest forest{{0, kAllBooks, categorytree::loadCached(db())}};
        categorytree::fill(TreeView1, forest);
        if (TreeView1->topLevelItemCount() > 0) TreeView1->topLevelItem(0)->setExpanded(true);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    showAll();
    Edit1->clear();
}

void TfrmbookYb::openRows(const query::SqlCondition& where) {
    try {
        ADOQuery1->openTable(kTable, where.sql, where.params, kOrder);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (DBGridEh1->property("columnsSet").toBool()) return;
    DBGridEh1->setProperty("columnsSet", true);
    DBGridEh1->setColumns(gridColumns());
    DBGridEh1->setTitle(QStringLiteral("标准ISBN"), QStringLiteral("ISBN"));
    DBGridEh1->setTitle(QStringLiteral("当前本数"), QStringLiteral("卷册号"));
    DBGridEh1->setTitle(QStringLiteral("中图分类"), QStringLiteral("分类号"));
    DBGridEh1->setFooterText(QStringLiteral("标准ISBN"), QStringLiteral("合计"));
    DBGridEh1->setFooterCount(QStringLiteral("书籍名称"));
    DBGridEh1->setFooterSum(QStringLiteral("书籍价格"), 2, QStringLiteral("￥"));
    DBGridEh1->setFieldWidth(QStringLiteral("书籍名称"), 200);
    DBGridEh1->setFieldWidth(QStringLiteral("选中"), 40);
}

void TfrmbookYb::showAll() { openRows({}); }

void TfrmbookYb::treeClick(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->text(0) == kAllBooks) {
        showAll();
        return;
    }
    const QString code = categorytree::split(item->text(0)).code;
    openRows(bookstore::classPrefix(db().dialect(), code));
}

void TfrmbookYb::search() {
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        Edit1->setFocus();
        return;
    }
    const QString column = RadioButton1->isChecked() ? QStringLiteral("[标准ISBN]") : QStringLiteral("[书籍名称]");
    if (CheckBox1->isChecked())
        openRows({column + QStringLiteral(" like ?"), {QLatin1Char('%') + text + QLatin1Char('%')}});
    else
        openRows({column + QStringLiteral("=?"), {text}});
}

void TfrmbookYb::findClick() {
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("书籍预编"); });
    if (f->Ok) openRows(f->Condition);
}

void TfrmbookYb::addClick() {
    if (ADOQuery1->isEditing() && !postEdit()) return;
    try {
        ADOQuery1->append();
        ADOQuery1->setValue(QStringLiteral("选中"), 0);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    const QModelIndex at = DBGridEh1->model()->index(ADOQuery1->recNo(), DBGridEh1->dataModel()->columnOf(QStringLiteral("标准ISBN")));
    DBGridEh1->setCurrentIndex(at);
    DBGridEh1->setFocus();
}

void TfrmbookYb::saveClick() {
    if (!ADOQuery1->isEditing()) return;
    DBGridEh1->setCurrentIndex(DBGridEh1->currentIndex());  // ends the cell editor, keeping its text
    try {
        ADOQuery1->post();
    } catch (const DbError& e) {
        // The row stays as typed, so that it can be mended and saved again.
        msg::error(e.message(), this);
    }
}

bool TfrmbookYb::postEdit() {
    if (!ADOQuery1->isEditing()) return true;
    try {
        ADOQuery1->post();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
    return true;
}

void TfrmbookYb::deleteClick() {
    if (ADOQuery1->isEmpty()) return;
    if (!msg::ask(QStringLiteral("是否确定删除？"), this)) return;
    try {
        if (ADOQuery1->state() == DataSet::State::Insert) ADOQuery1->cancel();
        else ADOQuery1->remove();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmbookYb::deleteMarkedClick() {
    if (ADOQuery1->isEmpty()) return;
    if (ADOQuery1->state() == DataSet::State::Edit && !postEdit()) return;
    if (!msg::ask(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    if (!msg::ask(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), this)) return;
    try {
        precataloguestore::removeMarked(db());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    showAll();
}

void TfrmbookYb::showMarked() {
    if (ADOQuery1->state() == DataSet::State::Edit && !postEdit()) return;
    openRows(precataloguestore::marked(db().dialect()));
}

void TfrmbookYb::markAll() {
    try {
        precataloguestore::markAll(db());
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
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
        const QVector<precataloguestore::Isbn> rows = precataloguestore::isbns(db());
        TfrmDaoChu progress;
        progress.start(QStringLiteral("系统正在执行操作... "), rows.size());
        Transaction tx(db());
        for (int i = 0; i < rows.size(); ++i) {
            if (i % 100 == 0 || i + 1 == rows.size()) {
                progress.setPosition(i + 1);
                progress.setText(QStringLiteral("系统正在执行操作... ") + QString::number(i + 1));
            }
            const QString& isbn = rows[i].isbn;
            if (isbn.isEmpty() || !isbn.contains(QLatin1Char('-'))) continue;
            try {
                const QString ean = IsbnToEan13(isbn);
                if (ean != isbn) precataloguestore::setIsbn(db(), rows[i].id, ean);
            } catch (const std::invalid_argument&) {
                ++failed;  // kept as typed
            }
        }
        tx.commit();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    if (failed > 0) msg::warn(QStringLiteral("有%1条ISBN无法转换为13位，已保持原样！").arg(failed), this);
}

void TfrmbookYb::printClick() { printGrid(DBGridEh1, QStringLiteral("书籍预编报表"), this); }

void TfrmbookYb::exportClick() { gridexport::exportGrid(DBGridEh1, gridexport::Format::Excel, this); }

bool TfrmbookYb::eventFilter(QObject* watched, QEvent* e) {
    // Enter moves along the row; on the last column it starts the next record.
    if (watched == DBGridEh1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {  // an open cell editor takes its own keys
            const QModelIndex at = DBGridEh1->currentIndex();
            const int last = DBGridEh1->model()->columnCount() - 1;
            if (at.isValid() && at.column() < last) DBGridEh1->setCurrentIndex(at.sibling(at.row(), at.column() + 1));
            else addClick();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}

void TfrmbookYb::done(int r) {
    if (ADOQuery1->isEditing()) ADOQuery1->cancel();
    FormDialog::done(r);
}
