#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "PeriodicalFixture.h"
#include "catalogue/storage/ItemListStore.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "core/rules/TextRoutines.h"
#include "serials/SerialsEntries.h"
#include "serials/windows/addqikandlg.h"
#include "serials/windows/qikandlg.h"
#include "serials/windows/qikanzxDlg.h"
#include "shell/ReportEngine.h"
#include "shell/windows/yulandlg.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/FindChild.h"
#include "support/OtherItems.h"

using namespace fixture;

namespace {

void setPageSize(int n) { db().exec("update [参数设置] set [分页记录]=?", {n}); }

// A label of the window once the totals have their figures.
QString label(TfrmqiKan& w, const char* name) {
    if (!QTest::qWaitFor([&] { return !w.statisticsPending(); }, 30000)) qFatal("totals never came");
    return child<QLabel>(w, name)->text();
}

QStringList numbersShown(TfrmqiKan& w) {
    QStringList out;
    DataSet* ds = w.dataSet();
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("期刊编号")).toString();
    return out;
}

bool pagingEnabled(TfrmqiKan& w) {
    bool any = false, all = true;
    for (const char* b : {"Button2", "Button3", "Button4", "Button5"}) {
        const bool on = child<QPushButton>(w, b)->isEnabled();
        any |= on;
        all &= on;
    }
    if (any != all) qFatal("paging buttons disagree");
    return all;
}

void click(TfrmqiKan& w, const char* button) { child<QPushButton>(w, button)->click(); }

// The totals' 总行数, 馆藏总量 and 期刊总价 once their figures have come.
QStringList totals(TfrmqiKan& w) { return {label(w, "Label4"), label(w, "Label17"), label(w, "Label7")}; }

// Runs the entry of a menu of the list (by its text).
void menuEntry(TfrmqiKan& w, const char* menu, const QString& text) {
    for (QAction* a : child<QMenu>(w, menu)->actions())
        if (a->text() == text) {
            a->trigger();
            return;
        }
    qFatal("no entry %s", qPrintable(text));
}

void addIssues(int n, int copies = 1) {
    Transaction tx(db());
    for (int i = 1; i <= n; ++i) add({QString::asprintf("QK%03d", i), QStringLiteral("期刊%1").arg(i), "TP312", "在馆", copies, copies});
    tx.commit();
}

}  // namespace

class TestPeriodicalList : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // Five issues of two copies at 2 per page, one copy lent: three pages, the totals of all
    // five issues, the footer of the page shown; the paging buttons stop at either end.
    void pagesAndTotals() {
        Library lib(0);
        addIssues(5, 2);
        db().exec("update [期刊资料] set [馆内剩余]=1 where [期刊编号]='QK004'");
        setPageSize(2);
        TfrmqiKan w;
        w.show();
        QCOMPARE(label(w, "Label15"), QString("1/3"));
        QCOMPARE(label(w, "Label4"), QString("5"));
        QCOMPARE(label(w, "Label17"), QString("10"));
        QCOMPARE(label(w, "Label9"), QString("1"));
        QCOMPARE(label(w, "Label12"), QString("9"));
        QCOMPARE(label(w, "Label7"), QString("￥ 100.00"));
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        QCOMPARE(grid->footerText("期刊编号"), QString("本页合计"));
        QCOMPARE(grid->footerText("期刊名称"), QString("2"));
        QCOMPARE(grid->footerText("期刊价格"), QString("￥20.00"));
        QVERIFY(pagingEnabled(w));

        click(w, "Button3");  // 上一页 on the first page
        QCOMPARE(label(w, "Label15"), QString("1/3"));
        click(w, "Button4");
        QCOMPARE(label(w, "Label15"), QString("2/3"));
        QCOMPARE(numbersShown(w), (QStringList{"QK003", "QK004"}));
        click(w, "Button5");
        QCOMPARE(numbersShown(w), QStringList{"QK005"});
        click(w, "Button4");  // 下一页 on the last page
        QCOMPARE(label(w, "Label15"), QString("3/3"));
        click(w, "Button2");
        QCOMPARE(numbersShown(w), (QStringList{"QK001", "QK002"}));
        QVERIFY(lib.home.messages.shown.isEmpty());
    }

    // The page count by rows and page size; an empty table shows no figures but the price.
    void pageCountEdges() {
        struct Case {
            int issues, pageSize;
            QString pages;
            bool buttons;
        };
        const Case cases[] = {
            {0, 2, "1/0", false},
            {2, 2, "1/1", false},  // exactly one page
            {3, 2, "1/2", true},
            {3, 0, "1/1", false},  // 分页记录 below 1: pages of 100
        };
        for (const Case& c : cases) {
            Library lib(0);
            addIssues(c.issues);
            setPageSize(c.pageSize);
            TfrmqiKan w;
            w.show();
            const QByteArray what = QString("%1 issues at %2").arg(c.issues).arg(c.pageSize).toUtf8();
            QVERIFY2(label(w, "Label15") == c.pages, what);
            QVERIFY2(pagingEnabled(w) == c.buttons, what);
            if (c.issues == 0) {
                QCOMPARE(label(w, "Label7"), QString("￥ 0.00"));
                for (const char* l : {"Label17", "Label9", "Label12"}) QVERIFY2(label(w, l).isEmpty(), l);
                QVERIFY(child<QLabel>(w, "Image1")->isHidden());
            }
        }
    }

    // One row per copy: lent and remaining count the rows by 在馆状态 (other states count in
    // neither), whatever the copy counters say.
    void oneToOneCountsByState() {
        Library lib(1);
        add({"A1", "甲", "TP312", "在馆", 5, 0});
        add({"A2", "乙", "TP312", "借出", 1, 0});
        add({"A3", "丙", "TP312", "遗失", 1, 1});
        TfrmqiKan w;
        w.show();
        QCOMPARE(label(w, "Label9"), QString("1"));
        QCOMPARE(label(w, "Label12"), QString("1"));
        QCOMPARE(label(w, "Label17"), QString("7"));
    }

    // A class of the tree lists its issues and those of the classes below it; the root lists
    // every issue.
    void treeSelectsAClassAndItsSubclasses() {
        Library lib;
        const int t = db().scalar("select [ID] from [图书类型] where [分类号]='T'").toInt();
        const int tp = db().insert("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('TP','自动化技术',?)", {t}).toInt();
        db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) values ('TP3','计算技术',?)", {tp});
        for (const char* cls : {"TP3", "TP31", "TP312", "TP4", "T31", "TP"})
            add({QString("N-") + cls, QString("期刊") + cls, cls});
        TfrmqiKan w;
        w.show();
        auto* tree = child<QTreeWidget>(w, "TreeView1");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QString("全部期刊"));
        const QList<QTreeWidgetItem*> found = tree->findItems("TP3*计算技术", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        w.TreeView1Click(found.first());
        QCOMPARE(numbersShown(w), (QStringList{"N-TP3", "N-TP31", "N-TP312"}));
        QCOMPARE(w.TotalRows(), 3);
        w.TreeView1Click(root);
        QCOMPARE(w.TotalRows(), 6);
        QVERIFY(lib.home.messages.shown.isEmpty());
    }

    // The quick search binds the text as typed: quotes and brackets are searched like any
    // other character, a leading blank stays in the pattern, blanks alone are refused.
    void quickSearch() {
        Library lib;
        add({"QK'01", "O'Reilly 周刊", "TP312", "在馆", 1, 1, 1000, "1", "OZK"});
        add({"QK]02", "计算机[应用]", "TP312", "在馆", 1, 1, 1000, "1", "JSJYY"});
        add({"QK03", "周刊文摘", "TP312", "在馆", 1, 1, 1000, "1", "ZKWZ"});
        struct Case {
            int by;  // 0 number, 1 pinyin, 2 title
            bool fuzzy;
            QString text;
            QStringList found;
        };
        const Case cases[] = {
            {0, true, "K'0", {"QK'01"}},
            {0, false, "QK]02", {"QK]02"}},
            {0, false, "QK", {}},
            {1, false, "ZKWZ", {"QK03"}},
            {2, true, "'Re", {"QK'01"}},
            {2, true, "]", {"QK]02"}},
            {2, true, " 周刊", {"QK'01"}},
            {2, true, "周刊", {"QK'01", "QK03"}},
            {2, false, "周刊文摘", {"QK03"}},
        };
        TfrmqiKan w;
        w.show();
        static const char* const radios[] = {"RadioButton1", "RadioButton2", "RadioButton3"};
        QVERIFY(child<QRadioButton>(w, "RadioButton1")->isChecked());
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
        for (const Case& c : cases) {
            child<QRadioButton>(w, radios[c.by])->setChecked(true);
            child<QCheckBox>(w, "CheckBox1")->setChecked(c.fuzzy);
            auto* text = child<QLineEdit>(w, "Edit1");
            text->setText(c.text);
            QTest::keyClick(text, Qt::Key_Return);
            QVERIFY2(numbersShown(w) == c.found, qPrintable(c.text + ": " + numbersShown(w).join(",")));
        }
        QVERIFY(lib.home.messages.shown.isEmpty());
        // A part of a title, of any length, is looked up in the titles' substring index (where
        // it is rare, as in a real library).
        addOtherItems(db(), 2000, "期刊资料", "期刊编号", "期刊名称");
        for (const QString& part : {QString("周"), QString("周刊"), QString("[应用]")})
            QVERIFY(itemliststore::search(db(), itemliststore::periodicals(), "期刊名称", part, true).sql.contains("ft_期刊资料"));

        child<QLineEdit>(w, "Edit1")->setText("   ");
        child<QToolButton>(w, "SpeedButton1")->click();
        QCOMPARE(lib.home.messages.texts(), QStringList{"请输入查询内容！"});
        QCOMPARE(numbersShown(w), QStringList{"QK03"});  // the list as it was
    }

    // 删除期刊: a lent issue asks first; only a Yes to the title question deletes.
    void deleteOneIssue() {
        Library lib;
        add({"A1", "读者", "TP312", "借出"});
        add({"A2", "青年文摘"});
        TfrmqiKan w;
        w.show();
        lib.home.messages.answers = {false};
        child<QToolButton>(w, "SpeedButton16")->click();
        QCOMPARE(lib.home.messages.texts(), QStringList{"此期刊已经被借出！是否继续删除？"});
        lib.home.messages.clear();
        lib.home.messages.answers = {true, false};
        child<QToolButton>(w, "SpeedButton16")->click();
        QCOMPARE(lib.home.messages.texts(), (QStringList{"此期刊已经被借出！是否继续删除？", "是否确定删除期刊：《读者》？"}));
        QCOMPARE(count(), 2);
        lib.home.messages.answers = {true, true};
        child<QToolButton>(w, "SpeedButton16")->click();
        QCOMPARE(count(), 1);
        QCOMPARE(numbersShown(w), QStringList{"A2"});
        QCOMPARE(label(w, "Label4"), QString("1"));
    }

    // The totals follow the issues the list follows, over the whole condition: a price changed
    // through 修改资料 and issues withdrawn in 期刊注销 while the list is open, on the page shown
    // or on another, read the totals again in the background.
    void totalsFollowChangedIssues() {
        Library lib;
        addIssues(4);
        db().exec("update [期刊资料] set [期刊价格]=0 where [期刊编号]='QK002'");
        setPageSize(2);
        TfrmqiKan w;
        w.show();
        QCOMPARE(totals(w), (QStringList{"4", "4", "￥ 30.00"}));

        QVERIFY(w.dataSet()->locate("期刊编号", "QK002"));
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            if (auto* e = qobject_cast<TfrmAddqikan*>(d)) {
                auto* price = child<QLineEdit>(*e, "DBEdit5");
                price->setFocus();
                price->selectAll();
                QTest::keyClicks(price, "5");
                e->BitBtn1Click();
            }
            if (d->isVisible()) d->reject();
        }));
        child<QToolButton>(w, "SpeedButton15")->click();  // 修改资料
        QVERIFY(w.statisticsPending());  // the page first, the totals behind it
        QVERIFY(w.dataSet()->locate("期刊编号", "QK002"));
        QCOMPARE(w.dataSet()->text("期刊价格"), QString("5.00"));
        QCOMPARE(totals(w), (QStringList{"4", "4", "￥ 35.00"}));

        for (const char* number : {"QK004", "QK001"}) {  // on another page, then on the page shown
            TfrmQikanZx zx;
            zx.show();
            child<QLineEdit>(zx, "Edit1")->setText(number);
            QTest::keyClick(child<QLineEdit>(zx, "Edit1"), Qt::Key_Return);
            zx.BitBtn1Click();
        }
        QCOMPARE(count(), 2);
        QCOMPARE(numbersShown(w), (QStringList{"QK002", "QK003"}));
        QCOMPARE(totals(w), (QStringList{"2", "2", "￥ 15.00"}));
    }

    // 删除选中 deletes the marked issues only after two Yes answers, all in one statement.
    void deleteMarkedNeedsTwoYes() {
        Library lib;
        addIssues(4);
        TfrmqiKan w;
        w.show();
        w.toggleMark(1);
        w.toggleMark(3);
        w.toggleMark(3);
        w.toggleMark(2);
        QCOMPARE(count("[ID] in (select [ID] from [期刊选中])"), 2);
        QCOMPARE(count("[选中]=1"), 0);  // the issues' own rows are not written
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(1, "选中"), QString("√"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(3, "选中"), QString());
        const QStringList questions{"warning: 是否确定批量删除所选中的记录？", "information: 请再次确认是否批量删除所选中的记录？删除后将不能恢复！"};
        for (const QList<bool>& answers : {QList<bool>{false}, QList<bool>{true, false}}) {
            lib.home.messages.clear();
            lib.home.messages.answers = answers;
            child<QToolButton>(w, "SpeedButton17")->click();
            QCOMPARE(lib.home.messages.iconsAndTexts(), questions.mid(0, answers.size()));
            QCOMPARE(count(), 4);
        }
        lib.home.messages.answers = {true, true};
        child<QToolButton>(w, "SpeedButton17")->click();
        QCOMPARE(numbersShown(w), (QStringList{"QK001", "QK004"}));
        QCOMPARE(w.TotalRows(), 2);
        QCOMPARE(db().scalar("select count(*) from [期刊选中]").toInt(), 0);  // marks went with the issues
    }

    // The selection menu: all marked, only the marked shown (totals as they were), all cleared.
    void selectionMenu() {
        Library lib;
        addIssues(3);
        TfrmqiKan w;
        w.show();
        w.toggleMark(0);
        menuEntry(w, "PopupMenu3", "【只显示选中记录】");
        QCOMPARE(numbersShown(w), QStringList{"QK001"});
        QCOMPARE(label(w, "Label4"), QString("3"));
        menuEntry(w, "PopupMenu3", "【选中全部记录】");
        QCOMPARE(count("[ID] in (select [ID] from [期刊选中])"), 3);
        menuEntry(w, "PopupMenu3", "【把选中记录变为不选中】");
        QCOMPARE(db().scalar("select count(*) from [期刊选中]").toInt(), 0);
        QCOMPARE(numbersShown(w).size(), 3);
    }

    // The batch 拼音 rewrites every titled issue from its trimmed title, after a Yes.
    void batchPinyin() {
        Library lib;
        add({"A1", "  读者文摘 ", "TP312", "在馆", 1, 1, 1000, "1", "OLD"});
        add({"A2", "", "TP312", "在馆", 1, 1, 1000, "1", "KEEP"});
        TfrmqiKan w;
        w.show();
        lib.home.messages.answers = {false};
        menuEntry(w, "PopupMenu3", "【批量获取期刊名称拼音简码】");
        QCOMPARE(column("A1", "拼音").toString(), QString("OLD"));
        menuEntry(w, "PopupMenu3", "【批量获取期刊名称拼音简码】");
        QCOMPARE(lib.home.messages.texts().last(), QString("是否确定执行【批量获取期刊名称拼音简码】？"));
        QCOMPARE(column("A1", "拼音").toString(), PinyinInitials("读者文摘"));
        QCOMPARE(column("A2", "拼音").toString(), QString("KEEP"));
    }

    // 打印条码 prints the page shown with the layout report/qikanCode; a missing layout is named
    // and nothing is shown.
    void barcodeLabelsOfThePage() {
        Library lib;
        lib.home.installData();
        addIssues(3);
        setPageSize(2);
        TfrmqiKan w;
        w.show();
        QStringList printed;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* y = qobject_cast<TfrmYulan*>(d);
            QVERIFY(y);
            report::Report& r = *y->shownReport();
            for (int p = 0; p < r.pageCount(); ++p)
                for (const report::PlacedText& t : r.pageTexts(p))
                    if (t.text.startsWith("期刊")) printed << t.text;
        }));
        child<QToolButton>(w, "SpeedButton21")->click();
        QCOMPARE(printed, (QStringList{"期刊1 2024年第1期", "期刊2 2024年第1期"}));
        QVERIFY(lib.home.messages.shown.isEmpty());

        QFile::remove(lib.home.file("report/qikanCode.json"));
        printed.clear();
        child<QToolButton>(w, "SpeedButton21")->click();
        QVERIFY(printed.isEmpty());
        QVERIFY(lib.home.messages.last().contains("qikanCode"));
    }

    // Every periodical catalogue entry of the main window opens its window.
    void mainWindowEntriesOpenWindows() {
        Library lib;
        serials::registerEntries();
        const struct {
            const char* entry;
            const char* window;
        } cases[] = {
            {"actQikanMan", "frmqiKan"},      {"actAddQikan", "frmAddqikan"},     {"actQikanZx", "frmQikanZx"},
            {"actQikanZxMan", "frmQikanZxMan"}, {"actQikanZxFind", "frmQikanZxMan"}, {"actQikanFind", "frmqikanfind"},
            {"actTodayQikan", "frmqikanfind"},
        };
        for (const auto& c : cases) {
            QString opened;
            registry::set<windows::ModalRunner>(windows::modalRunner([&opened](QDialog* d) {
                opened = d->objectName();
                d->reject();
            }));
            QVERIFY2(entries::has(c.entry), c.entry);
            entries::open(c.entry);
            QVERIFY2(opened == c.window, c.entry);
        }
        QVERIFY(!lib.home.messages.texts().contains("该功能尚未提供！"));
    }
};

QTEST_MAIN(TestPeriodicalList)
#include "test_periodicallist.moc"
