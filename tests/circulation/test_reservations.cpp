// The reservation window: the purge on every show and the four deletions.
#include <QDate>
#include <QPushButton>
#include <QTest>

#include "circulation/CounterFixture.h"
#include "circulation/windows/showydDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

// Opens the reservation window TfrmShowYd over a fresh database per test and checks its purge on
// show, its deletions, their confirmation messages and its two print titles.
class TestReservations : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    // Built anew on each call over the session's current connection, which init replaces for every
    // test.
    CounterFixture fx() { return CounterFixture{app::session().connection()}; }
    QString state(qint64 id) { return fx().text("select [在馆状态] from [书籍资料] where [ID]=?", {id}); }
    void click(TfrmShowYd& w, const char* name) { child<QPushButton>(w, name)->click(); }
    // The upper grid lists reservations and the lower one return requests; both are found by the
    // names the window gives them.
    static ListGrid* reservations(TfrmShowYd& w) { return child<ListGrid>(w, "DBGridEh1"); }
    static ListGrid* requests(TfrmShowYd& w) { return child<ListGrid>(w, "DBGridEh2"); }
    // Every request is for book B1; only reader and date vary, and the date decides the listing
    // order.
    void request(const QString& reader, const QString& when) {
        app::session().connection().exec("insert into [申请归还] ([读者编号],[书籍编号],[申请日期]) values (?,'B1',?)", {reader, when});
    }

private slots:
    // Each test gets its own TestHome and database, so rows and message answers never carry over.
    void init() {
        home = new TestHome;
        home->createDm();
    }
    void cleanup() {
        // All open windows are destroyed before the home is deleted.
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // Every show purges the reservations that ended before today: yesterday's go and free
    // their book, today's stay. A book on loan, or held by another reservation, keeps its state.
    void purgeOnShow() {
        const QDate today = Day::today().date();
        const qint64 freed = fx().book("B1", "一", "已被预定"), kept = fx().book("B2", "二", "已被预定"),
                     lent = fx().book("B3", "三", "借出"), held = fx().book("B4", "四", "已被预定");
        fx().reservation("R1", freed, "B1", today.addDays(-1));
        // R1's hold on B2 ends today, so it is kept; the three others of R1 ended yesterday and
        // are purged.
        fx().reservation("R1", kept, "B2", today, today);
        fx().reservation("R1", lent, "B3", today.addDays(-1));
        fx().reservation("R1", held, "B4", today.addDays(-1));
        // R2's hold on B4 runs two more days, so after R1's expired one goes, B4 is still held and
        // keeps 已被预定.
        fx().reservation("R2", held, "B4", today.addDays(2), today.addDays(-2));
        TfrmShowYd w;
        w.show();
        QCOMPARE(state(freed), QString("在馆"));
        QCOMPARE(state(kept), QString("已被预定"));
        QCOMPARE(state(lent), QString("借出"));
        QCOMPARE(state(held), QString("已被预定"));
        // Newest reservation first.
        QCOMPARE(reservations(w)->dataSet()->recordCount(), 2);
        // Cells are looked up by the field 当前本数, while column 3's header reads 书籍编号.
        QCOMPARE(reservations(w)->cellText(0, "当前本数"), QString("B2"));
        QCOMPARE(reservations(w)->model()->headerData(3, Qt::Horizontal).toString(), QString("书籍编号"));
    }

    // Deleting one reservation frees its book only when no other reservation holds it and the
    // book is still marked reserved.
    void deleteCurrentReservation() {
        const QDate end = Day::today().date().addDays(5);
        const qint64 twice = fx().book("B1", "一", "已被预定"), lent = fx().book("B2", "二", "借出");
        fx().reservation("R1", twice, "B1", end, QDate(2026, 12, 10));
        fx().reservation("R2", twice, "B1", end, QDate(2026, 12, 9));
        fx().reservation("R3", lent, "B2", end, QDate(2026, 12, 1));
        TfrmShowYd w;
        w.show();
        // Only the first confirmation is answered no; the later clicks go through once the queued
        // answers are used up.
        home->messages.answers = {false};
        click(w, "BitBtn1");
        QCOMPARE(home->messages.texts(), QStringList({"是否删除当前预定记录？"}));
        QCOMPARE(fx().count("select count(*) from [读者预定]"), 3);
        // Rows are newest first, so the current row is R1's of 2026-12-10; R2 still holds the
        // book, so it stays reserved.
        click(w, "BitBtn1");  // R1's, the newest
        QCOMPARE(home->messages.last(), QString("删除成功！"));
        QCOMPARE(state(twice), QString("已被预定"));
        click(w, "BitBtn1");  // R2's: nobody holds the book now
        QCOMPARE(state(twice), QString("在馆"));
        click(w, "BitBtn1");  // R3's: the book is on loan and stays so
        QCOMPARE(state(lent), QString("借出"));
        QCOMPARE(reservations(w)->dataSet()->recordCount(), 0);
        home->messages.clear();
        // With no rows left, the click asks nothing and shows nothing.
        click(w, "BitBtn1");  // an empty list: nothing asked
        QCOMPARE(home->messages.texts(), QStringList());
    }

    void deleteAllReservationsAndRequests() {
        const QDate end = Day::today().date().addDays(5);
        const qint64 reserved = fx().book("B1", "一", "已被预定"), lent = fx().book("B2", "二", "借出");
        fx().reservation("R1", reserved, "B1", end);
        fx().reservation("R1", lent, "B2", end);
        request("R1", "2026-12-01 10:00:00");
        request("R2", "2026-12-02 09:00:00");
        request("R3", "2026-12-03 09:00:00");
        TfrmShowYd w;
        w.show();
        // Requests are also newest first, so R3's of 2026-12-03 heads the list.
        QCOMPARE(requests(w)->cellText(0, "读者编号"), QString("R3"));
        // One answer per confirmation: no, then yes to both reservation confirmations and the
        // request confirmation; the last delete-all still asks and has no answer queued.
        home->messages.answers = {false, true, true, true};
        click(w, "BitBtn2");  // No
        QCOMPARE(fx().count("select count(*) from [读者预定]"), 2);
        click(w, "BitBtn2");
        QCOMPARE(fx().count("select count(*) from [读者预定]"), 0);
        QCOMPARE(state(reserved), QString("在馆"));
        QCOMPARE(state(lent), QString("借出"));
        click(w, "BitBtn6");  // R3's request
        QCOMPARE(fx().count("select count(*) from [申请归还] where [读者编号]='R3'"), 0);
        // BitBtn6 removed only the current request, R3's, leaving the other two.
        QCOMPARE(requests(w)->dataSet()->recordCount(), 2);
        click(w, "BitBtn7");
        QCOMPARE(fx().count("select count(*) from [申请归还]"), 0);
        // Only the single-request deletion reports 删除成功！; the bulk deletions ask and report
        // nothing.
        QCOMPARE(home->messages.texts(), QStringList({"是否确定删除全部预定？", "是否确定删除全部预定？",
                                                      "是否删除当前申请归还记录？", "删除成功！", "是否确定删除全部申请记录？"}));
        click(w, "BitBtn7");  // an empty list still asks, and deletes nothing
        QCOMPARE(home->messages.last(), QString("是否确定删除全部申请记录？"));
    }

    // Each half prints its own grid under its own title.
    void printTitles() {
        TfrmShowYd w;
        w.show();
        QStringList titles;
        // The runner catches each preview dialog instead of showing it modally and records the
        // title of the grid document it holds.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmYulan2*>(d);
            QVERIFY(preview);
            titles << static_cast<GridPrintDocument*>(preview->document())->title();
        }));
        click(w, "BitBtn4");
        click(w, "BitBtn9");
        // Cleared so later tests get the default runner again.
        registry::set<windows::ModalRunner>(nullptr);
        QCOMPARE(titles, QStringList({"预定记录", "申请归还记录"}));
    }
};

QTEST_MAIN(TestReservations)
#include "test_reservations.moc"
