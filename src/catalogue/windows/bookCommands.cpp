// The commands of the book list: the tool bar's menus, the selection marks, the deletes into
// the withdrawal register, the two batches over the whole table, printing, export and the
// grid's pop-up menu.

#include <QEventLoop>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include "catalogue/rules/BookState.h"
#include "catalogue/storage/BookCommandStore.h"
#include "catalogue/storage/ItemListStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/windows/bookTjDlg.h"
#include "catalogue/windows/editPiliangDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/ChangeFollower.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

// Commands of the book list (Tfrmbook): connectCommands wires the tool buttons and builds the
// batch, selection and export menus plus the grid's pop-up entries. Deletes move rows into the
// withdrawal register with a Note carrying today, kDeletedReason and the operator; marks live in
// the books table through itemliststore and the list is reread by showAll or showMarked. Batches
// report through a TfrmDaoChu progress window fed by a store callback. Database steps run inside
// guarded, whose bool result decides whether the next step runs.
const QString kDeletedReason = QStringLiteral("书库中删除");

// Pauses a second with the progress window's last text showing.
void linger() {
    // A local event loop quit by a one-second single-shot timer; user input is excluded, so clicks
    // made during the pause are not acted on, while painting goes on and the last text stays
    // visible.
    QEventLoop pause;
    QTimer::singleShot(1000, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void Tfrmbook::connectCommands() {
    // Pops the menu at the button's lower-left corner on each click.
    auto menuUnder = [this](QToolButton* b, QMenu* m) {
        connect(b, &QToolButton::clicked, this, [b, m] { m->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    };
    connect(columnsButton_, &QToolButton::clicked, this, &Tfrmbook::chooseColumns);
    connect(deleteButton_, &QToolButton::clicked, this, &Tfrmbook::deleteBook);
    connect(deleteMarkedButton_, &QToolButton::clicked, this, &Tfrmbook::deleteMarked);
    connect(printButton_, &QToolButton::clicked, this, &Tfrmbook::printList);
    connect(markResultButton_, &QToolButton::clicked, this, &Tfrmbook::markResult);
    connect(unmarkButton_, &QToolButton::clicked, this, &Tfrmbook::unmarkAll);

    batchMenu_ = new QMenu(this);
    batchMenu_->setObjectName(QStringLiteral("PopupMenu4"));
    batchMenu_->addAction(QStringLiteral("批量修改存放位置、馆藏地"), this, [] { windows::open<TfrmEditPiliang>(); });
    batchMenu_->addAction(QStringLiteral("批量修改选中的记录行"), this, [] { windows::open<TfrmEditpiliangSel>(); });
    menuUnder(batchButton_, batchMenu_);

    selectionMenu_ = new QMenu(this);
    selectionMenu_->setObjectName(QStringLiteral("PopupMenu2"));
    selectionMenu_->addAction(QStringLiteral("【只显示选中记录】"), this, &Tfrmbook::showMarked);
    selectionMenu_->addAction(QStringLiteral("【选中全部记录】"), this, &Tfrmbook::markAll);
    selectionMenu_->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &Tfrmbook::unmarkAll);
    selectionMenu_->addSeparator();
    selectionMenu_->addAction(QStringLiteral("【批量获取书籍名称拼音简码】"), this, &Tfrmbook::batchPinyin);
    selectionMenu_->addAction(QStringLiteral("【批量修改ISBN为标准13位】"), this, &Tfrmbook::batchIsbn13);
    menuUnder(selectionButton_, selectionMenu_);

    exportMenu_ = new QMenu(this);
    exportMenu_->setObjectName(QStringLiteral("PopupMenu3"));
    const std::pair<const char*, gridexport::Format> formats[] = {
        {"导出数据到Excel", gridexport::Format::Excel},
        {"导出数据到Word", gridexport::Format::Word},
        {"导出数据到文本文件(.txt)", gridexport::Format::Text},
        {"导出数据到网页文件(.htm)", gridexport::Format::Web},
    };
    for (const auto& [text, format] : formats) {
        // Copied into a plain variable because capturing a structured binding in a lambda needs
        // C++20.
        const gridexport::Format f = format;
        exportMenu_->addAction(QString::fromUtf8(text), this, [this, f] { gridexport::exportGrid(grid_, f, this); });
    }
    menuUnder(exportButton_, exportMenu_);

    // These entries act on the grid's current row.
    gridMenu_->addAction(QStringLiteral("查看图片"), this, &Tfrmbook::showPicture);
    gridMenu_->addAction(QStringLiteral("查询借阅者"), this, &Tfrmbook::queryBorrowers);
    gridMenu_->addAction(QStringLiteral("查询历史借阅记录"), this, &Tfrmbook::queryHistory);
    gridMenu_->addAction(QStringLiteral("统计汇总"), this, &Tfrmbook::showTotals);
}

void Tfrmbook::chooseColumns() { ::chooseColumns(grid_, QStringLiteral("book")); }

void Tfrmbook::deleteBook() {
    // Needs an open, non-empty list with no pending edit. isOut takes the one-to-one setting, the
    // state and both copy counts; a book that is out asks a second question before the usual
    // confirmation.
    if (!books_->isActive() || books_->isEmpty() || books_->isEditing()) return;
    const bool out = bookstate::isOut(app::settings()->OneToOne == 1, books_->text(QStringLiteral("在馆状态")),
                                      books_->value(QStringLiteral("馆内剩余")), books_->value(QStringLiteral("藏书总量")));
    if (out && !msg::askNo(QStringLiteral("此书已经被借出！是否继续删除？"), this)) return;
    if (!msg::askWarnNo(QStringLiteral("是否确定继续删除图书：《") + books_->text(QStringLiteral("书籍名称")) + QStringLiteral("》？"), this))
        return;
    const int id = books_->integer(QStringLiteral("ID"));
    // The whole row goes into the register (the cover too, whatever columns the list reads),
    // and leaves the list in the same transaction.
    const withdrawalstore::Note note{Day::today(), kDeletedReason, {}, app::session().OperatorName};
    const ChangeFollower::Quiet quiet(*follower_);  // the list reads anew afterwards
    // The list is reread with the same condition only when the withdrawal succeeded.
    if (!guarded([&] { withdrawalstore::withdraw(app::session().connection(), id, note); })) return;
    guarded([&] { elseFind(condition_); });
}

void Tfrmbook::deleteMarked() {
    if (!books_->isActive() || books_->isEmpty()) return;
    const Connection& c = app::session().connection();
    int n = 0;
    if (!guarded([&] {
            // A pending edit is posted first so a mark just set is counted.
            if (books_->isEditing()) books_->post();
            n = itemliststore::countMarked(c, itemliststore::books());
        }))
        return;
    if (n == 0) {
        msg::warn(QStringLiteral("未选中记录！"), this);
        return;
    }
    const QString chosen = QStringLiteral("您已经选中【%1】记录！").arg(n);
    if (!msg::askWarnNo(chosen + QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    if (!msg::askStopNo(chosen + QStringLiteral("请再次确认是否批量删除所选中的记录？"), this)) return;
    const QString working = QStringLiteral("系统正在执行删除操作... ");
    const withdrawalstore::Note note{Day::today(), kDeletedReason, {}, app::session().OperatorName};
    const ChangeFollower::Quiet quiet(*follower_);  // the list reads anew afterwards
    {
        // The block destroys the progress window before showAll rereads the list.
        TfrmDaoChu progress;
        progress.start(working, n);
        const bool done = guarded([&] {
            bookcommandstore::withdrawMarked(c, note, [&](int i, int total) {
                // The count n only seeds the bar; the store's own total replaces it at the first
                // row.
                if (i == 1) progress.setSteps(total);
                progress.setText(working + QString::number(i));
                progress.setPosition(i);
            });
        });
        if (done) {
            progress.setText(QStringLiteral("删除成功！ "));
            // Only a successful run shows the success text and pauses; after a failure the list is
            // still reread.
            linger();
        }
    }
    guarded([&] { showAll(); });
}

void Tfrmbook::showMarked() {
    guarded([&] {
        if (books_->isEditing()) books_->post();
        // Rows are read with columns_, so the grid keeps its chosen columns.
        showOtherRows([&] { itemliststore::openMarked(*books_, itemliststore::books(), columns_); });
    });
}

void Tfrmbook::markAll() {
    if (guarded([] { itemliststore::markAll(app::session().connection(), itemliststore::books()); })) guarded([&] { showAll(); });
}

void Tfrmbook::unmarkAll() {
    if (guarded([] { itemliststore::unmarkAll(app::session().connection(), itemliststore::books()); })) guarded([&] { showAll(); });
}

void Tfrmbook::markResult() {
    // With no search condition there is no result to mark; otherwise the rows matching its where
    // clause are marked and only marked rows are shown.
    if (condition_.isEmpty()) return;
    if (guarded([&] { bookliststore::markBooks(app::session().connection(), condition_.where); })) showMarked();
}

void Tfrmbook::batchPinyin() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量获取书籍名称拼音简码】？"), this)) return;
    const QString working = QStringLiteral("系统正在执行操作... ");
    TfrmDaoChu progress;
    // 100 is a placeholder scale until the first callback reports the true total. The list is not
    // reread afterwards.
    progress.start(working, 100);
    guarded([&] {
        bookcommandstore::fillPinyin(app::session().connection(), [&](int i, int total) {
            if (i == 1) progress.setSteps(total);
            progress.setText(working + QString::number(i));
            progress.setPosition(i);
        });
    });
}

void Tfrmbook::batchIsbn13() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量修改ISBN为13位】？"), this)) return;
    const QString working = QStringLiteral("系统正在执行操作... ");
    bookcommandstore::IsbnBatch b;
    {
        TfrmDaoChu progress;
        progress.start(working, 100);
        if (!guarded([&] {
                b = bookcommandstore::isbnsTo13(app::session().connection(), [&](int i, int total) {
                    if (i == 1) progress.setSteps(total);
                    progress.setText(working + QString::number(i));
                    progress.setPosition(i);
                });
            }))
            return;
    }
    // A hyphenated value that is no ISBN stays as it was; the librarian learns which.
    if (!b.unconvertible.isEmpty())
        msg::warn(QStringLiteral("以下ISBN不是有效的ISBN，没有修改：\n") + b.unconvertible.mid(0, 20).join(QLatin1Char('\n')) +
                      (b.unconvertible.size() > 20 ? QStringLiteral("\n……共%1条").arg(b.unconvertible.size()) : QString()),
                  this);
}

void Tfrmbook::printList() { printGrid(grid_, QStringLiteral("书籍资料报表"), this); }

void Tfrmbook::showPicture() {
    if (!books_->isActive() || books_->isEmpty() || books_->isEditing()) return;
    QByteArray bytes;
    // An empty or undecodable cover shows nothing and no message.
    if (!guarded([&] { bytes = bookcommandstore::cover(app::session().connection(), books_->integer(QStringLiteral("ID"))); })) return;
    QPixmap p;
    if (bytes.isEmpty() || !p.loadFromData(bytes)) return;
    windows::open<TfrmShowPic>({}, [&p](TfrmShowPic* w) { w->setPicture(p); });
}

void Tfrmbook::queryBorrowers() {
    if (!books_->isActive() || books_->isEmpty() || books_->isEditing()) return;
    // A book is on the shelf when its state says so and, with counted copies, when no copy
    // is out; only then is there nobody to show.
    const bool oneToOne = app::settings()->OneToOne == 1;
    const QString state = books_->text(QStringLiteral("在馆状态"));
    // With one-to-one copies only the state counts; with counted copies a 在馆 book still counts as
    // out when isOut finds copies lent.
    const bool out = state != QStringLiteral("在馆") ||
                     (!oneToOne && bookstate::isOut(false, state, books_->value(QStringLiteral("馆内剩余")),
                                                    books_->value(QStringLiteral("藏书总量"))));
    if (!out) {
        msg::warn(QStringLiteral("此书正在馆内！"), this);
        return;
    }
    // With no registered Queries, notYet is shown instead.
    if (auto* links = registry::get<booklinks::Queries>()) links->openLoans(books_->text(QStringLiteral("书籍编号")));
    else notYet();
}

void Tfrmbook::queryHistory() {
    if (!books_->isActive() || books_->isEmpty() || books_->isEditing()) return;
    // No state check: returned loans exist for books on the shelf too.
    if (auto* links = registry::get<booklinks::Queries>()) links->openReturns(books_->text(QStringLiteral("书籍编号")));
    else notYet();
}

void Tfrmbook::showTotals() {
    // The totals window gets the current where clause and the KindColumns setting before it is
    // shown.
    windows::open<TfrmbookTj>({}, [this](TfrmbookTj* w) { w->setCondition(condition_.where, app::settings()->KindColumns); });
}
