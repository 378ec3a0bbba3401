#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QValueAxis>

#include "catalogue/windows/bookHuizongDlg.h"
#include "catalogue/windows/bookSortDlg.h"
#include "catalogue/windows/bookfenleiDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/StatChart.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

// A book row: title, publisher (null when empty), price in cents, copies, on the shelf, loans.
qint64 addBook(const QString& title, const QString& publisher, qint64 cents, int copies, int onShelf, int loans,
               const QString& author = QStringLiteral("某作者")) {
    static int number = 0;
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[出版社名],[作者信息],[书籍价格],[藏书总量],[馆内剩余],[借出次数]) "
              "values (?,?,?,?,?,?,?,?)",
              {QStringLiteral("T%1").arg(++number), title, publisher.isEmpty() ? QVariant() : QVariant(publisher), author,
               Money::fromCents(cents).toDb(db().dialect()), copies, onShelf, loans});
    return db().scalar("select max([ID]) from [书籍资料]").toLongLong();
}

void addReturn(qint64 book, const QString& returned) {
    db().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期]) values ('R1',?,'2026-11-01',?)",
              {book, returned});
}

QString cell(ListGrid* g, int row, const QString& field) { return g->cellText(row, field); }

}  // namespace

class TestBookRankings : public QObject {
    Q_OBJECT

private slots:
    // Groups by publisher: one row per value, the books without a publisher (NULL or an empty
    // text) in a group of their own whose cell is empty and whose bars say "无"; red = value, green = copies; the
    // first column takes the column's name. Counted copies hide nothing, one row per copy
    // hides the shelf columns.
    void groupsByPublisher() {
        TestHome home;
        home.createDm();
        addBook("甲", "人民出版社", 2550, 2, 1, 4);
        addBook("乙", "人民出版社", 1000, 1, 1, 0);
        addBook("丙", "", 800, 3, 3, 1);
        // An empty text counts with NULL: one group.
        db().exec("update [书籍资料] set [出版社名]='' where [ID]=?", {addBook("丁", "x", 500, 1, 1, 0)});
        app::settings().valuesForTest().OneToOne = 1;
        Tfrmbookfenlei w;
        child<QRadioButton>(w, "RadioButton4")->click();  // 按出版社名统计
        DataSet* ds = w.dataSet();
        QCOMPARE(ds->recordCount(), 2);
        ListGrid* g = w.grid();
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QString("出版社名"));
        const StatChart* c = w.chart();
        QCOMPARE(c->labels(), (QStringList{"无", "人民出版社"}));
        QCOMPARE(c->values(0), (QVector<double>{29.0, 61.0}));  // 8.00×3 + 5.00; 25.50×2 + 10.00
        QCOMPARE(c->values(1), (QVector<double>{4, 3}));
        QCOMPARE(cell(g, 0, "统计名"), QString());
        QCOMPARE(cell(g, 1, "总价格"), QString("61.00"));
        QCOMPARE(cell(g, 1, "借出次数"), QString("4"));
        QVERIFY(!g->isColumnVisible("馆内数量"));
        QVERIFY(!g->isColumnVisible("借出数量"));

        app::settings().valuesForTest().OneToOne = 0;
        QVERIFY(w.bt("作者信息"));
        QCOMPARE(ds->recordCount(), 1);
        QCOMPARE(cell(g, 0, "借出数量"), QString("1"));
        QVERIFY(g->isColumnVisible("借出数量"));

        // A column outside the fixed list is refused and the result stays.
        home.messages.clear();
        QVERIFY(!w.bt("书籍名称 from [书籍资料];--"));
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(ds->recordCount(), 1);
    }

    // The free summary: ticking a box counts at once, one row per combination and price
    // (two prices of a title, two rows); unticking the last box says so.
    void freeSummary() {
        TestHome home;
        home.createDm();
        addBook("甲", "社", 2000, 1, 1, 0);
        addBook("甲", "社", 2000, 1, 1, 0);
        addBook("甲", "社", 2550, 1, 1, 0);
        TfrmbookHuizong w;
        auto* title = child<QCheckBox>(w, "CheckBox2");
        QCOMPARE(title->text(), QString("书籍名称"));
        title->click();
        DataSet* ds = w.findChild<ListGrid*>("DBGridEh1")->dataSet();
        QCOMPARE(ds->recordCount(), 2);
        ListGrid* g = w.findChild<ListGrid*>("DBGridEh1");
        QCOMPARE(cell(g, 0, "册数"), QString("2"));
        QCOMPARE(cell(g, 0, "价格"), QString("40.00"));
        QCOMPARE(cell(g, 1, "价格"), QString("25.50"));
        QVERIFY(home.messages.shown.isEmpty());
        title->click();
        QCOMPARE(home.messages.last(), QString("请选择统计字段！"));
    }

    // The lending ranking: the top 5 of 8 titles over all time, highest first with a bar each;
    // over a period only the returns of its days (both ends) count, loans still out do not; a
    // count box without a whole number above 0 says why and keeps the result.
    void lendingRanking() {
        TestHome home;
        home.createDm();
        QVector<qint64> ids;
        for (int i = 1; i <= 8; ++i) ids << addBook(QStringLiteral("书%1").arg(i), "社", 1000, 1, 1, i * 3);
        // Two copies of 书1 from another publisher make a title of their own.
        addBook("书1", "别社", 1000, 1, 1, 100);
        TfrmBookSort w;
        w.FormShow();
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(w.dataSet()->recordCount(), 5);
        QCOMPARE(w.chart()->labels(), (QStringList{"书1", "书8", "书7", "书6", "书5"}));
        QCOMPARE(w.chart()->values(), (QVector<double>{100, 24, 21, 18, 15}));
        QCOMPARE(cell(w.grid(), 0, "出版社名"), QString("别社"));
        // The ISBN column holds a 13-digit ISBN with its hyphens whole.
        QVERIFY(w.grid()->fieldWidth("标准ISBN") > w.grid()->fontMetrics().horizontalAdvance("978-7-111-12345-6"));

        addReturn(ids[2], "2026-12-01");
        addReturn(ids[2], "2026-12-10");
        addReturn(ids[4], "2026-12-10");
        addReturn(ids[4], "2026-12-11");  // after the period
        addReturn(ids[5], "2026-11-30");  // before it
        db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期]) values ('R1',?,'2026-12-05')", {ids[4]});
        child<QRadioButton>(w, "RadioButton2")->click();
        child<QDateEdit>(w, "DateTimePicker1")->setDate({2026, 12, 1});
        child<QDateEdit>(w, "DateTimePicker2")->setDate({2026, 12, 10});
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(w.chart()->labels(), (QStringList{"书3", "书5"}));
        QCOMPARE(w.chart()->values(), (QVector<double>{2, 1}));
        // Loans are counted in whole numbers, a tick at each.
        auto* counts = qobject_cast<QValueAxis*>(w.chart()->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(counts);
        QCOMPARE(counts->labelFormat(), QString("%.0f"));
        QCOMPARE(counts->tickCount(), int(counts->max()) + 1);

        child<QDateEdit>(w, "DateTimePicker1")->setDate({2026, 12, 11});
        child<QDateEdit>(w, "DateTimePicker2")->setDate({2026, 12, 11});
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(w.chart()->labels(), QStringList{"书5"});

        for (const char* bad : {"", "0", "-2", "2.5", "五"}) {
            home.messages.clear();
            child<QLineEdit>(w, "Edit1")->setText(QString::fromUtf8(bad));
            child<QPushButton>(w, "BitBtn1")->click();
            QCOMPARE(home.messages.last(), QString("统计前的数量必须是大于0的整数！"));
            QCOMPARE(w.dataSet()->recordCount(), 1);
        }
    }
};

QTEST_MAIN(TestBookRankings)
#include "test_bookrankings.moc"
