// The book lending window driven as a librarian drives it: keys, scans and messages.
#include <QScreen>
#include <QStyle>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/SelBookLdDlg.h"
#include "circulation/CounterEntries.h"
#include "circulation/CounterFixture.h"
#include "circulation/windows/bookLendOkDlg.h"
#include "circulation/windows/booklendDlg.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/DrawnTexts.h"
#include "support/FakeDevices.h"
#include "support/FindChild.h"
#include "support/FocusReturn.h"
#include "support/TestHome.h"

class TestBookLend : public QObject {
    Q_OBJECT

    TestHome* home = nullptr;
    TfrmbookLend* w = nullptr;
    CounterFixture fx() { return CounterFixture{app::session().connection()}; }
    QStringList& said() {
        static QStringList l;
        l = home->messages.texts();
        return l;
    }

    void open(int oneLend, int chongfu = 0) {
        app::settings().valuesForTest().OneLend = oneLend;
        app::settings().valuesForTest().Chongfu = chongfu;
        w = windows::open<TfrmbookLend>({windows::Show::Modeless});
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    void type(const char* box, const QString& text) { typeInto(*w, box, text); }
    QStringList listed() const {
        QStringList out;
        for (int i = 0; i < child<QTreeWidget>(*w, "ListView1")->topLevelItemCount(); ++i) out << child<QTreeWidget>(*w, "ListView1")->topLevelItem(i)->text(0);
        return out;
    }
    int loans(const QString& reader) { return fx().count("select count(*) from [书籍借阅清单] where [读者索引]=?", {reader}); }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        app::session().logIn("馆员甲", Rights::all());
        fx().type("学生", 3, "30", 2);
        fx().reader("R1", "张三", "学生", "正常", "是", {}, "110101199001011234");
        fx().reader("R2", "李四", "学生");
        fx().reader("R9", "挂失者", "学生", "挂失");
        for (int i = 1; i <= 5; ++i) fx().book(QString("B%1").arg(i), QString("书%1").arg(i));
    }
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
        delete home;
        home = nullptr;
    }

    // A price of six figures (an imported record's) shows whole in the list of books lent.
    void priceShowsWhole() {
        fx().c.exec("update [书籍资料] set [书籍价格]=? where [书籍编号]='B1'", {fx().money("123456.78")});
        open(1);
        type("Edit1", "R1");
        type("Edit7", "B1");
        auto* list = child<QTreeWidget>(*w, "ListView1");
        QCOMPARE(list->topLevelItem(0)->text(3), QString("123456.78"));
        const drawn::Texts shown = drawn::Texts::ofWidget(list);
        QVERIFY2(shown.whole("123456.78"), qPrintable(shown.describe()));
    }

    // One-key lending at a scanner's rhythm: reader, Enter, book, Enter — each book lent at
    // once, without a message, the focus back in the book box.
    void oneKeyScannerRhythm() {
        open(1);
        QCOMPARE(w->windowTitle(), QString("书籍借阅-先扫读者编号，然后扫书籍条码一键借阅"));
        QVERIFY(!child<QToolButton>(*w, "SpeedButton6")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "SpeedButton7")->isVisible());
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit1"));
        type("Edit1", "R1");
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->currentText(), QString("张三"));
        QCOMPARE(child<QLineEdit>(*w, "Edit4")->text(), QString("学生"));
        QCOMPARE(child<QLineEdit>(*w, "Edit5")->text(), QString("3"));
        QCOMPARE(child<QLineEdit>(*w, "Edit6")->text(), QString("30"));
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("0"));
        QCOMPARE(child<QLineEdit>(*w, "Edit12")->text(), QString("2"));
        QCOMPARE(child<QLabel>(*w, "Label12")->text(), QString("馆员甲"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit7"));
        type("Edit7", "B1");
        type("Edit7", "B2");
        QCOMPARE(listed(), QStringList({"B1", "B2"}));
        QCOMPARE(child<QTreeWidget>(*w, "ListView1")->topLevelItem(0)->text(5), QDate::currentDate().addDays(30).toString("yyyy-MM-dd"));
        QCOMPARE(loans("R1"), 2);
        QCOMPARE(said(), QStringList());
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit7"));
        QVERIFY(child<QLineEdit>(*w, "Edit7")->text().isEmpty());
        // The same book again: it is out now. F5 and F6 are refused in one-key lending.
        type("Edit7", "B2");
        QTest::keyClick(w, Qt::Key_F5);
        QTest::keyClick(w, Qt::Key_F6);
        QCOMPARE(said(), QStringList({"此书不在馆内或者不允许借出！", "当前借阅方式为一键借阅，不需要点此按钮！",
                                      "当前借阅方式为一键借阅，不需要点此按钮！"}));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit1"));
        // The third book reaches the limit of 3; the fourth is refused and the window reset.
        type("Edit7", "B3");
        type("Edit7", "B4");
        QCOMPARE(said().last(), QString("借阅数量已经到达可借数量！"));
        QVERIFY(listed().isEmpty());
        QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty());
        QCOMPARE(loans("R1"), 3);
        QCOMPARE(fx().count("select [借阅次数] from [读者资料] where [读者编号]='R1'"), 3);
    }

    // List lending: scans list, F5 lends all and says so; the checks of 借阅 in their order.
    void listLendingOnF5() {
        open(0);
        QCOMPARE(w->windowTitle(), QString("书籍借阅-先扫读者编号，然后扫书籍条码，然后点借阅确认"));
        QVERIFY(child<QToolButton>(*w, "SpeedButton6")->isVisible());
        QTest::keyClick(w, Qt::Key_F5);
        type("Edit1", "R1");
        QTest::keyClick(w, Qt::Key_F5);
        type("Edit7", "B1");
        type("Edit7", "B2");
        type("Edit7", "B3");
        QCOMPARE(loans("R1"), 0);
        // F6 removes the selected row.
        child<QTreeWidget>(*w, "ListView1")->setCurrentItem(child<QTreeWidget>(*w, "ListView1")->topLevelItem(1));
        QTest::keyClick(w, Qt::Key_F6);
        QCOMPARE(listed(), QStringList({"B1", "B3"}));
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(said(), QStringList({"请先输入读者编号！", "请输入书籍信息！", "书籍借阅成功！"}));
        QCOMPARE(loans("R1"), 2);
        QCOMPARE(fx().count("select [借阅次数] from [读者资料] where [读者编号]='R1'"), 1);
        QVERIFY(listed().isEmpty());
        QVERIFY(child<QLineEdit>(*w, "Edit1")->text().isEmpty());
        // An empty scan in list lending moves on to the ISBN box.
        type("Edit1", "R2");
        type("Edit7", "");
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit9"));
    }

    // The reader look-ups and the panel: a refused reader leaves no reader; typing another
    // number clears the panel, so nothing is lent to a reader that was not looked up.
    void readerPanelBelongsToTheReaderLookedUp() {
        open(1);
        type("Edit1", "NOPE");
        QCOMPARE(said().last(), QString("没有找到该读者编号！"));
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->selectedText(), QString("NOPE"));
        type("Edit1", "R9");
        QCOMPARE(said().last(), QString("该读者已经挂失！"));
        type("Edit7", "B1");
        QCOMPARE(said().last(), QString("请在读者编号中按回车键查找读者！"));
        type("Edit1", "R1");
        QCOMPARE(child<QLineEdit>(*w, "Edit4")->text(), QString("学生"));
        child<QLineEdit>(*w, "Edit1")->setFocus();
        QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_End);
        QTest::keyClicks(child<QLineEdit>(*w, "Edit1"), "0");
        QVERIFY(child<QLineEdit>(*w, "Edit4")->text().isEmpty());
        QVERIFY(child<QLineEdit>(*w, "Edit5")->text().isEmpty());
        type("Edit7", "B1");
        QCOMPARE(said().last(), QString("请在读者编号中按回车键查找读者！"));
        QCOMPARE(loans("R1") + loans("R10"), 0);
        // By name, and by a typed identity number.
        child<QComboBox>(*w, "ComboBox1")->setEditText("李四");
        QTest::keyClick(child<QComboBox>(*w, "ComboBox1")->lineEdit(), Qt::Key_Return);
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R2"));
        type("Edit11", "000");
        QCOMPARE(said().last(), QString("号码错误！"));
        QVERIFY(child<QLineEdit>(*w, "Edit11")->text().isEmpty());
        type("Edit11", "110101199001011234");
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R1"));
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->currentText(), QString("张三"));
    }

    // Scans after refusals (a lost card, a book another reader reserved) replace the text the
    // box kept: the box selects it when the focus comes back from the message.
    void scanAfterARefusalReplacesTheText() {
        const qint64 reserved = fx().book("B6", "书6", "已被预定");
        fx().reservation("R2", reserved, "B6", QDate::currentDate().addDays(5));
        open(1);
        scanIntoFocus(w, "R9");
        QCOMPARE(said().last(), QString("该读者已经挂失！"));
        scanIntoFocus(w, "R1");
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R1"));
        scanIntoFocus(w, "B6");
        QCOMPARE(said().last(), QString("此书已经被R2号读者预定！"));
        scanIntoFocus(w, "B1");
        QCOMPARE(said().size(), 2);
        QCOMPARE(listed(), QStringList({"B1"}));
    }

    // The repeat-loan question, asked only for number scans with Chongfu = 1.
    void repeatLoanQuestion() {
        const qint64 b1 = fx().c.scalar("select [ID] from [书籍资料] where [书籍编号]='B1'").toLongLong();
        fx().returned("R1", b1);
        fx().c.exec("update [书籍资料] set [标准ISBN]='978-7-04-000001-1' where [ID]=?", {b1});
        open(1, 1);
        type("Edit1", "R1");
        home->messages.answers = {false};
        type("Edit7", "B1");
        QCOMPARE(said(), QStringList({"此书已经借阅过了，是否继续借阅？"}));
        QVERIFY(listed().isEmpty());
        QCOMPARE(child<QLineEdit>(*w, "Edit7")->selectedText(), QString("B1"));
        type("Edit9", "04-000001");
        QCOMPARE(said().size(), 1);
        QCOMPARE(listed(), QStringList({"B1"}));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(*w, "Edit9"));
    }

    // 导入预定 without reservations, and 查看已借 listing the reader's loans.
    void importAndCurrentLoans() {
        fx().openLoan("R1", fx().c.scalar("select [ID] from [书籍资料] where [书籍编号]='B5'").toLongLong());
        open(1);
        child<QToolButton>(*w, "SpeedButton14")->click();
        QCOMPARE(said().last(), QString("请先输入读者编号！"));
        type("Edit1", "R1");
        QCOMPARE(child<QLineEdit>(*w, "Edit10")->text(), QString("1"));
        child<QToolButton>(*w, "SpeedButton14")->click();
        QCOMPARE(said().last(), QString("该读者还没有网上预定记录！"));
        type("Edit7", "B1");
        int rows = -1;
        bool periodicalsShown = true;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* ok = qobject_cast<TfrmbookLendOk*>(d);
            QVERIFY(ok);
            rows = child<ListGrid>(*ok, "DBGridEh1")->dataSet()->recordCount();
            periodicalsShown = child<ListGrid>(*ok, "DBGridEh2")->isVisible();
            QCOMPARE(child<ListGrid>(*ok, "DBGridEh1")->footerText("读者姓名"), QString("2"));
            QCOMPARE(child<ListGrid>(*ok, "DBGridEh1")->cellText(0, "书籍编号"), QString("B5"));
        }));
        child<QToolButton>(*w, "SpeedButton12")->click();
        QCOMPARE(rows, 2);
        QVERIFY(!periodicalsShown);
    }

    // Several books for one ISBN fragment: the result picker chooses; the picture button beside
    // 书籍编号 scans the book the book picker hands back.
    void pickers() {
        fx().c.exec("update [书籍资料] set [标准ISBN]='978-7-302-' || [书籍编号] where [书籍编号] in ('B1','B2')");
        open(0);
        type("Edit1", "R1");
        bool cancel = true;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmSelBook*>(d);
            QVERIFY(p);
            auto* grid = child<ListGrid>(*p, "DBGridEh1");
            QCOMPARE(grid->dataSet()->recordCount(), 2);
            // Below the book box, moved up or left only as far as the screen needs.
            const QPoint below = child<QLineEdit>(*w, "Edit7")->mapToGlobal(QPoint(0, child<QLineEdit>(*w, "Edit7")->height()));
            QVERIFY(p->pos().x() <= below.x() && p->pos().y() <= below.y());
            QVERIFY(p->screen()->availableGeometry().contains(p->frameGeometry()));
            grid->selectRow(1);
            child<QToolButton>(*p, cancel ? "SpeedButton2" : "SpeedButton1")->click();
        }));
        type("Edit9", "7-302");
        QVERIFY(listed().isEmpty());
        cancel = false;
        type("Edit9", "7-302");
        QCOMPARE(listed(), QStringList({"B2"}));
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmSelBookLd*>(d);
            QVERIFY(p);
            p->Ok = true;
            p->BookNumber = "B4";
            p->accept();
        }));
        child<QToolButton>(*w, "SpeedButton5")->click();
        QCOMPARE(listed(), QStringList({"B2", "B4"}));
        QCOMPARE(said(), QStringList());
    }

    // A part of the ISBN held by more books than the result picker reads before it shows: it
    // opens on the first of them, in the order of the ISBN, and reads the rest while it is open,
    // its footer counting them until it counts every book of the part; Return on a row read
    // later lends that book. Its 标准ISBN column shows each ISBN whole (17 characters).
    void isbnPartOfManyBooks() {
        {
            Transaction tx(fx().c);
            for (int i = 250; i >= 1; --i) fx().book(QString("P%1").arg(i, 3, 10, QLatin1Char('0')), "书", "在馆", 1, QString("978-7-5600-%1-1").arg(i, 4, 10, QLatin1Char('0')));
            fx().book("P999", "书", "在馆", 1, "978-7-5601-0001-1");
            tx.commit();
        }
        const int held = fx().count("select count(*) from [书籍资料] where [标准ISBN] like '%7-5600-%'");
        QCOMPARE(held, 250);
        open(1);
        type("Edit1", "R1");
        int shownFirst = -1;
        QString counted;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* p = qobject_cast<TfrmSelBook*>(d);
            QVERIFY(p);
            auto* grid = child<ListGrid>(*p, "DBGridEh1");
            shownFirst = grid->dataSet()->recordCount();
            QTRY_VERIFY(grid->dataSet()->isComplete());
            counted = grid->footerText("书籍编号");
            // As a cell lays its text out: a margin on each side, the grid line at the right.
            const int room = grid->fieldWidth("标准ISBN") - 1 - 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
            for (int row : {0, 137, 249})
                QVERIFY2(grid->fontMetrics().horizontalAdvance(grid->cellText(row, "标准ISBN")) <= room, qPrintable(grid->cellText(row, "标准ISBN")));
            grid->setCurrentIndex(grid->model()->index(137, 0));
            QTest::keyClick(grid, Qt::Key_Return);
        }));
        type("Edit9", "7-5600-");
        QVERIFY2(shownFirst > 0 && shownFirst < held, qPrintable(QString::number(shownFirst)));
        QCOMPARE(counted, QString::number(held));
        QCOMPARE(listed(), QStringList({"P138"}));
        QCOMPARE(loans("R1"), 1);
        QCOMPARE(said(), QStringList());
    }

    // The reader picker and the identity card both end in the reader look-up.
    void readerPickerAndCard() {
        open(1);
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* p = qobject_cast<TfrmSelReader*>(d);
            QVERIFY(p);
            p->Ok = true;
            p->ReaderNumber = "R2";
            p->accept();
        }));
        child<QToolButton>(*w, "SpeedButton8")->click();
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->currentText(), QString("李四"));
        auto card = std::make_unique<FakeIdCard>();
        card->record = QByteArray(devices::kIdCardRecordSize, '\0');
        card->record.replace(148, 18, "110101199001011234");
        devices::setIdCard(std::move(card));
        child<QToolButton>(*w, "SpeedButton13")->click();
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("R1"));
        QCOMPARE(child<QComboBox>(*w, "ComboBox1")->currentText(), QString("张三"));
        QCOMPARE(said(), QStringList());
    }

    // The main window's entry opens the window modeless; F1 hands over to the return window.
    void entryAndSwitchToReturn() {
        circulation::registerCounterEntries();
        int returns = 0;
        auto table = std::make_shared<entries::Table>();
        table->add("actBookReturn", [&] { ++returns; });
        registry::Added<entries::Table> returnEntry(table);
        QVERIFY(entries::open("actBookLend"));
        w = windows::existing<TfrmbookLend>();
        QVERIFY(w && w->isVisible());
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F1);
        QVERIFY(!w->isVisible());
        QCOMPARE(returns, 1);
    }
};

QTEST_MAIN(TestBookLend)
#include "test_booklend.moc"
