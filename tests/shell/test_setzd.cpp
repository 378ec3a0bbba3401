/*
 * Tests the data dictionary window `TfrmSetZd` and the bulletin window `TfrmSetGongGao`, each
 * against a database made by `TestHome::createDm`. The tests work the windows through named child
 * widgets and public handlers (`nodeClicked`, `SpeedButton2Click`). They then read the results
 * back either through `values`, which fills a combo box the way drop-downs are filled, or through
 * direct SQL. Writes the database refuses are simulated with SQLite triggers that `raise(abort,
 * ...)`. `home.messages` records every message shown, and its `answers` queue supplies the replies
 * to confirmation questions.
 */
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "shell/DlgKit.h"
#include "shell/dmdal.h"
#include "shell/windows/SetGongGaoDlg.h"
#include "shell/windows/setzdDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

class TestSetZd : public QObject {
    Q_OBJECT

    static QTreeWidgetItem* node(TfrmSetZd& w, const QString& caption) {
        auto* tree = child<QTreeWidget>(w, "TreeView1");
        const auto found = tree->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // The open cell editor of the grid (closed ones are gone first).
    static QLineEdit* cellEditor(TfrmSetZd& w) {
        // Cell editors that were closed are removed only when deferred deletes run. Flushing them
        // first keeps `findChild` from returning a stale editor instead of the open one. `qFatal`
        // ends the whole test run if no editor is open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* editor = child<QTableView>(w, "DBGridEh1")->findChild<QLineEdit*>();
        if (!editor) qFatal("no cell editor");
        return editor;
    }
    // Adds a row with the 添加 button and types `value` into the grid's cell editor.
    static void typeNewRow(TfrmSetZd& w, const QString& value) {
        // The text can only be typed because clicking SpeedButton1 opens a cell editor on the new
        // row.
        child<QToolButton>(w, "SpeedButton1")->click();
        cellEditor(w)->setText(value);
    }
    static QStringList values(const char* dictionary) {
        // A throwaway combo box filled by the same `dlgkit` call the drop-downs use, so the list
        // shows what a user would be offered, in the combo's order.
        QComboBox combo;
        dlgkit::fillFromDictionary(&combo, app::session().connection(), QString::fromUtf8(dictionary));
        QStringList l;
        for (int i = 0; i < combo.count(); ++i) l << combo.itemText(i);
        return l;
    }

private slots:
    void treeFollowsTheInstitution() {
        TestHome home;
        home.createDm();
        TfrmSetZd w;
        w.show();
        auto* tree = child<QTreeWidget>(w, "TreeView1");
        QCOMPARE(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        QCOMPARE(root->text(0), QString("设置数据字典"));
        QStringList captions;
        for (int i = 0; i < root->childCount(); ++i) captions << root->child(i)->text(0);
        // The expected captions are the nine default children, in display order.
        QCOMPARE(captions, (QStringList{"馆藏地", "存放位置", "学生班级", "所属语种", "书籍开本", "印刷版面", "区域类型",
                                        "商品类型", "密级"}));
        QVERIFY(root->isExpanded());
        // The school classes are the table 单位部门.
        w.nodeClicked(node(w, "学生班级"));
        QCOMPARE(w.dictionary(), QString("单位部门"));
        typeNewRow(w, "三年二班");
        QVERIFY(w.SpeedButton2Click());
        QCOMPARE(values("单位部门"), QStringList{"三年二班"});
        // Clicking the root node, which has no table, closes the data set.
        w.nodeClicked(root);
        QVERIFY(!w.dataSet()->isActive());

        // With these two settings changed, hiding and showing the window must rebuild the tree;
        // the node is then captioned 单位部门 and 学生班级 is gone.
        app::settings().valuesForTest().SoftType = "单位";
        app::settings().valuesForTest().BranchGroupLabel = "单位部门";
        w.hide();
        w.show();
        QVERIFY(node(w, "单位部门"));
        QVERIFY(!node(w, "学生班级"));
    }

    void valuesReachTheDropDowns() {
        TestHome home;
        home.createDm();
        TfrmSetZd w;
        w.show();
        w.nodeClicked(node(w, "馆藏地"));
        typeNewRow(w, "三楼");
        QVERIFY(w.SpeedButton2Click());
        // Enter in the grid adds the next row.
        QTest::keyClick(child<QTableView>(w, "DBGridEh1"), Qt::Key_Return);
        QCOMPARE(w.dataSet()->state(), DataSet::State::Insert);
        cellEditor(w)->setText("二楼");
        // Switching to another dictionary saves the row being typed.
        w.nodeClicked(node(w, "存放位置"));
        QCOMPARE(w.dictionary(), QString("存放位置"));
        QCOMPARE(values("馆藏地"), (QStringList{"三楼", "二楼"}));
        QVERIFY(home.messages.shown.isEmpty());

        // Delete asks first.
        w.nodeClicked(node(w, "馆藏地"));
        // The first delete confirmation is answered No, so both rows survive. The expected list
        // shows that the second click removes 三楼 and leaves 二楼.
        home.messages.answers = {false};
        child<QToolButton>(w, "SpeedButton3")->click();
        QCOMPARE(home.messages.shown.last().caption, QString("删除确认"));
        QCOMPARE(home.messages.last(), QString("是否确定删除当前记录？"));
        QCOMPARE(values("馆藏地").size(), 2);
        child<QToolButton>(w, "SpeedButton3")->click();
        QCOMPARE(values("馆藏地"), QStringList{"二楼"});
    }

    void emptyRowIsRefused() {
        TestHome home;
        home.createDm();
        TfrmSetZd w;
        w.show();
        w.nodeClicked(node(w, "密级"));
        // A value of only spaces counts as empty and is refused with the empty-name message; the
        // row stays in editing.
        typeNewRow(w, "  ");
        QVERIFY(!w.SpeedButton2Click());
        QCOMPARE(home.messages.texts(), QStringList{"项目名称不能为空！"});
        QVERIFY(w.dataSet()->isEditing());
        // Closing drops it without a word.
        child<QToolButton>(w, "SpeedButton4")->click();
        QCOMPARE(home.messages.shown.size(), 1);
        QVERIFY(!w.isVisible());
        QCOMPARE(app::session().connection().scalar("select count(*) from [密级]").toInt(), 0);
    }

    // A row the database refuses when the librarian moves to another row is reported and
    // stays being edited.
    void refusedRowStays() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // The existing row gives the grid a row 0 to move to. The trigger is created after it, so
        // it blocks only later inserts.
        c.exec("insert into [存放位置] ([存放位置]) values ('A架')");
        c.exec("create trigger [no_more] before insert on [存放位置] begin select raise(abort, '只读'); end");
        TfrmSetZd w;
        w.show();
        w.nodeClicked(node(w, "存放位置"));
        typeNewRow(w, "B架");
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // Moving to row 0 makes the grid post the new row at index 1. The trigger refuses it, so
        // one error is shown, the data set stays in Insert and the cursor stays on row 1.
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        QCOMPARE(w.dataSet()->state(), DataSet::State::Insert);
        QCOMPARE(grid->currentIndex().row(), 1);
    }

    // A save the database refuses says why (not that the value is empty), and closing the
    // window does not drop the typed row without asking.
    void failedSaveSaysWhyAndKeepsTheRow() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        c.exec("create trigger [full] before insert on [馆藏地] begin select raise(abort, '磁盘已满'); end");
        TfrmSetZd w;
        w.show();
        w.nodeClicked(node(w, "馆藏地"));
        typeNewRow(w, "三楼");
        QVERIFY(!w.SpeedButton2Click());
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        // The error must carry the database's own reason; `QVERIFY2` prints the actual text if it
        // does not.
        QVERIFY2(home.messages.last().contains("磁盘已满"), qPrintable(home.messages.last()));
        QCOMPARE(w.dataSet()->state(), DataSet::State::Insert);
        QCOMPARE(w.dataSet()->text("馆藏地"), QString("三楼"));

        // Closing asks, with the reason; No keeps the window and the row.
        home.messages.clear();
        // The close question is answered No, so the window and the typed value 三楼 must both
        // remain.
        home.messages.answers = {false};
        child<QToolButton>(w, "SpeedButton4")->click();
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Question);
        QVERIFY(home.messages.last().contains("磁盘已满"));
        QVERIFY(w.isVisible());
        QCOMPARE(w.dataSet()->text("馆藏地"), QString("三楼"));
        // Once the cause is gone the row saves.
        c.exec("drop trigger [full]");
        QVERIFY(w.SpeedButton2Click());
        QCOMPARE(values("馆藏地"), QStringList{"三楼"});

        // Yes leaves without the row.
        c.exec("create trigger [full] before insert on [馆藏地] begin select raise(abort, '磁盘已满'); end");
        typeNewRow(w, "四楼");
        // Closing now meets the failed row again, and Yes closes without it, so only 三楼 is stored.
        home.messages.answers = {true};
        child<QToolButton>(w, "SpeedButton4")->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(values("馆藏地"), QStringList{"三楼"});
    }

    void bulletinBoard() {
        TestHome home;
        home.createDm();
        const Connection& c = app::session().connection();
        // Two bulletins with different dates. The window must open on the newer one, with its
        // fields read-only and BitBtn4 disabled until BitBtn1 is clicked.
        c.exec("insert into [公告栏] ([标题],[内容],[日期]) values ('旧公告','内容一','2020-01-01 08:00:00')");
        c.exec("insert into [公告栏] ([标题],[内容],[日期]) values ('较新公告','内容二','2021-01-01 08:00:00')");
        TfrmSetGongGao w;
        w.show();
        QCOMPARE(child<QLineEdit>(w, "DBEdit1")->text(), QString("较新公告"));
        QVERIFY(!child(w, "DBEdit1")->isEnabled());
        QVERIFY(!child(w, "BitBtn4")->isEnabled());

        child<QPushButton>(w, "BitBtn1")->click();
        QVERIFY(child(w, "DBMemo1")->isEnabled());
        child<QPushButton>(w, "BitBtn4")->click();
        QCOMPARE(home.messages.last(), QString("请输入标题！"));
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "closing");
        child<QPushButton>(w, "BitBtn4")->click();
        QCOMPARE(home.messages.last(), QString("请输入内容！"));
        QCOMPARE(w.focusWidget(), child(w, "DBMemo1"));
        QCOMPARE(c.scalar("select count(*) from [公告栏]").toInt(), 2);
        child<QPlainTextEdit>(w, "DBMemo1")->setPlainText("本周六闭馆");
        child<QPushButton>(w, "BitBtn4")->click();
        QCOMPARE(home.messages.last(), QString("保存成功！"));
        QVERIFY(!w.isEditingState());
        const QString stamp = asText(c.scalar("select [日期] from [公告栏] where [标题]='closing'"));
        // The saved row's date is stamped with today, compared as the leading text of the stored
        // value.
        QVERIFY(stamp.startsWith(Day::today().toString()));

        // Editing the oldest one moves it to the top.
        auto* grid = child<QTableView>(w, "DBGridEh1");
        // There are three rows now and the oldest is at index 2. After BitBtn2 and a save, it must
        // move to index 0, the top of the grid.
        QCOMPARE(grid->model()->index(2, 0).data().toString(), QString("旧公告"));
        grid->setCurrentIndex(grid->model()->index(2, 0));
        child<QPushButton>(w, "BitBtn2")->click();
        child<QPlainTextEdit>(w, "DBMemo1")->setPlainText("改过的内容");
        child<QPushButton>(w, "BitBtn4")->click();
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("旧公告"));
        QCOMPARE(asText(c.scalar("select [内容] from [公告栏] where [标题]='旧公告'")), QString("改过的内容"));

        // Deleting asks; 取消 drops an unsaved change.
        home.messages.answers = {true};
        child<QPushButton>(w, "BitBtn3")->click();
        QCOMPARE(home.messages.last(), QString("是否确定删除当前公告？"));
        QCOMPARE(c.scalar("select count(*) from [公告栏]").toInt(), 2);
        child<QPushButton>(w, "BitBtn2")->click();
        child<QLineEdit>(w, "DBEdit1")->clear();
        QTest::keyClicks(child<QLineEdit>(w, "DBEdit1"), "x");
        // BitBtn5 abandons the edit; no row may carry the typed title "x".
        child<QPushButton>(w, "BitBtn5")->click();
        QCOMPARE(c.scalar("select count(*) from [公告栏] where [标题]='x'").toInt(), 0);
    }
};

QTEST_MAIN(TestSetZd)
#include "test_setzd.moc"
