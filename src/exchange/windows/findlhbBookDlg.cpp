/*
 * Builds the reference-book search window and copies a found book into the caller's book row. The
 * constructor lays out four criterion check boxes with their edit boxes, the fuzzy switch and a
 * read-only grid bound to the `found` data set. setConnections must come before any search or
 * choice, because it gives `found` its connection and names the row BitBtn3Click fills.
 * BitBtn1Click stores the ticked criterion in last_ and reopens `found` through
 * referencestore::openBooks. BitBtn3Click turns the current result row into a lookup::Record,
 * hands it to lookup::fillRow and accepts the dialog.
 */
#include "exchange/windows/findlhbBookDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "core/DataSet.h"
#include "exchange/rules/LookupRecord.h"
#include "exchange/rules/RowFill.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"

using referencestore::Criterion;

namespace {

// Indexed like the check boxes: entry i is the criterion of CheckBox(i+1), so this order must
// match boxNames and captions in the constructor.
const Criterion kCriterion[] = {Criterion::BarCode, Criterion::TitleFirst, Criterion::Title, Criterion::Isbn};

// The grid's columns and their titles.
const QList<QPair<const char*, const char*>> kShown = {
    {"BarCode", "条形码"},    {"Title", "书名"},       {"ISBN", "ISBN"},         {"Author", "作者"},
    {"Price", "价格"},        {"ClassCode", "中图分类"}, {"Keywords", "分类名称"}, {"Publisher", "出版社名"},
    {"PubPlace", "出版地点"}, {"Pubdate", "出版日期"},  {"Page", "页码"},         {"Abstract", "摘要"},
};

// The book columns a reference book fills, in order, and the reference column of each.
const QList<QPair<const char*, const char*>> kCopied = {
    {"书籍名称", "Title"},     {"标准ISBN", "BarCode"},  {"作者信息", "Author"},  {"出版社名", "Publisher"},
    {"出版地点", "PubPlace"},  {"出版日期", "Pubdate"},  {"内容简介", "Abstract"}, {"书籍页码", "Page"},
    {"拼音", "TitleFirst"},    {"中图分类", "ClassCode"}, {"分类名称", "Keywords"},
};

}  // namespace

TfrmFindLhbBook::TfrmFindLhbBook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmFindLhbBook"));
    setWindowTitle(QStringLiteral("澜瀚版查询图书数据库"));
    resize(820, 520);

    auto* box = ui::named<QGroupBox>(nullptr, "GroupBox1");
    box->setTitle(QStringLiteral("图书查询条件"));
    const char* boxNames[] = {"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4"};
    const char* editNames[] = {"Edit1", "Edit2", "Edit3", "Edit4"};
    const QString captions[] = {QStringLiteral("条 形 码："), QStringLiteral("书名拼音："), QStringLiteral("书籍名称："),
                                QStringLiteral("ISBN：")};
    auto* rows = new QGridLayout(box);
    // Two criteria share each grid row. i / 2 picks the row and (i % 2) * 2 the column pair, so i
    // = 3 (ISBN) goes to row 1 with its box in column 2 and its edit in column 3. Column 4 is left
    // for the fuzzy box and the search button.
    for (int i = 0; i < kCriteria; ++i) {
        criteria[i] = ui::named<QCheckBox>(nullptr, boxNames[i], captions[i]);
        values[i] = ui::named<QLineEdit>(nullptr, editNames[i]);
        // Key presses in each edit box pass through eventFilter, where Enter starts a search.
        values[i]->installEventFilter(this);
        connect(criteria[i], &QCheckBox::toggled, this, [this, i](bool on) { ticked(i, on); });
        rows->addWidget(criteria[i], i / 2, (i % 2) * 2);
        rows->addWidget(values[i], i / 2, (i % 2) * 2 + 1);
    }
    // This emits toggled, so ticked(0, true) runs: the bar-code criterion starts ticked and Edit1
    // gets the focus.
    criteria[0]->setChecked(true);
    fuzzy = ui::named<QCheckBox>(nullptr, "CheckBox5", QStringLiteral("模糊查询"));
    rows->addWidget(fuzzy, 0, 4);
    rows->setColumnStretch(1, 1);
    rows->setColumnStretch(3, 1);

    auto* search = dlgkit::button("BitBtn1", QStringLiteral("查询"), this, &TfrmFindLhbBook::BitBtn1Click);
    search->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    auto* choose = dlgkit::button("BitBtn3", QStringLiteral("选中当前图书"), this, &TfrmFindLhbBook::BitBtn3Click);
    choose->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    auto* cancel = dlgkit::button("BitBtn2", QStringLiteral("取消"), this, &TfrmFindLhbBook::BitBtn2Click);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    rows->addWidget(search, 1, 4);

    found = new DataSet(this);
    found->setObjectName(QStringLiteral("ADOQuery1"));
    grid = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid->setDataSet(found);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditable(false);
    // Activating a grid row copies the book just as 选中当前图书 does.
    connect(grid, &QAbstractItemView::activated, this, &TfrmFindLhbBook::BitBtn3Click);

    auto* main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addWidget(grid, 1);
    main->addLayout(dlgkit::buttonRow({choose, cancel}));
}

void TfrmFindLhbBook::setConnections(const Connection* reference, DataSet* bookRow) {
    found->setConnection(reference);
    bookRow_ = bookRow;
}

void TfrmFindLhbBook::ticked(int criterion, bool on) {
    // Unticking needs no work. The setChecked(false) calls below re-enter here with on false and
    // return, so at most one criterion stays ticked.
    if (!on) return;
    for (int i = 0; i < kCriteria; ++i)
        if (i != criterion) criteria[i]->setChecked(false);
    values[criterion]->selectAll();
    values[criterion]->setFocus();
}

void TfrmFindLhbBook::BitBtn1Click() {
    // If several boxes were ticked, the highest index wins, because each ticked one overwrites
    // last_.
    for (int i = 0; i < kCriteria; ++i)
        if (criteria[i]->isChecked()) {
            last_ = {kCriterion[i], values[i]->text(), fuzzy->isChecked()};
            searched_ = true;
        }
    if (!searched_) return;  // no criterion yet: nothing to search
    try {
        // The query is closed before it is reopened. On a DbError the message is shown and the
        // column setup and count report below are skipped.
        found->close();
        referencestore::openBooks(*found, last_.criterion, last_.text, last_.fuzzy);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    QStringList columns;
    // Columns and their titles are set again after every successful search, from kShown, and the
    // footer counts the BarCode column.
    for (const auto& [field, title] : kShown) columns << QString::fromUtf8(field);
    grid->setColumns(columns);
    for (const auto& [field, title] : kShown) grid->setTitle(QString::fromUtf8(field), QString::fromUtf8(title));
    grid->setFooterCount(QStringLiteral("BarCode"));
    msg::info(QStringLiteral("共找到 %1 条图书！").arg(found->recordCount()), this);
}

void TfrmFindLhbBook::BitBtn3Click() {
    // Does nothing without an open, non-empty result, or without a target row (setConnections not
    // called).
    if (!found->isActive() || found->isEmpty() || !bookRow_) return;
    lookup::Record r;
    // Each pair copies the current result row's text in the reference column into the named book
    // column, in kCopied order.
    for (const auto& [book, reference] : kCopied)
        r.columns.append({QString::fromUtf8(book), found->text(QString::fromUtf8(reference))});
    r.callNumber = true;  // 索书号 and 种次号 follow the class in the library's own catalogue
    try {
        // If fillRow throws, the error is shown and the window stays open without accepting.
        lookup::fillRow(*bookRow_, r);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return;
    }
    accept();
}

void TfrmFindLhbBook::BitBtn2Click() { reject(); }

// The filter is installed only on the four edit boxes. Return or Enter there searches and is
// consumed; every other event goes to FormDialog.
bool TfrmFindLhbBook::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BitBtn1Click();
            return true;
        }
    }
    return FormDialog::eventFilter(watched, e);
}
