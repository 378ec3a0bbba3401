// The periodical counter driven as a librarian drives it: 期刊借阅 (F4), 期刊归还 (F6) and 期刊续借
// (F5) on a fresh database, the messages in their order and what each action wrote.
#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "circulation/CounterFixture.h"
#include "circulation/windows/readerCzDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "serials/SerialsEntries.h"
#include "serials/windows/qikanlendDlg.h"
#include "serials/windows/qikanreturnDlg.h"
#include "serials/windows/qikanxulenddlg.h"
#include "serials/windows/qikanzxDlg.h"
#include "serials/windows/qikanzxManDlg.h"
#include "shell/Entries.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "support/FocusReturn.h"
#include "support/TestHome.h"

class TestPeriodicalCounter : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }
    CounterFixture fx() { return CounterFixture{c()}; }
    QStringList said() { return home->messages.texts(); }
    qint64 p1 = 0, p2 = 0, p3 = 0;

    template <typename W>
    W* open(const QDate& today = QDate(2026, 12, 14)) {
        Day::setClock([today] { return today; });
        auto* w = windows::open<W>({windows::Show::Modeless});
        if (!QTest::qWaitForWindowActive(w)) qWarning("window not active");
        return w;
    }
    static void type(QWidget* w, const char* box, const QString& text) { typeInto(*w, box, text); }
    static QTreeWidget* list(QWidget* w) { return child<QTreeWidget>(*w, "ListView1"); }
    static QStringList row(QWidget* w, int r) {
        QStringList out;
        QTreeWidgetItem* it = list(w)->topLevelItem(r);
        for (int i = 0; i < list(w)->columnCount(); ++i) out << it->text(i);
        return out;
    }
    static QStringList totals(QWidget* w) {
        return {child<QLabel>(*w, "Label6")->text(), child<QLabel>(*w, "Label9")->text(), child<QLabel>(*w, "Label15")->text()};
    }
    qint64 loan(const QString& reader, qint64 issue, const QDate& borrowed, const QDate& due, int allowed = 1, int made = 0) {
        return c()
            .insert("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                    "values (?,?,?,?,'admin',?,?)",
                    {reader, issue, QVariant::fromValue(Day(borrowed)), QVariant::fromValue(Day(due)), allowed, made})
            .toLongLong();
    }
    int loans(const QString& reader) { return fx().count("select count(*) from [期刊借阅清单] where [读者索引]=?", {reader}); }
    QString issue(qint64 id, const QString& col) { return fx().text("select [" + col + "] from [期刊资料] where [ID]=?", {id}); }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        app::settings().valuesForTest().OneToOne = 1;
        app::settings().valuesForTest().OneLend = 1;  // books' one-key lending: periodicals list all the same
        // 3 issues for 30 days, one renewal of 10 days; rent 0.5 and fine 0.25 a day.
        fx().type("学生", 3, "30", 1, "0.5", "0.25", "否");
        c().exec("update [读者类型] set [期刊续借天数]=10");
        fx().reader("R1", "张三", "学生", "正常", "否", QDate(2030, 1, 1));
        fx().reader("R2", "李四", "学生", "正常", "否", QDate(2030, 1, 1));
        p1 = fx().periodical("Q1", "读者");
        p2 = fx().periodical("Q2", "知音");
        p3 = fx().periodical("Q3", "故事会");
        c().exec("update [期刊资料] set [标准ISSN]='1000-0001' where [ID]=?", {p2});
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        Day::setClock({});
        delete home;
        home = nullptr;
    }

    // The main window's F4, F5 and F6 entries open the three windows.
    void entriesOpenTheCounter() {
        serials::registerEntries();
        for (const char* entry : {"actQikanLend", "actQikanXuLend", "actQikanReturn"}) QVERIFY2(entries::open(entry), entry);
        QCOMPARE(windows::existing<Tfrmqikanlend>()->windowTitle(), QString("期刊借阅"));
        QCOMPARE(windows::existing<Tfrmqikanxulend>()->windowTitle(), QString("期刊续借"));
        QCOMPARE(windows::existing<Tfrmqikanreturn>()->windowTitle(), QString("期刊归还"));
        QVERIFY(windows::existing<Tfrmqikanlend>()->isVisible());
    }

    // Lending: 2 of 3 issues lent already, so one more can be listed and the next is refused;
    // the list is lent on F5 in one action, whatever OneLend says for books. An issue the
    // reader had before is lent without the books' repeat-loan question.
    void lendUpToTheLimit() {
        app::settings().valuesForTest().Chongfu = 1;
        c().exec("insert into [期刊归还清单] ([读者索引],[期刊索引],[借阅日期],[归还日期]) values ('R1',?,'2026-10-01','2026-10-09')", {p1});
        loan("R1", fx().periodical("Q8", "旧刊一"), QDate(2026, 12, 1), QDate(2026, 12, 31));
        loan("R1", fx().periodical("Q9", "旧刊二"), QDate(2026, 12, 1), QDate(2026, 12, 31));
        auto* w = open<Tfrmqikanlend>();
        type(w, "Edit1", "R1");
        QCOMPARE(child<QLineEdit>(*w, "Edit5")->text(), QString("3"));
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("2"));
        type(w, "Edit7", "Q1");
        QCOMPARE(loans("R1"), 2);  // listed, not lent
        type(w, "Edit8", "知音");
        QCOMPARE(said(), QStringList({"借阅数量已经到达可借数量！"}));
        QCOMPARE(list(w)->topLevelItemCount(), 1);
        QCOMPARE(row(w, 0).mid(0, 2), QStringList({"Q1", "读者"}));
        QCOMPARE(row(w, 0).at(5), QString("2027-01-13"));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("期刊借阅成功！"));
        QCOMPARE(loans("R1"), 3);
        QCOMPARE(issue(p1, "在馆状态"), QString("借出"));
        QCOMPARE(issue(p1, "借出次数"), QString("1"));
        QCOMPARE(fx().text("select [借阅次数] from [读者资料] where [读者编号]='R1'"), QString("1"));
        QCOMPARE(fx().text("select [应还日期] from [期刊借阅清单] where [期刊索引]=?", {p1}), QString("2027-01-13"));
        QCOMPARE(list(w)->topLevelItemCount(), 0);
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString());
    }

    // Each search box: empty, unknown and found; the issue already listed; an issue lent out.
    void searchBoxesAndRefusals() {
        c().exec("update [期刊资料] set [在馆状态]='借出' where [ID]=?", {p3});
        auto* w = open<Tfrmqikanlend>();
        type(w, "Edit7", "Q1");
        QCOMPARE(said(), QStringList({"请先输入读者编号！"}));
        type(w, "Edit1", "R2");
        struct Case {
            const char* box;
            QString text, message;
            int listed;
        };
        const QList<Case> cases = {
            {"Edit7", "", "请输入期刊编号！", 0},          {"Edit9", "", "请输入ISSN！", 0},
            {"Edit8", "", "请输入期刊名称！", 0},          {"Edit7", "Q404", "没有找到该期刊编号！", 0},
            {"Edit9", "9999-9999", "没有找到该期刊！", 0}, {"Edit8", "无此刊", "没有找到该期刊！", 0},
            {"Edit9", "1000-0001", "", 1},                 {"Edit7", "Q2", "此期刊已经在借阅列表中！", 1},
            {"Edit8", "故事会", "此期刊不在馆内！", 1},
        };
        for (const Case& k : cases) {
            home->messages.clear();
            type(w, k.box, k.text);
            QCOMPARE(said(), k.message.isEmpty() ? QStringList() : QStringList({k.message}));
            QCOMPARE(list(w)->topLevelItemCount(), k.listed);
        }
        QCOMPARE(row(w, 0).at(0), QString("Q2"));
        // 删除【F6】 takes the selected row away; then 借阅 has nothing to lend.
        list(w)->setCurrentItem(list(w)->topLevelItem(0));
        QTest::keyClick(w, Qt::Key_F6);
        home->messages.clear();
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said(), QStringList({"请输入期刊信息！"}));
    }

    // With copies counted, the listed copies count against 馆内剩余; a copy taken at another
    // counter between listing and lending refuses the whole action and writes nothing.
    void countedCopiesAndARaceLost() {
        app::settings().valuesForTest().OneToOne = 0;
        auto* w = open<Tfrmqikanlend>();
        type(w, "Edit1", "R1");
        type(w, "Edit7", "Q1");
        type(w, "Edit7", "Q2");
        QCOMPARE(said(), QStringList());
        c().exec("update [期刊资料] set [馆内剩余]=0 where [ID]=?", {p2});
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said(), QStringList({"此期刊馆内剩余不足！"}));
        QCOMPARE(loans("R1"), 0);
        QCOMPARE(issue(p1, "馆内剩余"), QString("1"));
        QCOMPARE(issue(p1, "借出次数"), QString("0"));
        QCOMPARE(fx().text("select [借阅次数] from [读者资料] where [读者编号]='R1'"), QString("0"));
        QCOMPARE(list(w)->topLevelItemCount(), 2);
    }

    // The charge of one loan (rent 0.5, fine 0.25, lent 2024-03-01, due 2024-03-31) by the day
    // it comes back, as listed and as written to 期刊归还清单.
    void chargeByReturnDay() {
        struct Case {
            QDate today;
            QString days, rent, overdue, fine;
        };
        const QList<Case> cases = {
            {QDate(2024, 4, 5), "30", "15.00", "5", "1.25"},   {QDate(2024, 3, 11), "10", "5.00", "未超期", "0.00"},
            {QDate(2024, 3, 31), "30", "15.00", "未超期", "0.00"}, {QDate(2024, 4, 1), "30", "15.00", "1", "0.25"},
            {QDate(2024, 3, 1), "1", "0.50", "未超期", "0.00"},   {QDate(2024, 3, 2), "1", "0.50", "未超期", "0.00"},
        };
        app::settings().valuesForTest().ReturnMode = 1;
        for (const Case& k : cases) {
            c().exec("delete from [期刊归还清单]");
            loan("R1", p1, QDate(2024, 3, 1), QDate(2024, 3, 31));
            auto* w = open<Tfrmqikanreturn>(k.today);
            type(w, "Edit1", "R1");
            const QStringList r = row(w, 0);
            QCOMPARE(r.mid(8, 4), QStringList({k.days, k.rent, k.overdue, k.fine}));
            QTest::keyClick(w, Qt::Key_F5);
            QCOMPARE(said().last(), QString("期刊归还成功！"));
            QCOMPARE(fx().text("select [借出天数] || '/' || [超期天数] || '/' || [归还日期] from [期刊归还清单]"),
                     k.days + "/" + k.overdue + "/" + Day(k.today).toString());
            QCOMPARE(Money::fromDb(c().scalar("select [租金金额] from [期刊归还清单]"), c().dialect()).toString(), k.rent);
            QCOMPARE(Money::fromDb(c().scalar("select [罚款金额] from [期刊归还清单]"), c().dialect()).toString(), k.fine);
            QCOMPARE(loans("R1"), 0);
            QCOMPARE(issue(p1, "在馆状态"), QString("在馆"));
        }
    }

    // Mode 1: the reader's loans listed ticked with their totals; the total handed to the
    // deposit window; unticked rows stay lent; a rate of 0.1 charges exactly 0.10 a day.
    void returnAllLoansWithDeduction() {
        app::settings().valuesForTest().OneToOne = 0;
        app::settings().valuesForTest().ReturnMode = 1;
        c().exec("update [读者类型] set [期刊每日租金]=? where [类型名称]='学生'", {fx().money("0.1")});
        loan("R1", p1, QDate(2026, 12, 1), QDate(2026, 12, 31));
        const qint64 second = loan("R1", p1, QDate(2026, 12, 11), QDate(2027, 1, 10));  // two loans of one issue
        loan("R1", p2, QDate(2026, 11, 1), QDate(2026, 12, 4));
        auto* w = open<Tfrmqikanreturn>();
        type(w, "Edit7", "Q2");  // the issue's borrower and all of the reader's loans
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R1"));
        QCOMPARE(list(w)->topLevelItemCount(), 3);
        // 13 days: 1.30; 3 days: 0.30; 33 days and 10 overdue days at 0.25: 3.30 and 2.50.
        QCOMPARE(totals(w), QStringList({"2.50", "4.90", "7.40"}));
        bool deducted = false;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* cz = qobject_cast<TfrmReaderCz*>(d);
            QVERIFY(cz);
            QVERIFY(child<QRadioButton>(*cz, "RadioButton2")->isChecked());
            QCOMPARE(child<QLineEdit>(*cz, "Edit4")->text(), QString("7.40"));
            QCOMPARE(child<QPlainTextEdit>(*cz, "memo1")->toPlainText(), QString("期刊租金罚款"));
            deducted = true;
            cz->reject();
        }));
        child<QPushButton>(*w, "SpeedButton2")->click();
        QVERIFY(deducted);
        // Untick the second loan of Q1: its row stays, the first goes.
        for (int i = 0; i < 3; ++i)
            if (row(w, i).at(6) == "2026-12-11") list(w)->topLevelItem(i)->setCheckState(1, Qt::Unchecked);  // the tick beside 期刊编号
        QCOMPARE(totals(w), QStringList({"2.50", "4.60", "7.10"}));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said().last(), QString("期刊归还成功！"));
        QCOMPARE(fx().count("select count(*) from [期刊借阅清单]"), 1);
        QCOMPARE(fx().count("select count(*) from [期刊借阅清单] where [序号]=?", {second}), 1);
        QCOMPARE(fx().count("select count(*) from [期刊归还清单]"), 2);
        QCOMPARE(issue(p1, "馆内剩余"), QString("2"));
        QCOMPARE(issue(p2, "馆内剩余"), QString("2"));
    }

    // Modes 0 and 2 (periodicals have no one-key return, so 2 works as 0): the reader first,
    // then each scanned issue; one the reader does not hold adds nothing, silently.
    void returnReaderThenScans() {
        for (const int mode : {0, 2}) {
            c().exec("delete from [期刊借阅清单]");
            loan("R1", p1, QDate(2026, 12, 1), QDate(2026, 12, 31));
            loan("R1", p2, QDate(2026, 12, 1), QDate(2026, 12, 31));
            loan("R2", p3, QDate(2026, 12, 1), QDate(2026, 12, 31));
            app::settings().valuesForTest().ReturnMode = mode;
            auto* w = open<Tfrmqikanreturn>();
            home->messages.clear();
            type(w, "Edit7", "Q1");
            QCOMPARE(said(), QStringList({"请先输入读者编号！"}));
            type(w, "Edit1", "R1");
            QCOMPARE(list(w)->topLevelItemCount(), 0);
            QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("2"));
            type(w, "Edit7", "Q3");
            type(w, "Edit7", "Q404");
            type(w, "Edit7", "Q2");
            QCOMPARE(said(), QStringList({"请先输入读者编号！"}));
            QCOMPARE(list(w)->topLevelItemCount(), 1);
            QCOMPARE(row(w, 0).at(1), QString("Q2"));
            QTest::keyClick(w, Qt::Key_F5);
            QCOMPARE(said().last(), QString("期刊归还成功！"));
            QCOMPARE(loans("R1"), 1);
            QCOMPARE(loans("R2"), 1);
        }
    }

    // The tick box sits in the number's column: an eight-digit number still shows whole.
    void returnListShowsTheWholeNumber() {
        auto* w = open<Tfrmqikanreturn>();
        QTreeWidget* l = list(w);
        auto* item = new QTreeWidgetItem(l);
        item->setText(1, "00000001");
        item->setCheckState(1, Qt::Checked);
        const int shown = l->columnWidth(1);
        l->resizeColumnToContents(1);
        QVERIFY(shown >= l->columnWidth(1));
    }

    // The return's refusals in their order.
    void returnRefusals() {
        app::settings().valuesForTest().ReturnMode = 1;
        loan("R1", p1, QDate(2026, 12, 1), QDate(2026, 12, 31));
        auto* w = open<Tfrmqikanreturn>();
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit7", "Q2");
        type(w, "Edit1", "R2");
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit1", "R1");
        child<QToolButton>(*w, "SpeedButton7")->click();
        QCOMPARE(totals(w), QStringList({"0.00", "0.00", "0.00"}));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said(), QStringList({"请先输入读者编号或期刊编号！", "此期刊还没有借出！", "该读者还未借阅期刊！",
                                      "该读者没有借阅期刊！", "请选中要归还的期刊！"}));
        QCOMPARE(loans("R1"), 1);
    }

    // A lent issue withdrawn (期刊注销, Yes to the lent question) and put back (期刊注销管理 →
    // 期刊上架) comes back lent: its loan follows it, another reader cannot borrow it, and the
    // return lists it for its borrower.
    void withdrawnLentIssueComesBackLent() {
        app::settings().valuesForTest().ReturnMode = 1;
        auto* lend = open<Tfrmqikanlend>();
        type(lend, "Edit1", "R1");
        type(lend, "Edit7", "Q1");
        QTest::keyClick(lend, Qt::Key_F5);
        QCOMPARE(said().last(), QString("期刊借阅成功！"));

        TfrmQikanZx withdraw;
        withdraw.show();
        type(&withdraw, "Edit1", "Q1");
        withdraw.BitBtn1Click();
        QCOMPARE(said().mid(1), QStringList({"此期刊已经被借出！是否继续注销？", "是否确定注销当前期刊？", "期刊注销成功！"}));
        TfrmQikanZxMan reg;
        reg.setManagement(true);
        reg.show();
        QVERIFY(reg.dataSet()->locate("期刊编号", "Q1"));
        reg.ToolButton14Click();
        QCOMPARE(said().last(), QString("期刊上架成功！"));
        const qint64 back = fx().count("select [ID] from [期刊资料] where [期刊编号]='Q1'");
        QVERIFY(back != p1);
        QCOMPARE(issue(back, "在馆状态"), QString("借出"));
        QCOMPARE(fx().count("select count(*) from [期刊借阅清单] where [读者索引]='R1' and [期刊索引]=?", {back}), 1);

        home->messages.clear();
        type(lend, "Edit1", "R2");
        type(lend, "Edit7", "Q1");
        QCOMPARE(said(), QStringList({"此期刊不在馆内！"}));
        QCOMPARE(list(lend)->topLevelItemCount(), 0);

        auto* ret = open<Tfrmqikanreturn>();
        type(ret, "Edit1", "R1");
        QCOMPARE(list(ret)->topLevelItemCount(), 1);
        QCOMPARE(row(ret, 0).at(1), QString("Q1"));
    }

    // Renewal of mixed rows: the loan whose renewals are used up is unticked and left, the
    // other restarts today, due after the type's renewal days, one renewal more.
    void renewMixedRows() {
        const qint64 used = loan("R1", p1, QDate(2026, 11, 1), QDate(2026, 12, 1), 1, 1);
        const qint64 fresh = loan("R1", p2, QDate(2026, 11, 1), QDate(2026, 12, 1), 1, 0);
        auto* w = open<Tfrmqikanxulend>();
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit1", "R2");
        QTest::keyClick(w, Qt::Key_F5);
        type(w, "Edit1", "R1");
        QCOMPARE(child<QLineEdit>(*w, "Edit7")->text(), QString("10"));
        QCOMPARE(list(w)->topLevelItemCount(), 2);
        QTest::keyClick(w, Qt::Key_F5);
        child<QToolButton>(*w, "SpeedButton3")->click();  // 选中全部
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said(), QStringList({"请先输入读者编号！", "该读者没有续借期刊信息！",
                                      "请选中要续借的期刊！达到续借次数的期刊将不能续借！", "期刊续借成功！"}));
        const QString both = "select [借阅日期] || '/' || [应还日期] || '/' || [已经续借] from [期刊借阅清单] where [序号]=?";
        QCOMPARE(fx().text(both, {fresh}), QString("2026-12-14/2026-12-24/1"));
        QCOMPARE(fx().text(both, {used}), QString("2026-11-01/2026-12-01/1"));
    }
};

QTEST_MAIN(TestPeriodicalCounter)
#include "test_periodicalcounter.moc"
