/*
 * Tests the book statistics in four parts. The first is the share and money text helpers. The
 * second is the per-class figures from bookstatisticsstore, under two rules: one row per book, or
 * per copy by 藏书总量 and 馆内剩余, with all books or an inclusive period of 入库时间. The third is the class
 * report window with its grid, footer and print. The fourth is the totals window over a bound
 * condition. addFixture seeds six books and adds the top-level class TP. byClass reduces a run to
 * its non-empty classes so whole runs can be compared. cleanup removes the modal runner and the
 * windows after each slot.
 */
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "catalogue/rules/BookStatistics.h"
#include "catalogue/storage/BookStatisticsStore.h"
#include "catalogue/windows/bookTjDlg.h"
#include "catalogue/windows/bookZLDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/ToolRun.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

// A small library: classes T and TP (T a prefix of TP) and I among the 22 basic classes;
// prices that add up above ¥100,000; copies counted as the two rules read them.
void addFixture() {
    // Adding TP with 父号 0 makes runs return 23 classes, with TP last. TP's books also fall under
    // T, because T is a prefix of TP.
    db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('TP','自动化技术、计算机技术',0)");
    struct Book {
        const char* number;
        const char* title;
        const char* cls;
        const char* state;
        qint64 cents;
        int total, remaining;
        const char* received;
    };
    // Each book is number, title, class, state, price in cents, total copies, copies remaining and
    // received date. X1's class "无" matches no class, so it counts only in the collection size.
    const Book books[] = {
        {"T1", "算法", "TP311", "在馆", 6000001, 3, 2, "2026-01-01"},
        {"T2", "算法", "TP312", "借出", 5000002, 2, 0, "2026-01-15"},
        {"T3", "通信", "TN91", "在馆", 99, 1, 1, "2026-02-01"},
        {"T4", "材料", "TB1", "不可借", 1000, 4, 4, "2026-01-31"},
        {"I1", "小说", "I247", "在馆", 2580, 2, 1, "2025-12-31"},
        {"X1", "无类", "无", "在馆", 100, 5, 5, "2026-06-01"},
    };
    // All six books are inserted in one transaction.
    Transaction tx(db());
    for (const Book& b : books)
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[书籍价格],[藏书总量],[馆内剩余],[入库时间]) "
                  "values (?,?,?,?,?,?,?,?)",
                  {b.number, b.title, b.cls, b.state, QVariant::fromValue(Money::fromCents(b.cents)), b.total, b.remaining,
                   b.received});
    tx.commit();
}

using Figures = QVector<QVariant>;  // titles, on shelf, lent, value in cents, share

QMap<QString, Figures> byClass(const QVector<bookstatisticsstore::ClassFigures>& rows) {
    QMap<QString, Figures> m;
    for (const auto& r : rows)
        if (r.copies() || r.titles || !r.value.isZero()) m.insert(r.label.section('-', 0, 0), {r.titles, r.onShelf, r.lent, r.value.cents(), r.share});
    return m;
}

}  // namespace

class TestBookStatistics : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    void shareAndAmountTexts() {
        // Shares round to two decimals. A total of 0 gives 0 instead of dividing by zero.
        QCOMPARE(bookstats::sharePercent(1, 3), 33.33);
        QCOMPARE(bookstats::sharePercent(2, 3), 66.67);
        QCOMPARE(bookstats::sharePercent(5, 5), 100.0);
        QCOMPARE(bookstats::sharePercent(3, 0), 0.0);
        // Two decimals, a comma every three digits, and the sign in front: -100050 cents gives
        // "-1,000.50".
        const std::pair<qint64, const char*> amounts[] = {
            {0, "0.00"}, {99, "0.99"}, {100000, "1,000.00"}, {123456789, "1,234,567.89"}, {-100050, "-1,000.50"},
            {11001102, "110,011.02"},
        };
        for (const auto& [cents, text] : amounts) QCOMPARE(bookstats::groupedAmount(Money::fromCents(cents)), QString(text));
        QCOMPARE(bookstats::totalValueText(Money()), QString("￥ 0.00"));
    }

    // Per class, both rules, all books or an inclusive period; a reversed period counts
    // nothing. Books of class TP count in T too; X1 counts only in the collection.
    void categoryFigures() {
        struct Case {
            const char* what;
            bool oneToOne;
            std::optional<bookstatisticsstore::Period> period;
            qint64 collection;
            QMap<QString, Figures> classes;
        };
        const bookstatisticsstore::Period january{Day(2026, 1, 1), Day(2026, 1, 31)};
        // The share is (on shelf + lent) divided by the collection. Under rows, T has T1 and T3 on
        // shelf and T2 lent, so 3/6 gives 50. Under copies, on shelf is the sum of 馆内剩余
        // (2+0+1+4=7) and lent is the copies out (1+2=3), so 10/17 gives 58.82. Value is price ×
        // 藏书总量 under copies: 6000001×3 + 5000002×2 + 99 + 1000×4 = 28004106. January includes T4,
        // received on the 31st.
        const Case cases[] = {
            {"rows, all", true, std::nullopt, 6,
             {{"T", {3, 2, 1, 11001102, 50.0}}, {"TP", {1, 1, 1, 11000003, 33.33}}, {"I", {1, 1, 0, 2580, 16.67}}}},
            {"copies, all", false, std::nullopt, 17,
             {{"T", {3, 7, 3, 28004106, 58.82}}, {"TP", {1, 2, 3, 28000007, 29.41}}, {"I", {1, 1, 1, 5160, 11.76}}}},
            {"rows, January", true, january, 3, {{"T", {2, 1, 1, 11001003, 66.67}}, {"TP", {1, 1, 1, 11000003, 66.67}}}},
            {"copies, January", false, january, 9, {{"T", {2, 6, 3, 28004007, 100.0}}, {"TP", {1, 2, 3, 28000007, 55.56}}}},
            {"reversed", true, bookstatisticsstore::Period{january.to, january.from}, 0, {}},
        };
        TestHome home;
        home.createDm();
        addFixture();
        for (const Case& c : cases) {
            const bookstatisticsstore::CategoryOptions o{c.oneToOne, "书籍名称", c.period};
            QCOMPARE(bookstatisticsstore::collectionSize(db(), o), c.collection);
            const auto rows = bookstatisticsstore::runCategoryStatistics(db(), o);
            // Each run replaces the stored table, so it holds 23 rows after every case instead of
            // piling up.
            QCOMPARE(rows.size(), 23);  // every top-level class, once per run
            QCOMPARE(rows.last().label, QString("TP-自动化技术、计算机技术"));
            QVERIFY2(byClass(rows) == c.classes, c.what);
            for (const auto& r : rows) QVERIFY2(r.share <= 100.0, c.what);
            QCOMPARE(db().scalar("select count(*) from [书籍分类统计]").toInt(), 23);
        }
        // The stored row of class T, money to the cent.
        bookstatisticsstore::runCategoryStatistics(db(), {false, "书籍名称", std::nullopt});
        const QVector<Row> t = db().rows(
            "select [种类],[总数量],[比例],[总价格],[在馆数量],[借出数量] from [书籍分类统计] where [书籍类型] like 'T-%'");
        QCOMPARE(t.size(), 1);
        QCOMPARE(t[0][0].toInt(), 3);
        QCOMPARE(t[0][1].toInt(), 10);
        QCOMPARE(t[0][2].toDouble(), 58.82);
        QCOMPARE(Money::fromDb(t[0][3], db().dialect()), Money::fromCents(28004106));
        QCOMPARE(t[0][4].toInt(), 7);
        QCOMPARE(t[0][5].toInt(), 3);
    }

    void emptyLibrary() {
        TestHome home;
        home.createDm();
        const auto rows = bookstatisticsstore::runCategoryStatistics(db(), {true, "书籍名称", std::nullopt});
        // Without TP there are only the 22 basic classes, and every share is 0 through the
        // zero-total rule.
        QCOMPARE(rows.size(), 22);
        QVERIFY(byClass(rows).isEmpty());
        for (const auto& r : rows) QCOMPARE(r.share, 0.0);
    }

    // The window: pickers at 2010-11-23, an empty grid until the first run, the period
    // chosen by its radio button, formatted cells, the print title.
    void categoryWindow() {
        TestHome home;
        home.createDm();
        addFixture();
        app::settings().valuesForTest().KindColumns = "书籍名称";  // a fresh run counts with one row per copy
        TfrmBookZL w;
        w.show();
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker1")->date(), QDate(2010, 11, 23));
        QCOMPARE(child<QDateEdit>(w, "DateTimePicker2")->date(), QDate(2010, 11, 23));
        QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());
        // The query stays inactive until 开始统计 (BitBtn1) is clicked.
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->isActive());
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(child<DataSet>(w, "ADOQuery1")->recordCount(), 23);
        QVERIFY(child<DataSet>(w, "ADOQuery1")->locate("书籍类型", "T-工业技术"));
        const int row = child<DataSet>(w, "ADOQuery1")->recNo();
        // As the screen shows them, so the print: "0.00,%" and "￥,0.00".
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(row, "比例"), QString("50.00%"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(row, "总价格"), QString("￥110,011.02"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("书籍类型"), QString("合计"));
        // The footer adds every class row, so TP's books count in both T and TP: 11001102 +
        // 11000003 + 2580 cents gives ￥220,036.85. The 总数量 footer is 3 + 2 + 1 = 6.
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("总价格"), QString("￥220,036.85"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("总数量"), QString("6"));

        child<QRadioButton>(w, "RadioButton2")->setChecked(true);
        child<QDateEdit>(w, "DateTimePicker1")->setDate(QDate(2026, 1, 1));
        child<QDateEdit>(w, "DateTimePicker2")->setDate(QDate(2026, 1, 31));
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(child<DataSet>(w, "ADOQuery1")->recordCount(), 23);
        // With RadioButton2 only January counts: T has 2 and TP has 2, giving 4.
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("总数量"), QString("4"));
        QVERIFY(home.messages.shown.isEmpty());

        QString title, printed;
        // Takes over the preview dialog to record its title and print it to a PDF whose text can
        // be searched.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmYulan2*>(d);
            QVERIFY(p);
            title = static_cast<GridPrintDocument*>(p->document())->title();
            QCOMPARE(printing::toPdf(*p->document(), home.file("zl.pdf")), QString());
            printed = pdfText(home.file("zl.pdf"));
        }));
        child<QPushButton>(w, "BitBtn2")->click();
        QCOMPARE(title, QString("书籍分类报表"));
        // The money cells and the footer's sum printed as the screen shows them, "￥,0.00".
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QVERIFY(child<DataSet>(w, "ADOQuery1")->locate("书籍类型", "T-工业技术"));
        const QString cell = grid->cellText(child<DataSet>(w, "ADOQuery1")->recNo(), "总价格"), sum = grid->footerText("总价格");
        QVERIFY2(cell.contains(',') && sum.contains(','), qPrintable(cell + " " + sum));
        QVERIFY2(printed.contains(cell) && printed.contains(sum), qPrintable(printed));
    }

    // The list totals over a condition with bound values, under both rules; "0" until
    // 开始统计.
    void listTotals() {
        TestHome home;
        home.createDm();
        TfrmbookTj w;
        w.setCondition({}, "书籍名称");
        w.show();
        // All five figures read "0" before the first run.
        for (QLabel* l : {child<QLabel>(w, "Label2"), child<QLabel>(w, "Label4"), child<QLabel>(w, "Label6"), child<QLabel>(w, "Label8"), child<QLabel>(w, "Label10")}) QCOMPARE(l->text(), QString("0"));
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(child<QLabel>(w, "Label10")->text(), QString("￥ 0.00"));
        QCOMPARE(child<QLabel>(w, "Label2")->text(), QString("0"));
        addFixture();

        struct Case {
            int oneToOne;
            query::SqlCondition where;
            QStringList figures;  // copies, lent, remaining, titles, value
        };
        // Figures are copies, lent, remaining, titles and value. With OneToOne 1, lent counts
        // books 借出 (T2) and remaining counts books 在馆 (4). With 0 they come from the copy columns:
        // 4 out, 13 left. Titles count distinct 书籍名称, which gives 5. The value sums price × 藏书总量
        // either way.
        const Case cases[] = {
            {1, {}, {"17", "1", "4", "5", "￥ 280,097.66"}},
            {0, {}, {"17", "4", "13", "5", "￥ 280,097.66"}},
            {1, {"[中图分类] like ?", {"TP%"}}, {"5", "1", "1", "1", "￥ 280,000.07"}},
            {0, {"[中图分类] like ?", {"TP%"}}, {"5", "3", "2", "1", "￥ 280,000.07"}},
            {1, {"[书籍名称]=?", {"算法' or '1'='1"}}, {"0", "0", "0", "0", "￥ 0.00"}},
        };
        for (const Case& c : cases) {
            app::settings().valuesForTest().OneToOne = c.oneToOne;
            w.setCondition(c.where, "书籍名称");
            w.hide();
            // Showing the window again puts the figures back to "0" until the next run.
            w.show();
            QCOMPARE(child<QLabel>(w, "Label8")->text(), QString("0"));
            child<QPushButton>(w, "BitBtn1")->click();
            const QStringList got{child<QLabel>(w, "Label2")->text(), child<QLabel>(w, "Label4")->text(), child<QLabel>(w, "Label6")->text(), child<QLabel>(w, "Label8")->text(), child<QLabel>(w, "Label10")->text()};
            QCOMPARE(got, c.figures);
        }
        // Title columns that are not the list's own count by the default ones.
        w.setCondition({}, "书籍名称) t; delete from [书籍资料]; --");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(child<QLabel>(w, "Label8")->text(), QString("5"));
        // The column text is not carried into the query: all six books are still stored after the
        // run.
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), 6);
    }
};

QTEST_MAIN(TestBookStatistics)
#include "test_bookstatistics.moc"
