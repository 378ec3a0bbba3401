/*
 * Builds the label window: a bar of four tool buttons and, when the design has several layouts, a
 * column of layout radio buttons, above a splitter that holds the category tree and the page
 * preview. FormShow points ADOQuery1 at the session's connection, rebuilds the tree and lists
 * every item. Each way of listing (all items, a tree class, or a condition from the condition
 * dialog) reopens ADOQuery1 ordered by the table's number column and then calls preview. preview
 * drops the old report, reads the chosen layout file again and builds a new report over rows_, the
 * one row adapter kept over ADOQuery1, so the preview follows whatever the dataset now holds.
 * Printing runs preview first and prints only when a report could be built.
 */
#include "catalogue/windows/LabelWindow.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <optional>
#include <tuple>

#include "catalogue/windows/CategoryTreeWidget.h"
#include "catalogue/windows/SelBookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/findtyDlg.h"

// rows_ wraps items_ once for the window's life, and each report made later reads through it. The
// connection set here is set again in FormShow.
LabelWindow::LabelWindow(const itemliststore::ListTable& table, const Design& design, QWidget* parent)
    : FormDialog(parent), table_(table), design_(design) {
    setWindowTitle(design.caption);
    items_ = new DataSet(&app::session().connection(), this);
    items_->setObjectName(QStringLiteral("ADOQuery1"));
    rows_ = std::make_unique<report::DataSetRows>(items_);

    auto* bar = new QHBoxLayout;
    // Each entry pairs a component name from design.toolNames (indexes 0 to 3) with a caption, an
    // icon and a member slot. 退出操作 has a null slot and is wired to reject instead.
    const std::tuple<const char*, const char*, QStyle::StandardPixmap, void (LabelWindow::*)()> tools[] = {
        {design.toolNames[0], "高级查询", QStyle::SP_FileDialogContentsView, &LabelWindow::advancedQuery},
        {design.toolNames[1], "显示全部", QStyle::SP_BrowserReload, &LabelWindow::showAll},
        {design.toolNames[2], "开始打印", QStyle::SP_DialogSaveButton, &LabelWindow::printLabels},
        {design.toolNames[3], "退出操作", QStyle::SP_DialogCloseButton, nullptr},
    };
    for (const auto& [name, caption, icon, slot] : tools) {
        QToolButton* b = bookpicker::pictureButton(name, QString::fromUtf8(caption), icon, this);
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
        else
            connect(b, &QToolButton::clicked, this, &QDialog::reject);
        bar->addWidget(b);
    }
    bar->addSpacing(12);
    auto* layoutGroup = new QButtonGroup(this);
    const QVector<booklabels::Choice>& choices = design.layouts;
    // The `choices.size() > 1` test makes no radio buttons for a single layout (or none), and
    // chosenLayout then falls back to defaultLayout. For three layouts the buttons are
    // RadioButton1, RadioButton2 and RadioButton3.
    for (int i = 0; choices.size() > 1 && i < choices.size(); ++i) {
        auto* r = ui::named<QRadioButton>(nullptr, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                                          choices[i].caption);
        layoutGroup->addButton(r);
        layoutButtons_ << r;
    }
    // defaultLayout must be a valid index into layouts whenever buttons exist, otherwise this
    // indexing goes out of range.
    if (!layoutButtons_.isEmpty()) layoutButtons_[design.defaultLayout]->setChecked(true);
    // Another layout shows the same books again; they are not read again.
    connect(layoutGroup, &QButtonGroup::buttonClicked, this, [this] { preview(); });
    auto* radios = new QVBoxLayout;
    for (int i = 0; i < layoutButtons_.size(); ++i) radios->addWidget(layoutButtons_[i]);
    bar->addLayout(radios);
    bar->addStretch();

    classTree_ = ui::named<QTreeWidget>(nullptr, "TreeView1");
    classTree_->setHeaderHidden(true);
    classTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(classTree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TreeView1Click(item); });
    preview_ = ui::named<PageView>(nullptr, "frPreview1");

    auto* split = new QSplitter;
    split->addWidget(classTree_);
    split->addWidget(preview_);
    split->setStretchFactor(1, 1);
    // The splitter starts at 220 and 780 pixels. The stretch factor on index 1 gives any extra
    // width to the preview.
    split->setSizes({220, 780});
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);
    resize(1000, 680);
}

// Detaching the document here matters because report_ is destroyed with the members, before the
// child preview widget goes. Without this, the preview would briefly hold a freed report.
LabelWindow::~LabelWindow() { preview_->setDocument(nullptr); }

void LabelWindow::FormShow() {
    // The connection is taken from the session again at each showing, so the window reads from the
    // connection the session holds now.
    items_->setConnection(&app::session().connection());
    loadTree();
    showAll();
}

// Clearing first keeps repeated showings from duplicating nodes. When the cache cannot be read,
// the tree holds only the root node.
void LabelWindow::loadTree() {
    classTree_->clear();
    const std::optional<categorytree::Forest> forest = categorytree::readCache();
    if (forest) categorytree::fill(classTree_, *forest);
    QList<QTreeWidgetItem*> classes;
    while (classTree_->topLevelItemCount() > 0) classes << classTree_->takeTopLevelItem(0);
    auto* all = new QTreeWidgetItem(classTree_, {design_.allNode});
    all->addChildren(classes);
    all->setExpanded(true);
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    for (QTreeWidgetItemIterator it(classTree_); *it; ++it) (*it)->setIcon(0, folder);
}

// Returns the layout of the first checked button. With no buttons, it returns the default layout's
// base name.
QString LabelWindow::chosenLayout() const {
    for (int i = 0; i < layoutButtons_.size(); ++i)
        if (layoutButtons_[i]->isChecked()) return design_.layouts[i].base;
    return design_.layouts[design_.defaultLayout].base;
}

void LabelWindow::preview() {
    // The document is detached before report_ is reset, so the preview never points at a freed
    // report.
    preview_->setDocument(nullptr);
    report_.reset();
    report::Layout layout;
    QString err;
    // When the layout cannot be read, report_ stays null: shownReport returns nullptr and
    // printLabels prints nothing.
    if (!report::load(report::layoutFile(chosenLayout()), layout, &err)) {
        msg::warn(err, this);
        return;
    }
    report_ = std::make_unique<report::Report>(layout, rows_.get());
    preview_->setDocument(report_.get());
    preview_->fitToWidth();
}

bool LabelWindow::list(const query::SqlCondition& where) {
    try {
        // The order clause is the bracketed number column. For a number column 书籍编号 it becomes
        // "[书籍编号]".
        items_->openTable(table_.table, where.sql, where.params, QLatin1Char('[') + table_.number + QLatin1Char(']'));
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void LabelWindow::advancedQuery() {
    // The condition builder is a shared instance, so TableName must be set before every showing. A
    // cancel (Ok false) leaves the list and the preview as they were.
    auto* find = windows::instance<TfrmFindTy>();
    find->TableName = table_.table;
    windows::execModal(find);
    if (!find->Ok) return;
    list(find->Condition);
    preview();
}

void LabelWindow::showAll() {
    // An empty condition lists every row of the table.
    list({});
    preview();
}

void LabelWindow::printLabels() {
    // The layout is read again: it may have been changed in the layout editor meanwhile.
    preview();
    // The print dialog comes up only when this fresh preview built a report.
    if (report_) preview_->printWithDialog();
}

void LabelWindow::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const QString text = item->text(0);
    // The root node stands for the whole table. Any other node's text is split to get its class
    // code.
    if (text == design_.allNode) {
        showAll();
        return;
    }
    // A class that cannot be read leaves the window as it was.
    try {
        // Only the `where` part of the class condition is used, written in the dialect of
        // ADOQuery1's connection. Unlike list(), a failure here shows no message.
        const query::SqlCondition cls =
            itemliststore::classCondition(table_, categorytree::split(text).code, items_->connection()->dialect()).where;
        items_->openTable(table_.table, cls.sql, cls.params, QLatin1Char('[') + table_.number + QLatin1Char(']'));
    } catch (const DbError&) {
        return;
    }
    preview();
}
