/*
 * Shows the labels of a set of 书籍资料 rows in a preview pane and prints them. books_ holds the rows
 * and rows_ wraps it as the report's row source. preview() rebuilds report_ from the layout the
 * checked radio button chooses, so each way of reopening books_ (show all, advanced query, a class
 * in the tree) ends by calling preview(). FormShow loads the cached category tree under a 全部图书
 * root and then shows every book. The preview pane is detached from report_ before report_ is
 * replaced or destroyed.
 */
#include "catalogue/windows/AllBookDlg.h"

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

#include "catalogue/storage/BookListStore.h"
#include "catalogue/windows/BookLabels.h"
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

namespace {
const QString kAllBooks = QStringLiteral("全部图书");
const QString kBooks = QStringLiteral("书籍资料");
const QString kByNumber = QStringLiteral("[书籍编号]");
}  // namespace

TfrmAllBook::TfrmAllBook(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmAllBook"));
    setWindowTitle(QStringLiteral("书籍条码书标打印"));
    books_ = new DataSet(&app::session().connection(), this);
    books_->setObjectName(QStringLiteral("ADOQuery1"));
    // rows_ is built once over books_ and serves as the row source of each report that preview()
    // builds.
    rows_ = std::make_unique<report::DataSetRows>(books_);

    auto* bar = new QHBoxLayout;
    // Each entry holds the object name, the caption, the icon and the handler. The null handler of
    // 退出操作 is connected to reject, which closes the window.
    const std::tuple<const char*, const char*, QStyle::StandardPixmap, void (TfrmAllBook::*)()> tools[] = {
        {"ToolButton1", "高级查询", QStyle::SP_FileDialogContentsView, &TfrmAllBook::ToolButton1Click},
        {"ToolButton2", "显示全部", QStyle::SP_BrowserReload, &TfrmAllBook::ToolButton2Click},
        {"ToolButton3", "开始打印", QStyle::SP_DialogSaveButton, &TfrmAllBook::ToolButton3Click},
        {"ToolButton4", "退出操作", QStyle::SP_DialogCloseButton, nullptr},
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
    const QVector<booklabels::Choice>& choices = booklabels::previewChoices();
    // The buttons are named RadioButton1..N in the order of previewChoices(), so layoutButtons_[i]
    // stands for previewChoices()[i]. chosenLayout depends on this.
    for (int i = 0; i < choices.size(); ++i) {
        auto* r = ui::named<QRadioButton>(nullptr, QStringLiteral("RadioButton%1").arg(i + 1).toLatin1().constData(),
                                          choices[i].caption);
        layoutGroup->addButton(r);
        layoutButtons_ << r;
    }
    // previewDefault() returns 1, so the second button (预览书标方案1) is checked at first.
    layoutButtons_[booklabels::previewDefault()]->setChecked(true);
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
    split->setSizes({220, 780});
    auto* main = new QVBoxLayout(this);
    main->addLayout(bar);
    main->addWidget(split, 1);
    resize(1000, 680);
}

// preview_ is a child widget, and Qt deletes children only after the report_ member has been
// destroyed. Detaching it here keeps the pane from holding a pointer to a freed report.
TfrmAllBook::~TfrmAllBook() { preview_->setDocument(nullptr); }

void TfrmAllBook::FormShow() {
    // The connection is set again on each show so books_ follows the session's current connection.
    books_->setConnection(&app::session().connection());
    loadTree();
    ToolButton2Click();
}

// The cached tree's top-level items are moved under a single 全部图书 root. When there is no cache,
// the root has no children. Every item gets the folder icon.
void TfrmAllBook::loadTree() {
    classTree_->clear();
    const std::optional<categorytree::Forest> forest = categorytree::readCache();
    if (forest) categorytree::fill(classTree_, *forest);
    QList<QTreeWidgetItem*> classes;
    while (classTree_->topLevelItemCount() > 0) classes << classTree_->takeTopLevelItem(0);
    auto* all = new QTreeWidgetItem(classTree_, {kAllBooks});
    all->addChildren(classes);
    all->setExpanded(true);
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    for (QTreeWidgetItemIterator it(classTree_); *it; ++it) (*it)->setIcon(0, folder);
}

// When no button is checked, the default choice's layout is used.
QString TfrmAllBook::chosenLayout() const {
    for (int i = 0; i < layoutButtons_.size(); ++i)
        if (layoutButtons_[i]->isChecked()) return booklabels::previewChoices()[i].base;
    return booklabels::previewChoices()[booklabels::previewDefault()].base;
}

void TfrmAllBook::preview() {
    // The pane is detached before the old report is freed. If the layout cannot be loaded, report_
    // stays null and the pane stays empty, and ToolButton3Click tests for that.
    preview_->setDocument(nullptr);
    report_.reset();
    report::Layout layout;
    QString err;
    if (!report::load(report::layoutFile(chosenLayout()), layout, &err)) {
        msg::warn(err, this);
        return;
    }
    report_ = std::make_unique<report::Report>(layout, rows_.get());
    preview_->setDocument(report_.get());
    preview_->fitToWidth();
}

void TfrmAllBook::ToolButton1Click() {
    auto* find = windows::instance<TfrmFindTy>();
    find->TableName = kBooks;
    windows::execModal(find);
    // A cancelled search leaves books_ and the preview as they were.
    if (!find->Ok) return;
    try {
        // If opening fails, the error is shown and the preview is still rebuilt over whatever
        // books_ holds at that point.
        books_->openTable(kBooks, find->Condition.sql, find->Condition.params, kByNumber);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    preview();
}

void TfrmAllBook::ToolButton2Click() {
    try {
        books_->openTable(kBooks, {}, {}, kByNumber);
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
    preview();
}

void TfrmAllBook::ToolButton3Click() {
    // The layout is read again: it may have been changed in the layout editor meanwhile.
    preview();
    // Printing happens only when preview() could build a report.
    if (report_) preview_->printWithDialog();
}

void TfrmAllBook::TreeView1Click(QTreeWidgetItem* item) {
    if (!item) return;
    const QString text = item->text(0);
    // The root item shows every book.
    if (text == kAllBooks) {
        ToolButton2Click();
        return;
    }
    // A class that cannot be read leaves the window as it was.
    try {
        // The tree holds a class as "分类号*分类名"; split takes out the number, and classCondition
        // turns it into a condition in the connection's SQL dialect.
        const query::SqlCondition cls =
            bookliststore::classCondition(categorytree::split(text).code, books_->connection()->dialect()).where;
        books_->openTable(kBooks, cls.sql, cls.params, kByNumber);
    } catch (const DbError&) {
        return;
    }
    preview();
}
