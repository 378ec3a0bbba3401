/*
 * Tests two windows. TfrmpSelf fills the [barcode] table with numbered labels and prints them, and
 * TfrmToday shows nine figures for the current day. Both are driven through child widgets found by
 * object name, and whileOpen runs a step while a TfrmpSelf is open. A windows::modalRunner set in
 * the registry takes over modal dialogs, such as the print preview TfrmYulan, so that the shown
 * report can be read. Each test installs data and a data module into a fresh TestHome; cleanup
 * clears the runner and destroys all windows before deleting the home.
 */
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/ReportEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/pselfDlg.h"
#include "shell/windows/todayDlg.h"
#include "shell/windows/yulandlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"
#include "support/ToolRun.h"
#include "support/WhileOpen.h"

namespace {

// The nine figures of the day's window (Edit1 .. Edit9), in its order.
QStringList figureTexts(QWidget& w) {
    QStringList texts;
    // Reads Edit1 through Edit9 by name, so the list always has nine entries.
    for (int i = 1; i <= 9; ++i) texts << child<QLineEdit>(w, QStringLiteral("Edit%1").arg(i))->text();
    return texts;
}

QStringList barcodesInTable() {
    QStringList out;
    // Reads the table through the session connection rather than the window, so it shows what was
    // kept after the window closed.
    for (const auto& r : app::session().connection().rows("select 条形码 from [barcode] order by rowid")) out << asText(r[0]);
    return out;
}

}  // namespace

// 自定义条码打印 and 今日数据.
class TestFreeLabels : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }

    // Edit6 is the width, Edit1 the start, Edit2 the prefix and Edit5 the count. Edit4's text
    // shows in the 下方描述 column.
    void fill(TfrmpSelf* w, const QString& width, const QString& start, const QString& count, const QString& prefix = "A") {
        child<QLineEdit>(*w, "Edit6")->setText(width);
        child<QLineEdit>(*w, "Edit1")->setText(start);
        child<QLineEdit>(*w, "Edit2")->setText(prefix);
        child<QLineEdit>(*w, "Edit5")->setText(count);
        child<QLineEdit>(*w, "Edit3")->setText("图书馆");
        child<QLineEdit>(*w, "Edit4")->setText("资料室");
    }

private slots:
    void init() {
        home = new TestHome;
        home->installData();
        home->createDm();
    }
    void cleanup() {
        // Clears any runner a test installed, since its lambdas capture that test's locals.
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // The boxes are checked in order; the box at fault gets the focus; a count of 0 or less
    // makes nothing and says nothing.
    void checks_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no width") << " " << "1" << "3" << "请输入条码宽度！" << "Edit6";
        QTest::newRow("letters in width") << "8a" << "1" << "3" << "条码宽度输入错误！" << "Edit6";
        QTest::newRow("negative width") << "-8" << "1" << "3" << "条码宽度输入错误！" << "Edit6";
        // With no start, the count is empty too, but the start check comes first because the
        // checks run width, then start, then count.
        QTest::newRow("no start") << "8" << "" << "" << "请输入条码起始数值！" << "Edit1";
        QTest::newRow("letters in start") << "8" << "1x" << "3" << "起始数值输入错误！" << "Edit1";
        QTest::newRow("negative start") << "8" << "-1" << "3" << "起始数值输入错误！" << "Edit1";
        QTest::newRow("no count") << "8" << "1" << "" << "请输入条码产生数量！" << "Edit5";
        QTest::newRow("fraction count") << "8" << "1" << "1.5" << "条码产生数量输入错误！" << "Edit5";
        QTest::newRow("zero count") << "8" << "1" << "0" << "" << "";
        QTest::newRow("negative count") << "8" << "1" << "-3" << "" << "";
    }
    void checks() {
        QFETCH(QString, width);
        QFETCH(QString, start);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        whileOpen<TfrmpSelf>([&](TfrmpSelf* w) {
            fill(w, width, start, count);
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(home->messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
            if (!focus.isEmpty()) QCOMPARE(w->focusWidget()->objectName(), focus);
        });
        // No refused or empty case puts anything into the table; this is checked after the window
        // has closed.
        QCOMPARE(barcodesInTable(), QStringList());
    }

    // A run pads the number to the width; a second run asks first and adds to the table;
    // 清空数据 empties it without asking.
    void runsListAndClear() {
        whileOpen<TfrmpSelf>([&](TfrmpSelf* w) {
            // Width 8 counts the prefix: A plus 3 padded to seven digits gives A0000003.
            fill(w, "8", "1", "3");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(home->messages.texts(), QStringList());
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(2, "条形码"), QString("A0000003"));
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(0, "下方描述"), QString("资料室"));

            fill(w, "8", "9", "2");
            // No to the question keeps the three rows.
            home->messages.answers = {false};
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(home->messages.texts(), QStringList{"数据库中有数据，是否继续产生条形码？"});
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 3);
            home->messages.clear();
            child<QPushButton>(*w, "BitBtn1")->click();  // answered yes
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 5);
            // Start 9 and count 2 add A0000009 and A0000010. Sorted by 条形码, A0000010 is the fifth
            // row, index 4.
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(4, "条形码"), QString("A0000010"));  // listed by 条形码

            home->messages.clear();
            child<QPushButton>(*w, "BitBtn4")->click();
            QCOMPARE(home->messages.texts(), QStringList{"数据清空完毕！"});
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 0);
        });
        // BitBtn4 emptied the table itself, not only the grid.
        QCOMPARE(barcodesInTable(), QStringList());
    }

    // A hundred thousand labels are made in one go and listed.
    void largeRun() {
        whileOpen<TfrmpSelf>([&](TfrmpSelf* w) {
            fill(w, "10", "1", "100000", "T");
            child<QPushButton>(*w, "BitBtn1")->click();
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->dataSet()->recordCount(), 100000);
            // Width 10 with prefix T pads 100000 to nine digits.
            QCOMPARE(child<ListGrid>(*w, "DBGridEh1")->cellText(99999, "条形码"), QString("T000100000"));
        });
        QCOMPARE(c().scalar("select count(distinct 条形码) from [barcode]").toInt(), 100000);
    }

    // 打印条码: the label sheet of report/zdy over the listed labels; its barcodes decode back.
    void printedLabelsDecode() {
        QImage page;
        QStringList texts;
        whileOpen<TfrmpSelf>([&](TfrmpSelf* w) {
            fill(w, "8", "1", "3");
            child<QPushButton>(*w, "BitBtn1")->click();
            // Set before BitBtn3 opens the preview: the runner renders page 0 of the shown report
            // and collects its texts.
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
                report::Report* r = qobject_cast<TfrmYulan*>(d)->shownReport();
                page = printing::pageImage(*r, 0, 300);
                for (const auto& t : r->pageTexts(0)) texts << t.text;
            }));
            child<QPushButton>(*w, "BitBtn3")->click();
        });
        QVERIFY(!page.isNull());
        // Each of the three labels carries both texts.
        QCOMPARE(texts.count("图书馆"), 3);
        QCOMPARE(texts.count("资料室"), 3);
        const QString png = home->file("labels.png");
        QVERIFY(page.save(png));
        // zbarimg decodes the saved page. Its lines are sorted before the compare, so the order in
        // which it reports them does not matter.
        QStringList decoded = runTool("zbarimg", {"--quiet", png}).split('\n', Qt::SkipEmptyParts);
        decoded.sort();
        QCOMPARE(decoded, (QStringList{"CODE-128:A0000001", "CODE-128:A0000002", "CODE-128:A0000003"}));
    }

    // 今日数据 over today's and yesterday's rows: only today's count; fines add up to the cent.
    void todaysFigures() {
        // Trace of today's rows: 5 book copies (2+3), 4 periodicals, 2 readers, 3 book loans, 2
        // book returns, 1 periodical loan and 1 return. Fines are 0.50+1.25+0.30 = 2.05, and loss
        // fines are 20.00+5.50 = 25.5. Yesterday's rows add nothing.
        const QString today = Day::today().toString();
        const QString yesterday = Day::today().addDays(-1).toString();
        const Dialect& d = c().dialect();
        // Fines are given in cents and stored in the dialect's money form.
        auto money = [&d](qint64 cents) { return Money::fromCents(cents).toDb(d); };
        // n runs through both the book and reader inserts, so the keys are B1..B3 and R4..R6.
        int n = 0;
        for (const auto& [day, copies] : {std::pair{today, 2}, {today, 3}, {yesterday, 5}})
            c().exec("insert into [书籍资料] ([书籍编号],[藏书总量],[入库时间]) values (?,?,?)", {QString("B%1").arg(++n), copies, day});
        c().exec("insert into [期刊资料] ([期刊编号],[馆藏总量],[入库时间]) values ('Q1',4,?)", {today});
        for (const auto& day : {today, today, yesterday})
            c().exec("insert into [读者资料] ([读者编号],[办证日期]) values (?,?)", {QString("R%1").arg(++n), day});
        for (const auto& day : {today, today, today, yesterday})
            c().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期]) values ('R1',1,?)", {day});
        for (const auto& [day, fine] : {std::pair{today, 50}, {today, 125}, {yesterday, 900}})
            c().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[归还日期],[罚款金额]) values ('R1',1,?,?)", {day, money(fine)});
        c().exec("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期]) values ('R1',1,?)", {today});
        c().exec("insert into [期刊归还清单] ([读者索引],[期刊索引],[归还日期],[罚款金额]) values ('R1',1,?,?)", {today, money(30)});
        for (const auto& [day, fine] : {std::pair{today, 2000}, {today, 550}, {yesterday, 300}})
            c().exec("insert into [丢失罚款] ([读者编号],[罚款日期],[罚款金额]) values ('R1',?,?)", {day, money(fine)});

        QStringList shown, printed;
        // Reads the figures when TfrmToday opens, then swaps in a runner for the preview before
        // clicking print, so the printed page is captured too.
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* dlg) {
            auto* w = qobject_cast<TfrmToday*>(dlg);
            shown = figureTexts(*w);
            QCOMPARE(child<QLabel>(*w, "Label10")->text(), "今天日期:" + today);
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* p) {
                for (const auto& t : qobject_cast<TfrmYulan*>(p)->shownReport()->pageTexts(0)) printed << t.text;
            }));
            child<QPushButton>(*w, "BitBtn1")->click();
        }));
        windows::open<TfrmToday>();
        QCOMPARE(shown, (QStringList{"5", "4", "2", "3", "2", "1", "1", "2.05", "25.5"}));
        for (const auto& t : shown) QVERIFY2(printed.contains(t), qPrintable(t));
        // The date text appears twice on the printed page.
        QCOMPARE(printed.count(today), 2);
    }

    // A day without rows: sums stay empty, counts show 0, the overdue fines "0.0"; a figure
    // that cannot be read (its table is gone) shows "0" and the others still show.
    void quietDay() {
        c().exec("drop table [期刊资料]");
        c().exec("drop table [丢失罚款]");
        QStringList shown;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* dlg) {
            shown = figureTexts(*dlg);
        }));
        windows::open<TfrmToday>();
        // Trace: the first figure, 5 copies on the busy day, is a sum and so stays empty. The
        // second (4 periodicals) and the ninth (25.5 loss fines) come from the dropped tables and
        // read 0.
        QCOMPARE(shown, (QStringList{"", "0", "0", "0", "0", "0", "0", "0.0", "0"}));
    }
};

QTEST_MAIN(TestFreeLabels)
#include "test_freelabels.moc"
