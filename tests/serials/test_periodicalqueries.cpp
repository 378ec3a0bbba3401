// The periodical loan and return queries, the overdue list, the statistics, the ranking and the
// label window, driven as the librarian uses them on loans and returns written straight into a
// fresh database.

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "PeriodicalFixture.h"
#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/BookRankStore.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "serials/SerialsEntries.h"
#include "serials/windows/allQikanDlg.h"
#include "serials/windows/qikanFenleiDlg.h"
#include "serials/windows/qikanlendFindDlg.h"
#include "serials/windows/qikansortDlg.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/ReportEngine.h"
#include "shell/StatChart.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using fixture::db;

namespace {

const QDate kToday(2026, 12, 14);

QString day(int offset) { return Day(kToday.addDays(offset)).toString(); }

void addReader(const QString& number, const QString& name) {
    db().exec("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[单位部门]) values (?,?,'学生','一班')", {number, name});
}

void addLoan(const QString& reader, int issue, int lent, int due) {
    db().exec("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
              "values (?,?,?,?,'admin',1,0)",
              {reader, issue, day(lent), day(due)});
}

void addReturn(const QString& reader, int issue, const QString& returned, qint64 rentCents = 0, qint64 fineCents = 0) {
    db().exec("insert into [期刊归还清单] ([读者索引],[期刊索引],[借阅日期],[归还日期],[借出天数],[租金金额],[超期天数],[罚款金额],"
              "[操作员]) values (?,?,'2026-11-01',?,5,?,'0',?,'admin')",
              {reader, issue, returned, QVariant::fromValue(Money::fromCents(rentCents)),
               QVariant::fromValue(Money::fromCents(fineCents))});
}

QStringList column(const DataSet* ds, const QString& field) {
    QStringList out;
    if (!ds->isActive()) return out;
    for (int r = 0; r < ds->recordCount(); ++r) out << asText(ds->valueAt(r, ds->fieldIndex(field)));
    return out;
}

QStringList numbers(const DataSet* ds) { return column(ds, QStringLiteral("期刊编号")); }

// A library at a fixed today with two readers; modal windows return at once and stay for the
// test to drive.
struct Desk {
    fixture::Library lib;
    Day::Clock previous;
    registry::Scoped<windows::ModalRunner> modal{windows::modalRunner([](QDialog*) {})};
    Desk() {
        previous = Day::setClock([] { return kToday; });
        lib.home.installData();
        addReader("R1", "张三");
        addReader("R2", "李四");
        lib.home.messages.clear();
    }
    ~Desk() {
        delete windows::existing<Tfrmqikanlendfind>();
        delete windows::existing<Tfrmqikanreturnfind>();
        delete windows::existing<TfrmshowqkCq>();
        delete windows::existing<Tfrmqikansort>();
        delete windows::existing<TfrmQikanFenLei>();
        delete windows::existing<TfrmAllqikan>();
        Day::setClock(previous);
    }
};

template <typename W>
W* fresh() {
    delete windows::existing<W>();
    auto* w = windows::instance<W>();
    w->show();
    return w;
}

void type(QWidget& w, const char* box, const QString& text) {
    auto* e = child<QLineEdit>(w, box);
    e->setText(text);
    emit e->returnPressed();
}

}  // namespace

class TestPeriodicalQueries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { serials::registerEntries(); }

    // Overdue means due before today: a loan due yesterday is listed, one due today or later
    // is not, in the overdue list and under 显示超期 of the loan query alike.
    void overdueLoans_data() {
        QTest::addColumn<int>("due");
        QTest::addColumn<bool>("overdue");
        QTest::newRow("due a month ago") << -30 << true;
        QTest::newRow("due yesterday") << -1 << true;
        QTest::newRow("due today") << 0 << false;
        QTest::newRow("due tomorrow") << 1 << false;
    }
    void overdueLoans() {
        QFETCH(int, due);
        QFETCH(bool, overdue);
        Desk desk;
        addLoan("R1", fixture::add({"Q1", "读者文摘"}), -40, due);
        const QStringList expected = overdue ? QStringList{"Q1"} : QStringList{};

        auto* list = fresh<TfrmshowqkCq>();
        QCOMPARE(numbers(list->findChild<DataSet*>("ADOQuery1")), expected);
        auto* lend = fresh<Tfrmqikanlendfind>();
        child<QToolButton>(*lend, "SpeedButton3")->click();
        QCOMPARE(numbers(lend->findChild<DataSet*>("ADOQuery1")), expected);
        QVERIFY(desk.lib.home.messages.shown.isEmpty());
    }

    // The overdue list opens modeless from its entry and lists afresh at every show: a loan
    // that fell overdue while it was hidden is there when it shows again. Its columns are
    // those of the periodical overdue list (期刊刊期, not 期刊刊次).
    void overdueListReadsAgainAtEachShow() {
        Desk desk;
        addLoan("R2", fixture::add({"Q2", "青年文摘"}), -20, -2);
        QVERIFY(entries::open("actShowQkCq"));
        auto* w = windows::existing<TfrmshowqkCq>();
        QVERIFY(w && w->isVisible() && !w->isModal());
        QCOMPARE(w->windowTitle(), QString("期刊未还超期查询"));
        QCOMPARE(numbers(w->findChild<DataSet*>("ADOQuery1")), QStringList{"Q2"});
        QVERIFY(child<ListGrid>(*w, "DBGridEh1")->isColumnVisible("期刊刊期"));
        QVERIFY(!child<ListGrid>(*w, "DBGridEh1")->isColumnVisible("期刊刊次"));
        QVERIFY(!child<ListGrid>(*w, "DBGridEh1")->isColumnVisible("联系电话"));
        w->hide();
        addLoan("R1", fixture::add({"Q3", "故事会"}), -10, -1);
        w->show();
        QCOMPARE(numbers(w->findChild<DataSet*>("ADOQuery1")), (QStringList{"Q3", "Q2"}));  // by reader
    }

    // The searches of the loan query: the issue's number exactly (two loans of one issue are
    // two rows, Q1 does not take Q10, a quote is searched as typed), the reader's number, and
    // the refusals of an empty box, which keep the last result.
    void loanQuerySearches() {
        Desk desk;
        const int q1 = fixture::add({"Q1", "读者文摘", "TP312", "借出", 2, 0});
        addLoan("R1", q1, -3, 27);
        addLoan("R2", q1, -2, 28);
        addLoan("R1", fixture::add({"Q10", "青年文摘"}), -1, 29);
        addLoan("R2", fixture::add({"Q'1", "故事会"}), 0, 30);
        auto* w = fresh<Tfrmqikanlendfind>();
        DataSet* rows = w->findChild<DataSet*>("ADOQuery1");

        type(*w, "Edit1", "Q1");
        QCOMPARE(numbers(rows), (QStringList{"Q1", "Q1"}));
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("期刊编号"), QString("2"));
        type(*w, "Edit1", "Q'1");
        QCOMPARE(column(rows, "读者姓名"), QStringList{"李四"});
        type(*w, "Edit2", "R1");
        QCOMPARE(numbers(rows).size(), 2);
        QCOMPARE(column(rows, "读者编号"), (QStringList{"R1", "R1"}));

        const QList<QPair<const char*, QString>> refusals = {{"Edit1", "请输入书籍编号！"}, {"Edit2", "请输入读者编号！"}};
        for (const auto& [box, message] : refusals) {
            desk.lib.home.messages.clear();
            type(*w, box, "  ");
            QCOMPARE(desk.lib.home.messages.texts(), QStringList{message});
            QCOMPARE(numbers(rows).size(), 2);
        }
        child<QToolButton>(*w, "SpeedButton20")->click();  // 显示全部
        QCOMPARE(numbers(rows).size(), 4);
    }

    // The return history: every return with its reader, rent and fine, summed in the footer;
    // 今日归还期刊 lists today's returns under its own caption.
    void returnHistory() {
        Desk desk;
        const int q1 = fixture::add({"Q1", "读者文摘"});
        addReturn("R1", q1, day(-5), 150, 0);
        addReturn("R2", q1, day(0), 50, 125);
        auto* w = fresh<Tfrmqikanreturnfind>();
        child<QToolButton>(*w, "SpeedButton20")->click();
        DataSet* rows = w->findChild<DataSet*>("ADOQuery1");
        QCOMPARE(column(rows, "读者编号"), (QStringList{"R1", "R2"}));
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("租金金额"), QString("2.00"));
        QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->footerText("罚款金额"), QString("1.25"));

        QVERIFY(entries::open("actTodayQikanReturn"));
        QCOMPARE(w->windowTitle(), QString("【2026-12-14】 归还期刊"));
        QCOMPARE(column(rows, "读者编号"), QStringList{"R2"});
    }

    // Statistics by 存放位置: the issues without a shelf (NULL or an empty text) are one group, an empty cell in the grid
    // and a bar "无"; the figures come from the copy counters whatever 一对一 says.
    void statisticsWithNullGroup() {
        Desk desk;
        db().exec("update [参数设置] set [一对一]=1");
        fixture::add({"Q1", "读者文摘", "TP312", "借出", 3, 1, 1000});
        fixture::add({"Q2", "青年文摘", "TP312", "在馆", 2, 2, 550});
        fixture::add({"Q3", "故事会", "TP312", "在馆", 1, 1, 200});
        db().exec("update [期刊资料] set [存放位置]='一号架',[借出次数]=4 where [期刊编号]='Q2'");
        db().exec("update [期刊资料] set [存放位置]='' where [期刊编号]='Q3'");  // with the NULL ones
        QVERIFY(entries::open("actQikanFenlei5"));
        auto* w = windows::existing<TfrmQikanFenLei>();
        QVERIFY(w);
        QVERIFY(child<QRadioButton>(*w, "RadioButton5")->isChecked());
        QCOMPARE(w->grid()->model()->headerData(0, Qt::Horizontal).toString(), QString("存放位置"));
        QCOMPARE(w->chart()->labels(), (QStringList{"无", "一号架"}));
        QCOMPARE(w->chart()->values(0), (QVector<double>{32.0, 11.0}));
        QCOMPARE(w->chart()->values(1), (QVector<double>{4, 2}));
        QCOMPARE(w->grid()->cellText(0, "统计名"), QString());
        QCOMPARE(w->grid()->cellText(0, "借出数量"), QString("2"));
        QCOMPARE(w->grid()->cellText(1, "借出次数"), QString("4"));
        QVERIFY(w->grid()->isColumnVisible("馆内数量"));

        // The grouping column comes from the fixed list only.
        DataSet ds(&db());
        QVERIFY_THROWS_EXCEPTION(DbError, bookrankstore::openGroups(ds, "期刊名称) from [管理员] --", itemliststore::periodicals()));
    }

    // The ranking: the period starts and ends today at each show; the first 2 of 3 titles over all time (issues of one title count together);
    // over a period only the returns in it count, both ends included, never the open loans; a
    // count that is no positive whole number is refused and reads nothing.
    void ranking() {
        Desk desk;
        const int a1 = fixture::add({"Q1", "读者文摘"}), a2 = fixture::add({"Q2", "读者文摘"});
        const int b = fixture::add({"Q3", "青年文摘"}), c = fixture::add({"Q4", "故事会"});
        db().exec("update [期刊资料] set [借出次数]=case [期刊编号] when 'Q1' then 2 when 'Q2' then 2 when 'Q3' then 3 else 1 end");
        auto* w = fresh<Tfrmqikansort>();
        QCOMPARE(child<QDateEdit>(*w, "DateTimePicker1")->date(), kToday);  // both days today at each show
        QCOMPARE(child<QDateEdit>(*w, "DateTimePicker2")->date(), kToday);
        auto* top = child<QLineEdit>(*w, "Edit1");
        top->setText("2");
        w->BitBtn1Click();
        QCOMPARE(column(w->dataSet(), "期刊名称"), (QStringList{"读者文摘", "青年文摘"}));
        QCOMPARE(column(w->dataSet(), "借出次数"), (QStringList{"4", "3"}));
        QCOMPARE(w->chart()->labels(), (QStringList{"读者文摘", "青年文摘"}));

        addReturn("R1", c, "2026-12-01");
        addReturn("R2", c, "2026-12-10");
        addReturn("R1", b, "2026-12-10");
        addReturn("R1", a1, "2026-11-30");  // before the period
        addReturn("R2", a2, "2026-12-11");  // after it
        addLoan("R1", b, -3, 27);           // still open
        addLoan("R2", b, -3, 27);
        child<QRadioButton>(*w, "RadioButton2")->setChecked(true);
        child<QDateEdit>(*w, "DateTimePicker1")->setDate(QDate(2026, 12, 1));
        child<QDateEdit>(*w, "DateTimePicker2")->setDate(QDate(2026, 12, 10));
        top->setText("5");
        w->BitBtn1Click();
        QCOMPARE(column(w->dataSet(), "期刊名称"), (QStringList{"故事会", "青年文摘"}));
        QCOMPARE(column(w->dataSet(), "借出次数"), (QStringList{"2", "1"}));

        for (const char* bad : {"0", "-1", "2.5", "abc", ""}) {
            desk.lib.home.messages.clear();
            top->setText(bad);
            w->BitBtn1Click();
            QCOMPARE(desk.lib.home.messages.shown.size(), 1);
            QCOMPARE(w->dataSet()->recordCount(), 2);
        }
    }

    // The label window: every issue at first; the node TP3 takes the issues whose class
    // begins with TP3 (TP31 and TP3 itself, not TP2 nor T3); 全部期刊 again; the labels are
    // the barcode layout's.
    void labelsByClass() {
        Desk desk;
        categorytree::Forest tree{{0, "TP*自动化技术、计算机技术", {{0, "TP3*计算技术、计算机技术", {}}}}};
        QVERIFY(categorytree::writeCache(tree));
        const QList<QPair<QString, QString>> issues = {{"Q1", "TP312"}, {"Q2", "TP2"}, {"Q3", "TP3"}, {"Q4", "T3"}, {"Q5", "TP31"}};
        for (const auto& [number, cls] : issues) fixture::add({number, "期刊" + number, cls});
        QVERIFY(entries::open("actAllQikan"));
        auto* w = windows::existing<TfrmAllqikan>();
        QVERIFY(w);
        w->show();
        DataSet* rows = w->findChild<DataSet*>("ADOQuery1");
        QCOMPARE(numbers(rows), (QStringList{"Q1", "Q2", "Q3", "Q4", "Q5"}));
        QCOMPARE(w->chosenLayout(), QString("qikanCode"));
        QVERIFY2(w->shownReport(), qPrintable(desk.lib.home.messages.last()));
        QVERIFY(w->findChildren<QRadioButton*>().isEmpty());

        QTreeWidgetItem* all = child<QTreeWidget>(*w, "TreeView1")->topLevelItem(0);
        QCOMPARE(all->text(0), QString("全部期刊"));
        w->TreeView1Click(all->child(0)->child(0));
        QCOMPARE(numbers(rows), (QStringList{"Q1", "Q3", "Q5"}));
        QCOMPARE(w->shownReport()->layout().title, QString("期刊条形码"));
        w->TreeView1Click(all);
        QCOMPARE(numbers(rows).size(), 5);
        QVERIFY(desk.lib.home.messages.shown.isEmpty());
    }

    // Every periodical query, statistics, ranking and label entry of the main window opens its
    // window.
    void entriesOpenTheirWindows() {
        Desk desk;
        const QStringList names = {"actQikanLendFind", "actQikanReturnFind", "actShowQkCq", "actTodayQikanLend",
                                   "actTodayQikanReturn", "actQikanSort", "actAllQikan"};
        for (const QString& name : names) QVERIFY2(entries::open(name), qPrintable(name));
        for (int i = 1; i <= 8; ++i) QVERIFY(entries::open(QStringLiteral("actQikanFenlei%1").arg(i)));
        QCOMPARE(windows::existing<Tfrmqikanlendfind>()->windowTitle(), QString("【2026-12-14】 借出期刊"));
        QVERIFY(windows::existing<Tfrmqikanreturnfind>());
        QVERIFY(windows::existing<Tfrmqikansort>());
        QCOMPARE(windows::existing<TfrmQikanFenLei>()->windowTitle(), QString("期刊资料分类统计"));
        QVERIFY(desk.lib.home.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestPeriodicalQueries)
#include "test_periodicalqueries.moc"
