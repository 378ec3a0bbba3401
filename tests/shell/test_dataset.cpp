#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "shell/DataSet.h"
#include "shell/DataSetModel.h"
#include "shell/Dialect.h"
#include "shell/FieldBinder.h"
#include "shell/ListGrid.h"
#include "shell/storage/SchemaSql.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

class TestDataSet : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    const Connection& c() { return dm->ADOConnection1; }

private slots:
    void init() {
        home = new TestHome;
        home->createDm();
    }
    void cleanup() {
        delete home;
        home = nullptr;
    }

    void appendPresetPostReadsBackDefaults() {
        DataSet ds(&c());
        ds.openTable("书籍资料", "[书籍编号]=?", {"0"});
        QCOMPARE(ds.table(), QString("书籍资料"));
        QVERIFY(ds.isEmpty());
        ds.append();
        QCOMPARE(ds.state(), DataSet::State::Insert);
        ds.setValue("书籍编号", "B0001");
        ds.setValue("书籍名称", "它's \"quoted\" -- 书");
        ds.setValue("书籍价格", 12.345);
        ds.post();
        QCOMPARE(ds.state(), DataSet::State::Browse);
        QVERIFY(ds.integer("ID") > 0);
        QCOMPARE(ds.text("在馆状态"), QString("在馆"));  // database default read back
        QCOMPARE(ds.value("书籍价格").toDouble(), 12.35);  // money kept to the cent
        QCOMPARE(c().scalar("select [书籍名称] from [书籍资料] where [书籍编号]='B0001'").toString(),
                 QString("它's \"quoted\" -- 书"));
    }

    void editPostCancelAndRemove() {
        c().exec("insert into [读者资料] ([读者编号],[读者姓名]) values ('R1','张三'),('R2','李四')");
        DataSet ds(&c());
        ds.openTable("读者资料", {}, {}, "[读者编号]");
        QCOMPARE(ds.recordCount(), 2);
        ds.next();
        QCOMPARE(ds.text("读者姓名"), QString("李四"));
        ds.setValue("读者姓名", "王五");  // a browsing dataset enters the edit state
        QCOMPARE(ds.state(), DataSet::State::Edit);
        ds.cancel();
        QCOMPARE(ds.text("读者姓名"), QString("李四"));
        ds.edit();
        ds.setValue("读者姓名", "王五");
        ds.post();
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R2'").toString(), QString("王五"));
        // Leaving an edited row posts it.
        ds.setValue("读者姓名", "赵六");
        ds.first();
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R2'").toString(), QString("赵六"));
        ds.remove();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(c().scalar("select count(*) from [读者资料]").toInt(), 1);
        QVERIFY(ds.locate("读者编号", "r2"));
    }

    void failedPostKeepsTheRecord() {
        c().exec("insert into [书籍资料] ([书籍编号]) values ('B1')");
        DataSet ds(&c());
        ds.openTable("书籍资料", "[书籍编号]='0'");
        ds.append();
        ds.setValue("书籍编号", "b1");
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), DataSet::State::Insert);
        ds.setValue("书籍编号", "B2");
        ds.post();
        QCOMPARE(c().scalar("select count(*) from [书籍资料]").toInt(), 2);
        // Cancel of an insert removes the row it showed.
        ds.append();
        ds.cancel();
        QCOMPARE(ds.recordCount(), 1);
    }

    void modelAndBinderFollowTheDataSet() {
        c().exec("insert into [读者资料] ([读者编号],[读者姓名],[无限制]) values ('R1','张三','是'),('R2','李四','否')");
        DataSet ds(&c());
        DataSetModel model(&ds);
        model.setColumns({"读者姓名", "读者编号"});
        model.setTitle("读者姓名", "姓名");
        ds.openTable("读者资料", {}, {}, "[读者编号]");
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("姓名"));
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("李四"));

        QLineEdit name;
        QCheckBox unlimited;
        FieldBinder binder(&ds);
        binder.bind(&name, "读者姓名");
        binder.bindCheck(&unlimited, "无限制", "是", "否");
        QCOMPARE(name.text(), QString("张三"));
        QVERIFY(unlimited.isChecked());
        ds.next();
        QCOMPARE(name.text(), QString("李四"));
        QVERIFY(!unlimited.isChecked());
        name.setFocus();
        QTest::keyClicks(&name, "X");
        QCOMPARE(ds.state(), DataSet::State::Edit);
        unlimited.setChecked(true);
        QCOMPARE(model.data(model.index(1, 0)).toString(), QString("李四X"));
        ds.post();
        QCOMPARE(c().scalar("select [无限制] from [读者资料] where [读者编号]='R2'").toString(), QString("是"));

        model.setEditable(true);
        QVERIFY(model.setData(model.index(0, 0), "张三丰"));
        ds.post();
        QCOMPARE(c().scalar("select [读者姓名] from [读者资料] where [读者编号]='R1'").toString(), QString("张三丰"));
    }

    void modelEditOfAnotherRowWhilePendingRowIsRefused() {
        c().exec("insert into [馆藏地] ([馆藏地]) values ('一楼')");
        DataSet ds(&c());
        DataSetModel model(&ds);
        model.setEditable(true);
        ds.openTable("馆藏地");
        ds.append();  // an empty row the table refuses
        QVERIFY(!model.setData(model.index(0, 1), "二楼"));
        QCOMPARE(ds.state(), DataSet::State::Insert);
        QCOMPARE(c().scalar("select [馆藏地] from [馆藏地]").toString(), QString("一楼"));
    }

    // A price typed as text goes in as cents and comes back with two decimals; text that is no
    // amount is refused and changes nothing.
    void moneyFieldRoundTrip() {
        DataSet ds(&c());
        ds.openTable("书籍资料", "[书籍编号]=?", {"0"});
        ds.append();
        ds.setValue("书籍编号", "B1");
        ds.setValue("书籍价格", "25.8");
        ds.post();
        QCOMPARE(c().rows("select [书籍价格], typeof([书籍价格]) from [书籍资料]").first(), (Row{2580, "integer"}));

        ds.openTable("书籍资料");
        QVERIFY(isMoney(ds.value("书籍价格")));
        QCOMPARE(ds.text("书籍价格"), QString("25.80"));
        for (const char* bad : {"12元", "0.125", "1 or 1=1"}) {
            QVERIFY_THROWS_EXCEPTION(DbError, ds.setValue("书籍价格", QString(bad)));
            QCOMPARE(ds.state(), DataSet::State::Browse);
            QCOMPARE(ds.text("书籍价格"), QString("25.80"));
        }
        ds.setValue("书籍价格", " ");  // cleared: NULL, not 0
        ds.post();
        QVERIFY(c().scalar("select [书籍价格] from [书籍资料]").isNull());
        ds.setValue("书籍价格", QVariant::fromValue(Money::fromCents(-5)));
        ds.post();
        QCOMPARE(c().scalar("select [书籍价格] from [书籍资料]").toLongLong(), -5LL);

        // A money field of another table in a joined select is read as money too.
        c().exec("insert into [读者资料] ([读者编号],[押金金额]) values ('R1',1250)");
        c().exec("insert into [书籍借阅清单] ([读者索引],[书籍索引]) values ('R1',1)");
        DataSet loans(&c());
        loans.setTable("书籍借阅清单");
        loans.open("select * from [书籍借阅清单],[读者资料] where [读者索引]=[读者编号]");
        QCOMPARE(loans.text("押金金额"), QString("12.50"));
    }

    // Entry boxes and grid cells edit money as text; a box holding no amount keeps its text and
    // the save reports it.
    void binderAndModelEditMoneyAsText() {
        c().exec("insert into [读者资料] ([读者编号],[押金金额]) values ('R1',2580)");
        DataSet ds(&c());
        ds.openTable("读者资料");
        QLineEdit deposit;
        FieldBinder binder(&ds);
        binder.bind(&deposit, "押金金额");
        QCOMPARE(deposit.text(), QString("25.80"));

        deposit.setFocus();
        QTest::keyClicks(&deposit, "x");
        QCOMPARE(deposit.text(), QString("25.80x"));
        QCOMPARE(ds.text("押金金额"), QString("25.80"));
        try {
            binder.store();
            QFAIL("text that is no amount was stored");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("押金金额必须是金额，例如 25.80！"));
        }
        deposit.setText("-3");
        binder.store();
        ds.post();
        QCOMPARE(deposit.text(), QString("-3.00"));
        QCOMPARE(c().scalar("select [押金金额] from [读者资料]").toLongLong(), -300LL);

        DataSetModel model(&ds);
        model.setEditable(true);
        const QModelIndex cell = model.index(0, model.columnOf("押金金额"));
        QCOMPARE(model.data(cell).toString(), QString("-3.00"));
        QCOMPARE(model.data(cell, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QVERIFY(!model.setData(cell, "三元"));
        QVERIFY(model.setData(cell, "7.5"));
        ds.post();
        QCOMPARE(c().scalar("select [押金金额] from [读者资料]").toLongLong(), 750LL);
    }

    // Sums stay exact to the cent over 100,000 rows: in SQL, in a dataset and in a grid footer.
    void moneySumsStayExact() {
        const QString rows100k = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) ";
        // 100,000 fines of 0.10, which a double adds up to 10000.000000018848.
        c().exec(rows100k + "insert into [丢失罚款] ([读者编号],[罚款金额]) select 'R' || i, 10 from n");
        double naive = 0;
        for (int i = 0; i < 100000; ++i) naive += 0.1;
        QVERIFY(naive != 10000.0);
        QCOMPARE(sumMoney(c(), "select sum([罚款金额]) from [丢失罚款]").toString(), QString("10000.00"));

        // Mixed top-ups and deductions from -1000.00 to 1000.00.
        c().exec(rows100k + "insert into [读者充押金] ([读者编号],[充押金额]) select 'R' || i, (i * 7919) % 200001 - 100000 from n");
        qint64 cents = 0;
        for (qint64 i = 1; i <= 100000; ++i) cents += (i * 7919) % 200001 - 100000;
        const Money exact = Money::fromCents(cents);
        QCOMPARE(sumMoney(c(), "select sum([充押金额]) from [读者充押金]"), exact);
        QCOMPARE(sumMoney(c(), "select sum([充押金额]) from [读者充押金] where [读者编号]=?", {"nobody"}), Money());

        DataSet ds(&c());
        ds.open("select [序号],[充押金额] from [读者充押金]");
        ListGrid grid;
        grid.setDataSet(&ds);
        grid.setFooterSum("充押金额", 2, "￥");
        QCOMPARE(grid.footerText("充押金额"), "￥" + exact.toString());
        Money viaRows;
        for (int r = 0; r < ds.recordCount(); ++r) viaRows += ds.valueAt(r, 1).value<Money>();
        QCOMPARE(viaRows, exact);
    }

    void transactionRollsBack() {
        {
            Transaction tx(c());
            c().exec("insert into [读者资料] ([读者编号]) values ('R9')");
        }
        QCOMPARE(c().scalar("select count(*) from [读者资料]").toInt(), 0);
        {
            Transaction tx(c());
            c().exec("insert into [读者资料] ([读者编号]) values ('R9')");
            tx.commit();
        }
        QCOMPARE(c().scalar("select count(*) from [读者资料]").toInt(), 1);
    }

    // A rule with its own transaction inside a user action: the inner commit keeps its row
    // only as long as the outer one does; an inner scope left early undoes only its own rows.
    void nestedTransactions() {
        auto count = [this] { return c().scalar("select count(*) from [读者资料]").toInt(); };
        {
            Transaction outer(c());
            c().exec("insert into [读者资料] ([读者编号]) values ('A1')");
            {
                Transaction inner(c());
                c().exec("insert into [读者资料] ([读者编号]) values ('A2')");
                inner.commit();
            }
            {
                Transaction inner(c());
                c().exec("insert into [读者资料] ([读者编号]) values ('A3')");
            }  // undone alone
            QCOMPARE(count(), 2);
        }  // the outer one undoes everything
        QCOMPARE(count(), 0);
        QCOMPARE(c().transactionDepth(), 0);
        {
            Transaction outer(c());
            {
                Transaction inner(c());
                c().exec("insert into [读者资料] ([读者编号]) values ('B1')");
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(count(), 1);
    }

    void dialectTexts() {
        const Dialect lite(Dialect::Kind::SQLite), ms(Dialect::Kind::SqlServer), none;
        QCOMPARE(lite.selectTop(5, "* from [书籍资料]"), QString("select * from [书籍资料] limit 5"));
        QCOMPARE(ms.selectTop(5, "* from [书籍资料]"), QString("select top 5 * from [书籍资料]"));
        QCOMPARE(lite.left("[中图分类]", 2), QString("substr([中图分类],1,2)"));
        QCOMPARE(ms.left("[中图分类]", 2), QString("left([中图分类],2)"));
        QCOMPARE(lite.dateQuote(), QString("'"));
        QCOMPARE(ms.dateQuote(), QString("'"));
        QCOMPARE(none.dateQuote(), QString());
        QVERIFY(lite.isJetDatabase() && !ms.isJetDatabase());
        QCOMPARE(Dialect::ident("a]b"), QString());
        const QString ddl = schema::createTableSql(*schema::findTable("读者充押金"), ms);
        QVERIFY2(ddl.contains("[序号] int IDENTITY(1,1) PRIMARY KEY"), qPrintable(ddl));
        QVERIFY2(ddl.contains("[充押金额] money"), qPrintable(ddl));
    }
};

QTEST_MAIN(TestDataSet)
#include "test_dataset.moc"
