/*
 * Tests the pre-catalogue window TfrmbookYb on a fresh database per test: the class tree,
 * searching, marking, deleting, ISBN conversion and adding. Each test seeds four [书籍预编] rows
 * through openWithRows, then drives the window through its methods or its named child widgets and
 * checks the ADOQuery1 dataset, the table itself, or home.messages, whose queued answers decide
 * each confirmation.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "catalogue/windows/bookYbDlg.h"
#include "core/DataSet.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }
int count(const QString& sql) { return db().scalar(sql).toInt(); }

// marked is written to [选中]: 1 makes the row count as marked, the default 0 leaves it unmarked.
void addRow(const QString& isbn, const QString& title, const QString& cls, int marked = 0) {
    db().exec("insert into [书籍预编] ([标准ISBN],[书籍名称],[中图分类],[选中]) values (?,?,?,?)", {isbn, title, cls, marked});
}

// Four records of three classes, one marked.
TfrmbookYb* openWithRows() {
    addRow("7-5063-3484-4", "平凡的世界", "I247", 1);
    addRow("9787111111115", "红楼梦", "I242");
    addRow("", "史记", "K204");
    addRow("978-7-02-000220-7", "平凡的人", "I247");
    // Adds class I24 (小说) under the class numbered I; without such a row the select yields
    // nothing, no node is added and the I24 tree search below fails.
    db().exec("insert into [图书类型] ([分类号],[分类名称],[父号]) select 'I24','小说',[ID] from [图书类型] where [分类号]='I'");
    auto* w = windows::instance<TfrmbookYb>();
    w->show();
    return w;
}

// Walks every item, nested ones included, and returns the first whose first column starts with
// prefix, or nullptr.
QTreeWidgetItem* findNode(QTreeWidget* t, const QString& prefix) {
    for (QTreeWidgetItemIterator it(t); *it; ++it)
        if ((*it)->text(0).startsWith(prefix)) return *it;
    return nullptr;
}

}  // namespace

class TestPreCatalogue : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so no window is carried into the next test with its own fresh
    // database.
    void cleanup() { windows::destroyAll(); }

    // The list, the class tree and the search with and without 模糊查询, by ISBN and by title.
    void listsTreeAndSearch() {
        TestHome home;
        home.createDm();
        auto* w = openWithRows();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 4);
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->text("书籍名称"), QString("史记"));  // ordered by ISBN, empty first

        // Clicking I24 keeps the I247 and I242 rows and drops K204, leaving 3; 全部图书 brings all
        // four back.
        QTreeWidgetItem* node = findNode(child<QTreeWidget>(*w, "TreeView1"), "I24*");
        QVERIFY(node);
        w->treeClick(node);
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 3);
        w->treeClick(findNode(child<QTreeWidget>(*w, "TreeView1"), "全部图书"));
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 4);

        struct Case {
            bool byIsbn, fuzzy;
            const char* text;
            int rows;
        };
        // With 模糊查询 the text may appear anywhere: 7- is in 7-5063-3484-4 and 978-7-02-000220-7 but
        // not in 9787111111115, so 2 rows; without it only an exact match counts, so 7- and 平凡
        // find nothing.
        const Case cases[] = {{true, true, "7-", 2}, {true, false, "7-", 0}, {true, false, "9787111111115", 1},
                              {false, true, "平凡", 2}, {false, false, "平凡", 0}, {false, false, "红楼梦", 1}};
        for (const Case& c : cases) {
            (c.byIsbn ? child<QRadioButton>(*w, "RadioButton1") : child<QRadioButton>(*w, "RadioButton2"))->setChecked(true);
            child<QCheckBox>(*w, "CheckBox1")->setChecked(c.fuzzy);
            child<QLineEdit>(*w, "Edit1")->setText(c.text);
            QTest::keyClick(child<QLineEdit>(*w, "Edit1"), Qt::Key_Return);
            QVERIFY2(child<DataSet>(*w, "ADOQuery1")->recordCount() == c.rows, c.text);
        }
        child<QLineEdit>(*w, "Edit1")->setText("  ");
        w->search();
        QCOMPARE(home.messages.last(), QString("请输入查询内容！"));
    }

    // Marks, deleting with its questions, and the 13-digit conversion of hyphenated ISBNs only.
    void marksDeletesAndIsbns() {
        TestHome home;
        home.createDm();
        auto* w = openWithRows();
        w->showMarked();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->recordCount(), 1);
        w->markAll();
        QCOMPARE(count("select count(*) from [书籍预编] where [选中]=1"), 4);
        w->unmarkAll();
        QCOMPARE(count("select count(*) from [书籍预编] where [选中]=1"), 0);

        // A single false answer refuses the question, so all four rows stay.
        home.messages.answers = {false};
        w->deleteClick();
        QCOMPARE(home.messages.last(), QString("是否确定删除？"));
        QVERIFY(home.messages.shown.last().okCancel && home.messages.shown.last().warningIcon);
        QCOMPARE(count("select count(*) from [书籍预编]"), 4);

        db().exec("update [书籍预编] set [选中]=1 where [书籍名称] like '平凡%'");
        // true then false accepts the first question and refuses the second, so nothing goes; the
        // next call, with no answers queued, deletes both 平凡 rows, leaving 红楼梦 and 史记.
        home.messages.answers = {true, false};
        w->deleteMarkedClick();
        QCOMPARE(home.messages.iconsAndTexts().mid(home.messages.shown.size() - 2),
                 (QStringList{"warning: 是否确定批量删除所选中的记录？", "information: 请再次确认是否批量删除所选中的记录？删除后将不能恢复！"}));
        QCOMPARE(count("select count(*) from [书籍预编]"), 4);
        w->deleteMarkedClick();
        QCOMPARE(count("select count(*) from [书籍预编]"), 2);

        // Only the hyphenated ISBN changes: 978 goes before its nine digits 750633484 and the
        // check digit is recomputed as 6, giving 9787506334846.
        addRow("7-5063-3484-4", "平凡的世界", "I247");
        w->isbnTo13();
        QCOMPARE(home.messages.last(), QString("是否确定执行【批量修改ISBN为13位】？"));
        const auto isbns = db().rows("select [书籍名称],[标准ISBN] from [书籍预编] order by [ID]");
        QCOMPARE(isbns[0][1].toString(), QString("9787111111115"));
        QCOMPARE(isbns[1][1].toString(), QString(""));
        QCOMPARE(isbns[2][1].toString(), QString("9787506334846"));

        // Nothing to delete: no question.
        db().exec("delete from [书籍预编]");
        w->showAll();
        home.messages.clear();
        w->deleteClick();
        w->deleteMarkedClick();
        QVERIFY(home.messages.texts().isEmpty());
    }

    // A new record is typed in the grid and saved; closing drops one not saved.
    void addAndSave() {
        TestHome home;
        home.createDm();
        auto* w = openWithRows();
        w->addClick();
        QCOMPARE(child<DataSet>(*w, "ADOQuery1")->state(), DataSet::State::Insert);
        child<DataSet>(*w, "ADOQuery1")->setValue("标准ISBN", "9787020002207");
        child<DataSet>(*w, "ADOQuery1")->setValue("书籍名称", "新书");
        w->saveClick();
        QCOMPARE(count("select count(*) from [书籍预编] where [书籍名称]='新书' and [选中]=0"), 1);
        // This second new row is never saved, so rejecting the window drops it and the table holds
        // the four seeded rows plus 新书.
        w->addClick();
        child<DataSet>(*w, "ADOQuery1")->setValue("书籍名称", "未存");
        w->reject();
        QCOMPARE(count("select count(*) from [书籍预编]"), 5);
    }
};

QTEST_MAIN(TestPreCatalogue)
#include "test_precatalogue.moc"
