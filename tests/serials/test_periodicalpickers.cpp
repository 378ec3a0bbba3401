/*
 * Drives two periodical pickers through their widgets: the issue picker over the library's own
 * issues, and the reference search over a separate SQLite file holding a masterdbqk table. Helpers
 * fill the named boxes and press Return, so the windows run their searches as a user would. The
 * checks read the windows' data sets, their public result fields and the messages the fixture
 * records. Each slot builds its own Library, and cleanup clears the modal runner and destroys
 * every window so nothing carries into the next slot.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "PeriodicalFixture.h"
#include "core/DataSet.h"
#include "core/Registry.h"
#include "serials/windows/findlhbQikanDlg.h"
#include "serials/windows/selqikanldDlg.h"
#include "shell/ListGrid.h"
#include "shell/Windows.h"
#include "support/FindChild.h"

using namespace fixture;

namespace {

// Collects 期刊编号 in row order, so comparisons also check the order in which the picker sorts its
// rows.
QStringList numbers(DataSet* ds) {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r) out << ds->valueAt(r, ds->fieldIndex("期刊编号")).toString();
    return out;
}

// Both combo boxes are set before the text, because pressing Return in Edit1 searches with
// whatever column and operator are selected at that moment.
void search(TfrmSelQikanLd& w, const QString& column, const QString& op, const QString& value) {
    child<QComboBox>(w, "ComboBox1")->setCurrentText(column);
    child<QComboBox>(w, "ComboBox2")->setCurrentText(op);
    auto* e = child<QLineEdit>(w, "Edit1");
    e->setText(value);
    QTest::keyClick(e, Qt::Key_Return);
}

// A stand-in of the reference catalogue: masterdbqk in a file of its own.
struct Reference {
    QTemporaryDir dir;
    Connection c{QStringLiteral("reference-test")};
    // Each Reference gets its own temporary directory, so the database file is deleted when the
    // test ends.
    Reference() {
        c.openSqlite(dir.filePath("masternew.db"));
        c.exec("create table [masterdbqk] ([ISSN] text,[期刊名称] text,[拼音] text,[统一刊号] text,[主编信息] text,[期刊价格] real,"
               "[中图分类] text,[分类名称] text,[出版社名] text,[出版地点] text,[期刊刊期] text,[所属语种] text,[期刊开本] text,"
               "[订购号] text,[地址] text,[内容附注] text)");
    }
    // Every row shares the same 拼音 'PY', which lets a 拼音 search hit all of them (three in
    // referenceSearch).
    void add(const QString& issn, const QString& title, const QVariant& price, const QString& unified = {}) {
        c.exec("insert into [masterdbqk] ([ISSN],[期刊名称],[拼音],[统一刊号],[主编信息],[期刊价格],[中图分类],[分类名称],[出版社名],"
               "[出版地点],[期刊刊期],[所属语种],[期刊开本],[订购号],[地址]) values (?,?,'PY',?,'主编',?,'G2','信息与传播',"
               "'出版社','北京','月刊','中文','16开','2-345','北京市某路1号')",
               {issn, title, unified.isEmpty() ? QVariant(QString()) : QVariant(unified), price});
    }
};

// A criterion is ticked only if it is unticked, because click() toggles and would otherwise turn a
// ticked box off.
void runSearch(TfrmFindLhbQikan& w, int criterion, const QString& text, bool fuzzy) {
    auto* box = child<QCheckBox>(w, QString("CheckBox%1").arg(criterion).toUtf8().constData());
    if (!box->isChecked()) box->click();
    child<QCheckBox>(w, "CheckBox5")->setChecked(fuzzy);
    auto* e = child<QLineEdit>(w, QString("Edit%1").arg(criterion).toUtf8().constData());
    e->setText(text);
    QTest::keyClick(e, Qt::Key_Return);
}

}  // namespace

class TestPeriodicalPickers : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        registry::set<windows::ModalRunner>(nullptr);
        windows::destroyAll();
    }

    // The picker opens on the first 1000 issues by number, 模糊匹配 on 期刊编号; a blank value
    // searches nothing; values are bound as typed (trimmed), so a quote is searched as such.
    void pickerSearches() {
        Library lib;
        {
            Transaction tx(db());
            // Inserted in descending order, so P0001 coming first shows that the picker sorts by
            // number and not by insertion order.
            for (int i = 1005; i >= 1; --i) add({QString::asprintf("P%04d", i), i % 2 ? "读者" : "O'Reilly"});
            tx.commit();
        }
        TfrmSelQikanLd w;
        w.show();
        // 1005 rows exist but only kFirstRows are loaded when the window opens.
        QCOMPARE(w.dataSet()->recordCount(), TfrmSelQikanLd::kFirstRows);
        QCOMPARE(numbers(w.dataSet()).first(), QString("P0001"));
        QCOMPARE(child<QComboBox>(w, "ComboBox1")->currentText(), QString("期刊编号"));
        QCOMPARE(child<QComboBox>(w, "ComboBox2")->currentText(), QString("模糊匹配"));

        search(w, "期刊编号", "模糊匹配", "   ");
        QCOMPARE(w.dataSet()->recordCount(), TfrmSelQikanLd::kFirstRows);
        // Odd i gives 读者 and even i gives O'Reilly: the 502 even numbers from 1 to 1005 match once
        // the blanks are trimmed, and the 503 odd ones match under <>.
        search(w, "期刊名称", "=", " O'Reilly ");
        QCOMPARE(w.dataSet()->recordCount(), 502);
        search(w, "期刊名称", "<>", "O'Reilly");
        QCOMPARE(w.dataSet()->recordCount(), 503);  // not limited to 1000 either way
        search(w, "期刊编号", "模糊匹配", "100");
        // Only these seven numbers between P0001 and P1005 contain "100"; P0010 does not.
        QCOMPARE(numbers(w.dataSet()), (QStringList{"P0100", "P1000", "P1001", "P1002", "P1003", "P1004", "P1005"}));
        QVERIFY(lib.home.messages.shown.isEmpty());

        // Return in the list chooses; on an empty list nothing is chosen and the window stays.
        QTest::keyClick(child<ListGrid>(w, "DBGridEh1"), Qt::Key_Return);
        // Return takes the grid's current row, the first of the fuzzy result.
        QVERIFY(w.Ok);
        QCOMPARE(w.QikanNumber, QString("P0100"));
        w.show();
        search(w, "期刊编号", "=", "none");
        // The list is empty here, so choosing leaves Ok false and keeps the window open.
        w.SpeedButton1Click();
        QVERIFY(!w.Ok);
        QVERIFY(w.isVisible());
    }

    // The reference search: one criterion at a time, equality or a part, the text as typed;
    // no criterion repeats the last search, and before any search nothing runs.
    void referenceSearch() {
        Library lib;
        Reference ref;
        ref.add("1234-5678", "读者", 6.5);
        ref.add("X1234-5678Y", "读者·原创版", 8.0);
        ref.add("9999-0000", "O'Reilly 季刊", 12.0, "CN11-1234");
        TfrmFindLhbQikan w;
        w.setConnection(&ref.c);
        w.show();
        QVERIFY(child<QCheckBox>(w, "CheckBox1")->isChecked());
        // The window opens with CheckBox1 ticked, so one click leaves no criterion ticked.
        child<QCheckBox>(w, "CheckBox1")->click();  // no criterion, no search yet
        w.BitBtn1Click();
        QVERIFY(lib.home.messages.shown.isEmpty());

        struct Case {
            int criterion;
            QString text;
            bool fuzzy;
            int hits;
        };
        // Fuzzy "1234-5678" also matches X1234-5678Y, giving 2 hits; with the leading blank kept,
        // the exact search finds nothing.
        const Case cases[] = {
            {1, "1234-5678", false, 1},
            {1, "1234-5678", true, 2},
            {1, " 1234-5678", false, 0},  // searched with its blank
            {3, "O'Reilly", true, 1},
            {4, "CN11-1234", false, 1},
            {2, "PY", false, 3},
        };
        for (const Case& c : cases) {
            // Clearing first means each case must show exactly one count message of its own.
            lib.home.messages.clear();
            runSearch(w, c.criterion, c.text, c.fuzzy);
            QCOMPARE(w.hits()->recordCount(), c.hits);
            QCOMPARE(lib.home.messages.texts(), QStringList{QString("共找到 %1 条期刊！").arg(c.hits)});
        }
        // Ticking one criterion unticks the others, so after the loop only CheckBox2 remains
        // ticked.
        int ticked = 0;
        for (int i = 1; i <= 4; ++i) ticked += child<QCheckBox>(w, QString("CheckBox%1").arg(i).toUtf8().constData())->isChecked();
        QCOMPARE(ticked, 1);
        child<QCheckBox>(w, "CheckBox2")->click();  // unticked: none
        w.BitBtn1Click();
        // With no criterion ticked, the last search (拼音 = PY, three hits) runs again.
        QCOMPARE(w.hits()->recordCount(), 3);
        QCOMPARE(lib.home.messages.last(), QString("共找到 3 条期刊！"));
    }

    // A hit overwrites the 14 columns of the edited issue, empty values included, and leaves
    // its number, counts and 入库时间; a hit one column refuses changes nothing.
    void referenceCopy() {
        Library lib;
        Reference ref;
        ref.add("1234-5678", "读者", 6.5);
        // This price literal is beyond the range of a double, so its row is the hit the copy
        // refuses.
        ref.c.exec("insert into [masterdbqk] ([ISSN],[期刊名称],[期刊价格]) values ('0000-0000','坏价格',1e999)");
        DataSet issue(&db());
        issue.openEmpty("期刊资料");
        issue.append();
        issue.setValue("期刊编号", "QK1");
        issue.setValue("馆藏总量", 3);
        issue.setValue("入库时间", "2024-05-06");
        issue.setValue("统一刊号", "旧的");
        issue.setValue("期刊名称", "旧名");
        TfrmFindLhbQikan w;
        w.setConnection(&ref.c);
        w.setTarget(&issue);
        w.show();
        runSearch(w, 3, "坏价格", false);
        // The refused copy keeps the window open and leaves the old values in place.
        w.BitBtn3Click();
        QVERIFY(w.isVisible());
        QCOMPARE(issue.text("期刊名称"), QString("旧名"));
        QCOMPARE(issue.text("统一刊号"), QString("旧的"));

        runSearch(w, 1, "1234-5678", false);
        QTest::keyClick(child<ListGrid>(w, "DBGridEh1"), Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(issue.text("期刊名称"), QString("读者"));
        QCOMPARE(issue.text("标准ISSN"), QString("1234-5678"));
        QCOMPARE(issue.text("期刊价格"), QString("6.50"));
        QCOMPARE(issue.text("地址"), QString("北京市某路1号"));
        QCOMPARE(issue.text("订购号"), QString("2-345"));
        // The hit's 统一刊号 is empty, and it still replaces the old value "旧的".
        QCOMPARE(issue.text("统一刊号"), QString());  // the hit's empty value
        QCOMPARE(issue.text("期刊编号"), QString("QK1"));
        QCOMPARE(issue.integer("馆藏总量"), 3);
        QCOMPARE(issue.text("入库时间"), QString("2024-05-06"));
    }
};

QTEST_MAIN(TestPeriodicalPickers)
#include "test_periodicalpickers.moc"
