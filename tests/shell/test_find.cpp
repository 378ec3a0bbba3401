#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "core/App.h"
#include "core/Session.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findDlg.h"
#include "support/FindChild.h"
#include "support/TestHome.h"

class TestFind : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    TfrmFind* f = nullptr;

    void reopen() {
        f->hide();
        f->setFields("读者充押金", {"读者编号", "读者姓名", "操作员", "没有此列"}, {"充押金额"}, {"充值日期"});
        f->setWindowTitle("读者充押金查询");
        f->show();
    }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
        f = windows::instance<TfrmFind>();
        reopen();
    }
    void cleanup() {
        f->hide();
        delete home;
        home = nullptr;
    }

    void refusals_data() {
        QTest::addColumn<int>("line");  // 0 text, 1 number, 2 date
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text, no column") << 0 << " " << "张" << "查询字段不能为空！";
        QTest::newRow("text, no value") << 0 << "读者姓名" << "  " << "查询内容不能为空！";
        QTest::newRow("number, no column") << 1 << "" << "1" << "查询字段不能为空！";
        QTest::newRow("number, no value") << 1 << "充押金额" << "" << "查询内容不能为空！";
        QTest::newRow("number, not a number") << 1 << "充押金额" << "100元" << "查询内容必须是数字！";
        QTest::newRow("date, no column") << 2 << "" << "" << "查询字段不能为空！";
        QTest::newRow("typed column the table lacks") << 0 << "读者姓名] or 1=1 --" << "x" << "查询字段不存在！";
        QTest::newRow("column left out of the list") << 0 << "没有此列" << "x" << "查询字段不存在！";
    }
    void refusals() {
        QFETCH(int, line);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QComboBox* columns[] = {child<QComboBox>(*f, "ComboBox1"), child<QComboBox>(*f, "ComboBox3"), child<QComboBox>(*f, "ComboBox7")};
        QLineEdit* values[] = {child<QLineEdit>(*f, "Edit1"), child<QLineEdit>(*f, "Edit2"), nullptr};
        QPushButton* adds[] = {child<QPushButton>(*f, "BitBtn3"), child<QPushButton>(*f, "BitBtn4"), child<QPushButton>(*f, "BitBtn5")};
        columns[line]->setEditText(column);
        if (values[line]) values[line]->setText(value);
        adds[line]->click();
        QCOMPARE(home->messages.texts(), QStringList{message});
        QCOMPARE(home->messages.shown[0].kind, msg::Kind::Warning);
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 0);
        child<QPushButton>(*f, "BitBtn1")->click();
        QCOMPARE(home->messages.last(), QString("查询条件不能为空！"));
        QVERIFY(!f->Ok);
    }

    void linesJoinAndRun() {
        const Connection& c = app::session().connection();
        c.exec("insert into [读者充押金]([读者编号],[读者姓名],[充押金额],[充值日期],[操作员]) values"
               "('R1','张三',5000,'2024-05-01','王'),('R2','张四',20000,'2024-05-02','王'),"  // cents
               "('R3','李五',30000,'2024-05-01','赵'),('R4','O''Neil',1000,'2024-06-01','王')");
        QCOMPARE(child<QComboBox>(*f, "ComboBox1")->count(), 3);  // the name the table lacks is left out
        QCOMPARE(child<QComboBox>(*f, "ComboBox2")->currentText(), QString("="));
        QCOMPARE(child<QComboBox>(*f, "ComboBox4")->currentText(), QString("并且"));

        child<QComboBox>(*f, "ComboBox1")->setEditText(" 读者姓名 ");
        child<QComboBox>(*f, "ComboBox2")->setCurrentText("模糊匹配");
        child<QLineEdit>(*f, "Edit1")->setText("张");
        child<QPushButton>(*f, "BitBtn3")->click();
        // The text line starts over; the date line keeps its column and date.
        QCOMPARE(child<QComboBox>(*f, "ComboBox1")->currentText(), QString());
        QCOMPARE(child<QLineEdit>(*f, "Edit1")->text(), QString());

        child<QComboBox>(*f, "ComboBox3")->setEditText("充押金额");
        child<QComboBox>(*f, "ComboBox5")->setCurrentText(">=");
        child<QLineEdit>(*f, "Edit2")->setText(" 100 ");
        child<QComboBox>(*f, "ComboBox6")->setCurrentText("或者");
        child<QPushButton>(*f, "BitBtn4")->click();
        QCOMPARE(child<QComboBox>(*f, "ComboBox3")->currentText(), QString());
        QCOMPARE(child<QLineEdit>(*f, "Edit2")->text(), QString());

        child<QComboBox>(*f, "ComboBox7")->setCurrentText("充值日期");
        child<QDateEdit>(*f, "DateTimePicker1")->setDate(QDate(2024, 6, 1));
        child<QComboBox>(*f, "ComboBox9")->setCurrentText("或者");
        child<QPushButton>(*f, "BitBtn5")->click();
        QCOMPARE(child<QComboBox>(*f, "ComboBox7")->currentText(), QString("充值日期"));
        QCOMPARE(child<QDateEdit>(*f, "DateTimePicker1")->date(), QDate(2024, 6, 1));
        child<QPushButton>(*f, "BitBtn5")->click();

        // A typed column that the list lacks but the table has is taken.
        child<QComboBox>(*f, "ComboBox1")->setEditText("操作员");
        child<QLineEdit>(*f, "Edit1")->setText("O'Neil -- x");
        child<QPushButton>(*f, "BitBtn3")->click();
        QVERIFY(home->messages.shown.isEmpty());
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 5);
        const QTreeWidgetItem* first = child<QTreeWidget>(*f, "ListView1")->topLevelItem(0);
        QCOMPARE(first->text(0) + "|" + first->text(1) + "|" + first->text(2) + "|" + first->text(3),
                 QString("读者姓名|模糊匹配|张|并且"));
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItem(2)->text(2), QString("2024-06-01"));

        // Delete the selected row (the repeated date row) and the typed one.
        child<QTreeWidget>(*f, "ListView1")->setCurrentItem(child<QTreeWidget>(*f, "ListView1")->topLevelItem(3));
        child<QPushButton>(*f, "BitBtn6")->click();
        child<QTreeWidget>(*f, "ListView1")->setCurrentItem(child<QTreeWidget>(*f, "ListView1")->topLevelItem(3));
        child<QPushButton>(*f, "BitBtn6")->click();
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 3);

        child<QPushButton>(*f, "BitBtn1")->click();
        QVERIFY(f->Ok);
        QCOMPARE(f->Condition.sql, QString("([读者姓名] like ? escape '\\' and [充押金额]>=? or [充值日期]=?)"));
        const auto rows = c.rows("select [读者编号] from [读者充押金] where " + f->Condition.sql + " order by 1",
                                 f->Condition.params);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString() + rows[1][0].toString(), QString("R2R4"));

        // The next showing starts with no rows and keeps the caller's column lists.
        f->hide();
        f->show();
        QVERIFY(!f->Ok);
        QCOMPARE(child<QTreeWidget>(*f, "ListView1")->topLevelItemCount(), 0);
        QCOMPARE(child<QComboBox>(*f, "ComboBox7")->count(), 1);
        QCOMPARE(child<QComboBox>(*f, "ComboBox7")->currentText(), QString());
        QCOMPARE(child<QComboBox>(*f, "ComboBox9")->currentText(), QString("并且"));
        child<QPushButton>(*f, "BitBtn7")->click();
        child<QPushButton>(*f, "BitBtn2")->click();
        QVERIFY(!f->Ok);
    }

    void quoteAndDashesMatchLiterally() {
        const Connection& c = app::session().connection();
        c.exec("insert into [读者充押金]([读者编号],[读者姓名]) values('R1','O''Neil -- x'),('R2','O')");
        child<QComboBox>(*f, "ComboBox1")->setEditText("读者姓名");
        child<QLineEdit>(*f, "Edit1")->setText("O'Neil -- x");
        child<QPushButton>(*f, "BitBtn3")->click();
        child<QPushButton>(*f, "BitBtn1")->click();
        QCOMPARE(c.rows("select [读者编号] from [读者充押金] where " + f->Condition.sql, f->Condition.params).size(), 1);
    }
};

QTEST_MAIN(TestFind)
#include "test_find.moc"
