/*
 * Qt Test slots drive the reader list window and the windows around it: the reader query, the
 * reader picker, the reader type window and the batch edit window. Run prepares a test home, fake
 * devices and the shell's windows, and keeps a ModalScript whose steps each get the next modal
 * dialog opened. showList opens the list the way the menu does and shows it, so its controls can
 * be driven directly. The slots seed readers through the fixture or direct SQL, act through the
 * windows' named controls, and check the shown rows with numbers() and the tables with counts.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "ReaderFixture.h"
#include "circulation/CirculationEntries.h"
#include "circulation/storage/DepositStore.h"
#include "circulation/storage/ReaderTypeStore.h"
#include "circulation/windows/addRdTypeDlg.h"
#include "circulation/windows/editpiliangReaderDlg.h"
#include "circulation/windows/readerDlg.h"
#include "circulation/windows/readerTypeDlg.h"
#include "circulation/windows/readerfindDlg.h"
#include "circulation/windows/selreaderDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Registry.h"
#include "core/Settings.h"
#include "shell/Entries.h"
#include "shell/GridExport.h"
#include "shell/ListGrid.h"
#include "support/FindChild.h"
#include "support/FakeDevices.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;

namespace {

// A day relative to today as text; today(-1) is yesterday, today(-30) thirty days back.
QString today(int days = 0) { return Day::today().addDays(days).toString(); }

QStringList numbers(const DataSet* ds) {
    QStringList out;
    // Reader numbers in row order, so a test checks both which rows are shown and how they are
    // sorted.
    for (int r = 0; r < ds->recordCount(); ++r) out << asText(ds->valueAt(r, ds->fieldIndex("读者编号")));
    return out;
}

struct Run {
    TestHome home;
    FakeDevices devices;
    std::unique_ptr<ShellWindows> shell;
    fixture::ModalScript script;
    Run() {
        home.createDm();
        circulation::registerEntries();
        shell = std::make_unique<ShellWindows>(home);
    }
    // The reader list as 读者资料管理 shows it.
    Tfrmreader* showList() {
        // The empty step answers the list's own modal opening, and show() then puts it on screen
        // for the test.
        script.steps << [](QDialog*) {};
        entries::open("actReaderMan");
        Tfrmreader* w = windows::existing<Tfrmreader>();
        w->show();
        return w;
    }
};

}  // namespace

class TestReaderList : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { registry::set<windows::ModalRunner>(nullptr); }

    // The tree, the quick search on its three fields, exact or as a part, and quotes as text.
    void treeAndSearch_data() {
        // field picks RadioButton1 to RadioButton3 by number, at the line that builds
        // "RadioButton%1".
        QTest::addColumn<int>("field");  // 1 number, 2 pinyin, 3 name
        QTest::addColumn<bool>("fuzzy");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("number part") << 1 << true << "12" << QStringList{"112", "12", "120"};
        QTest::newRow("number exact") << 1 << false << "12" << QStringList{"12"};
        // Lowercase zs finds the readers stored with pinyin ZS.
        QTest::newRow("pinyin") << 2 << true << "zs" << QStringList{"112", "120"};
        // The quote and the trailing "--" are matched as text in the name.
        QTest::newRow("name exact") << 3 << false << "O'Brien--" << QStringList{"7"};
        QTest::newRow("name with quote part") << 3 << true << "'B" << QStringList{"7"};
        // The leading blank is kept, so " 12" matches no number exactly.
        QTest::newRow("typed as is, blanks kept") << 1 << false << " 12" << QStringList{};
    }
    void treeAndSearch() {
        QFETCH(int, field);
        QFETCH(bool, fuzzy);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Run run;
        db().exec("insert into [单位部门] ([单位部门]) values ('一班')");
        fixture::addReader("12", "李四", {{"拼音", "LS"}, {"单位部门", "一班"}});
        fixture::addReader("112", "张三", {{"拼音", "ZS"}, {"读者类型", "教师"}});
        fixture::addReader("120", "张松", {{"拼音", "ZS"}});
        fixture::addReader("7", "O'Brien--", {});
        Tfrmreader* w = run.showList();
        // The numbers sort as text, so 112 comes before 12 and 120.
        QCOMPARE(numbers(w->dataSet()), (QStringList{"112", "12", "120", "7"}));
        QTreeWidget* tree = child<QTreeWidget>(*w, "TreeView1");
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(2)->text(0), app::settings()->BranchGroupLabel);
        // The third root's first child is the department 一班, which only reader 12 belongs to.
        w->treeClick(tree->topLevelItem(2)->child(0));
        QCOMPARE(numbers(w->dataSet()), QStringList{"12"});
        w->treeClick(tree->topLevelItem(1));  // a root changes nothing
        QCOMPARE(numbers(w->dataSet()), QStringList{"12"});
        // The first root shows every reader again.
        w->treeClick(tree->topLevelItem(0));
        QCOMPARE(w->dataSet()->recordCount(), 4);

        child<QRadioButton>(*w, QString("RadioButton%1").arg(field))->setChecked(true);
        child<QCheckBox>(*w, "CheckBox1")->setChecked(fuzzy);
        child<QLineEdit>(*w, "Edit1")->setText(text);
        QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
        QCOMPARE(numbers(w->dataSet()), found);
        QVERIFY(run.home.messages.shown.isEmpty());
        // Blanks alone count as nothing typed, and SpeedButton3, the search, asks for input.
        child<QLineEdit>(*w, "Edit1")->setText("  ");
        child<QToolButton>(*w, "SpeedButton3")->click();
        QCOMPARE(run.home.messages.texts(), QStringList{"请输入查询内容！"});
    }

    // 到期查询: limited cards whose end lies before today; 显示全部 again; the card read runs the
    // search with the number on the card.
    void expiredAndCardRead() {
        Run run;
        // Only A counts as expired: B ends today, which is not before today; C is unlimited; and D
        // has no end date.
        fixture::addReader("A", "过期", {{"无限制", "否"}, {"截止日期", today(-1)}});
        fixture::addReader("B", "今天到期", {{"无限制", "否"}, {"截止日期", today()}});
        fixture::addReader("C", "不限", {{"无限制", "是"}, {"截止日期", today(-30)}});
        fixture::addReader("D", "没有日期", {{"无限制", "否"}});
        Tfrmreader* w = run.showList();
        child<QToolButton>(*w, "SpeedButton2")->click();
        QCOMPARE(numbers(w->dataSet()), QStringList{"A"});
        // SpeedButton20 shows all readers again.
        child<QToolButton>(*w, "SpeedButton20")->click();
        QCOMPARE(w->dataSet()->recordCount(), 4);
        run.devices.cardReader.cardText = "C";
        devices::HCE300_Open(1);
        // With the fuzzy box unticked, the number read from the card is matched exactly.
        child<QCheckBox>(*w, "CheckBox1")->setChecked(false);
        child<QToolButton>(*w, "SpeedButton1")->click();
        QCOMPARE(child<QLineEdit>(*w, "Edit1")->text(), QString("C"));
        QCOMPARE(numbers(w->dataSet()), QStringList{"C"});
        // A nonzero read result from the fake gives an error message.
        run.devices.lastCardReader()->readResult = 1;
        child<QToolButton>(*w, "SpeedButton1")->click();
        QCOMPARE(run.home.messages.shown.last().kind, msg::Kind::Error);
        QCOMPARE(run.home.messages.last(), QString("初始化失败！"));
    }

    // Pages of 分页记录 rows; prints and exports cover the whole result, not the page.
    void pagesAndWholeResult() {
        Run run;
        // With two rows a page, five readers make ceil(5 / 2) = 3 pages, the last holding only
        // reader 5.
        db().exec("update [参数设置] set [分页记录]=2");
        for (const char* n : {"1", "2", "3", "4", "5"}) fixture::addReader(n, QString("读者") + n);
        Tfrmreader* w = run.showList();
        QCOMPARE(numbers(w->dataSet()), (QStringList{"1", "2"}));
        QCOMPARE(w->listQuery()->pageCount(), 3);
        QVERIFY(child<QPushButton>(*w, "NextPage")->isEnabled());
        child<QPushButton>(*w, "LastPage")->click();
        QCOMPARE(numbers(w->dataSet()), QStringList{"5"});
        QCOMPARE(child<QLabel>(*w, "PageLabel")->text(), QString("页数：3/3"));
        const QString file = run.home.file("readers");
        // withWholeResult hands the export a grid over all five rows, so readers from pages 1, 2
        // and 3 appear in the file.
        w->withWholeResult([&](ListGrid* g) { QVERIFY(gridexport::exportTo(g, gridexport::Format::Text, file, w)); });
        // The text export adds ".txt" to the name it was given.
        QFile f(file + ".txt");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString exported = QString::fromUtf8(f.readAll());
        for (const char* n : {"读者1", "读者3", "读者5"}) QVERIFY2(exported.contains(QString::fromUtf8(n)), n);
    }

    // 押金金额 in the display format "￥,0.00", in its cells as in the sum below them.
    void depositsInTheMoneyFormat() {
        Run run;
        fixture::addReader("1", "读者1", {{"押金金额", QVariant::fromValue(Money::fromCents(123450))}});
        fixture::addReader("2", "读者2", {{"押金金额", QVariant::fromValue(Money::fromCents(10000))}});
        Tfrmreader* w = run.showList();
        auto* grid = child<ListGrid>(*w, "DBGridEh1");
        // 123450 cents is shown as ￥1,234.50; the footer sums 123450 + 10000 = 133450 cents,
        // giving ￥1,334.50.
        QCOMPARE(grid->cellText(0, "押金金额"), QString("￥1,234.50"));
        QCOMPARE(grid->footerText("押金金额"), QString("￥1,334.50"));
    }

    // Delete: open book, periodical or audio-visual loans refuse it; returns do not.
    void deleteChecksLoans_data() {
        QTest::addColumn<QString>("loanTable");
        QTest::addColumn<QString>("message");
        QTest::newRow("book loan") << "书籍借阅清单" << "此读者有书籍未归还，不能删除！";
        QTest::newRow("periodical loan") << "期刊借阅清单" << "此读者有期刊未归还，不能删除！";
        QTest::newRow("audio-visual loan") << "音像借阅清单" << "此读者有音像资料物品未归还，不能删除！";
        QTest::newRow("returns only") << "书籍归还清单" << "是否确定删除读者：《甲》？";
    }
    void deleteChecksLoans() {
        QFETCH(QString, loanTable);
        QFETCH(QString, message);
        Run run;
        fixture::addReader("A", "甲");
        // One row in the given table, either an open loan or, for 书籍归还清单, a return.
        fixture::addLoanRow(loanTable, "A");
        Tfrmreader* w = run.showList();
        child<QToolButton>(*w, "SpeedButton16")->click();
        // Each case shows exactly one message: a refusal, or the delete confirmation.
        QCOMPARE(run.home.messages.texts(), QStringList{message});
        const bool asked = message.startsWith("是否");
        // With no answers queued the confirmation goes through here, as the zero count shows.
        QCOMPARE(count("select count(*) from [读者资料]"), asked ? 0 : 1);
        QCOMPARE(w->dataSet()->recordCount(), asked ? 0 : 1);
        QCOMPARE(count(QString("select count(*) from [%1]").arg(loanTable)), 1);  // the loan rows stay
    }

    // The selection menu: all marked, only the marked shown, all unmarked; the hidden 删除选中
    // removes marked readers whatever they have on loan; the batch pinyin leaves empty names.
    void marksAndPinyin() {
        Run run;
        fixture::addReader("1", "王芳");
        fixture::addReader("2", "");
        // Reader 3 starts marked and has an open book loan.
        fixture::addReader("3", "李雷", {{"选中", 1}});
        fixture::addLoanRow("书籍借阅清单", "3");
        db().exec("update [读者资料] set [拼音]='keep' where [读者编号]='2'");
        Tfrmreader* w = run.showList();
        // Only the marked reader is listed.
        w->showMarked();
        QCOMPARE(numbers(w->dataSet()), QStringList{"3"});
        w->markAll();
        QCOMPARE(count("select count(*) from [读者资料] where [选中]=1"), 3);
        w->unmarkAll();
        QCOMPARE(count("select count(*) from [读者资料] where [选中]=1"), 0);
        // Reader 1's 王芳 becomes WF; reader 2 has no name, so its pinyin "keep" is left alone.
        w->batchPinyin();
        QCOMPARE(fixture::text("select [拼音] from [读者资料] where [读者编号]='1'"), QString("WF"));
        QCOMPARE(fixture::text("select [拼音] from [读者资料] where [读者编号]='2'"), QString("keep"));
        db().exec("update [读者资料] set [选中]=1 where [读者编号]='3'");
        run.home.messages.clear();
        // SpeedButton17 asks twice and then deletes reader 3 despite its open loan.
        child<QToolButton>(*w, "SpeedButton17")->click();
        QCOMPARE(run.home.messages.iconsAndTexts(),
                 (QStringList{"warning: 是否确定批量删除所选中的记录？", "information: 请再次确认是否批量删除所选中的记录？删除后将不能恢复！"}));
        QCOMPARE(numbers(w->dataSet()), (QStringList{"1", "2"}));
    }

    // The lists follow what changes readers: the open list reads its page again and stays on
    // its reader (a card service, a deposit, a new reader from the entry window, a batch edit);
    // the hidden reader query reads nothing until it is shown again.
    void listsFollowReaderChanges() {
        Run run;
        // With two rows a page, the later checks show that a reread stays on the current reader's
        // page.
        db().exec("update [参数设置] set [分页记录]=2");
        for (const char* n : {"1", "2", "3"}) fixture::addReader(n, QString("读者") + n);
        fixture::ModalScript& script = run.script;
        auto* query = windows::instance<Tfrmreaderfind>();
        // The query window is set up with an empty condition and stays hidden, keeping its result.
        QVERIFY(query->showCondition({}));  // as the menu leaves it: hidden, its result kept
        Tfrmreader* w = run.showList();
        QVERIFY(w->dataSet()->locate("读者编号", "2"));
        auto stateOf2 = [](DataSet* ds) { return ds->locate("读者编号", "2") ? ds->text("读者状态") : QString("(none)"); };

        // The list reads the state change at once and stays on reader 2.
        readerstore::setState(db(), "2", "挂失");
        QCOMPARE(w->dataSet()->text("读者编号"), QString("2"));
        QCOMPARE(w->dataSet()->text("读者状态"), QString("挂失"));
        // The hidden query still holds the old state until opening it reads it again.
        QCOMPARE(stateOf2(query->dataSet()), QString("正常"));  // hidden: nothing read
        script.steps << [](QDialog*) {};
        entries::open("actReaderFind");
        QCOMPARE(stateOf2(query->dataSet()), QString("挂失"));

        depositstore::Movement m;
        m.reader = "1";
        m.amount = *Money::parse("30");
        m.date = QDate(2026, 12, 1);
        // The deposit of 30 appears on reader 1 as 30.00 without the list being reopened.
        QVERIFY(depositstore::record(db(), m));
        QVERIFY(w->dataSet()->locate("读者编号", "1"));
        QCOMPARE(w->dataSet()->text("押金金额"), QString("30.00"));

        script.steps << [&](QDialog* d) {
            // The new reader gets number 0, which sorts first, so after the save it lands on page
            // one.
            for (const auto& [box, text] : {std::pair{"DBEdit1", "0"}, {"DBEdit2", "新读者"}, {"DBEdit4", "普通读者"}}) {
                child<QLineEdit>(*d, box)->setText(text);
                emit child<QLineEdit>(*d, box)->textEdited(text);
            }
            // Declining to add another closes the entry window after the save.
            run.home.messages.answers = {false};
            child<QPushButton>(*d, "BitBtn1")->click();
        };
        child<QToolButton>(*w, "SpeedButton14")->click();
        // The total counts all four readers, although the page shows two.
        QCOMPARE(child<QLabel>(*w, "RowsLabel")->text(), QString("总行数：4"));
        QCOMPARE(numbers(w->dataSet()), (QStringList{"0", "1"}));
        QCOMPARE(w->dataSet()->text("读者编号"), QString("0"));  // the new reader, on the page shown

        // Renaming the type 普通读者 to 学生 shows on the current reader, 0, which was typed as 普通读者.
        readertypestore::retype(db(), "普通读者", "学生");
        QCOMPARE(w->dataSet()->text("读者类型"), QString("学生"));
    }

    // The current reader's photo and loans under the list; StatisticsMode "0" shows none and
    // reads none.
    void photoAndTabs() {
        // The loop runs once with a nonzero statistics mode and once with "0", each on a fresh
        // Run.
        for (const QString& mode : {QString("52716"), QString("0")}) {
            Run run;
            app::settings().valuesForTest().StatisticsMode = mode;
            db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[书籍价格]) values ('B1','红楼梦',2550)");
            const QVariant book = db().scalar("select [ID] from [书籍资料]");
            fixture::addReader("A", "甲");
            db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期]) values ('A',?,'2026-12-01')", {book});
            Tfrmreader* w = run.showList();
            // Mode "0" hides the panel under the list and leaves the loans query unopened.
            QCOMPARE(child<QWidget>(*w, "Panel2")->isVisibleTo(w), mode != "0");
            QCOMPARE(child<DataSet>(*w, "ADOQuery4")->isActive(), mode != "0");
            if (mode == "0") continue;
            QCOMPARE(child<DataSet>(*w, "ADOQuery4")->recordCount(), 1);
            QCOMPARE(child<DataSet>(*w, "ADOQuery4")->text("书籍名称"), QString("红楼梦"));
            // The footer under 书籍编号 counts the one loan.
            QCOMPARE(child<ListGrid>(*w, "DBGridEh2")->footerText("书籍编号"), QString("1"));
            QCOMPARE(child<QTabWidget>(*w, "PageControl1")->tabText(3), QString("借阅期刊历史"));
            QVERIFY(!child<ListGrid>(*w, "DBGridEh2")->isColumnVisible("读者编号"));
            // 查看照片: nothing without a photo, the picture window with one.
            w->showPhoto();
            QCOMPARE(run.script.opened.size(), 1);
            // The update sets the photo on every reader, here only A.
            db().exec("update [读者资料] set [Image]=?", {fixture::jpeg()});
            w->showPhoto();
            // With a photo, showPhoto opens the window titled 放大.
            QCOMPARE(run.script.opened.last(), QString("放大"));
        }
    }

    // The reader query from the main window: its captions and results.
    void queryWindowEntries() {
        Run run;
        // A was issued today and expired two days ago, so it answers both the expiry query and
        // today's readers; B was issued ten days ago.
        fixture::addReader("A", "今天", {{"办证日期", today()}, {"无限制", "否"}, {"截止日期", today(-2)}});
        fixture::addReader("B", "以前", {{"办证日期", today(-10)}});
        QStringList captions;
        QList<QStringList> rows;
        for (int i = 0; i < 3; ++i)
            run.script.steps << [&](QDialog* d) {
                captions << d->windowTitle();
                rows << numbers(static_cast<Tfrmreaderfind*>(d)->dataSet());
            };
        entries::open("actReaderExpired");
        entries::open("actTodayReaders");
        // The plain query opens with the result of the previous query, which is why it also shows
        // A.
        entries::open("actReaderFind");  // keeps the last result
        QCOMPARE(captions, (QStringList{"读者借阅证到期查询", "【" + today() + "】 办证读者", "读者资料查询"}));
        QCOMPARE(rows, (QList<QStringList>{{"A"}, {"A"}, {"A"}}));
        auto* f = windows::existing<Tfrmreaderfind>();
        // The query window has BitBtn6 but not the list's SpeedButton14.
        QVERIFY(f->findChild<QPushButton*>("BitBtn6"));
        QVERIFY(!f->findChild<QToolButton*>("SpeedButton14"));
    }

    // The reader picker: its fields and operators, Enter with nothing typed, choosing.
    void picker_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name contains") << "读者姓名" << "模糊匹配" << "张" << QStringList{"1", "3"};
        QTest::newRow("other types") << "读者类型" << "<>" << "普通读者" << QStringList{"2"};
        // Unlike the list's quick search, the picker trims the value, so " 3 " finds 3.
        QTest::newRow("equal, trimmed") << "读者编号" << "=" << " 3 " << QStringList{"3"};
        QTest::newRow("quote") << "联系地址" << "模糊匹配" << "'s" << QStringList{"2"};
        // Blanks alone leave all three readers listed.
        QTest::newRow("nothing typed keeps the list") << "读者编号" << "=" << "  " << QStringList{"1", "2", "3"};
    }
    void picker() {
        QFETCH(QString, field);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        Run run;
        fixture::addReader("3", "张三");
        fixture::addReader("2", "李四", {{"读者类型", "教师"}, {"联系地址", "O's Street"}});
        fixture::addReader("1", "小张");
        QLineEdit box;
        bool ok = false;
        run.script.steps << [&](QDialog* d) {
            auto* p = static_cast<TfrmSelReader*>(d);
            QCOMPARE(child<QComboBox>(*p, "ComboBox1")->count(), 9);
            QCOMPARE(child<QComboBox>(*p, "ComboBox2")->currentText(), QString("模糊匹配"));
            // The three readers are listed sorted by number before any search.
            QCOMPARE(numbers(child<DataSet>(*p, "ADOQuery1")), (QStringList{"1", "2", "3"}));
            child<QComboBox>(*p, "ComboBox1")->setCurrentText(field);
            child<QComboBox>(*p, "ComboBox2")->setCurrentText(op);
            child<QLineEdit>(*p, "Edit1")->setText(value);
            QTest::keyClick(child<QLineEdit>(*p, "Edit1"), Qt::Key_Return);
            QCOMPARE(numbers(child<DataSet>(*p, "ADOQuery1")), found);
            // The last row is made current, so choosing puts found.last() into the box.
            child<DataSet>(*p, "ADOQuery1")->last();
            child<QToolButton>(*p, "SpeedButton1")->click();
        };
        // pick returns true after a choice, and writes the chosen number into the box.
        ok = TfrmSelReader::pick(&box);
        QVERIFY(ok);
        QCOMPARE(box.text(), found.last());
        // Choosing in an empty list does nothing; cancel leaves Ok false.
        run.script.steps << [&](QDialog* d) {
            auto* p = static_cast<TfrmSelReader*>(d);
            child<QLineEdit>(*p, "Edit1")->setText("没有这个人");
            // SpeedButton3 searches for a name nobody has, leaving an empty list, so choosing with
            // SpeedButton1 does nothing.
            child<QToolButton>(*p, "SpeedButton3")->click();
            child<QToolButton>(*p, "SpeedButton1")->click();
            QVERIFY(!p->Ok);
            // SpeedButton2 closes the picker, pick returns false, and the box keeps the earlier
            // number.
            child<QToolButton>(*p, "SpeedButton2")->click();
        };
        QVERIFY(!TfrmSelReader::pick(&box));
        QCOMPARE(box.text(), found.last());
    }

    // 读者类型设置: a new type with its presets, the name required and unique, the list following
    // each save; the picker's Ok.
    void readerTypes() {
        Run run;
        Tfrmreadertype* w = nullptr;
        run.script.steps << [&](QDialog* d) {
            w = static_cast<Tfrmreadertype*>(d);
            QVERIFY(child<QPushButton>(*w, "Button1")->isHidden());  // maintenance, not picking
            // The database starts with one reader type, 普通读者, the name refused as a duplicate
            // below.
            QCOMPARE(w->dataSet()->recordCount(), 1);
            // This step is queued from inside the first one, so it answers the add dialog that
            // Button2 opens.
            run.script.steps << [&](QDialog* e) {
                auto* add = static_cast<TfrmAddRdType*>(e);
                QCOMPARE(e->windowTitle(), QString("添加读者类型"));
                QCOMPARE(child<QComboBox>(*add, "DBComboBox1")->currentText(), QString("否"));
                for (QLineEdit* r : add->findChildren<QLineEdit*>())
                    if (r->objectName() != "DBEdit1") QCOMPARE(r->text().toDouble(), 0.0);  // counts "0", rates "0.00"
                child<QPushButton>(*add, "BitBtn1")->click();
                QCOMPARE(run.home.messages.last(), QString("请输入读者类型名称！"));
                child<QLineEdit>(*add, "DBEdit1")->setText("普通读者");
                emit child<QLineEdit>(*add, "DBEdit1")->textEdited("普通读者");
                child<QPushButton>(*add, "BitBtn1")->click();
                QCOMPARE(run.home.messages.last(), QString("读者类型名称已经存在！请重新输入！"));
                child<QLineEdit>(*add, "DBEdit1")->setText("教师");
                emit child<QLineEdit>(*add, "DBEdit1")->textEdited("教师");
                child<QPushButton>(*add, "BitBtn1")->click();
                QVERIFY(!add->isVisible());
            };
            child<QPushButton>(*w, "Button2")->click();
            // The list took the new type from the change its save announced.
            QCOMPARE(w->dataSet()->recordCount(), 2);
            QCOMPARE(w->dataSet()->text("类型名称"), QString("教师"));
            // The edit dialog opened by Button4 keeps its own name and changes DBEdit2, which the
            // later checks read as 书籍借出册数.
            run.script.steps << [&](QDialog* e) {  // a change to its own name is no clash
                auto* add = static_cast<TfrmAddRdType*>(e);
                QCOMPARE(e->windowTitle(), QString("修改读者类型"));
                child<QLineEdit>(*add, "DBEdit2")->setText("5");
                emit child<QLineEdit>(*add, "DBEdit2")->textEdited("5");
                child<QPushButton>(*add, "BitBtn1")->click();
                QVERIFY2(!add->isVisible(), qPrintable(run.home.messages.last()));
            };
            child<QPushButton>(*w, "Button4")->click();
            QCOMPARE(w->dataSet()->integer("书籍借出册数"), 5);
            // Button6 closes the window without a pick, so Ok stays false.
            child<QPushButton>(*w, "Button6")->click();
        };
        entries::open("actReaderType");
        QVERIFY(!w->Ok);
        // The type was saved with the add dialog's presets, the edit's 5 and the default 否.
        QCOMPARE(count("select count(*) from [读者类型] where [类型名称]='教师' and [书籍借出册数]=5 and [杂志借出天数]=0 and [无限制]='否'"), 1);
        run.script.steps << [&](QDialog* d) {
            auto* t = static_cast<Tfrmreadertype*>(d);
            t->dataSet()->locate("类型名称", "教师");
            // The first delete is declined and the count stays 2; the second, with no answers
            // left, deletes 教师.
            run.home.messages.answers = {false};
            child<QPushButton>(*t, "Button5")->click();
            QCOMPARE(run.home.messages.last(), QString("是否确定删除当前读者类型？"));
            QCOMPARE(t->dataSet()->recordCount(), 2);
            child<QPushButton>(*t, "Button5")->click();
            QCOMPARE(t->dataSet()->recordCount(), 1);
        };
        entries::open("actReaderType");
    }

    // 批量修改读者资料: the refusals in order, the "空" choices, deletions that need a choice.
    void batchWindow() {
        Run run;
        db().exec("insert into [单位部门] ([单位部门]) values ('一班'),('二班')");
        db().exec("insert into [读者类型] ([类型名称]) values ('教师')");
        fixture::addReader("1", "甲", {{"单位部门", "一班"}});
        fixture::addReader("2", "乙", {{"单位部门", ""}});
        fixture::addReader("3", "丙", {{"读者类型", ""}});
        TfrmEditpiliangReader w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Each box shows its longest value whole.
        for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox5"}) {
            auto* box = child<QComboBox>(w, name);
            // Each box must fit 普通读者 plus 24 pixels for its frame and arrow.
            QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance("普通读者") + 24, name);
        }
        QCOMPARE(child<QCheckBox>(w, "CheckBox2")->text(), QString("修改学生班级 原学生班级"));
        QComboBox* oldDepartment = child<QComboBox>(w, "ComboBox3");
        QCOMPARE(oldDepartment->itemText(oldDepartment->count() - 1), QString("空"));
        // No type to delete is chosen at first.
        QCOMPARE(child<QComboBox>(w, "ComboBox5")->currentIndex(), -1);
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(run.home.messages.last(), QString("请选择要修改的字段！"));
        // Type and department ticked, the type unchanged: nothing else is considered.
        child<QCheckBox>(w, "CheckBox1")->setChecked(true);
        child<QCheckBox>(w, "CheckBox2")->setChecked(true);
        child<QPushButton>(w, "BitBtn1")->click();
        // The type check comes first and stops the save, so the department choice is never
        // reached.
        QCOMPARE(run.home.messages.last(), QString("新类型和旧类型一样！"));
        child<QCheckBox>(w, "CheckBox1")->setChecked(false);
        // The choice 空 matches reader 2's empty department and reader 3's unset one, so both move
        // to 二班, giving the count of 2.
        child<QComboBox>(w, "ComboBox3")->setCurrentText("空");
        child<QComboBox>(w, "ComboBox4")->setCurrentText("二班");
        run.home.messages.clear();
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(run.home.messages.texts(), (QStringList{"是否确定批量修改学生班级？", "修改成功！"}));
        QCOMPARE(count("select count(*) from [读者资料] where [单位部门]='二班'"), 2);
        // Deleting with a box ticked and nothing chosen deletes nobody (not the readers without
        // a type).
        child<QCheckBox>(w, "CheckBox3")->setChecked(true);
        child<QPushButton>(w, "BitBtn3")->click();
        // With nothing chosen nobody is deleted, not even reader 3, whose type is empty.
        QCOMPARE(run.home.messages.last(), QString("请选择要删除的读者类型！"));
        QCOMPARE(count("select count(*) from [读者资料]"), 3);
        child<QComboBox>(w, "ComboBox5")->setCurrentText("普通读者");
        child<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(run.home.messages.last(), QString("读者类型删除成功！"));
        // Readers 1 and 2 had 普通读者 and are deleted; only reader 3 remains.
        QCOMPARE(count("select count(*) from [读者资料]"), 1);
        QCOMPARE(count("select count(*) from [读者类型]"), 2);  // the types stay
    }
};

QTEST_MAIN(TestReaderList)
#include "test_readerlist.moc"
