/*
 * Drives the find window TfrmFind through its three condition lines (text, number and date). It
 * checks which entries are refused and with which warning, and how accepted lines become rows and
 * then a parameterised SQL condition that the test runs against the 读者充押金 table. Each test builds
 * a fresh TestHome with its data module and takes the window from windows::instance. It then calls
 * reopen, so every case starts from the same column lists and title. Messages are captured in
 * home->messages instead of being shown, so the tests can compare their texts and kinds.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/findDlg.h"
#include "support/TestHome.h"

class TestFind : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    TfrmFind* f = nullptr;

    // Hides first so the following show is a new showing. The column list includes 没有此列, which the
    // table lacks; the tests expect it to be left out of the text combo, so the combo holds 3
    // names, not 4.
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
    // Hides the window before the home that created its data module is deleted.
    void cleanup() {
        f->hide();
        delete home;
        home = nullptr;
    }

    // Each row picks a line by index and gives the column and value to type and the single warning
    // that must follow. A column or value of blanks only counts as empty, as the first two rows
    // show.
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
        // A typed name with a bracket and trailing text is refused as not existing, the same way
        // as a column the table lacks.
        QTest::newRow("typed column the table lacks") << 0 << "读者姓名] or 1=1 --" << "x" << "查询字段不存在！";
        // 没有此列 was passed to setFields, but the table lacks it, so typing it by hand is still
        // refused.
        QTest::newRow("column left out of the list") << 0 << "没有此列" << "x" << "查询字段不存在！";
    }
    void refusals() {
        QFETCH(int, line);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QComboBox* columns[] = {f->textColumn, f->numberColumn, f->dateColumn};
        // The date line has no line edit, so its slot is null and a value is typed only on the
        // other two lines.
        QLineEdit* values[] = {f->textValue, f->numberValue, nullptr};
        QPushButton* adds[] = {f->addTextButton, f->addNumberButton, f->addDateButton};
        columns[line]->setEditText(column);
        if (values[line]) values[line]->setText(value);
        adds[line]->click();
        // Exactly one warning is expected, and no row may have been added.
        QCOMPARE(home->messages.texts(), QStringList{message});
        QCOMPARE(home->messages.shown[0].kind, msg::Kind::Warning);
        QCOMPARE(f->conditionRows->topLevelItemCount(), 0);
        // With no rows, OK warns that the condition is empty and leaves Ok false.
        f->okButton->click();
        QCOMPARE(home->messages.last(), QString("查询条件不能为空！"));
        QVERIFY(!f->Ok);
    }

    void linesJoinAndRun() {
        const Connection& c = dm->ADOConnection1;
        c.exec("insert into [读者充押金]([读者编号],[读者姓名],[充押金额],[充值日期],[操作员]) values"
               "('R1','张三',5000,'2024-05-01','王'),('R2','张四',20000,'2024-05-02','王'),"  // cents
               "('R3','李五',30000,'2024-05-01','赵'),('R4','O''Neil',1000,'2024-06-01','王')");
        QCOMPARE(f->textColumn->count(), 3);  // the name the table lacks is left out
        QCOMPARE(f->textComparison->currentText(), QString("="));
        QCOMPARE(f->textRelation->currentText(), QString("并且"));

        // Blanks around a typed column are trimmed. 模糊匹配 on 张 becomes a like match, as the SQL
        // checked below shows.
        f->textColumn->setEditText(" 读者姓名 ");
        f->textComparison->setCurrentText("模糊匹配");
        f->textValue->setText("张");
        f->addTextButton->click();
        // The text line starts over; the date line keeps its column and date.
        QCOMPARE(f->textColumn->currentText(), QString());
        QCOMPARE(f->textValue->text(), QString());

        f->numberColumn->setEditText("充押金额");
        f->numberComparison->setCurrentText(">=");
        // The surrounding blanks are trimmed. 100 is taken in money units against amounts stored
        // in cents, so it compares as 10000.
        f->numberValue->setText(" 100 ");
        f->numberRelation->setCurrentText("或者");
        f->addNumberButton->click();
        QCOMPARE(f->numberColumn->currentText(), QString());
        QCOMPARE(f->numberValue->text(), QString());

        f->dateColumn->setCurrentText("充值日期");
        f->dateValue->setDate(QDate(2024, 6, 1));
        f->dateRelation->setCurrentText("或者");
        // The date line is not cleared after adding, so the second click adds the same date row
        // again, as row 3.
        f->addDateButton->click();
        QCOMPARE(f->dateColumn->currentText(), QString("充值日期"));
        QCOMPARE(f->dateValue->date(), QDate(2024, 6, 1));
        f->addDateButton->click();

        // A typed column that the list lacks but the table has is taken.
        f->textColumn->setEditText("操作员");
        // A quote and dashes in a value are accepted as plain text and raise no warning.
        f->textValue->setText("O'Neil -- x");
        f->addTextButton->click();
        QVERIFY(home->messages.shown.isEmpty());
        // Five rows: the name, the amount, the date, the repeated date and the typed 操作员 row.
        QCOMPARE(f->conditionRows->topLevelItemCount(), 5);
        const QTreeWidgetItem* first = f->conditionRows->topLevelItem(0);
        QCOMPARE(first->text(0) + "|" + first->text(1) + "|" + first->text(2) + "|" + first->text(3),
                 QString("读者姓名|模糊匹配|张|并且"));
        QCOMPARE(f->conditionRows->topLevelItem(2)->text(2), QString("2024-06-01"));

        // Delete the selected row (the repeated date row) and the typed one.
        f->conditionRows->setCurrentItem(f->conditionRows->topLevelItem(3));
        f->removeRowButton->click();
        // Removing row 3 moves the 操作员 row up to index 3, so the same index is selected again.
        f->conditionRows->setCurrentItem(f->conditionRows->topLevelItem(3));
        f->removeRowButton->click();
        QCOMPARE(f->conditionRows->topLevelItemCount(), 3);

        f->okButton->click();
        QVERIFY(f->Ok);
        // Each row's relation joins it to the next row. The name row's 并且 and the amount row's 或者
        // appear, and the last row's 或者 is dropped. Values are bound as ? parameters.
        QCOMPARE(f->Condition.sql, QString("([读者姓名] like ? escape '\\' and [充押金额]>=? or [充值日期]=?)"));
        // Trace: R1 has 张 but only 5000 < 10000. R2 has 张 and 20000. R3 has neither condition. R4
        // has the date 2024-06-01. So R2 and R4 match.
        const auto rows = c.rows("select [读者编号] from [读者充押金] where " + f->Condition.sql + " order by 1",
                                 f->Condition.params);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString() + rows[1][0].toString(), QString("R2R4"));

        // The next showing starts with no rows and keeps the caller's column lists.
        f->hide();
        f->show();
        QVERIFY(!f->Ok);
        QCOMPARE(f->conditionRows->topLevelItemCount(), 0);
        // The date list still holds the one column given to setFields, with nothing selected, and
        // the relation is back to 并且.
        QCOMPARE(f->dateColumn->count(), 1);
        QCOMPARE(f->dateColumn->currentText(), QString());
        QCOMPARE(f->dateRelation->currentText(), QString("并且"));
        // Remove-all with no rows, and then cancel, both leave Ok false.
        f->removeAllButton->click();
        f->cancelButton->click();
        QVERIFY(!f->Ok);
    }

    // The value, with a quote and --, is bound as one parameter under the default = comparison, so
    // only R1 matches and R2 does not.
    void quoteAndDashesMatchLiterally() {
        const Connection& c = dm->ADOConnection1;
        c.exec("insert into [读者充押金]([读者编号],[读者姓名]) values('R1','O''Neil -- x'),('R2','O')");
        f->textColumn->setEditText("读者姓名");
        f->textValue->setText("O'Neil -- x");
        f->addTextButton->click();
        f->okButton->click();
        QCOMPARE(c.rows("select [读者编号] from [读者充押金] where " + f->Condition.sql, f->Condition.params).size(), 1);
    }
};

QTEST_MAIN(TestFind)
#include "test_find.moc"
