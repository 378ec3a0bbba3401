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
#include "core/Day.h"
#include "core/Registry.h"
#include "core/Session.h"
#include "core/storage/SavedConditionStore.h"
#include "shell/ProgramMain.h"
#include "shell/SkinEngine.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findtyDlg.h"
#include "shell/windows/findtySelDlg.h"
#include "shell/windows/zhtjDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

namespace {

// Acts in the modal windows opened during a test, one step per window in order; a window
// without a step is cancelled. Records the captions of the windows opened.
struct ModalScript {
    QList<std::function<void(QDialog*)>> steps;
    QStringList opened;
    registry::Scoped<windows::ModalRunner> runner{windows::modalRunner([this](QDialog* d) {
        opened << d->windowTitle();
        if (steps.isEmpty()) d->reject();
        else steps.takeFirst()(d);
    })};
};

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
    const Connection& c() { return app::session().connection(); }

    void open(const QString& tables) {
        f->hide();
        f->TableName = tables;
        f->show();
    }
    void choose(const QString& label, const QString& op = {}) {
        child<QComboBox>(*f, "ComboBox1")->setCurrentIndex(child<QComboBox>(*f, "ComboBox1")->findText(label));
        if (!op.isEmpty()) child<QComboBox>(*f, "ComboBox2")->setCurrentIndex(child<QComboBox>(*f, "ComboBox2")->findText(op));
    }
    void add(const QString& label, const QString& op, const QString& value, const QString& relation = "并且") {
        choose(label, op);
        child<QComboBox>(*f, "ComboBox4")->setCurrentText(relation);
        if (f->builder().field(label)->line == query::Line::Date)
            child<QDateEdit>(*f, "DateTimePicker1")->setDate(Day::parse(value).value_or(Day()).date());
        else if (f->builder().field(label)->line == query::Line::Number)
            child<QLineEdit>(*f, "Edit2")->setText(value);
        else
            child<QLineEdit>(*f, "Edit1")->setText(value);
        child<QToolButton>(*f, "SpeedButton1")->click();
    }
    QString saved(const QString& column) {
        return c().scalar("select [" + column + "] from [查询条件]").toString();
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        f = windows::instance<TfrmFindTy>();
    }
    void cleanup() {
        if (windows::existing<TfrmFindTy>()) f->hide();
        delete home;
        home = nullptr;
    }

    void rowsChecksAndConfirm() {
        open("书籍资料");
        QCOMPARE(f->windowTitle(), QString("查询"));
        QVERIFY(child<QPlainTextEdit>(*f, "Memo1")->isReadOnly());
        child<QToolButton>(*f, "SpeedButton5")->click();
        child<QToolButton>(*f, "SpeedButton1")->click();
        choose("书籍价格");
        child<QToolButton>(*f, "SpeedButton1")->click();
        child<QComboBox>(*f, "ComboBox2")->setCurrentIndex(child<QComboBox>(*f, "ComboBox2")->findText(">="));
        child<QToolButton>(*f, "SpeedButton1")->click();
        child<QLineEdit>(*f, "Edit2")->setText("十元");
        child<QToolButton>(*f, "SpeedButton1")->click();
        QCOMPARE(home->messages.texts(), (QStringList{"查询条件不能为空！", "请选择查询字段！", "请选择比较符！",
                                                       "请输入查询值！", "查询值必须是数字！"}));
        QVERIFY(!f->Ok);
        QVERIFY(f->builder().rows().isEmpty());

        // Text columns start on "模糊匹配"; numbers and dates on no operator.
        choose("书籍名称");
        QCOMPARE(child<QComboBox>(*f, "ComboBox2")->currentText(), QString("模糊匹配"));
        QVERIFY(!child<QLineEdit>(*f, "Edit1")->isHidden() && child<QLineEdit>(*f, "Edit2")->isHidden() && child<QDateEdit>(*f, "DateTimePicker1")->isHidden());
        choose("入库时间");
        QCOMPARE(child<QComboBox>(*f, "ComboBox2")->currentText(), QString());
        QVERIFY(child<QLineEdit>(*f, "Edit1")->isHidden() && !child<QDateEdit>(*f, "DateTimePicker1")->isHidden());

        home->messages.clear();
        add("书籍名称", "模糊匹配", "数据", "并且");
        QCOMPARE(child<QLineEdit>(*f, "Edit1")->text(), QString());
        add("书籍价格", ">=", "10", "或者");
        add("入库时间", "<", "2024-01-01", "或者");
        add("作者信息", "=", "张三", "并且");
        QVERIFY(home->messages.shown.isEmpty());
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 4);
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItem(1)->text(0) + child<QTreeWidget>(*f, "ListView1")->topLevelItem(1)->text(1) +
                     child<QTreeWidget>(*f, "ListView1")->topLevelItem(1)->text(2) + child<QTreeWidget>(*f, "ListView1")->topLevelItem(1)->text(3),
                 QString("书籍价格>=10或者"));

        // A double-click deletes the selected row and rebuilds the text.
        QTreeWidgetItem* last = child<QTreeWidget>(*f, "ListView1")->topLevelItem(3);
        const QPoint at = child<QTreeWidget>(*f, "ListView1")->visualItemRect(last).center();
        QTest::mouseClick(child<QTreeWidget>(*f, "ListView1")->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(child<QTreeWidget>(*f, "ListView1")->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 3);
        QCOMPARE(child<QPlainTextEdit>(*f, "Memo1")->toPlainText(),
                 QString("书籍名称 模糊匹配 '数据' 并且 书籍价格 >= 10 或者 入库时间 < '2024-01-01'"));

        child<QToolButton>(*f, "SpeedButton3")->click();
        QCOMPARE(home->messages.last(), QString("请选择要排序的字段！"));
        child<QComboBox>(*f, "ComboBox3")->setCurrentIndex(child<QComboBox>(*f, "ComboBox3")->findText("书籍名称"));
        child<QComboBox>(*f, "ComboBox5")->setCurrentText("降序");
        child<QToolButton>(*f, "SpeedButton3")->click();
        child<QComboBox>(*f, "ComboBox3")->setCurrentIndex(child<QComboBox>(*f, "ComboBox3")->findText("书籍编号"));
        child<QComboBox>(*f, "ComboBox5")->setCurrentText("升序");
        child<QToolButton>(*f, "SpeedButton3")->click();
        QCOMPARE(child<QListWidget>(*f, "ListBox1")->item(1)->text(), QString(",书籍编号"));

        child<QToolButton>(*f, "SpeedButton5")->click();
        QVERIFY(f->Ok);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->Condition.sql, QString("([书籍名称] like ? escape '\\' and [书籍价格]>=? or [入库时间]<?)"));
        QCOMPARE(f->Condition.params, (Params{"%数据%", qlonglong(1000), "2024-01-01"}));  // money in cents
        QCOMPARE(f->OrderedCondition.sql, f->Condition.sql + " order by [书籍名称] desc,[书籍编号]");

        // The next showing starts clean.
        open("书籍资料");
        QVERIFY(!f->Ok);
        QVERIFY(f->Condition.isEmpty() && f->OrderedCondition.isEmpty());
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 0);
        QCOMPARE(child<QListWidget>(*f, "ListBox1")->count(), 0);
        QVERIFY(child<QPlainTextEdit>(*f, "Memo1")->toPlainText().isEmpty());
        QCOMPARE(child<QComboBox>(*f, "ComboBox1")->currentIndex(), -1);
        QCOMPARE(child<QDateEdit>(*f, "DateTimePicker1")->date(), Day::today().date());
    }

    void booleanColumnRefusedAtOperator() {
        open("管理员");
        QVERIFY(child<QComboBox>(*f, "ComboBox1")->findText("密码") < 0);
        choose("系统设置");
        QCOMPARE(child<QComboBox>(*f, "ComboBox2")->count(), 0);
        child<QLineEdit>(*f, "Edit1")->setText("1");
        child<QToolButton>(*f, "SpeedButton1")->click();
        QCOMPARE(home->messages.texts(), QStringList{"请选择比较符！"});
        QVERIFY(f->builder().rows().isEmpty());
    }

    void callerRunsTheCondition() {
        c().exec("insert into [书籍资料]([书籍编号],[书籍名称],[书籍价格]) values('B1','甲',500),('B2','乙',2000),('B3','丙',3000)");  // cents
        ModalScript script;
        script.steps << [this](QDialog*) {
            add("书籍价格", ">", "10", "并且");
            add("书籍名称", "<>", "丙");
            child<QToolButton>(*f, "SpeedButton5")->click();
        };
        TfrmFindTy* w = windows::instance<TfrmFindTy>();
        w->TableName = "书籍资料";
        windows::execModal(w);
        QVERIFY(w->Ok);
        const auto rows = c().rows("select [书籍编号] from [书籍资料] where " + w->Condition.sql, w->Condition.params);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QString("B2"));
    }

    void valuePickerLimits() {
        c().exec("insert into [书籍资料]([书籍编号],[书籍名称],[中图分类]) values('B1','甲','I247'),('B2','乙','TP3'),('B3','丙','TP3')");
        ModalScript script;
        open("书籍资料,读者资料,书籍借阅清单");
        child<QToolButton>(*f, "SpeedButton2")->click();
        QCOMPARE(home->messages.texts(), QStringList{"请选择查询字段！"});
        choose("书籍名称");
        child<QToolButton>(*f, "SpeedButton2")->click();
        QVERIFY(script.opened.isEmpty());
        choose("读者类型");  // no readers: an empty list opens nothing
        child<QToolButton>(*f, "SpeedButton2")->click();
        QVERIFY(script.opened.isEmpty());

        choose("中图分类");
        script.steps << [](QDialog* d) {
            auto* sel = qobject_cast<TfrmFindTySel*>(d);
            QVERIFY(sel);
            QCOMPARE(sel->findChild<QLabel*>("footer")->text(), QString("2"));
            QCOMPARE(child<QTableView>(*sel, "DBGridEh1")->model()->data(child<QTableView>(*sel, "DBGridEh1")->model()->index(1, 0)).toString(), QString("TP3"));
            child<QTableView>(*sel, "DBGridEh1")->selectRow(1);
            child<QToolButton>(*sel, "SpeedButton1")->click();
        };
        script.steps << [](QDialog* d) { child<QToolButton>(*qobject_cast<TfrmFindTySel*>(d), "SpeedButton2")->click(); };
        child<QToolButton>(*f, "SpeedButton2")->click();
        QCOMPARE(child<QLineEdit>(*f, "Edit1")->text(), QString("TP3"));
        child<QLineEdit>(*f, "Edit1")->setText("I2");
        child<QToolButton>(*f, "SpeedButton2")->click();
        QCOMPARE(child<QLineEdit>(*f, "Edit1")->text(), QString("I2"));
        QCOMPARE(script.opened, (QStringList{"选择列值", "选择列值"}));
        QVERIFY(!windows::instance<TfrmFindTySel>()->Ok);
    }

    void saveLoadAndDelete() {
        ModalScript script;
        open("书籍资料");
        child<QToolButton>(*f, "SpeedButton7")->click();
        QCOMPARE(home->messages.texts(), QStringList{"查询条件不能为空！"});
        add("书籍名称", "=", "It's -- 书", "或者");
        add("书籍价格", "<", "9.5");
        const QString text = child<QPlainTextEdit>(*f, "Memo1")->toPlainText();
        const query::SqlCondition before = f->builder().condition(app::session().connection().dialect());

        home->messages.clear();
        typeName(script, "  ");
        child<QToolButton>(*f, "SpeedButton7")->click();
        typeName(script, "便宜书");
        child<QToolButton>(*f, "SpeedButton7")->click();
        typeName(script, "便宜书");
        child<QToolButton>(*f, "SpeedButton7")->click();
        QCOMPARE(home->messages.texts(), (QStringList{"查询条件保存成功！", "此名称已经存在！请保存为其他名称！"}));
        QCOMPARE(home->messages.shown[0].kind, msg::Kind::Information);
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 1);
        QCOMPARE(saved("表名称"), QString("书籍资料"));
        QVERIFY(!saved("条件内容").contains("where") && !saved("条件内容").contains("?"));

        // The same name under another table list is a different condition.
        open("书籍资料,读者资料");
        add("读者类型", "=", "学生");
        typeName(script, "便宜书");
        child<QToolButton>(*f, "SpeedButton7")->click();
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 2);

        // Loaded back into a fresh showing: the rows, the text and the condition.
        open("书籍资料");
        script.steps << [](QDialog* d) {
            auto* z = qobject_cast<TfrmZhtj*>(d);
            QVERIFY(z);
            QCOMPARE(child<QTableView>(*z, "DBGridEh1")->model()->rowCount(), 1);
            child<QToolButton>(*z, "SpeedButton7")->click();
        };
        child<QToolButton>(*f, "SpeedButton8")->click();
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 2);
        QCOMPARE(child<QPlainTextEdit>(*f, "Memo1")->toPlainText(), text);
        child<QToolButton>(*f, "SpeedButton5")->click();
        QVERIFY(f->Ok);
        QCOMPARE(f->Condition.sql, before.sql);
        QCOMPARE(f->Condition.params, before.params);

        // Stored text that is not a saved condition never becomes SQL.
        c().exec("update [查询条件] set [条件内容]=? where [表名称]='书籍资料'", {"1=1) or (1=1"});
        open("书籍资料");
        add("书籍名称", "=", "x");
        home->messages.clear();
        script.steps << [](QDialog* d) { child<QToolButton>(*qobject_cast<TfrmZhtj*>(d), "SpeedButton7")->click(); };
        child<QToolButton>(*f, "SpeedButton8")->click();
        QCOMPARE(home->messages.texts(), QStringList{"此查询条件无法打开！"});
        QCOMPARE(f->builder().rows().size(), 1);

        // Delete: No keeps the row, Yes removes it; an empty list opens nothing.
        home->messages.clear();
        home->messages.answers = {false, true};
        auto remove = [](QDialog* d) { child<QToolButton>(*qobject_cast<TfrmZhtj*>(d), "SpeedButton5")->click(); };
        script.steps << remove;
        child<QToolButton>(*f, "SpeedButton8")->click();
        QCOMPARE(c().scalar("select count(*) from [查询条件]").toInt(), 2);
        script.steps << remove;
        child<QToolButton>(*f, "SpeedButton8")->click();
        QCOMPARE(c().scalar("select count(*) from [查询条件] where [表名称]='书籍资料'").toInt(), 0);
        QCOMPARE(home->messages.texts(), (QStringList{"是否确定删除当前查询条件？", "是否确定删除当前查询条件？"}));
        script.steps << [](QDialog* d) { child<QToolButton>(*qobject_cast<TfrmZhtj*>(d), "SpeedButton7")->click(); };
        child<QToolButton>(*f, "SpeedButton8")->click();
        QVERIFY(!windows::instance<TfrmZhtj>()->Ok);
        QCOMPARE(windows::instance<TfrmZhtj>()->windowTitle(), QString("综合查询条件"));
    }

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
            child<QTableView>(*z, "DBGridEh1")->selectRow(deleted);
            child<QToolButton>(*z, "SpeedButton5")->click();
            QCOMPARE(child<QTableView>(*z, "DBGridEh1")->model()->rowCount(), 2);
            const QModelIndexList shown = child<QTableView>(*z, "DBGridEh1")->selectionModel()->selectedRows();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0].data().toString(), opened);
            child<QToolButton>(*z, "SpeedButton7")->click();
        };
        child<QToolButton>(*f, "SpeedButton8")->click();
        QCOMPARE(f->builder().rows().size(), 1);
        QCOMPARE(f->builder().rows()[0].value, opened);
    }

    void pickerCreatedAtStartup() {
        delete windows::existing<TfrmFindTySel>();
        home->destroyDm();
        createStartupObjects();
        QVERIFY(dm);
        QVERIFY(windows::existing<TfrmFindTySel>());
        QCOMPARE(windows::instance<TfrmFindTySel>()->windowTitle(), QString("选择列值"));
        QVERIFY(app::skin().holds(windows::existing<TfrmFindTySel>()));  // takes the run's skin
        destroyStartupObjects();
    }
};

QTEST_MAIN(TestFindTy)
#include "test_findty.moc"
