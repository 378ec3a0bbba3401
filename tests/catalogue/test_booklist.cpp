#include <sqlite3.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/CatalogueEntries.h"
#include "catalogue/rules/BookList.h"
#include "catalogue/rules/CategoryTree.h"
#include "catalogue/storage/BookListStore.h"
#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/addbookDlg.h"
#include "catalogue/windows/bookDlg.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Day.h"
#include "core/ListQuery.h"
#include "core/Money.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/clearAllDlg.h"
#include "shell/windows/findtyDlg.h"
#include "support/FindChild.h"
#include "support/OtherItems.h"
#include "support/TestHome.h"
#include "support/WhileOpen.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

struct Book {
    QString number, title, cls;
    QString state = QStringLiteral("在馆");
    int copies = 1, left = 1;
    qint64 priceCents = 1000;
    QString publisher = QStringLiteral("出版社");
};

void add(const Book& b) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[在馆状态],[藏书总量],[馆内剩余],[书籍价格],[出版社名],"
              "[作者信息],[标准ISBN],[拼音]) values (?,?,?,?,?,?,?,?,'作者','',?)",
              {b.number, b.title, b.cls, b.state, b.copies, b.left, QVariant::fromValue(Money::fromCents(b.priceCents)),
               b.publisher, b.number.toLower()});
}

// `n` books B001.. of class I247, titled 书名1..; every third one's title holds "abc".
void addBooks(int n) {
    Transaction tx(db());
    for (int i = 1; i <= n; ++i)
        add({QString::asprintf("B%03d", i), i % 3 == 0 ? QStringLiteral("数据abc%1").arg(i) : QStringLiteral("书名%1").arg(i),
             QStringLiteral("I247")});
    tx.commit();
}

void setPageSize(int n) { db().exec("update [参数设置] set [分页记录]=?", {n}); }

// A label of the window once the statistics bar has its figures.
QString label(Tfrmbook& w, const char* name) {
    if (!QTest::qWaitFor([&] { return !w.statisticsPending(); }, 30000)) qFatal("statistics never came");
    return child<QLabel>(w, name)->text();
}

QStringList numbersShown(Tfrmbook& w) {
    QStringList out;
    const DataSet* ds = child<DataSet>(w, "ADOQuery1");
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("书籍编号")).toString();
    return out;
}

bool pagingButtonsEnabled(Tfrmbook& w) {
    bool any = false, all = true;
    for (const char* b : {"Button1", "Button2", "Button3", "Button4"}) {
        const bool on = child<QPushButton>(w, b)->isEnabled();
        any |= on;
        all &= on;
    }
    if (any != all) qFatal("paging buttons disagree");
    return all;
}

// Types into a field of the entry window as the librarian does (Chinese included).
void typeInto(QWidget& w, const char* name, const QString& text) {
    auto* e = child<QLineEdit>(w, name);
    e->setFocus();
    e->selectAll();
    QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, text, Qt::NoModifier);
}

qint64 bookId(const QString& number) { return db().scalar("select [ID] from [书籍资料] where [书籍编号]=?", {number}).toLongLong(); }

int marked() { return db().scalar("select count(*) from [书籍选中]").toInt(); }

}  // namespace

class TestBookList : public QObject {
    Q_OBJECT

private slots:
    // Pages come from the database by the page size of 参数设置; the label reads page/pages
    // and the buttons work only over more than one page.
    void pagingByPageSize() {
        struct Case {
            int books, pageSize;
            QString firstLabel;
            int firstRows;
            bool buttons;
        };
        const Case cases[] = {
            {25, 20, "1/2", 20, true},
            {20, 20, "1/1", 20, false},
            {0, 20, "1/0", 0, false},
            {3, 0, "1/1", 3, false},  // a page size of 0 lists pages of 100
        };
        for (const Case& c : cases) {
            TestHome home;
            home.createDm();
            addBooks(c.books);
            setPageSize(c.pageSize);
            Tfrmbook w;
            w.show();
            const QString what = QString("%1 books at %2").arg(c.books).arg(c.pageSize);
            QVERIFY2(label(w, "Label15") == c.firstLabel, qPrintable(what + ": " + label(w, "Label15")));
            QVERIFY2(child<DataSet>(w, "ADOQuery1")->recordCount() == c.firstRows, qPrintable(what));
            QVERIFY2(pagingButtonsEnabled(w) == c.buttons, qPrintable(what));
            QCOMPARE(w.TotalRows(), c.books);
            QVERIFY(home.messages.shown.isEmpty());
        }

        TestHome home;
        home.createDm();
        addBooks(25);
        setPageSize(20);
        Tfrmbook w;
        w.show();
        QCOMPARE(w.PageSize(), 20);
        child<QPushButton>(w, "Button3")->click();
        QCOMPARE(label(w, "Label15"), QString("2/2"));
        QCOMPARE(numbersShown(w), (QStringList{"B021", "B022", "B023", "B024", "B025"}));
        child<QPushButton>(w, "Button3")->click();  // stays on the last page
        QCOMPARE(label(w, "Label15"), QString("2/2"));
        QCOMPARE(child<DataSet>(w, "ADOQuery1")->recordCount(), 5);
        child<QPushButton>(w, "Button2")->click();
        QCOMPARE(label(w, "Label15"), QString("1/2"));
        QCOMPARE(numbersShown(w).first(), QString("B001"));
        child<QPushButton>(w, "Button4")->click();
        QCOMPARE(label(w, "Label15"), QString("2/2"));
        child<QPushButton>(w, "Button1")->click();
        QCOMPARE(label(w, "Label15"), QString("1/2"));
        // The footer sums the page only.
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("书籍编号"), QString("本页合计"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("书籍名称"), QString("20"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->footerText("书籍价格"), QString("￥200.00"));
    }

    // The statistics bar in the full mode with both copy formulas, the empty list, and the
    // counts-only mode, which hides the bar and reads no picture.
    void statisticsBar() {
        TestHome home;
        home.createDm();
        {
            Transaction tx(db());
            add({"A1", "红楼梦", "I242", "在馆", 3, 2, 2550});
            add({"A2", "红楼梦", "I242", "借出", 1, 0, 2550});
            add({"A3", "红楼梦", "I242", "已被预定", 1, 1, 2550, "另一出版社"});
            add({"A4", "水浒传", "I242", "不可借", 2, 2, 1000000});
            add({"A5", "水浒传", "I242", "借出", 1, 1, 1});
            tx.commit();
        }
        SettingValues& s = app::settings().valuesForTest();
        struct Case {
            int oneToOne;
            QString lent, remaining;
        };
        // Counted copies: sums of the counters; one row per copy: rows by state.
        const Case cases[] = {{0, "2", "6"}, {1, "2", "1"}};
        for (const Case& c : cases) {
            s.OneToOne = c.oneToOne;
            Tfrmbook w;
            w.show();
            QVERIFY(child<QFrame>(w, "Panel4")->isVisibleTo(&w));
            QVERIFY(!child<QLabel>(w, "Label2")->isVisibleTo(&w));
            QCOMPARE(label(w, "Label4"), QString("5"));
            QCOMPARE(label(w, "Label17"), QString("8"));
            QCOMPARE(label(w, "Label9"), c.lent);
            QCOMPARE(label(w, "Label12"), c.remaining);
            QCOMPARE(label(w, "Label14"), QString("3"));  // 红楼梦 of two publishers, 水浒传
            QCOMPARE(label(w, "Label7"), QString("￥ 20,127.51"));
            QVERIFY(w.ColumnList().isEmpty());
            QVERIFY(child<DataSet>(w, "ADOQuery1")->hasField("bookimage"));
        }

        // Nothing matches: sums are empty, the title count 0 and the value 0.
        s.OneToOne = 0;
        Tfrmbook w;
        w.show();
        child<QLineEdit>(w, "Edit1")->setText("没有这本书");
        child<QLineEdit>(w, "Edit1")->returnPressed();
        QCOMPARE(label(w, "Label15"), QString("1/0"));
        QCOMPARE(label(w, "Label4"), QString("0"));
        QCOMPARE(label(w, "Label17"), QString());
        QCOMPARE(label(w, "Label9"), QString());
        QCOMPARE(label(w, "Label12"), QString());
        QCOMPARE(label(w, "Label14"), QString("0"));
        QCOMPARE(label(w, "Label7"), QString("￥ 0.00"));

        s.StatisticsMode = "0";
        Tfrmbook counts;
        counts.show();
        QVERIFY(!child<QFrame>(counts, "Panel4")->isVisibleTo(&counts));
        QVERIFY(!child<QFrame>(counts, "Panel5")->isVisibleTo(&counts));
        QVERIFY(!child<QLabel>(counts, "Label7")->isVisibleTo(&counts));
        QVERIFY(child<QLabel>(counts, "Label2")->isVisibleTo(&counts));
        QCOMPARE(label(counts, "Label2"), QString("5"));
        QCOMPARE(counts.ColumnList().size(), 35);
        QVERIFY(!child<DataSet>(counts, "ADOQuery1")->hasField("bookimage"));
        QVERIFY(child<DataSet>(counts, "ADOQuery1")->hasField("书籍流水"));
    }

    // The page shows before the statistics bar, whose figures come from a connection of their
    // own: they follow books added and removed, the newest listing wins over one still being
    // read, and a window closed meanwhile takes no figures.
    void pageBeforeStatistics() {
        TestHome home;
        home.createDm();
        addBooks(7);
        add({"T1", "他类", "TP3"});
        Tfrmbook w;
        w.show();
        QCOMPARE(numbersShown(w).size(), 8);  // the page at once
        QVERIFY(w.statisticsPending());
        QVERIFY(!child<QLabel>(w, "Label4")->isEnabled());  // greyed until its figures come
        QCOMPARE(label(w, "Label4"), QString("8"));
        QVERIFY(child<QLabel>(w, "Label4")->isEnabled());

        add({"T2", "新书", "TP3"});
        child<QToolButton>(w, "SpeedButton21")->click();  // 显示全部
        QCOMPARE(label(w, "Label4"), QString("9"));
        QCOMPARE(label(w, "Label17"), QString("9"));
        w.dataSet()->locate("书籍编号", "T2");
        home.messages.answers = {true};
        w.deleteBook();
        QCOMPARE(numbersShown(w).size(), 8);
        QCOMPARE(label(w, "Label4"), QString("8"));
        QCOMPARE(label(w, "Label7"), QString("￥ 80.00"));

        // A class, then all books at once: the figures are those of all books.
        w.elseFind(bookliststore::classCondition("TP", db().dialect()));
        w.showAll();
        QCOMPARE(label(w, "Label4"), QString("8"));
        w.elseFind(bookliststore::classCondition("TP", db().dialect()));
        QCOMPARE(label(w, "Label4"), QString("1"));

        w.showAll();
        w.hide();
        QVERIFY(!w.statisticsPending());
        QTest::qWait(50);
        QCOMPARE(child<QLabel>(w, "Label4")->text(), QString("1"));
    }

    // A node selects its class and every class below it; "全部图书" lists every book; a
    // click never shows a message.
    void treeFiltersByClassPrefix() {
        TestHome home;
        home.createDm();
        {
            Transaction tx(db());
            int i = 0;
            for (const char* cls : {"TP", "TP3", "TP31", "TP311.1", "T", "TQ", "tp3", "TP3"})
                add({QString("N%1").arg(++i), "书", QString::fromUtf8(cls)});
            tx.commit();
        }
        using categorytree::Node;
        const categorytree::Forest tree = {
            Node{0, "全部图书", {}},
            Node{0, "T*工业技术", {Node{0, "TP*自动化技术", {Node{0, "TP3*计算机技术", {}}}}}},
        };
        QVERIFY(categorytree::writeCache(tree));
        Tfrmbook w;
        w.show();
        auto* t = child<QTreeWidget>(w, "TreeView1");
        QCOMPARE(t->topLevelItemCount(), 2);
        QTreeWidgetItem* tNode = t->topLevelItem(1);
        QTreeWidgetItem* tp = tNode->child(0);
        QTreeWidgetItem* tp3 = tp->child(0);
        struct Case {
            QTreeWidgetItem* node;
            int rows;
        };
        const Case cases[] = {{tp3, 4}, {tp, 5}, {tNode, 7}, {t->topLevelItem(0), 8}};
        for (const Case& c : cases) {
            w.TreeView1Click(c.node);
            QVERIFY2(w.TotalRows() == c.rows, qPrintable(c.node->text(0)));
        }
        w.TreeView1Click(tp3);
        QCOMPARE(numbersShown(w), (QStringList{"N2", "N3", "N4", "N8"}));
        QCOMPARE(label(w, "Label4"), QString("4"));
        w.TreeView1Click(nullptr);
        QCOMPARE(w.TotalRows(), 4);
        QVERIFY(home.messages.shown.isEmpty());
    }

    // Every hit is marked, on every page; marks of earlier searches stay; the text is bound as
    // typed, so quotes find themselves.
    void quickSearchMarksEveryHit() {
        TestHome home;
        home.createDm();
        addBooks(40);  // 13 titles hold "abc"
        add({"Q1", "O'Reilly -- 指南", "I247"});
        setPageSize(10);
        db().exec("insert into [书籍选中] ([ID]) select [ID] from [书籍资料] where [书籍编号]='B001'");
        Tfrmbook w;
        w.show();
        auto* edit = child<QLineEdit>(w, "Edit1");
        QVERIFY(child<QRadioButton>(w, "RadioButton4")->isChecked());
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());

        edit->setText("   ");
        child<QToolButton>(w, "SpeedButton1")->click();
        QCOMPARE(home.messages.last(), QString("请输入查询内容！"));
        QCOMPARE(w.TotalRows(), 41);
        home.messages.clear();

        child<QRadioButton>(w, "RadioButton3")->setChecked(true);
        edit->setText(" abc ");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(w.TotalRows(), 13);
        QCOMPARE(label(w, "Label15"), QString("1/2"));
        QCOMPARE(marked(), 14);
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->cellText(0, "选中"), QString("√"));  // the page shows the marks
        QCOMPARE(edit->selectedText(), QString(" abc "));

        struct Case {
            const char* radio;
            bool fuzzy;
            QString text;
            int rows;
        };
        const Case cases[] = {
            {"RadioButton1", false, "b012", 1},  // numbers ignore case
            {"RadioButton1", true, "B01", 10},
            {"RadioButton2", false, "b039", 1},
            {"RadioButton3", false, "数据abc3", 1},
            {"RadioButton3", false, "abc", 0},
            {"RadioButton3", false, "O'Reilly -- 指南", 1},
            {"RadioButton3", true, "' or 1=1 --", 0},
        };
        for (const Case& c : cases) {
            child<QRadioButton>(w, c.radio)->setChecked(true);
            child<QCheckBox>(w, "CheckBox1")->setChecked(c.fuzzy);
            edit->setText(c.text);
            child<QToolButton>(w, "SpeedButton1")->click();
            QVERIFY2(w.TotalRows() == c.rows, qPrintable(c.text));
        }
        QVERIFY(home.messages.shown.isEmpty());
        QCOMPARE(marked(), 14 + 7 + 1);  // B010..B019 but B012, B015, B018 (marked before), and Q1
    }

    // A part of a title of any length is looked up in the titles' substring index; whatever
    // was typed (one character, two, a whole title, mixed scripts, full-width letters, digits,
    // punctuation, "%" and "_" matching themselves, Latin letters in either case), the books
    // found are those of the plain search over the titles as they are after inserts, a
    // retitling, a deletion, a change undone, and changes made by a plain SQLite tool, which
    // knows nothing of the index.
    void titleSearchFindsWhatLikeFinds() {
        TestHome home;
        home.createDm();
        const QStringList titles = {"红楼梦研究", "《红楼梦》", "红楼 梦", "红楼x梦", "ABC数据库", "abc数据库", "Ébc数据库", "ébc数据库",
                                    "50%折扣", "50折扣", "a_b下划线", "axb下划线", "100%纯", "", "旧书名", "删去的红楼梦",
                                    "ＡＢＣ全角", "ａｂｃ全角", "C++程序设计（第2版）", "2024年鉴", "中国", "梦", "\\路径\\"};
        addOtherItems(db(), 2000);
        {
            Transaction tx(db());
            for (int i = 0; i < titles.size(); ++i) add({QString::asprintf("T%02d", i), titles[i], "I247"});
            db().exec("insert into [书籍资料] ([书籍编号]) values ('T99')");  // no title
            tx.commit();
        }
        db().exec("update [书籍资料] set [书籍名称]='新红楼梦' where [书籍名称]='旧书名'");
        db().exec("update [书籍资料] set [ID]=[ID]+1000 where [书籍编号]='T06'");  // a new key, the same title
        db().exec("delete from [书籍资料] where [书籍名称]='删去的红楼梦'");
        {
            Transaction undone(db());
            db().exec("update [书籍资料] set [书籍名称]='不算数' where [书籍编号]='T00'");
        }
        const auto ids = [](const query::SqlCondition& where) {
            QStringList out;
            for (const Row& r : db().rows("select [书籍编号] from [书籍资料] where " + where.sql + " order by [ID]", where.params))
                out << r[0].toString();
            return out;
        };
        const QStringList parts = {
            "红楼梦", "楼梦研", "abc", "ABC", "Ébc", "50%折", "%折扣", "a_b", "a_b下划", "红_梦", "红楼_梦", "%%%", "红楼梦研究院",
            "楼梦", "梦", "红", "新红楼", "%纯", "_梦", "ab", "Éb", "5%", "%", "_", "红楼 梦", " ", "c数", "Ｂ", "ｂｃ", "ＡＢＣ全角",
            "C++", "（第2版）", "第2", "2", "20", "2024年鉴", "中国", "国", "》", "《红楼梦》", "不算数", "\\", "\\路", "\"", "a\"b",
            "红楼", " 梦", "x梦", "数学", "a\"b\"c"};
        const auto compare = [&](const char* when) {
            for (const QString& typed : parts) {
                const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, typed, true);
                QVERIFY2(found.sql.contains("ft_书籍资料"), qPrintable(typed));
                QVERIFY2(ids(found) == ids(query::contains("[书籍名称]", typed)), qPrintable(QString(when) + ": " + typed));
            }
        };
        compare("program");
        QCOMPARE(ids(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "红楼梦", true)), (QStringList{"T00", "T01", "T14"}));
        QCOMPARE(ids(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "Ébc", true)), QStringList{"T06"});
        QCOMPARE(ids(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "梦", true)).size(), 6);

        // A plain SQLite tool writes without failing; until the program indexes its rows the
        // search reads them from the books, and afterwards from the index.
        {
            sqlite3* tool = nullptr;
            QCOMPARE(sqlite3_open(home.file("excel/excel.cab").toUtf8().constData(), &tool), SQLITE_OK);
            for (const char* sql : {"insert into [书籍资料] ([书籍编号],[书籍名称]) values ('T50','中国梦'),('T51','红楼')",
                                    "update [书籍资料] set [书籍名称]='梦中国' where [书籍编号]='T20'",
                                    "update [书籍资料] set [书籍编号]='T52' where [书籍编号]='T05'",
                                    "delete from [书籍资料] where [书籍编号]='T01'",
                                    // A row replaced in place, and one replaced by another row taking its key:
                                    // neither goes through a delete the file's triggers see.
                                    "insert or replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) "
                                    "select [ID],[书籍编号],'数学' from [书籍资料] where [书籍编号]='T02'",
                                    "update or replace [书籍资料] set [ID]=(select [ID] from [书籍资料] where [书籍编号]='T03') "
                                    "where [书籍编号]='T04'"})
                QVERIFY2(sqlite3_exec(tool, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(tool));
            sqlite3_close(tool);
        }
        const schema::Table& books = *schema::findTable("书籍资料");
        QVERIFY(db().scalar("select count(*) from [ft_书籍资料_待索引]").toInt() > 0);
        for (const QString& typed : {QString("中国"), QString("梦"), QString("红楼"), QString("abc")}) {
            const query::SqlCondition queued = textsearchstore::contains(db(), books, "书籍名称", typed);
            QVERIFY2(ids(queued) == ids(query::contains("[书籍名称]", typed)), qPrintable(typed));
        }
        // Indexed at the next start, with its step shown as an upgrade's.
        QStringList steps;
        schemastore::ensureSchema(db(), {}, [&](const QString& step) {
            if (!step.isEmpty() && !steps.contains(step)) steps << step;
        });
        // The tool replaced rows: the kept figures are counted anew too.
        QCOMPARE(steps, (QStringList{"正在建立检索索引：书籍资料", "正在统计书籍"}));
        compare("after the tool");
        QCOMPARE(db().scalar("select count(*) from [ft_书籍资料_待索引]").toInt(), 0);
        QCOMPARE(ids(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "中国", true)), (QStringList{"T20", "T50"}));
    }

    // The fuzzy searches by book number and by pinyin go through their columns' indexes too,
    // finding the rows of the plain search after the program's changes and a plain SQLite
    // tool's.
    void numberAndPinyinSearchesFindWhatLikeFinds() {
        TestHome home;
        home.createDm();
        addOtherItems(db(), 2000);
        {
            Transaction tx(db());
            for (const char* n : {"A-0012", "a-0013", "B0012", "00120", "X_1", "X1", "2024%1", "ZG01", "zg10"}) add({n, "书", "I247"});
            tx.commit();
        }
        db().exec("update [书籍资料] set [书籍编号]='C0012',[拼音]='zgls' where [书籍编号]='B0012'");
        db().exec("delete from [书籍资料] where [书籍编号]='X1'");
        const auto ids = [](const query::SqlCondition& where) {
            QStringList out;
            for (const Row& r : db().rows("select [ID] from [书籍资料] where " + where.sql + " order by [ID]", where.params))
                out << r[0].toString();
            return out;
        };
        const auto compare = [&](const char* when) {
            const struct {
                bookliststore::SearchBy by;
                const char* column;
            } searches[] = {{bookliststore::SearchBy::Number, "书籍编号"}, {bookliststore::SearchBy::Pinyin, "拼音"}};
            for (const auto& search : searches)
                for (const char* typed : {"0012", "001", "12", "1", "a-0", "A-0", "_1", "%1", "x_", "zg", "ZG", "g", "ls", "hl", "0099", "T0"}) {
                    const query::SqlCondition found = bookliststore::quickSearch(db(), search.by, typed, true);
                    QVERIFY2(found.sql.contains(QStringLiteral("ft_书籍资料_") + search.column), typed);
                    QVERIFY2(ids(found) == ids(query::contains(QStringLiteral("[%1]").arg(search.column), typed)),
                             qPrintable(QStringLiteral("%1, %2: %3").arg(when, search.column, typed)));
                }
        };
        compare("program");
        {
            sqlite3* tool = nullptr;
            QCOMPARE(sqlite3_open(home.file("excel/excel.cab").toUtf8().constData(), &tool), SQLITE_OK);
            for (const char* sql : {"insert into [书籍资料] ([书籍编号],[拼音]) values ('T0012','tgls')",
                                    "update [书籍资料] set [书籍编号]='a-0099' where [书籍编号]='a-0013'",
                                    "update [书籍资料] set [拼音]='hlm' where [书籍编号]='ZG01'"})
                QVERIFY2(sqlite3_exec(tool, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sqlite3_errmsg(tool));
            sqlite3_close(tool);
        }
        compare("after the tool");
    }

    // The statistics of a title search, whether its hits are looked up one by one (few) or
    // found by walking a narrow index (a large share of the books), and whether the search
    // was kept as keys first: the figures of the plain condition over the same books.
    void searchStatisticsEqualThePlainCount() {
        TestHome home;
        home.createDm();
        addOtherItems(db(), 2000);
        addBooks(300);
        db().exec("update [书籍资料] set [藏书总量]=[ID]%4+1,[馆内剩余]=[ID]%2,[书籍价格]=[ID]*7,"
                  "[在馆状态]=case [ID]%3 when 0 then '借出' when 1 then '在馆' else '不可借' end,"
                  "[出版社名]=case when [ID]%5=0 then '甲' end");
        const auto figures = [](const bookliststore::Stats& s) {
            return QStringList{QString::number(s.rows.value_or(-1)), QString::number(s.copies.value_or(-1)),
                               QString::number(s.lent.value_or(-1)), QString::number(s.remaining.value_or(-1)), s.value.toString(),
                               QString::number(s.titles.value_or(-1))};
        };
        const QString kinds = schema::defaultKindColumns();
        for (const QString& typed : {QString("abc"), QString("abc99"), QString("书名1"), QString("c2"), QString("没有")}) {
            const query::SqlCondition plain = query::contains("[书籍名称]", typed);
            const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, typed, true);
            QVERIFY(!found.keys.isEmpty());
            for (int oneToOne : {0, 1}) {
                const QStringList expected = figures(bookliststore::readStats(db(), {plain, false}, oneToOne, kinds));
                QCOMPARE(figures(bookliststore::readStats(db(), {found, false}, oneToOne, kinds)), expected);
                QCOMPARE(figures(bookliststore::readStats(db(), {bookliststore::keepKeys(db(), found), false}, oneToOne, kinds)), expected);
            }
        }
    }

    // The whole collection counts by the number the database keeps; a search counts its hits.
    void wholeCollectionCountsByTheKeptNumber() {
        TestHome home;
        home.createDm();
        addBooks(30);
        DataSet ds;
        ListQuery q(&db(), &ds);
        bookliststore::listBooks(q, {}, {});
        q.open();
        QCOMPARE(q.totalRows(), 30);
        db().exec("update [书籍统计] set [书籍数]=31");  // as if one more book: the kept number is read
        q.reload();
        QCOMPARE(q.totalRows(), 31);
        bookliststore::listBooks(q, {}, bookliststore::quickSearch(db(), bookliststore::SearchBy::Number, "B", true));
        q.open();
        QCOMPARE(q.totalRows(), 30);
    }

    // "高级查询": the builder's condition, 或者 included, lists and pages as one condition.
    void builderConditionWithOr() {
        TestHome home;
        home.createDm();
        addBooks(30);
        add({"X1", "其他", "K"});
        setPageSize(4);
        Tfrmbook w;
        w.show();
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            auto* f = qobject_cast<TfrmFindTy*>(d);
            QVERIFY(f);
            QCOMPARE(f->TableName, QString("书籍资料"));
            auto add = [f](const QString& column, const QString& op, const QString& value, const QString& relation) {
                child<QComboBox>(*f, "ComboBox1")->setCurrentIndex(child<QComboBox>(*f, "ComboBox1")->findText(column));
                child<QComboBox>(*f, "ComboBox2")->setCurrentIndex(child<QComboBox>(*f, "ComboBox2")->findText(op));
                child<QComboBox>(*f, "ComboBox4")->setCurrentText(relation);
                child<QLineEdit>(*f, "Edit1")->setText(value);
                child<QToolButton>(*f, "SpeedButton1")->click();
            };
            add("书籍名称", "模糊匹配", "abc", "或者");
            add("书籍编号", "=", "X1", "并且");
            child<QToolButton>(*f, "SpeedButton5")->click();
        }));
        child<QToolButton>(w, "SpeedButton19")->click();
        registry::set<windows::ModalRunner>(previous);
        QCOMPARE(w.TotalRows(), 11);
        QCOMPARE(label(w, "Label15"), QString("1/3"));
        QStringList all = numbersShown(w);
        child<QPushButton>(w, "Button3")->click();
        all << numbersShown(w);
        child<QPushButton>(w, "Button3")->click();
        all << numbersShown(w);
        QCOMPARE(all, (QStringList{"B003", "B006", "B009", "B012", "B015", "B018", "B021", "B024", "B027", "B030", "X1"}));
        QCOMPARE(label(w, "Label4"), QString("11"));
        QVERIFY(home.messages.shown.isEmpty());

        // Cancelled: the list stays.
        previous = registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) { d->reject(); }));
        child<QToolButton>(w, "SpeedButton19")->click();
        registry::set<windows::ModalRunner>(previous);
        QCOMPARE(w.TotalRows(), 11);
        child<QToolButton>(w, "SpeedButton21")->click();
        QCOMPARE(w.TotalRows(), 31);
        windows::destroyAll();
    }

    // The current book's cover, borrowers and history; a row being edited empties the tabs.
    void currentBookPanel() {
        TestHome home;
        home.createDm();
        add({"C1", "有封面", "I"});
        add({"C2", "无封面", "I"});
        QImage img(8, 10, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray jpeg;
        {
            QBuffer buf(&jpeg);
            buf.open(QIODevice::WriteOnly);
            img.save(&buf, "JPG");
        }
        db().exec("update [书籍资料] set [bookimage]=? where [书籍编号]='C1'", {jpeg});
        const int id = db().scalar("select [ID] from [书籍资料] where [书籍编号]='C1'").toInt();
        db().exec("insert into [读者资料] ([读者编号],[读者姓名],[读者类型]) values ('R1','张三','学生'),('R2','李四','教师')");
        db().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期],[应还日期],[操作员]) values ('R1',?,'2026-12-01','2027-01-01','admin')",
                  {id});
        db().exec("insert into [书籍归还清单] ([读者索引],[书籍索引],[借阅日期],[归还日期],[借出天数],[超期天数],[罚款金额],[操作员]) "
                  "values ('R2',?,'2026-10-01','2026-11-20',50,'20',200,'admin'),('R1',?,'2026-09-01','2026-09-10',9,'未超期',0,'admin')",
                  {id, id});
        Tfrmbook w;
        w.show();
        auto* cover = child<QLabel>(w, "Image1");
        QVERIFY(cover->isVisibleTo(&w));
        DataSet* borrowers = child<DataSet>(w, "ADOQuery4");
        DataSet* history = child<DataSet>(w, "ADOQuery5");
        QTRY_COMPARE(borrowers->recordCount(), 1);
        QCOMPARE(borrowers->text("读者姓名"), QString("张三"));
        QCOMPARE(borrowers->text("应还日期"), QString("2027-01-01"));
        QVERIFY(!history->isActive());  // read when its tab is shown
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(1);
        QCOMPARE(history->recordCount(), 2);
        QCOMPARE(child<DataSet>(w, "ADOQuery5")->text("读者编号"), QString("R1"));  // by reader number
        QCOMPARE(child<ListGrid>(w, "DBGridEh3")->footerText("罚款金额"), QString("2.00"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh2")->footerText("读者编号"), QString("合计"));
        QVERIFY(!child<ListGrid>(w, "DBGridEh2")->isColumnVisible("书籍名称"));
        QVERIFY(child<ListGrid>(w, "DBGridEh2")->isColumnVisible("读者姓名"));
        QVERIFY(!child<ListGrid>(w, "DBGridEh1")->isColumnVisible("内容简介"));
        QVERIFY(child<ListGrid>(w, "DBGridEh1")->isColumnVisible("备注信息"));

        // One read of the tab shown per row the list settles on; the other tab holds no rows of
        // another book.
        QSignalSpy reads(history, &DataSet::opened);
        child<DataSet>(w, "ADOQuery1")->next();
        QVERIFY(!cover->isVisibleTo(&w));
        QTRY_COMPARE(history->recordCount(), 0);
        QVERIFY(!borrowers->isActive());
        child<DataSet>(w, "ADOQuery1")->first();
        QTRY_COMPARE(history->recordCount(), 2);
        QTest::qWait(20);
        QCOMPARE(reads.count(), 2);
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(0);
        QCOMPARE(borrowers->recordCount(), 1);
        child<DataSet>(w, "ADOQuery1")->edit();
        QVERIFY(!child<DataSet>(w, "ADOQuery4")->isActive());
        QVERIFY(!child<DataSet>(w, "ADOQuery5")->isActive());
        QVERIFY(!cover->isVisibleTo(&w));
        child<DataSet>(w, "ADOQuery1")->cancel();
        QVERIFY(cover->isVisibleTo(&w));
    }

    // Row colours: odd record numbers in the full mode, lent books in both.
    void rowTints() {
        using booklist::Mode;
        using booklist::Tint;
        struct Case {
            int recNo;
            Mode mode;
            QString state;
            QVariant left;
            Tint tint;
        };
        const Case cases[] = {
            {1, Mode::Full, "在馆", 1, Tint::Odd},
            {2, Mode::Full, "在馆", 1, Tint::None},
            {1, Mode::CountsOnly, "在馆", 1, Tint::None},
            {2, Mode::Full, "借出", 1, Tint::Lent},
            {1, Mode::Full, "在馆", 0, Tint::Lent},
            {2, Mode::CountsOnly, "在馆", 0, Tint::Lent},
            {2, Mode::Full, "在馆", QVariant(), Tint::None},  // no counter is not 0
        };
        for (const Case& c : cases)
            QVERIFY2(booklist::rowTint(c.recNo, c.mode, c.state, c.left) == c.tint, qPrintable(QString::number(c.recNo) + c.state));
        QCOMPARE(booklist::modeOf("52716"), Mode::Full);
        QCOMPARE(booklist::modeOf("abc"), Mode::Full);
        QCOMPARE(booklist::modeOf("0"), Mode::CountsOnly);
        QCOMPARE(booklist::groupedYuan(Money::fromCents(123456789)), QString("￥ 1,234,567.89"));
        QCOMPARE(booklist::groupedYuan(Money::fromCents(-5)), QString("￥ -0.05"));
    }

    // The painted rows follow their books through a page step and a title click: a lent book
    // is red wherever it lands, the odd record numbers of the other books are tinted.
    void paintedTintsFollowPagesAndSorts() {
        TestHome home;
        home.createDm();
        for (int i = 1; i <= 4; ++i) add({QString::asprintf("B%03d", i), QStringLiteral("书名%1").arg(i), "I247", i == 3 ? "借出" : "在馆"});
        setPageSize(2);
        Tfrmbook w;
        w.resize(1000, 700);
        w.show();
        auto* grid = child<ListGrid>(w, "DBGridEh1");
        auto tints = [&] {
            grid->setCurrentIndex({});
            grid->clearSelection();
            const QImage shot = grid->viewport()->grab().toImage();
            const int x = grid->columnViewportPosition(grid->dataModel()->columnOf("书籍编号")) + 3;
            QList<QColor> out;
            for (int r = 0; r < grid->model()->rowCount(); ++r) out << shot.pixelColor(x, grid->rowViewportPosition(r) + 3);
            return out;
        };
        const QColor odd = booklist::tintColour(booklist::Tint::Odd), lent = booklist::tintColour(booklist::Tint::Lent), none(Qt::white);
        QCOMPARE(tints(), (QList<QColor>{odd, none}));
        w.nextPage();
        QCOMPARE(numbersShown(w), (QStringList{"B003", "B004"}));
        QCOMPARE(tints(), (QList<QColor>{lent, none}));
        grid->titleClick("书籍编号");
        grid->titleClick("书籍编号");  // descending
        QCOMPARE(numbersShown(w), (QStringList{"B004", "B003"}));
        QCOMPARE(tints(), (QList<QColor>{odd, lent}));
    }

    // 添加新书 and 修改资料 open the entry window on the list's query: a save refreshes the
    // list (statistics and page 1), a cancel leaves the page as it was; an edit stays on its
    // row in the full mode and lists again in the counts-only mode, where the entry window
    // still gets every column.
    void entryWindowFromTheList() {
        TestHome home;
        home.createDm();
        addBooks(25);
        setPageSize(10);
        app::settings().valuesForTest().Auto = 0;
        Tfrmbook w;
        w.show();
        child<QPushButton>(w, "Button3")->click();
        QCOMPARE(label(w, "Label15"), QString("2/3"));

        struct Seen {
            QString caption;
            bool allColumns = false;
        };
        QList<Seen> seen;
        // The entry window's work: type a number and a title (or only a title when editing), save, close.
        auto entry = [&](const QString& number, const QString& title) {
            return [&seen, number, title](QDialog* d) {
                auto* f = qobject_cast<TfrmAddBook*>(d);
                QVERIFY(f);
                seen << Seen{f->windowTitle(), f->dataSet()->hasField("bookimage")};
                if (!number.isEmpty()) typeInto(*f, "DBEdit1", number);
                typeInto(*f, "DBEdit2", title);
                child<QPushButton>(*f, "BitBtn1")->click();
                if (f->isVisible()) f->reject();
            };
        };
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner(entry("N001", "新书一")));
        child<QToolButton>(w, "SpeedButton14")->click();
        QCOMPARE(seen.value(0).caption, QString("添加新书籍资料"));
        QVERIFY(seen.value(0).allColumns);
        QCOMPARE(w.TotalRows(), 26);
        QCOMPARE(label(w, "Label4"), QString("26"));
        QCOMPARE(label(w, "Label15"), QString("1/3"));
        QCOMPARE(db().scalar("select [书籍名称] from [书籍资料] where [书籍编号]='N001'").toString(), QString("新书一"));

        // Cancelled at once: nothing stored, the page shown stays.
        child<QPushButton>(w, "Button3")->click();
        registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) { d->reject(); }));
        child<QToolButton>(w, "SpeedButton14")->click();
        QCOMPARE(w.TotalRows(), 26);
        QCOMPARE(label(w, "Label15"), QString("2/3"));
        QCOMPARE(numbersShown(w).value(0), QString("B011"));
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->isEditing());

        // Edit in the full mode: the row changes in place, on its page.
        child<DataSet>(w, "ADOQuery1")->moveTo(2);
        registry::set<windows::ModalRunner>(windows::modalRunner(entry({}, "改过的书名")));
        child<QToolButton>(w, "SpeedButton15")->click();
        QCOMPARE(seen.last().caption, QString("修改书籍资料"));
        QCOMPARE(home.messages.last(), QString("书籍资料保存成功！"));
        QCOMPARE(label(w, "Label15"), QString("2/3"));
        QCOMPARE(child<DataSet>(w, "ADOQuery1")->text("书籍名称"), QString("改过的书名"));
        QCOMPARE(db().scalar("select [书籍名称] from [书籍资料] where [书籍编号]='B013'").toString(), QString("改过的书名"));

        // Counts-only mode: the edited book is read with every column, then the list starts again.
        app::settings().valuesForTest().StatisticsMode = "0";
        registry::set<windows::ModalRunner>(previous);
        w.FormShow();
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->hasField("bookimage"));
        child<DataSet>(w, "ADOQuery1")->moveTo(1);
        registry::set<windows::ModalRunner>(windows::modalRunner(entry({}, "再改一次")));
        child<QToolButton>(w, "SpeedButton15")->click();
        QVERIFY(seen.last().allColumns);
        QCOMPARE(db().scalar("select [书籍名称] from [书籍资料] where [书籍编号]='B002'").toString(), QString("再改一次"));
        QCOMPARE(label(w, "Label15"), QString("1/3"));
        QCOMPARE(label(w, "Label2"), QString("26"));
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->hasField("bookimage"));
        registry::set<windows::ModalRunner>(previous);
        app::settings().valuesForTest().StatisticsMode = "52716";
        windows::destroyAll();
    }

    // While shown, the list reads its current page again when books it shows are changed or
    // removed elsewhere, or a book is added, and stays on its page and its current book; a
    // change of books it does not show reads nothing, nor does any change while it is hidden.
    void followsChangedBooks() {
        TestHome home;
        home.createDm();
        addBooks(25);
        setPageSize(10);
        app::settings().valuesForTest().Auto = 0;
        catalogue::registerEntries();
        Tfrmbook w;
        w.show();
        DataSet* page = child<DataSet>(w, "ADOQuery1");
        child<QPushButton>(w, "Button3")->click();
        QVERIFY(page->locate("书籍编号", "B013"));
        QSignalSpy reads(page, &DataSet::opened);
        auto retitle = [](const QString& number, const QString& title) {
            DataSet book(&db());
            book.openRecord("书籍资料", bookId(number));
            book.setValue("书籍名称", title);
            book.post();
        };

        retitle("B013", "改过的书名");
        QVERIFY(reads.count() > 0);
        QCOMPARE(page->text("书籍编号"), QString("B013"));
        QCOMPARE(page->text("书籍名称"), QString("改过的书名"));
        QCOMPARE(label(w, "Label15"), QString("2/3"));

        reads.clear();
        retitle("B001", "别页的书");
        QCOMPARE(reads.count(), 0);

        withdrawalstore::withdraw(db(), int(bookId("B015")), {Day::today(), "破损", {}, "admin"});
        QCOMPARE(numbersShown(w),
                 (QStringList{"B011", "B012", "B013", "B014", "B016", "B017", "B018", "B019", "B020", "B021"}));
        QCOMPARE(page->text("书籍编号"), QString("B013"));

        // 新增书籍 (F7) while the list is open: the new book shows on the last page.
        child<QPushButton>(w, "Button4")->click();
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
            if (auto* f = qobject_cast<TfrmAddBook*>(d)) {
                typeInto(*f, "DBEdit1", "N001");
                typeInto(*f, "DBEdit2", "新书");
                child<QPushButton>(*f, "BitBtn1")->click();
            }
            d->reject();
        }));
        QVERIFY(entries::open("actAddBook"));
        registry::set<windows::ModalRunner>(previous);
        QCOMPARE(numbersShown(w).last(), QString("N001"));

        w.hide();
        reads.clear();
        retitle("B021", "藏起来时改的");
        QCOMPARE(reads.count(), 0);
        windows::destroyAll();
    }

    // A statement the operator types in 高级操作 (执行SQL) is followed like any other change:
    // a book replaced by it shows its new title in the open list.
    void followsTypedStatement() {
        TestHome home;
        home.createDm();
        addBooks(3);
        app::session().logIn("admin", Rights::all());
        catalogue::registerEntries();
        Tfrmbook w;
        w.show();
        DataSet* page = child<DataSet>(w, "ADOQuery1");
        QVERIFY(page->locate("书籍编号", "B002"));
        whileOpen<TfrmClearAll>([&](TfrmClearAll* sqlWindow) {
            child<QPlainTextEdit>(*sqlWindow, "memo1")
                ->setPlainText(QString("replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (%1,'B002','换过的书名')").arg(bookId("B002")));
            registry::set<windows::ModalRunner>(windows::modalRunner([](QDialog* d) {
                auto* box = qobject_cast<QInputDialog*>(d);
                box->setTextValue("52716");
                box->accept();
            }));
            child<QPushButton>(*sqlWindow, "BitBtn8")->click();
        });
        QCOMPARE(home.messages.last(), QString("操作成功！"));
        QVERIFY(page->locate("书籍编号", "B002"));
        QCOMPARE(page->text("书籍名称"), QString("换过的书名"));
        windows::destroyAll();
    }

    // 书籍资料管理 and 新增书籍 are the catalogue's entries; 新增书籍 opens the entry window on a
    // new book of its own with its presets, and the list's rows are left alone.
    void mainWindowEntries() {
        TestHome home;
        home.createDm();
        addBooks(2);
        catalogue::registerEntries();
        QVERIFY(entries::has("actBookMan"));
        QVERIFY(entries::has("actAddBook"));
        QStringList opened;
        auto previous = registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            opened << d->windowTitle();
            d->reject();
        }));
        QVERIFY(entries::open("actBookMan"));
        QCOMPARE(opened, QStringList{"书籍资料管理"});
        auto* w = windows::existing<Tfrmbook>();
        QVERIFY(w);
        QCOMPARE(w->TotalRows(), 2);

        DataSet::State stateAtEntry = DataSet::State::Inactive;
        QString tableAtEntry, captionAtEntry, stateText;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            if (auto* f = qobject_cast<TfrmAddBook*>(d)) {
                stateAtEntry = f->dataSet()->state();
                tableAtEntry = f->dataSet()->table();
                captionAtEntry = f->windowTitle();
                stateText = f->dataSet()->text("在馆状态");
            }
            d->reject();
        }));
        QVERIFY(entries::open("actAddBook"));
        registry::set<windows::ModalRunner>(previous);
        QCOMPARE(stateAtEntry, DataSet::State::Insert);
        QCOMPARE(tableAtEntry, QString("书籍资料"));
        QCOMPARE(captionAtEntry, QString("添加新书籍资料"));
        QCOMPARE(stateText, QString("在馆"));
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->state(), DataSet::State::Browse);
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 2);
        windows::destroyAll();
    }
};

QTEST_MAIN(TestBookList)
#include "test_booklist.moc"
