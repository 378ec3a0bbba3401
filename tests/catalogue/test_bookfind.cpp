#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "catalogue/CatalogueEntries.h"
#include "catalogue/storage/WithdrawalStore.h"
#include "catalogue/windows/bookFindDlg.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/GridLayouts.h"
#include "core/Registry.h"
#include "shell/Entries.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

void add(const QString& number, const QString& title, const QString& cls, const QString& day) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类],[入库时间],[标准ISBN]) values (?,?,?,?,?)",
              {number, title, cls, day, "978-" + number});
}

QStringList shown(Tfrmbookfind& w) {
    QStringList out;
    const DataSet* ds = child<DataSet>(w, "ADOQuery1");
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("书籍编号")).toString();
    return out;
}

void search(Tfrmbookfind& w, const char* radio, const QString& text, bool fuzzy) {
    child<QRadioButton>(w, radio)->setChecked(true);
    child<QCheckBox>(w, "CheckBox1")->setChecked(fuzzy);
    child<QLineEdit>(w, "Edit1")->setText(text);
    QTest::keyClick(child<QLineEdit>(w, "Edit1"), Qt::Key_Return);
}

}  // namespace

class TestBookFind : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // Empty until asked; the search, the tree and 显示全部 read whole results; nothing marked.
    void searchesReadOnly() {
        TestHome home;
        home.createDm();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        add("F2", "数据'结构", "TP311", "2020-01-01");
        add("F1", "编译--原理", "TP3", today);
        add("F3", "红楼梦", "I242", today);
        Tfrmbookfind w;
        w.show();
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->isActive() || child<DataSet>(w, "ADOQuery1")->isEmpty());

        child<QToolButton>(w, "SpeedButton21")->click();
        QCOMPARE(shown(w), (QStringList{"F1", "F2", "F3"}));
        QVERIFY(!child<DataSet>(w, "ADOQuery1")->hasField("bookimage"));  // the cover is never shown here

        search(w, "RadioButton1", "   ", true);
        QCOMPARE(home.messages.texts(), QStringList{"请输入查询内容！"});
        search(w, "RadioButton3", "'结构", true);
        QCOMPARE(shown(w), QStringList{"F2"});
        search(w, "RadioButton3", "--", true);
        QCOMPARE(shown(w), QStringList{"F1"});
        search(w, "RadioButton1", "F3 ", false);  // the number as typed: the blank counts
        QCOMPARE(shown(w), QStringList{});
        search(w, "RadioButton4", " 978-F3 ", false);  // an ISBN is trimmed
        QCOMPARE(shown(w), QStringList{"F3"});
        QCOMPARE(db().scalar("select count(*) from [书籍选中]").toInt(), 0);

        for (QTreeWidgetItemIterator it(child<QTreeWidget>(w, "TreeView1")); *it; ++it)
            if ((*it)->text(0).startsWith("T*")) w.TreeView1Click(*it);
        QCOMPARE(shown(w).size(), 2);  // TP3 and TP311 under T
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->isColumnVisible("内容简介"), true);
        QVERIFY(!child<ListGrid>(w, "DBGridEh1")->visibleFields().contains("选中"));
    }

    // While shown, the result is read again when a book it holds changes or a book is added
    // (a new one may belong to it); a change of a book it does not hold reads nothing.
    void followsChangedBooks() {
        TestHome home;
        home.createDm();
        add("C1", "红楼梦", "I242", "2020-01-01");
        add("C2", "水浒传", "I242", "2020-01-01");
        add("C3", "编译原理", "TP3", "2020-01-01");
        Tfrmbookfind w;
        w.show();
        search(w, "RadioButton3", "传", true);
        QCOMPARE(shown(w), QStringList{"C2"});
        DataSet* result = child<DataSet>(w, "ADOQuery1");
        QSignalSpy reads(result, &DataSet::opened);
        auto retitle = [](const QString& number, const QString& title) {
            DataSet book(&db());
            book.openTable("书籍资料", "[书籍编号]=?", {number});
            book.setValue("书籍名称", title);
            book.post();
        };
        retitle("C3", "编译原理第二版");
        QCOMPARE(reads.count(), 0);
        retitle("C2", "水浒传（全本）");
        QCOMPARE(result->text("书籍名称"), QString("水浒传（全本）"));
        // Withdrawn, the book leaves the result; put back on the shelf (a new row), it returns.
        const int id = db().scalar("select [ID] from [书籍资料] where [书籍编号]='C2'").toInt();
        const int registered = withdrawalstore::withdraw(db(), id, {Day(2026, 1, 1), "破损", {}, "admin"});
        QCOMPARE(shown(w), QStringList{});
        withdrawalstore::restore(db(), registered, Day::today(), 1);
        QCOMPARE(shown(w), QStringList{"C2"});
    }

    // database/bookfind.txt applies once the first result gives the grid its columns, and
    // moves to its working name; the chooser saves there.
    void layoutFile() {
        TestHome home;
        home.createDm();
        add("L1", "书", "A", "2020-01-01");
        QVERIFY(gridlayouts::write(gridlayouts::layoutFile("bookfind"), {{"书籍编号", {}, true, 77}, {"作者信息", {}, false, 50}}));
        Tfrmbookfind w;
        w.show();
        child<QToolButton>(w, "SpeedButton21")->click();
        QVERIFY(!child<ListGrid>(w, "DBGridEh1")->isColumnVisible("作者信息"));
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->fieldWidth("书籍编号"), 77);
        QCOMPARE(child<ListGrid>(w, "DBGridEh1")->fieldWidth("书籍名称"), 200);
        QVERIFY(!QFile::exists(gridlayouts::layoutFile("bookfind")));
        QVERIFY(QFile::exists(gridlayouts::workingFile("bookfind")));
    }

    // The main window's entries: the query window empty, today's additions with their date in
    // the caption (also when there are none).
    void entries() {
        TestHome home;
        home.createDm();
        catalogue::registerEntries();
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        QString caption;
        QStringList rows;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* w = qobject_cast<Tfrmbookfind*>(d);
            QVERIFY(w);
            caption = w->windowTitle();
            rows = shown(*w);
        }));
        QVERIFY(entries::open("actTodayBooks"));
        QCOMPARE(caption, "【" + today + "】 入库书籍");
        QCOMPARE(rows, QStringList{});
        add("T2", "书", "A", today);
        add("T1", "书", "A", "2001-01-01");
        QVERIFY(entries::open("actTodayBooks"));
        QCOMPARE(rows, QStringList{"T2"});
        QVERIFY(entries::open("actBookFind"));
        QCOMPARE(caption, QString("书籍资料查询"));
    }
};

QTEST_MAIN(TestBookFind)
#include "test_bookfind.moc"
