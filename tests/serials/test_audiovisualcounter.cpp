/*
 * Drives the audiovisual lend, return and query windows against the fixture database, with the day
 * pinned to kToday. Each test builds a Counter, seeds items through addItem or direct inserts, and
 * then works the window through its slots or through scan. scan stands in for a librarian pressing
 * Enter in a box. Results are read back from the shown messages, the list widgets and the loan,
 * return and item tables. Lending and returning run once with the one-to-one flag and once without
 * it: the first tracks items by 在馆状态, the second by 剩余数量.
 */
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "PeriodicalFixture.h"
#include "circulation/CounterFixture.h"
#include "core/Day.h"
#include "serials/windows/yinxiangLendDlg.h"
#include "serials/windows/yinxiangReturnDlg.h"
#include "serials/windows/yinxiangreturnFindDlg.h"
#include "core/DataSet.h"
#include "shell/ListGrid.h"
#include "support/FindChild.h"

using fixture::db;

namespace {

// The pinned day makes due dates (kToday + 1000) and days-lent counts come out the same on every
// run.
const QDate kToday(2026, 12, 14);

// Sets both 总数量 and 剩余数量 to `remaining`, so remaining 0 with state 借出 gives an item that is out
// under either flag; returns the new row's ID.
qint64 addItem(const QString& number, int remaining = 1, const QString& state = "在馆") {
    return db()
        .insert("insert into [音像制品] ([编号],[名称],[分类名称],[价格],[出版社名],[在馆状态],[总数量],[剩余数量],[借出次数]) "
                "values (?,'纪录片','视频',1250,'音像社',?,?,?,0)",
                {number, state, remaining, remaining})
        .toLongLong();
}

// Members are built in declaration order, so lib exists before f uses db(); the destructor undoes
// the clock change once the test body ends.
struct Counter {
    fixture::Library lib;
    CounterFixture f{db()};
    Day::Clock previous;
    explicit Counter(int oneToOne) : lib(oneToOne) {
        // setClock hands back the clock it replaces, so the destructor can put it back and later
        // tests do not keep the pinned day.
        previous = Day::setClock([] { return kToday; });
        f.type("学生", 2, "30", 0);  // the type's book limits play no part here
        f.reader("R1", "张三", "学生", "正常", "否", kToday.addDays(100));
    }
    ~Counter() { Day::setClock(previous); }
};

// Setting the text alone triggers nothing; emitting returnPressed runs the window's Enter handler
// for that box.
template <typename W>
void scan(W& w, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(w, box);
    e->setText(text);
    emit e->returnPressed();
}

}  // namespace

class TestAudioVisualCounter : public QObject {
    Q_OBJECT

private slots:
    // Any reader may hold 1000 items for 1000 days; two items lent together: two loan rows due
    // today + 1000 days, 借出次数 +1 each, the copy taken off the shelf, the reader's 借阅次数 +1
    // once.
    void lendsTwoItems_data() {
        QTest::addColumn<int>("oneToOne");
        QTest::newRow("一对一") << 1;
        QTest::newRow("counted copies") << 0;
    }
    // Y1 has 2 copies and Y2 has 1, so in counted mode their 剩余数量 drop from 2 to 1 and from 1 to
    // 0.
    void lendsTwoItems() {
        QFETCH(int, oneToOne);
        Counter k(oneToOne);
        const qint64 a = addItem("Y1", 2), b = addItem("Y2", 1);
        TfrmYinXiangLend w;
        w.show();
        scan(w, "Edit1", "R1");
        // After the reader is scanned, Edit5 and Edit6 show the 1000-item and 1000-day allowance,
        // and Edit12 is not built at all.
        QCOMPARE(child<QLineEdit>(w, "Edit5")->text(), QString("1000"));
        QCOMPARE(child<QLineEdit>(w, "Edit6")->text(), QString("1000"));
        QVERIFY(!w.findChild<QLineEdit*>("Edit12"));
        scan(w, "Edit7", "Y1");
        scan(w, "Edit7", "Y2");
        // The repeated Y2 gives the single duplicate warning and adds no third row.
        scan(w, "Edit7", "Y2");
        QCOMPARE(k.lib.home.messages.texts(), QStringList{"已经在借阅列表中！"});
        QCOMPARE(w.list()->topLevelItemCount(), 2);
        const QString due = Day(kToday.addDays(1000)).toString();
        QCOMPARE(w.list()->topLevelItem(0)->text(5), due);
        // The save writes both loans and clears the list; 借阅次数 rises by 1 for the batch, not by 1
        // per item.
        w.BitBtn1Click();
        QCOMPARE(k.lib.home.messages.last(), QString("借阅成功！"));
        QCOMPARE(db().rows("select [读者索引],[音像索引],[应还日期] from [音像借阅清单] order by [序号]"),
                 (QVector<Row>{{"R1", a, due}, {"R1", b, due}}));
        QCOMPARE(db().scalar("select sum([借出次数]) from [音像制品]").toInt(), 2);
        QCOMPARE(db().scalar("select [借阅次数] from [读者资料]").toInt(), 1);
        if (oneToOne) QCOMPARE(db().scalar("select count(*) from [音像制品] where [在馆状态]='借出'").toInt(), 2);
        else QCOMPARE(db().rows("select [剩余数量] from [音像制品] order by [ID]"), (QVector<Row>{{1}, {0}}));
        QCOMPARE(w.list()->topLevelItemCount(), 0);
    }

    // The refusals in their order, each with the text the librarian is shown.
    void refusals_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        QTest::newRow("no reader") << "" << "Y1" << "请先输入读者编号！";
        QTest::newRow("no number") << "R1" << "" << "请输入编号！";
        QTest::newRow("unknown") << "R1" << "Y9" << "没有找到该编号！";
        QTest::newRow("lent") << "R1" << "OUT" << "不在馆内！";
    }
    // With reader empty, the reader scan is skipped, so the item box is the first thing entered.
    void refusals() {
        QFETCH(QString, reader);
        QFETCH(QString, item);
        QFETCH(QString, message);
        Counter k(1);
        addItem("Y1");
        // OUT is out under either flag, which gives the "lent" row its 不在馆内 refusal.
        addItem("OUT", 0, "借出");
        TfrmYinXiangLend w;
        w.show();
        if (!reader.isEmpty()) scan(w, "Edit1", reader);
        scan(w, "Edit7", item);
        QCOMPARE(k.lib.home.messages.last(), message);
        QCOMPARE(w.list()->topLevelItemCount(), 0);
    }

    // A copy another counter took after it was listed is refused and nothing is written; a
    // reader holding 1000 loans can list no more.
    void takenMeanwhileAndLimit() {
        Counter k(1);
        const qint64 a = addItem("Y1");
        addItem("Y2");
        TfrmYinXiangLend w;
        w.show();
        scan(w, "Edit1", "R1");
        scan(w, "Edit7", "Y1");
        scan(w, "Edit7", "Y2");
        // Y1 is marked out behind the window after it was listed. The save rechecks it and refuses
        // everything: no loan rows are written, and Y2 stays in.
        db().exec("update [音像制品] set [在馆状态]='借出' where [ID]=?", {a});
        w.BitBtn1Click();
        QCOMPARE(k.lib.home.messages.last(), QString("不在馆内！"));
        QCOMPARE(db().scalar("select count(*) from [音像借阅清单]").toInt(), 0);
        QCOMPARE(db().scalar("select count(*) from [音像制品] where [在馆状态]='借出'").toInt(), 1);

        // 1000 open loans bring R1 to the item limit. Scanning the reader again after BitBtn3Click
        // reloads Edit10 with that count.
        for (int i = 0; i < 1000; ++i)
            db().exec("insert into [音像借阅清单] ([读者索引],[音像索引],[借阅日期],[应还日期]) values ('R1',1,'2026-12-01','2029-01-01')");
        w.BitBtn3Click();
        scan(w, "Edit1", "R1");
        QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QString("1000"));
        scan(w, "Edit7", "Y2");
        QCOMPARE(k.lib.home.messages.last(), QString("借阅数量已经到达可借数量！"));
    }

    // Returns: days lent are at least 1 before the due day and due − lent after it; no money
    // anywhere; each loan by its own row; the copy goes back by 在馆状态 or 剩余数量.
    void returns_data() {
        QTest::addColumn<int>("oneToOne");
        QTest::newRow("一对一") << 1;
        QTest::newRow("counted copies") << 0;
    }
    void returns() {
        QFETCH(int, oneToOne);
        Counter k(oneToOne);
        const qint64 a = addItem("Y1", 0, "借出"), b = addItem("Y2", 0, "借出"), c = addItem("Y3", 0, "借出");
        auto loan = [](qint64 item, const QDate& lent, const QDate& due) {
            db().exec("insert into [音像借阅清单] ([读者索引],[音像索引],[借阅日期],[应还日期],[操作员]) values ('R1',?,?,?,'admin')",
                      {item, QVariant::fromValue(Day(lent)), QVariant::fromValue(Day(due))});
        };
        // Lent today gives 0 days, counted as 1, the minimum before the due day.
        loan(a, kToday, kToday.addDays(1000));
        // Lent 10 days ago and not yet due: the days lent are 10.
        loan(b, kToday.addDays(-10), kToday.addDays(990));
        // Lent 30 days ago and due 5 days ago: the count stops at the due day, so (−5) − (−30) =
        // 25.
        loan(c, kToday.addDays(-30), kToday.addDays(-5));  // overdue: due − lent
        // In mode 1, scanning an item fills in its borrower and lists all of that reader's loans,
        // each one ticked.
        app::settings().valuesForTest().ReturnMode = 1;
        TfrmYinXiangReturn w;
        w.show();
        w.SpeedButton6Click();
        QCOMPARE(k.lib.home.messages.last(), QString("请先输入读者编号或资料编号！"));
        // Y2 belongs to R1, so all three of R1's loans appear with days 1, 10 and 25.
        scan(w, "Edit7", "Y2");  // mode 1: the borrower's loans, all ticked
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString("R1"));
        QCOMPARE(w.list()->topLevelItemCount(), 3);
        QStringList days;
        for (int i = 0; i < 3; ++i) days << w.list()->topLevelItem(i)->text(7);
        QCOMPARE(days, (QStringList{"1", "10", "25"}));
        // After SpeedButton7Click no row is ticked, so the next return is refused.
        w.SpeedButton7Click();
        w.SpeedButton6Click();
        QCOMPARE(k.lib.home.messages.last(), QString("请选中要归还的！"));
        // Only a and c are ticked; b stays on loan and remains in 音像借阅清单.
        w.list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        w.list()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        w.SpeedButton6Click();
        QCOMPARE(k.lib.home.messages.last(), QString("归还成功！"));
        QCOMPARE(db().rows("select [音像索引],[借阅日期],[归还日期],[借出天数] from [音像归还清单] order by [序号]"),
                 (QVector<Row>{{a, Day(kToday).toString(), Day(kToday).toString(), 1},
                               {c, Day(kToday.addDays(-30)).toString(), Day(kToday).toString(), 25}}));
        QCOMPARE(db().rows("select [音像索引] from [音像借阅清单]"), (QVector<Row>{{b}}));
        if (oneToOne)
            QCOMPARE(db().rows("select [在馆状态] from [音像制品] order by [ID]"), (QVector<Row>{{"在馆"}, {"借出"}, {"在馆"}}));
        else QCOMPARE(db().rows("select [剩余数量] from [音像制品] order by [ID]"), (QVector<Row>{{1}, {0}, {1}}));

        // Mode 0 without a reader (mode 2, with nothing of its own here, works as 0); a reader
        // without loans; an item not lent.
        for (int mode : {2, 0}) {
            app::settings().valuesForTest().ReturnMode = mode;
            w.SpeedButton10Click();
            scan(w, "Edit7", "Y1");
            QCOMPARE(k.lib.home.messages.last(), QString("请先输入读者编号！"));
            QCOMPARE(db().scalar("select count(*) from [音像借阅清单]").toInt(), 1);
        }
        // With no loans left, scanning the reader and clicking return each give their own message.
        db().exec("delete from [音像借阅清单]");
        scan(w, "Edit1", "R1");
        QCOMPARE(k.lib.home.messages.last(), QString("该读者还未借阅音像资料物品！"));
        w.SpeedButton6Click();
        QCOMPARE(k.lib.home.messages.last(), QString("该读者没有借阅音像资料物品！"));
    }

    // The queries: blank boxes are refused with their messages; the reader's number (as typed,
    // bound) lists each of that reader's loans; a loan whose item is gone is not listed.
    void queries() {
        Counter k(1);
        // The quote in R'2 shows the reader number is bound as a parameter rather than pasted into
        // the SQL.
        k.f.reader("R'2", "李四", "学生");
        const qint64 a = addItem("Y1"), b = addItem("Y2");
        auto loan = [](const QString& reader, qint64 item) {
            db().exec("insert into [音像借阅清单] ([读者索引],[音像索引],[借阅日期],[应还日期]) values (?,?,'2026-12-01','2029-08-27')",
                      {reader, item});
        };
        loan("R1", a);
        loan("R'2", a);
        loan("R'2", b);
        // Item 999 has no row in 音像制品, so this loan never appears in any listing; R'2 shows 2
        // loans, not 3.
        loan("R'2", 999);
        TfrmYinxiangLendFind w;
        w.show();
        // The data set stays inactive until the first query runs.
        QVERIFY(!w.dataSet()->isActive());
        // A box holding only blanks counts as empty, as does the untouched Edit2.
        child<QLineEdit>(w, "Edit1")->setText("  ");
        w.SpeedButton1Click();
        w.SpeedButton2Click();
        QCOMPARE(k.lib.home.messages.texts(), (QStringList{"请输入编号！", "请输入读者编号！"}));
        child<QLineEdit>(w, "Edit2")->setText("R'2");
        w.SpeedButton2Click();
        QCOMPARE(w.dataSet()->recordCount(), 2);
        QCOMPARE(w.grid()->footerText("编号"), QString("2"));
        child<QLineEdit>(w, "Edit1")->setText("Y1");
        w.SpeedButton1Click();
        // Searching by Y1 lists the loans of R1 and of R'2.
        QCOMPARE(w.dataSet()->recordCount(), 2);
        w.SpeedButton20Click();
        // SpeedButton20Click lists every loan whose item exists, which is 3 of the 4.
        QCOMPARE(w.dataSet()->recordCount(), 3);
        // Only the two blank-box refusals were shown; the successful queries added no messages.
        QCOMPARE(k.lib.home.messages.shown.size(), 2);

        // A return row for b with 4 days lent, which the return query window lists.
        db().exec("insert into [音像归还清单] ([读者索引],[音像索引],[借阅日期],[归还日期],[借出天数]) values ('R1',?,'2026-12-01','2026-12-05',4)", {b});
        TfrmYinXiangReturnFind r;
        r.show();
        r.SpeedButton20Click();
        QCOMPARE(r.dataSet()->recordCount(), 1);
        QCOMPARE(r.dataSet()->text("借出天数"), QString("4"));
    }
};

QTEST_MAIN(TestAudioVisualCounter)
#include "test_audiovisualcounter.moc"
