// The commands of the book list: the tool bar's menus, the selection marks, the deletes into
// the withdrawal register, the two batches over the whole table, printing, export and the
// grid's pop-up menu.

#include <QDate>
#include <QEventLoop>
#include <QMenu>
#include <QPixmap>
#include <QTimer>
#include <QToolButton>

#include "catalogue/rules/BookState.h"
#include "catalogue/storage/BookCommandStore.h"
#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/ShowPicDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "catalogue/windows/bookTjDlg.h"
#include "catalogue/windows/editPiliangDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "shell/Messages.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/frmselectitem.h"
#include "shell/windows/yulan2Dlg.h"

namespace {

const QString kDeletedReason = QStringLiteral("书库中删除");

// Pauses a second with the progress window's last text showing.
void linger() {
    QEventLoop pause;
    QTimer::singleShot(1000, &pause, &QEventLoop::quit);
    pause.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

void Tfrmbook::connectCommands() {
    auto menuUnder = [this](QToolButton* b, QMenu* m) {
        connect(b, &QToolButton::clicked, this, [b, m] { m->popup(b->mapToGlobal(QPoint(0, b->height()))); });
    };
    connect(SpeedButton13, &QToolButton::clicked, this, &Tfrmbook::chooseColumns);
    connect(SpeedButton17, &QToolButton::clicked, this, &Tfrmbook::deleteBook);
    connect(SpeedButton18, &QToolButton::clicked, this, &Tfrmbook::deleteMarked);
    connect(SpeedButton23, &QToolButton::clicked, this, &Tfrmbook::printList);
    connect(SpeedButton2, &QToolButton::clicked, this, &Tfrmbook::markResult);
    connect(SpeedButton3, &QToolButton::clicked, this, &Tfrmbook::unmarkAll);

    batchMenu = new QMenu(this);
    batchMenu->setObjectName(QStringLiteral("PopupMenu4"));
    batchMenu->addAction(QStringLiteral("批量修改存放位置、馆藏地"), this, [] { windows::open<TfrmEditPiliang>(); });
    batchMenu->addAction(QStringLiteral("批量修改选中的记录行"), this, [] { windows::open<TfrmEditpiliangSel>(); });
    menuUnder(SpeedButton16, batchMenu);

    selectionMenu = new QMenu(this);
    selectionMenu->setObjectName(QStringLiteral("PopupMenu2"));
    selectionMenu->addAction(QStringLiteral("【只显示选中记录】"), this, &Tfrmbook::showMarked);
    selectionMenu->addAction(QStringLiteral("【选中全部记录】"), this, &Tfrmbook::markAll);
    selectionMenu->addAction(QStringLiteral("【把选中记录变为不选中】"), this, &Tfrmbook::unmarkAll);
    selectionMenu->addSeparator();
    selectionMenu->addAction(QStringLiteral("【批量获取书籍名称拼音简码】"), this, &Tfrmbook::batchPinyin);
    selectionMenu->addAction(QStringLiteral("【批量修改ISBN为标准13位】"), this, &Tfrmbook::batchIsbn13);
    menuUnder(SpeedButton20, selectionMenu);

    exportMenu = new QMenu(this);
    exportMenu->setObjectName(QStringLiteral("PopupMenu3"));
    const std::pair<const char*, gridexport::Format> formats[] = {
        {"导出数据到Excel", gridexport::Format::Excel},
        {"导出数据到Word", gridexport::Format::Word},
        {"导出数据到文本文件(.txt)", gridexport::Format::Text},
        {"导出数据到网页文件(.htm)", gridexport::Format::Web},
    };
    for (const auto& [text, format] : formats) {
        const gridexport::Format f = format;
        exportMenu->addAction(QString::fromUtf8(text), this, [this, f] { gridexport::exportGrid(DBGridEh1, f, this); });
    }
    menuUnder(SpeedButton24, exportMenu);

    PopupMenu1->addAction(QStringLiteral("查看图片"), this, &Tfrmbook::showPicture);
    PopupMenu1->addAction(QStringLiteral("查询借阅者"), this, &Tfrmbook::queryBorrowers);
    PopupMenu1->addAction(QStringLiteral("查询历史借阅记录"), this, &Tfrmbook::queryHistory);
    PopupMenu1->addAction(QStringLiteral("统计汇总"), this, &Tfrmbook::showTotals);
}

void Tfrmbook::chooseColumns() { ::chooseColumns(DBGridEh1, QStringLiteral("book")); }

void Tfrmbook::deleteBook() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->isEditing()) return;
    const bool out = bookstate::isOut(app::settings()->OneToOne == 1, ADOQuery1->text(QStringLiteral("在馆状态")),
                                      ADOQuery1->value(QStringLiteral("馆内剩余")), ADOQuery1->value(QStringLiteral("藏书总量")));
    if (out && !msg::askNo(QStringLiteral("此书已经被借出！是否继续删除？"), this)) return;
    if (!msg::askNo(QStringLiteral("是否确定继续删除图书：《") + ADOQuery1->text(QStringLiteral("书籍名称")) + QStringLiteral("》？"), this))
        return;
    const int id = ADOQuery1->integer(QStringLiteral("ID"));
    // The whole row goes into the register (the cover too, whatever columns the list reads),
    // and leaves the list in the same transaction.
    const withdrawalstore::Note note{QDate::currentDate(), kDeletedReason, {}, app::session().OperatorName};
    if (!guarded([&] { withdrawalstore::withdraw(dm->ADOConnection1, id, note); })) return;
    guarded([&] { elseFind(condition_); });
}

void Tfrmbook::deleteMarked() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty()) return;
    const Connection& c = dm->ADOConnection1;
    int n = 0;
    if (!guarded([&] {
            if (ADOQuery1->isEditing()) ADOQuery1->post();
            n = bookcommandstore::countMarked(c);
        }))
        return;
    if (n == 0) {
        msg::warn(QStringLiteral("未选中记录！"), this);
        return;
    }
    const QString chosen = QStringLiteral("您已经选中【%1】记录！").arg(n);
    if (!msg::askNo(chosen + QStringLiteral("是否确定批量删除所选中的记录？"), this)) return;
    if (!msg::askNo(chosen + QStringLiteral("请再次确认是否批量删除所选中的记录？"), this)) return;
    const QString working = QStringLiteral("系统正在执行删除操作... ");
    const withdrawalstore::Note note{QDate::currentDate(), kDeletedReason, {}, app::session().OperatorName};
    {
        TfrmDaoChu progress;
        progress.start(working, n);
        const bool done = guarded([&] {
            bookcommandstore::withdrawMarked(c, note, [&](int i, int total) {
                if (i == 1) progress.setSteps(total);
                progress.setText(working + QString::number(i));
                progress.setPosition(i);
            });
        });
        if (done) {
            progress.setText(QStringLiteral("删除成功！ "));
            linger();
        }
    }
    guarded([&] { showAll(); });
}

void Tfrmbook::showMarked() {
    guarded([&] {
        if (ADOQuery1->isEditing()) ADOQuery1->post();
        bookcommandstore::openMarked(*ADOQuery1, columns_);
    });
}

void Tfrmbook::markAll() {
    if (guarded([] { bookcommandstore::markAll(dm->ADOConnection1); })) guarded([&] { showAll(); });
}

void Tfrmbook::unmarkAll() {
    if (guarded([] { bookcommandstore::unmarkAll(dm->ADOConnection1); })) guarded([&] { showAll(); });
}

void Tfrmbook::markResult() {
    if (condition_.isEmpty()) return;
    if (guarded([&] { bookliststore::markBooks(dm->ADOConnection1, condition_.where); })) showMarked();
}

void Tfrmbook::batchPinyin() {
    if (!msg::ask(QStringLiteral("是否确定执行【批量获取书籍名称拼音简码】？"), this)) return;
    const QString working = QStringLiteral("系统正在执行操作... ");
    TfrmDaoChu progress;
    progress.start(working, 100);
    guarded([&] {
        bookcommandstore::fillPinyin(dm->ADOConnection1, [&](int i, int total) {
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
                b = bookcommandstore::isbnsTo13(dm->ADOConnection1, [&](int i, int total) {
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

void Tfrmbook::printList() { printGrid(DBGridEh1, QStringLiteral("书籍资料报表"), this); }

void Tfrmbook::showPicture() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->isEditing()) return;
    QByteArray bytes;
    if (!guarded([&] { bytes = bookcommandstore::cover(dm->ADOConnection1, ADOQuery1->integer(QStringLiteral("ID"))); })) return;
    QPixmap p;
    if (bytes.isEmpty() || !p.loadFromData(bytes)) return;
    windows::open<TfrmShowPic>({}, [&p](TfrmShowPic* w) { w->setPicture(p); });
}

void Tfrmbook::queryBorrowers() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->isEditing()) return;
    // A book is on the shelf when its state says so and, with counted copies, when no copy
    // is out; only then is there nobody to show.
    const bool oneToOne = app::settings()->OneToOne == 1;
    const QString state = ADOQuery1->text(QStringLiteral("在馆状态"));
    const bool out = state != QStringLiteral("在馆") ||
                     (!oneToOne && bookstate::isOut(false, state, ADOQuery1->value(QStringLiteral("馆内剩余")),
                                                    ADOQuery1->value(QStringLiteral("藏书总量"))));
    if (!out) {
        msg::warn(QStringLiteral("此书正在馆内！"), this);
        return;
    }
    if (auto* links = registry::get<booklinks::Queries>()) links->openLoans(ADOQuery1->text(QStringLiteral("书籍编号")));
    else notYet();
}

void Tfrmbook::queryHistory() {
    if (!ADOQuery1->isActive() || ADOQuery1->isEmpty() || ADOQuery1->isEditing()) return;
    if (auto* links = registry::get<booklinks::Queries>()) links->openReturns(ADOQuery1->text(QStringLiteral("书籍编号")));
    else notYet();
}

void Tfrmbook::showTotals() {
    windows::open<TfrmbookTj>({}, [this](TfrmbookTj* w) { w->setCondition(condition_.where, app::settings()->KindColumns); });
}
