/*
 * Builds the tables-of-contents manager: a grid over the entries data set, a tool row and a search
 * bar with four kinds of search. Each listing path binds the data set to the session's connection,
 * opens it through contentsstore::open and then calls setWidths(), which sizes the columns once
 * the first result is active. list() shows database errors itself and returns false, while
 * listAll() and listIssue() let them reach their caller. Adding and editing go through
 * TfrmAddQikanMulu; when it reports a change, reread() refreshes the current result. Deleting
 * removes the current row after a confirmation.
 */
#include "serials/windows/qikanmuluDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "catalogue/windows/ItemListView.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Session.h"
#include "serials/storage/ContentsStore.h"
#include "serials/windows/addqikanmuluDlg.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/NamedWidgets.h"
#include "shell/Windows.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/yulan2Dlg.h"

using itemlistview::toolButton;

TfrmqikanMulu::TfrmqikanMulu(QWidget* parent) : FormDialog(parent) {
    setObjectName(QStringLiteral("frmqikanMulu"));
    setWindowTitle(QStringLiteral("期刊目录管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 560);

    entries_ = new DataSet(this);
    entries_->setObjectName(QStringLiteral("ADOQuery1"));
    grid_ = ui::named<ListGrid>(nullptr, "DBGridEh1");
    grid_->setDataSet(entries_);
    grid_->setColumns({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次"), QStringLiteral("标题"), QStringLiteral("关键词"),
                       QStringLiteral("作者"), QStringLiteral("备注")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The footer shows 合计 under the name column and a count under the issue column.
    grid_->setFooterText(QStringLiteral("期刊名称"), QStringLiteral("合计"));
    grid_->setFooterCount(QStringLiteral("期刊刊次"));
    // Rows with an odd record number are tinted, as in every list.
    grid_->setItemDelegate(new itemlistview::RowDelegate(itemliststore::periodicals(), [] { return true; }, grid_));
    itemlistview::colourFixedCells(grid_);
    // A double click edits the current row, the same as 修改资料.
    connect(grid_, &QAbstractItemView::doubleClicked, this, &TfrmqikanMulu::SpeedButton15Click);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    // This helper accepts only member slots, so quit is built and wired separately below.
    auto tool = [&](const char* name, const QString& text, QStyle::StandardPixmap icon, void (TfrmqikanMulu::*slot)()) {
        QToolButton* b = toolButton(name, text, icon, this);
        connect(b, &QToolButton::clicked, this, slot);
        tools->addWidget(b);
    };
    tool("SpeedButton14", QStringLiteral("添加目录"), QStyle::SP_FileIcon, &TfrmqikanMulu::SpeedButton14Click);
    tool("SpeedButton15", QStringLiteral("修改资料"), QStyle::SP_FileDialogDetailedView, &TfrmqikanMulu::SpeedButton15Click);
    tool("SpeedButton16", QStringLiteral("删除目录"), QStyle::SP_TrashIcon, &TfrmqikanMulu::SpeedButton16Click);
    tool("SpeedButton19", QStringLiteral("高级查询"), QStyle::SP_FileDialogInfoView, &TfrmqikanMulu::SpeedButton19Click);
    tool("SpeedButton20", QStringLiteral("显示全部"), QStyle::SP_BrowserReload, &TfrmqikanMulu::SpeedButton20Click);
    tool("SpeedButton23", QStringLiteral("报表打印"), QStyle::SP_ComputerIcon, &TfrmqikanMulu::SpeedButton23Click);
    tool("SpeedButton24", QStringLiteral("导出数据"), QStyle::SP_DialogSaveButton, &TfrmqikanMulu::SpeedButton24Click);
    QToolButton* close = toolButton("SpeedButton25", QStringLiteral("退出操作"), QStyle::SP_DialogCloseButton, this);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    tools->addWidget(close);
    tools->addStretch();

    // The third field of each choice names its column. The order of the choices must match the
    // kinds[] table in SpeedButton3Click, which is indexed by button position.
    const itemlistview::SearchBar bar = itemlistview::searchBar(
        this,
        {{"RadioButton1", QStringLiteral("按标题"), QStringLiteral("标题")},
         {"RadioButton2", QStringLiteral("按关键词"), QStringLiteral("关键词")},
         {"RadioButton3", QStringLiteral("按作者"), QStringLiteral("作者")},
         {"RadioButton4", QStringLiteral("按刊次"), QStringLiteral("期刊刊次")}},
        0, [this] { SpeedButton3Click(); });
    searchBy_ = bar.by;
    fuzzy_ = bar.fuzzy;
    searchText_ = bar.text;
    bar.search->setObjectName(QStringLiteral("SpeedButton3"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->addLayout(tools);
    main->addLayout(bar.layout);
    main->addWidget(grid_, 1);
}

void TfrmqikanMulu::setWidths() {
    // Returns early until a result is open, so the first successful open sets the widths and later
    // opens leave them as they are.
    if (widthsSet_ || !entries_->isActive()) return;
    const std::pair<const char*, int> widths[] = {{"期刊名称", 150}, {"期刊刊次", 110}, {"标题", 260},
                                                  {"关键词", 120}, {"作者", 100}, {"备注", 160}};
    for (const auto& [field, width] : widths) grid_->setFieldWidth(QString::fromUtf8(field), width);
    widthsSet_ = true;
}

bool TfrmqikanMulu::list(const query::SqlCondition& where, bool inIssueOrder) {
    // The connection is bound again on every listing, so each path works whichever one runs first.
    entries_->setConnection(&app::session().connection());
    try {
        contentsstore::open(*entries_, where, inIssueOrder);
        setWidths();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message(), this);
        return false;
    }
}

void TfrmqikanMulu::listAll() {
    entries_->setConnection(&app::session().connection());
    // Same query as 显示全部, but with no catch, so a DbError reaches the caller.
    contentsstore::open(*entries_, {}, true);
    setWidths();
}

void TfrmqikanMulu::listIssue(const QString& name, const QString& issue) {
    entries_->setConnection(&app::session().connection());
    // Uses the default order, not issue order.
    contentsstore::open(*entries_, contentsstore::ofIssue(name, issue));
    setWidths();
}

// Only clears the search box; the listing made before showing stays.
void TfrmqikanMulu::FormShow() { searchText_->clear(); }

void TfrmqikanMulu::reread() {
    // Before any result there is nothing to refresh; refresh rereads the current query, so new or
    // changed entries appear under the same condition.
    if (!entries_->isActive()) return;
    try {
        entries_->refresh();
    } catch (const DbError& e) {
        msg::error(e.message(), this);
    }
}

void TfrmqikanMulu::SpeedButton3Click() {
    const QString text = searchText_->text();  // as typed
    if (text.trimmed().isEmpty()) {
        msg::warn(QStringLiteral("请输入查询内容！"), this);
        searchText_->setFocus();
        return;
    }
    // Indexed by the position of the checked button, so it must follow the order of the choices
    // built in the constructor.
    static const contentsstore::SearchBy kinds[] = {contentsstore::SearchBy::Title, contentsstore::SearchBy::Keywords,
                                                    contentsstore::SearchBy::Author, contentsstore::SearchBy::Issue};
    // Starts at 0 (title); the last checked button found wins.
    int by = 0;
    for (int i = 0; i < searchBy_.size(); ++i)
        if (searchBy_[i]->isChecked()) by = i;
    // inIssueOrder defaults to false for searches.
    list(contentsstore::search(kinds[by], text, fuzzy_->isChecked()));
}

void TfrmqikanMulu::SpeedButton19Click() {
    // Opens the condition builder on the 期刊目录 table; it lists only when the builder returns with
    // Ok set.
    auto* f = windows::open<TfrmFindTy>({}, [](TfrmFindTy* w) { w->TableName = QStringLiteral("期刊目录"); });
    if (f->Ok) list(f->Condition);
}

void TfrmqikanMulu::SpeedButton20Click() { list({}, true); }

void TfrmqikanMulu::SpeedButton14Click() {
    // Opens a new entry with no preset title or issue, and rereads only when the dialog returns
    // true.
    if (TfrmAddQikanMulu::openNew(QString(), QString(), this)) reread();
}

void TfrmqikanMulu::SpeedButton15Click() {
    // With no current row there is nothing to edit.
    if (!entries_->isActive() || entries_->isEmpty()) return;
    // The entry to edit is found by the ID of the current row.
    if (TfrmAddQikanMulu::openEdit(entries_->value(QStringLiteral("ID")), this)) reread();
}

void TfrmqikanMulu::SpeedButton16Click() {
    if (!entries_->isActive() || entries_->isEmpty()) return;
    // Declining the question leaves the row in place.
    if (!msg::ask(QStringLiteral("是否确定删除当前目录？"), this)) return;
    dlgkit::guarded(this, [&] { entries_->remove(); });
}

void TfrmqikanMulu::SpeedButton23Click() { printGrid(grid_, QStringLiteral("期刊目录报表"), this); }

// Exports the grid as it stands, in Excel format.
void TfrmqikanMulu::SpeedButton24Click() { gridexport::exportGrid(grid_, gridexport::Format::Excel, this); }
