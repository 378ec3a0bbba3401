/*
 * Exercises the general find window TfrmFindTy over named tables. It covers operators and value
 * widgets that follow the chosen field, the checks on adding condition and sort rows, the SQL and
 * order-by it yields, the value picker TfrmFindTySel, and saving, loading and deleting named
 * conditions through TfrmZhtj and savedconditionstore. Modal dialogs are not run for real:
 * ModalScript installs a runner through windows::setModalRunner that plays queued steps, one per
 * opened dialog, and puts the earlier runner back when it is destroyed. The helpers open, choose
 * and add set the window's widgets directly. add picks the value widget from the field's
 * query::Line.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "core/App.h"
#include "core/storage/SavedConditionStore.h"
#include "shell/ProgramMain.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/findtySelDlg.h"
#include "shell/windows/zhtjDlg.h"
#include "support/TestHome.h"

namespace {

// Acts in the modal windows opened during a test, one step per window in order; a window
// without a step is cancelled. Records the captions of the windows opened.
struct ModalScript {
    // Steps are taken from the front, so they must be queued in the order in which the dialogs
    // will open.
    QList<std::function<void(QDialog*)>> steps;
    QStringList opened;
    // The runner in force before this script; the destructor restores it.
    windows::ModalRunner previous;
    ModalScript() {
        previous = windows::setModalRunner([this](QDialog* d) {
            opened << d->windowTitle();
            if (steps.isEmpty()) d->reject();
            else steps.takeFirst()(d);
        });
    }
    ~ModalScript() { windows::setModalRunner(previous); }
};

// Queues a step for the name prompt raised by the save button. The step checks that the dialog is
// a QInputDialog with the expected label, types the name and accepts.
void typeName(ModalScript& s, const QString& name) {
    s.steps << [name](QDialog* d) {
        auto* input = qobject_cast<QInputDialog*>(d);
        QVERIFY(input);
        QCOMPARE(input->labelText(), QString("输入要保存的条件名称：　　　　　"));
        input->setTextValue(name);
        input->accept();
    };
}

}  // namespace

class TestFindTy : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    TfrmFindTy* f = nullptr;
    // dm is set up by the home's createDm, so the connection is looked up on each call instead of
    // being kept.
    const Connection& c() { return dm->ADOConnection1; }

    // Hiding before setting TableName makes the next show a new showing, which the tests rely on
    // to start from a clean window.
    void open(const QString& tables) {
        f->hide();
        f->TableName = tables;
        f->show();
    }
    // Selects by visible label. findText gives -1 for a label that is not listed, and that index
    // clears the selection.
    void choose(const QString& label, const QString& op = {}) {
        f->conditionField->setCurrentIndex(f->conditionField->findText(label));
        if (!op.isEmpty()) f->comparison->setCurrentIndex(f->comparison->findText(op));
    }
    void add(const QString& label, const QString& op, const QString& value, const QString& relation = "并且") {
        choose(label, op);
        f->relation->setCurrentText(relation);
        // The value goes into the widget that matches the field's line; dates are passed as
        // yyyy-MM-dd text.
        if (f->builder().field(label)->line == query::Line::Date)
            f->dateValue->setDate(QDate::fromString(value, "yyyy-MM-dd"));
        else if (f->builder().field(label)->line == query::Line::Number)
            f->numberValue->setText(value);
        else
            f->textValue->setText(value);
        f->addConditionButton->click();
    }
    QString saved(const QString& column) {
        // Reads the first row of the saved-condition table; each test calls this only while that
        // table holds one row.
        return c().scalar("select [" + column + "] from [查询条件]").toString();
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        f = windows::instance<TfrmFindTy>();
    }
    void cleanup() {
        // f is used only while an instance of the window still exists, since a test may have
        // destroyed it.
        if (windows::existing<TfrmFindTy>()) f->hide();
        delete home;
        home = nullptr;
    }

    void rowsChecksAndConfirm() {
        open("书籍资料");
        QCOMPARE(f->windowTitle(), QString("查询"));
        QVERIFY(f->conditionText->isReadOnly());
        // Each of the five clicks below fails at a different check, in order: no rows on OK, no
        // field, no operator, no value, and a value that is not a number.
        f->okButton->click();
        f->addConditionButton->click();
        choose("书籍价格");
        f->addConditionButton->click();
        f->comparison->setCurrentIndex(f->comparison->findText(">="));
        f->addConditionButton->click();
        f->numberValue->setText("十元");
        f->addConditionButton->click();
        QCOMPARE(home->messages.texts(), (QStringList{"查询条件不能为空！", "请选择查询字段！", "请选择比较符！",
                                                       "请输入查询值！", "查询值必须是数字！"}));
        QVERIFY(!f->Ok);
        QVERIFY(f->builder().rows().isEmpty());

        // Text columns start on "模糊匹配"; numbers and dates on no operator.
        choose("书籍名称");
        QCOMPARE(f->comparison->currentText(), QString("模糊匹配"));
        // Only the value widget for the field's line is visible.
        QVERIFY(!f->textValue->isHidden() && f->numberValue->isHidden() && f->dateValue->isHidden());
        choose("入库时间");
        QCOMPARE(f->comparison->currentText(), QString());
        QVERIFY(f->textValue->isHidden() && !f->dateValue->isHidden());

        home->messages.clear();
        add("书籍名称", "模糊匹配", "数据", "并且");
        // Adding a row clears the text value for the next one.
        QCOMPARE(f->textValue->text(), QString());
        add("书籍价格", ">=", "10", "或者");
        add("入库时间", "<", "2024-01-01", "或者");
        add("作者信息", "=", "张三", "并且");
        QVERIFY(home->messages.shown.isEmpty());
        QCOMPARE(f->conditionRows->topLevelItemCount(), 4);
        // The row columns are field, operator, value and relation.
        QCOMPARE(f->conditionRows->topLevelItem(1)->text(0) + f->conditionRows->topLevelItem(1)->text(1) +
                     f->conditionRows->topLevelItem(1)->text(2) + f->conditionRows->topLevelItem(1)->text(3),
                 QString("书籍价格>=10或者"));

        // A double-click deletes the selected row and rebuilds the text.
        QTreeWidgetItem* last = f->conditionRows->topLevelItem(3);
        // The single click selects the row first, then the double-click removes the selected row.
        const QPoint at = f->conditionRows->visualItemRect(last).center();
        QTest::mouseClick(f->conditionRows->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->conditionRows->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(f->conditionRows->topLevelItemCount(), 3);
        // Text and date values are quoted and numbers are not. Each row's relation links it to the
        // next, so the last row's 或者 is left out.
        QCOMPARE(f->conditionText->toPlainText(),
                 QString("书籍名称 模糊匹配 '数据' 并且 书籍价格 >= 10 或者 入库时间 < '2024-01-01'"));

        // Adding a sort with no field chosen is refused.
        f->addSortButton->click();
        QCOMPARE(home->messages.last(), QString("请选择要排序的字段！"));
        f->sortField->setCurrentIndex(f->sortField->findText("书籍名称"));
        f->sortDirection->setCurrentText("降序");
        f->addSortButton->click();
        f->sortField->setCurrentIndex(f->sortField->findText("书籍编号"));
        f->sortDirection->setCurrentText("升序");
        f->addSortButton->click();
        // Sort rows after the first are listed with a leading comma, and 升序 adds no direction
        // word.
        QCOMPARE(f->sortRows->item(1)->text(), QString(",书籍编号"));

        f->okButton->click();
        QVERIFY(f->Ok);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->Condition.sql, QString("([书籍名称] like ? escape '\\' and [书籍价格]>=? or [入库时间]<?)"));
        // The like value gets % on both sides, and the date is bound as text.
        QCOMPARE(f->Condition.params, (Params{"%数据%", qlonglong(1000), "2024-01-01"}));  // money in cents
        // OrderedCondition is Condition followed by an order by built from the sort rows, with
        // desc only for 降序.
        QCOMPARE(f->OrderedCondition.sql, f->Condition.sql + " order by [书籍名称] desc,[书籍编号]");

        // The next showing starts clean.
        open("书籍资料");
        QVERIFY(!f->Ok);
        QVERIFY(f->Condition.isEmpty() && f->OrderedCondition.isEmpty());
        QCOMPARE(f->conditionRows->topLevelItemCount(), 0);
        QCOMPARE(f->sortRows->count(), 0);
        QVERIFY(f->conditionText->toPlainText().isEmpty());
        QCOMPARE(f->conditionField->currentIndex(), -1);
        QCOMPARE(f->dateValue->date(), QDate::currentDate());
    }

    // For 管理员, 密码 is not offered as a field and 系统设置 gets no operators at all. So even with a
    // value typed, adding is refused at the operator check.
    void booleanColumnRefusedAtOperator() {
        open("管理员");
        QVERIFY(f->conditionField->findText("密码") < 0);
        choose("系统设置");
        QCOMPARE(f->comparison->count(), 0);
        f->textValue->setText("1");
        f->addConditionButton->click();
        QCOMPARE(home->messages.texts(), QStringList{"请选择比较符！"});
        QVERIFY(f->builder().rows().isEmpty());
    }

    // The window runs through windows::execModal. The script step acts inside that run: it adds
    // two rows and confirms, and then the caller queries with Condition.
    void callerRunsTheCondition() {
        c().exec("insert into [书籍资料]([书籍编号],[书籍名称],[书籍价格]) values('B1','甲',500),('B2','乙',2000),('B3','丙',3000)");  // cents
        ModalScript script;
        script.steps << [this](QDialog*) {
            add("书籍价格", ">", "10", "并且");
            add("书籍名称", "<>", "丙");
            f->okButton->click();
        };
        TfrmFindTy* w = windows::instance<TfrmFindTy>();
        w->TableName = "书籍资料";
        windows::execModal(w);
        QVERIFY(w->Ok);
        // Trace: price > 10 compares as > 1000 cents, and the name must not be 丙. B1 at 500 fails
        // on price, B3 fails on name, and B2 is left.
        const auto rows = c().rows("select [书籍编号] from [书籍资料] where " + w->Condition.sql, w->Condition.params);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QString("B2"));
    }

    void valuePickerLimits() {
        c().exec("insert into [书籍资料]([书籍编号],[书籍名称],[中图分类]) values('B1','甲','I247'),('B2','乙','TP3'),('B3','丙','TP3')");
        ModalScript script;
        open("书籍资料,读者资料,书籍借阅清单");
        // With no field chosen, a warning follows. Then 书籍名称 opens no picker, and 读者类型 opens none
        // either because there are no readers.
        f->pickValueButton->click();
        QCOMPARE(home->messages.texts(), QStringList{"请选择查询字段！"});
        choose("书籍名称");
        f->pickValueButton->click();
        QVERIFY(script.opened.isEmpty());
        choose("读者类型");  // no readers: an empty list opens nothing
        f->pickValueButton->click();
        QVERIFY(script.opened.isEmpty());

        // The three books hold two different 中图分类 values, so the footer reads 2 and TP3 is at row
        // 1.
        choose("中图分类");
        script.steps << [](QDialog* d) {
            auto* sel = qobject_cast<TfrmFindTySel*>(d);
            QVERIFY(sel);
            QCOMPARE(sel->findChild<QLabel*>("footer")->text(), QString("2"));
            QCOMPARE(sel->valueGrid->model()->data(sel->valueGrid->model()->index(1, 0)).toString(), QString("TP3"));
            sel->valueGrid->selectRow(1);
            sel->okButton->click();
        };
        // The second opening is cancelled, so the typed I2 stays in place.
        script.steps << [](QDialog* d) { qobject_cast<TfrmFindTySel*>(d)->cancelButton->click(); };
        f->pickValueButton->click();
        QCOMPARE(f->textValue->text(), QString("TP3"));
        f->textValue->setText("I2");
        f->pickValueButton->click();
        QCOMPARE(f->textValue->text(), QString("I2"));
        QCOMPARE(script.opened, (QStringList{"选择列值", "选择列值"}));
        // The picker's Ok reflects its last run, the cancelled one.
        QVERIFY(!windows::instance<TfrmFindTySel>()->Ok);
    }

    void saveLoadAndDelete() {
        ModalScript script;
        open("书籍资料");
        f->saveConditionButton->click();
        QCOMPARE(home->messages.texts(), QStringList{"查询条件不能为空！"});
        add("书籍名称", "=", "It's -- 书", "或者");
        add("书籍价格", "<", "9.5");
        const QString text = f->conditionText->toPlainText();
        // The condition built before saving, to compare with the one rebuilt after loading.
        const query::SqlCondition before = f->builder().condition(dm->dialect());

        home->messages.clear();
        // A blank name saves nothing and says nothing. The next name saves, and the same name
        // again under the same tables is refused.
        typeName(script, "  ");
        f->saveConditionButton->click();
        typeName(script, "便宜书");
        f->saveConditionButton->click();
        typeName(script, "便宜书");
        f->saveConditionButton->click();
        QCOMPARE(home->messages.texts(), (QStringList{"查询条件保存成功！", "此名称已经存在！请保存为其他名称！"}));
        QCOMPARE(home->messages.shown[0].kind, msg::Kind::Information);
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 1);
        QCOMPARE(saved("表名称"), QString("书籍资料"));
        // What is stored is not the built SQL: it has no where and no ? placeholders.
        QVERIFY(!saved("条件内容").contains("where") && !saved("条件内容").contains("?"));

        // The same name under another table list is a different condition.
        open("书籍资料,读者资料");
        add("读者类型", "=", "学生");
        typeName(script, "便宜书");
        f->saveConditionButton->click();
        // There are now two rows, one for each table list.
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 2);

        // Loaded back into a fresh showing: the rows, the text and the condition.
        open("书籍资料");
        // Only the 书籍资料 condition is listed, since the other was saved under a different table
        // list.
        script.steps << [](QDialog* d) {
            auto* z = qobject_cast<TfrmZhtj*>(d);
            QVERIFY(z);
            QCOMPARE(z->conditionGrid->model()->rowCount(), 1);
            z->openButton->click();
        };
        f->openConditionButton->click();
        QCOMPARE(f->conditionRows->topLevelItemCount(), 2);
        QCOMPARE(f->conditionText->toPlainText(), text);
        f->okButton->click();
        QVERIFY(f->Ok);
        QCOMPARE(f->Condition.sql, before.sql);
        QCOMPARE(f->Condition.params, before.params);

        // Stored text that is not a saved condition never becomes SQL.
        c().exec("update [查询条件] set [条件内容]=? where [表名称]='书籍资料'", {"1=1) or (1=1"});
        // The existing row stays when the stored content cannot be opened; a warning is shown and
        // the row count is checked below.
        open("书籍资料");
        add("书籍名称", "=", "x");
        home->messages.clear();
        script.steps << [](QDialog* d) { qobject_cast<TfrmZhtj*>(d)->openButton->click(); };
        f->openConditionButton->click();
        QCOMPARE(home->messages.texts(), QStringList{"此查询条件无法打开！"});
        QCOMPARE(f->builder().rows().size(), 1);

        // Delete: No keeps the row, Yes removes it; an empty list opens nothing.
        home->messages.clear();
        // Answers are used in order: the first delete prompt gets No and the second gets Yes.
        home->messages.answers = {false, true};
        auto remove = [](QDialog* d) { qobject_cast<TfrmZhtj*>(d)->deleteButton->click(); };
        script.steps << remove;
        f->openConditionButton->click();
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 2);
        script.steps << remove;
        f->openConditionButton->click();
        // Only the 书籍资料 row is deleted; the row saved under 书籍资料,读者资料 remains.
        QCOMPARE(c().scalar("select count(*) from [查询条件] where [表名称]='书籍资料'").toInt(), 0);
        QCOMPARE(home->messages.texts(), (QStringList{"是否确定删除当前查询条件？", "是否确定删除当前查询条件？"}));
        script.steps << [](QDialog* d) { qobject_cast<TfrmZhtj*>(d)->openButton->click(); };
        f->openConditionButton->click();
        QVERIFY(!windows::instance<TfrmZhtj>()->Ok);
        QCOMPARE(windows::instance<TfrmZhtj>()->windowTitle(), QString("综合查询条件"));
    }

    // The list is sorted by name. Deleting row 0 selects the new row 0, deleting the middle row
    // selects the row that took its place, and deleting the bottom row selects the new last row.
    void deletingAConditionOpensTheOneShown_data() {
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("opened");
        // Names in order: 丙, 乙, 甲.
        QTest::newRow("top") << 0 << "乙";
        QTest::newRow("middle") << 1 << "甲";
        QTest::newRow("bottom") << 2 << "乙";
    }
    void deletingAConditionOpensTheOneShown() {
        QFETCH(int, deleted);
        QFETCH(QString, opened);
        // Saves three one-row conditions directly through savedconditionstore, without using the
        // window.
        for (const char* name : {"甲", "乙", "丙"}) {
            query::ConditionBuilder b;
            b.setTables("书籍资料");
            b.add({*b.field("书籍名称"), "=", name, "并且"});
            savedconditionstore::save(c(), "书籍资料", name, b.toJson());
        }
        ModalScript script;
        open("书籍资料");
        script.steps << [&](QDialog* d) {
            auto* z = qobject_cast<TfrmZhtj*>(d);
            z->conditionGrid->selectRow(deleted);
            z->deleteButton->click();
            QCOMPARE(z->conditionGrid->model()->rowCount(), 2);
            const QModelIndexList shown = z->conditionGrid->selectionModel()->selectedRows();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].data().toString(), opened);
            // Opens whichever row is selected after the delete, so the loaded row's value must
            // equal that name.
            z->openButton->click();
        };
        f->openConditionButton->click();
        QCOMPARE(f->builder().rows().size(), 1);
        QCOMPARE(f->builder().rows()[0].value, opened);
    }

    // Deletes any picker and the data module so that createStartupObjects has to create both
    // again.
    void pickerCreatedAtStartup() {
        delete windows::existing<TfrmFindTySel>();
        home->destroyDm();
        createStartupObjects();
        QVERIFY(dm);
        QVERIFY(windows::existing<TfrmFindTySel>());
        QCOMPARE(windows::instance<TfrmFindTySel>()->windowTitle(), QString("选择列值"));
        QVERIFY(app::skin().holds(windows::existing<TfrmFindTySel>()));  // takes the run's skin
        // Removes what createStartupObjects made before cleanup runs.
        destroyStartupObjects();
    }
};

QTEST_MAIN(TestFindTy)
#include "test_findty.moc"
