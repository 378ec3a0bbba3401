#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ReaderFixture.h"
#include "circulation/windows/bookliutongDlg.h"
#include "circulation/windows/fakuanDlg.h"
#include "circulation/windows/readerFenleiDlg.h"
#include "circulation/windows/readerSortDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "shell/ListGrid.h"
#include "shell/StatChart.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

using fixture::addReader;
using fixture::db;

namespace {

QVariant money(qint64 cents) { return Money::fromCents(cents).toDb(db().dialect()); }

qint64 addBook(const QString& classCode) {
    static int number = 0;
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[藏书总量],[馆内剩余]) values (?,'书',?,1,1)",
              {QStringLiteral("T%1").arg(++number), classCode});
    return db().scalar("select max([ID]) from [书籍资料]").toLongLong();
}

void addReturn(qint64 book, const QString& reader, const QString& lent, const QString& returned = QStringLiteral("2026-12-10")) {
    db().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期]) values (?,?,?,?)", {reader, book, lent, returned});
}

void addLoan(qint64 book, const QString& reader, const QString& lent) {
    db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期]) values (?,?,?)", {reader, book, lent});
}

QString edit(QWidget& w, int n) { return child<QLineEdit>(w, QStringLiteral("Edit%1").arg(n))->text(); }

void click(QWidget& w, const char* button) { child<QPushButton>(w, button)->click(); }

void setPeriod(QWidget& w, QDate from, QDate to) {
    child<QDateEdit>(w, "DateTimePicker1")->setDate(from);
    child<QDateEdit>(w, "DateTimePicker2")->setDate(to);
}

}  // namespace

class TestCircStatistics : public QObject {
    Q_OBJECT

private slots:
    // Reader rankings: over all time by the readers' counters (namesakes of one type and
    // department are one row), over a period by the returns of its days of readers that
    // exist; the department ranking lists readers without a department but draws no bar.
    void readerRankings() {
        TestHome home;
        home.createDm();
        addReader("R1", "张三", {{"单位部门", "一班"}, {"借阅次数", 5}});
        addReader("R2", "李四", {{"单位部门", "一班"}, {"借阅次数", 9}});
        addReader("R3", "张三", {{"单位部门", "一班"}, {"借阅次数", 2}});
        addReader("R4", "王五", {{"读者类型", "教师"}, {"借阅次数", 4}});
        addReader("R5", "赵六", {{"单位部门", "二班"}, {"借阅次数", 1}});
        TfrmReaderSort w;
        w.FormShow();
        child<QLineEdit>(w, "Edit1")->setText("3");
        click(w, "BitBtn1");
        QCOMPARE(w.chart()->labels(), (QStringList{"李四", "张三", "王五"}));
        QCOMPARE(w.chart()->values(), (QVector<double>{9, 7, 4}));
        QCOMPARE(w.grid()->cellText(2, "读者类型"), QString("教师"));

        addReturn(1, "R4", "2026-12-01", "2026-12-01");
        addReturn(1, "R4", "2026-12-01", "2026-12-02");
        addReturn(1, "R2", "2026-12-01", "2026-12-02");
        addReturn(1, "R2", "2026-12-01", "2026-12-03");  // after the period
        addReturn(1, "R9", "2026-12-01", "2026-12-02");  // no such reader
        addLoan(1, "R2", "2026-12-01");                  // still out
        child<QRadioButton>(w, "RadioButton2")->click();
        setPeriod(w, {2026, 12, 1}, {2026, 12, 2});
        click(w, "BitBtn1");
        QCOMPARE(w.chart()->labels(), (QStringList{"王五", "李四"}));
        QCOMPARE(w.chart()->values(), (QVector<double>{2, 1}));

        TfrmReaderSortDep d;
        click(d, "BitBtn1");
        QCOMPARE(d.dataSet()->recordCount(), 3);
        QCOMPARE(d.chart()->labels(), (QStringList{"一班", "二班"}));
        QCOMPARE(d.chart()->values(), (QVector<double>{16, 1}));
        TfrmReaderSortType t;
        click(t, "BitBtn1");
        QCOMPARE(t.chart()->labels(), (QStringList{"普通读者", "教师"}));
        QCOMPARE(t.chart()->values(), (QVector<double>{17, 4}));
    }

    // Reader groups: readers without a department (NULL or an empty text) are one group
    // labelled "无"; a group without deposits shows an empty sum; by sex the groups add up to
    // all readers.
    void readerGroups() {
        TestHome home;
        home.createDm();
        addReader("R1", "甲", {{"单位部门", "一班"}, {"读者性别", "男"}, {"押金金额", money(5000)}, {"借阅次数", 3}});
        addReader("R2", "乙", {{"单位部门", "一班"}, {"读者性别", "女"}, {"押金金额", money(2550)}});
        addReader("R3", "丙", {{"读者性别", "女"}, {"押金金额", QVariant()}});
        addReader("R4", "丁", {{"单位部门", QString("")}, {"读者性别", "男"}, {"押金金额", QVariant()}});
        TfrmReaderFenlei w;
        child<QRadioButton>(w, "RadioButton3")->click();
        ListGrid* g = w.grid();
        QCOMPARE(g->model()->headerData(0, Qt::Horizontal).toString(), QString("单位部门"));
        QCOMPARE(w.chart()->labels(), (QStringList{"无", "一班"}));
        QCOMPARE(w.chart()->values(0), (QVector<double>{2, 2}));
        QCOMPARE(w.chart()->values(1), (QVector<double>{0, 75.5}));
        QCOMPARE(g->cellText(0, "押金金额"), QString());
        QCOMPARE(g->cellText(1, "押金金额"), QString("75.50"));
        QCOMPARE(g->cellText(1, "借阅次数"), QString("3"));
        QVERIFY(w.bt("读者性别"));
        QCOMPARE(w.chart()->labels(), (QStringList{"女", "男"}));
        QCOMPARE(w.chart()->values(0), (QVector<double>{2, 2}));
    }

    // Circulation figures over a small library: a book lent twice and returned once counts
    // once; a book out again after a return counts once; classes match the leading
    // characters of the class number; a class without books keeps 0 rates; a period limits
    // the loans by their loan day, never the holdings or readers.
    void circulationRates() {
        TestHome home;
        home.createDm();
        app::settings().valuesForTest().OneToOne = 1;
        db().exec("delete from [图书类型]");  // the seeded classes
        for (const auto& [code, name] : {std::pair{"A", "马列主义"}, {"B", "哲学"}, {"C", "社会科学"}})
            db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values (?,?,0)", {code, name});
        db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('A1','子类',1)");
        const qint64 a1 = addBook("A1"), a2 = addBook("A27"), b1 = addBook("B1");
        addBook("B2");
        for (int i = 1; i <= 7; ++i) addReader(QStringLiteral("R%1").arg(i), QStringLiteral("读者%1").arg(i));
        addReturn(a1, "R1", "2026-12-01");
        addReturn(a1, "R2", "2026-12-03");
        addReturn(b1, "R1", "2026-11-20");
        addLoan(a1, "R3", "2026-12-05");
        addLoan(a2, "R1", "2026-12-06");

        TfrmbookLiutong w;
        w.FormShow();
        click(w, "BitBtn1");
        // T, R, C, B, P, B/T, B/R, P/R
        QCOMPARE((QStringList{edit(w, 7), edit(w, 8), edit(w, 1), edit(w, 2), edit(w, 3), edit(w, 4), edit(w, 5), edit(w, 6)}),
                 (QStringList{"4", "7", "5", "3", "3", "75.00%", "42.86%", "42.86%"}));
        ListGrid* g = w.findChild<ListGrid*>("DBGridEh1");
        auto row = [g](int r) {
            QStringList out;
            for (const char* f : {"书籍类型", "总册数", "流通次数", "流通册数", "借阅人数", "流通率", "借阅率", "占总流通率"})
                out << g->cellText(r, QString::fromUtf8(f));
            return out;
        };
        QCOMPARE(g->dataSet()->recordCount(), 3);
        QCOMPARE(row(0), (QStringList{"A-马列主义", "2", "4", "2", "3", "100.00%", "28.57%", "50.00%"}));
        QCOMPARE(row(1), (QStringList{"B-哲学", "2", "1", "1", "1", "50.00%", "14.29%", "25.00%"}));
        QCOMPARE(row(2), (QStringList{"C-社会科学", "0", "0", "0", "0", "0.00%", "0.00%", "0.00%"}));

        child<QRadioButton>(w, "RadioButton2")->click();
        setPeriod(w, {2026, 12, 1}, {2026, 12, 5});
        click(w, "BitBtn1");
        QCOMPARE((QStringList{edit(w, 7), edit(w, 8), edit(w, 1), edit(w, 2), edit(w, 3)}), (QStringList{"4", "7", "3", "1", "3"}));
        QCOMPARE(row(0).mid(1, 4), (QStringList{"2", "3", "1", "3"}));
        QCOMPARE(row(1).mid(1, 4), (QStringList{"2", "0", "0", "0"}));

        // Counted copies: the holdings are the sum of 藏书总量.
        db().exec("update [书籍资料] set [藏书总量]=3 where [ID]=?", {a1});
        app::settings().valuesForTest().OneToOne = 0;
        click(w, "BitBtn1");
        QCOMPARE(edit(w, 7), QString("6"));
        QCOMPARE(row(0).at(1), QString("4"));
    }

    // Without books or readers every rate whose divisor is 0 stays empty.
    void emptyLibraryRates() {
        TestHome home;
        home.createDm();
        TfrmbookLiutong w;
        click(w, "BitBtn1");
        QCOMPARE((QStringList{edit(w, 7), edit(w, 8), edit(w, 4), edit(w, 5), edit(w, 6)}), (QStringList{"0", "0", "", "", ""}));
    }

    // Rent and fines of a period, both days counted: book and periodical returns by their
    // return day, lost-item fines by their fine day; empty amounts add nothing; the lost
    // fines count in the total but are not charted; each pie holds its total as a slice.
    void rentAndFines() {
        TestHome home;
        home.createDm();
        auto ret = [](const char* table, const char* item, const char* day, QVariant fine, QVariant rent) {
            db().exec(QStringLiteral("insert into [%1] ([读者索引],[%2],[归还日期],[罚款金额],[租金金额]) values ('R1',1,?,?,?)")
                          .arg(QString::fromUtf8(table), QString::fromUtf8(item)),
                      {QString::fromUtf8(day), fine, rent});
        };
        ret("书籍归还清单", "书籍索引", "2026-12-01", money(150), money(100));
        ret("书籍归还清单", "书籍索引", "2026-12-10", money(25), QVariant());
        ret("书籍归还清单", "书籍索引", "2026-11-30", money(9900), money(9900));
        ret("书籍归还清单", "书籍索引", "2026-12-11", money(9900), money(9900));
        ret("期刊归还清单", "期刊索引", "2026-12-05", QVariant(), money(30));
        db().exec("insert into [丢失罚款] ([读者编号],[罚款金额],[罚款日期]) values ('R1',?,'2026-12-10')", {money(2000)});
        db().exec("insert into [丢失罚款] ([读者编号],[罚款金额],[罚款日期]) values ('R1',?,'2026-12-12')", {money(2000)});

        TfrmFaKuan w;
        w.FormShow();
        QCOMPARE(edit(w, 7), QString("0"));
        setPeriod(w, {2026, 12, 1}, {2026, 12, 10});
        click(w, "BitBtn1");
        QStringList shown;
        for (int i = 1; i <= 8; ++i) shown << edit(w, i);
        QCOMPARE(shown, (QStringList{"1.75", "0.00", "1.75", "1.00", "0.30", "1.30", "23.05", "20.00"}));
        auto* fines = w.findChild<StatChart*>("Chart1");
        auto* rents = w.findChild<StatChart*>("Chart2");
        QCOMPARE(fines->labels(), (QStringList{"书籍超期罚款", "期刊超期罚款", "共计超期罚款"}));
        QCOMPARE(fines->values(), (QVector<double>{1.75, 0, 1.75}));
        QCOMPARE(rents->values(), (QVector<double>{1.0, 0.3, 1.3}));

        setPeriod(w, {2026, 10, 1}, {2026, 10, 2});
        click(w, "BitBtn1");
        for (int i = 1; i <= 8; ++i) QCOMPARE(edit(w, i), QString("0.00"));
    }
};

QTEST_MAIN(TestCircStatistics)
#include "test_circstatistics.moc"
