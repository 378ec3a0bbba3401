// The commands of the periodical list: the entry window, deletes, the 选中 marks and the batch
// 拼音, labels, print and export, and the tables of contents of an issue.

#include <QMenu>
#include <QToolButton>

#include "catalogue/rules/BookState.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ItemListView.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/windows/addqikandlg.h"
#include "serials/windows/addqikanmuluDlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/qikanmuluDlg.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"
#include "shell/windows/yulandlg.h"

using itemliststore::periodicals;

// Builds the three menus once: the 选中 drop-down on SpeedButton18, the export drop-down on
// SpeedButton24 (made by itemlistview from the grid) and the grid's right-click contents menu.
// selectionButton_, exportButton_ and grid_ must already exist.
void TfrmqiKan::connectMenus() {
    selectionMenu_ = new QMenu(this);
    selectionMenu_->setObjectName(QStringLiteral("PopupMenu3"));
    selectionMenu_->addAction(QStringLiteral("【只显示选中记录】"), this, &TfrmqiKan::showMarked)->setObjectName(QStringLiteral("N8"));
    selectionMenu_->addAction(QStringLiteral("【选中全部记录】"), this, &TfrmqiKan::markAll)->setObjectName(QStringLiteral("N10"));
    selectionMenu_->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &TfrmqiKan::unmarkAll)->setObjectName(QStringLiteral("N12"));
    selectionMenu_->addSeparator();
    selectionMenu_->addAction(QStringLiteral("【批量获取期刊名称拼音简码】"), this, &TfrmqiKan::batchPinyin)->setObjectName(QStringLiteral("N2"));
    itemlistview::dropDown(selectionButton_, selectionMenu_);

    exportMenu_ = itemlistview::exportMenu(grid_, this);
    exportMenu_->setObjectName(QStringLiteral("PopupMenu5"));
    itemlistview::dropDown(exportButton_, exportMenu_);

    contentsMenu_ = new QMenu(this);
    contentsMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    contentsMenu_->addAction(QStringLiteral("添加目录"), this, &TfrmqiKan::addContents)->setObjectName(QStringLiteral("N35"));
    contentsMenu_->addAction(QStringLiteral("目录管理"), this, &TfrmqiKan::manageContents)->setObjectName(QStringLiteral("N37"));
    // With CustomContextMenu the grid reports the click point in viewport coordinates, which is
    // mapped to the screen before the menu pops up.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { contentsMenu_->popup(grid_->viewport()->mapToGlobal(p)); });
}

void TfrmqiKan::SpeedButton13Click() { chooseColumns(grid_, QStringLiteral("qk")); }

// ---- The entry window -----------------------------------------------------------------

void TfrmqiKan::SpeedButton14Click() {
    bool stored = false;
    // own() quiets the change follower while the entry window runs; the list is read again under
    // condition_ only when openNew reports a stored issue.
    own([&] { stored = TfrmAddqikan::openNew(this); });
    if (stored) dlgkit::guarded(this, [&] { elseFind(condition_); });
}

void TfrmqiKan::SpeedButton15Click() {
    // Needs a current row that is not being edited. The call is not wrapped in own(), so the
    // follower stays active while the issue is changed.
    if (!page_->isActive() || page_->isEmpty() || page_->isEditing()) return;
    // The list reads its page again when the issue's change is announced.
    TfrmAddqikan::openEdit(page_->value(QStringLiteral("ID")), this);
}

// Opens the entry window with no parent and reads nothing again here.
void TfrmqiKan::addFromMain() { TfrmAddqikan::openNew(); }

// ---- Deletes --------------------------------------------------------------------------

void TfrmqiKan::SpeedButton16Click() {
    if (!page_->isActive() || page_->isEmpty() || page_->isEditing()) return;
    // Whether the issue is lent comes from bookstate::isOut, using the state text and the two copy
    // counters, with OneToOne == 1 selecting its one-to-one rule.
    const bool lent = bookstate::isOut(app::settings()->OneToOne == 1, page_->text(QStringLiteral("在馆状态")),
                                       page_->value(QStringLiteral("馆内剩余")), page_->value(QStringLiteral("馆藏总量")));
    // A lent issue asks two questions: first whether to go on at all, then the ordinary delete
    // question.
    if (lent && !msg::askNo(QStringLiteral("此期刊已经被借出！是否继续删除？"), this)) return;
    // The answer is taken before own(); a "no" only skips remove(), and the list is still read
    // again below.
    const bool yes = msg::askNo(QStringLiteral("是否确定删除期刊：《") + page_->text(QStringLiteral("期刊名称")) + QStringLiteral("》？"), this);
    // The issue's loans and history stay; the list is read again in both cases.
    own([&] {
        if (yes) page_->remove();
    });
    // Runs outside own() but guarded, so a failed reread is reported and the list keeps its rows.
    dlgkit::guarded(this, [&] { elseFind(condition_); });
}

void TfrmqiKan::SpeedButton17Click() {
    if (!page_->isActive() || page_->isEmpty()) return;
    // A pending edit is posted first, and a failed post stops the batch delete before either
    // question is asked.
    if (!own([&] {
            if (page_->isEditing()) page_->post();
        }))
        return;
    if (!msg::askWarnNo(QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    // The warning and then the information question must both be answered yes.
    if (!msg::askInfoNo(QStringLiteral("请再次确认是否批量删除所选中的记录？删除后将不能恢复！"), this)) return;
    // After a successful delete every issue is listed again from page 1; on failure the list is
    // left as it was.
    if (own([] { itemliststore::deleteMarked(app::session().connection(), periodicals()); })) showAllReported();
}

// ---- Marks and the batch 拼音 ----------------------------------------------------------

void TfrmqiKan::toggleMark(int row) {
    // Row indexes outside the page's records are ignored.
    if (!page_->isActive() || row < 0 || row >= page_->recordCount()) return;
    own([&] {
        if (page_->isEditing()) page_->post();
        page_->moveTo(row);
        // An invalid, null or false 选中 counts as unmarked, so !(false) writes true; a true value
        // writes false.
        const QVariant v = page_->value(QStringLiteral("选中"));
        itemliststore::setMark(app::session().connection(), periodicals(), page_->value(QStringLiteral("ID")),
                               !(v.isValid() && !v.isNull() && v.toBool()));
        // The mark is written to the database by ID, not through page_, so the page must be
        // refreshed to show it.
        page_->refresh();  // the page read again, on the same row
    });
}

void TfrmqiKan::showMarked() {
    // The marked issues replace the page; the totals, the page text and the condition stay.
    own([&] {
        // A pending edit is posted before page_ is reopened on the marked issues, so it is not
        // lost.
        if (page_->isEditing()) page_->post();
        itemliststore::openMarked(*page_, periodicals(), {});
    });
}

void TfrmqiKan::markAll() {
    // On success the list is read again from page 1 with all issues; markAll and unmarkAll differ
    // only in the store call.
    if (own([] { itemliststore::markAll(app::session().connection(), periodicals()); })) showAllReported();
}

void TfrmqiKan::unmarkAll() {
    if (own([] { itemliststore::unmarkAll(app::session().connection(), periodicals()); })) showAllReported();
}

void TfrmqiKan::batchPinyin() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量获取期刊名称拼音简码】？"), this)) return;
    const QString working = QStringLiteral("系统正在执行操作... ");
    {
        // The progress window lives only in this block, so it closes before the page is read
        // again. It starts at 100 steps and takes the real total at the first callback: with 250
        // issues, i == 1 sets 250 steps and the bar then moves from 1 to 250.
        TfrmDaoChu progress;
        progress.start(working, 100);
        if (!own([&] {
                itemliststore::fillPinyin(app::session().connection(), periodicals(), [&](int i, int total) {
                    if (i == 1) progress.setSteps(total);
                    progress.setText(working + QString::number(i));
                    progress.setPosition(i);
                });
            }))
            return;
    }
    // The current page is read again rather than page 1, so the view stays where it was.
    dlgkit::guarded(this, [&] { pages().setPage(CurrentPage()); });
}

// ---- Labels, print ----------------------------------------------------------------------

void TfrmqiKan::SpeedButton21Click() {
    // The labels of the rows the list holds: the page, or the marked issues shown.
    const report::DataSetRows rows(page_);
    previewReportFile(QStringLiteral("qikanCode"), &rows, {}, this);
}

// Prints the grid as it stands under the title 期刊资料报表.
void TfrmqiKan::SpeedButton23Click() { printGrid(grid_, QStringLiteral("期刊资料报表"), this); }

// ---- Tables of contents -----------------------------------------------------------------

void TfrmqiKan::SpeedButton2Click() {
    // created records whether the contents window is new, and present() receives it.
    const bool created = !windows::existing<TfrmqikanMulu>();
    auto* w = windows::instance<TfrmqikanMulu>();
    // The window is presented only when listAll succeeds; otherwise guarded has already reported
    // the error.
    if (dlgkit::guarded(this, [w] { w->listAll(); })) windows::present(w, created, {});
}

void TfrmqiKan::addContents() {
    if (!page_->isActive() || page_->isEmpty()) return;
    // Passes the current row's title and 刊次 as text; the list is not read again here.
    TfrmAddQikanMulu::openNew(page_->text(QStringLiteral("期刊名称")), page_->text(QStringLiteral("期刊刊次")), this);
}

void TfrmqiKan::manageContents() {
    if (!page_->isActive() || page_->isEmpty()) return;
    // Works like SpeedButton2Click, but the contents window lists only the current issue, looked
    // up by title and 刊次.
    const bool created = !windows::existing<TfrmqikanMulu>();
    auto* w = windows::instance<TfrmqikanMulu>();
    const QString name = page_->text(QStringLiteral("期刊名称")), issue = page_->text(QStringLiteral("期刊刊次"));
    if (dlgkit::guarded(this, [&] { w->listIssue(name, issue); })) windows::present(w, created, {});
}
