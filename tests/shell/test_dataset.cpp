#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <limits>

#include "core/App.h"
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Dialect.h"
#include "core/Money.h"
#include "core/RowStore.h"
#include "core/Session.h"
#include "core/storage/SchemaStore.h"
#include "shell/FieldBinder.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

class TestDataSet : public QObject {
    Q_OBJECT
private:
    TestHome* home = nullptr;
    const Connection& c() { return app::session().connection(); }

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

        // The mark 选中 shows as a tick, as in every grid.
        c().exec("update [读者资料] set [选中]=1 where [读者编号]='R2'");
        ds.refresh();
        model.setColumns({"读者姓名", "选中"});
        QCOMPARE(model.data(model.index(0, 1)).toString(), QString());
        QCOMPARE(model.data(model.index(1, 1)).toString(), QString("√"));
        QCOMPARE(model.data(model.index(1, 1), Qt::EditRole).toInt(), 1);
        model.setColumns({"读者姓名", "读者编号"});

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
        grid.setFooterSum("充押金额", 2);
        QCOMPARE(grid.footerText("充押金额"), exact.toString());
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

    // The compact rows give back every value as it was put in: its type, NULLs of a type,
    // empty texts apart from NULL ones, Chinese and Latin-1 texts, bytes, numbers at their
    // limits, and values of other types; an edited row and a new order keep the others.
    void compactRowsKeepEveryValue() {
        const Row values = {QVariant(),
                            QVariant(QMetaType::fromType<QString>()),
                            QVariant(QMetaType::fromType<qlonglong>()),
                            QString(""),
                            QString("978-7-5600-1234-5 café"),
                            QString("红楼梦（第3版）\n数学分析"),
                            QByteArray("\xff\xd8\x00jpeg", 7),
                            QByteArray(""),
                            std::numeric_limits<int>::min(),
                            qlonglong(std::numeric_limits<qlonglong>::max()),
                            qlonglong(-1),
                            12.35,
                            true,
                            QDate(2026, 12, 14),
                            QVariant::fromValue(Money::fromCents(-2580))};
        RowStore store;
        store.append(values);
        store.append({QString("第二行"), 7});
        auto same = [](const QVariant& got, const QVariant& want) {
            QCOMPARE(got.isValid(), want.isValid());
            QCOMPARE(got.isNull(), want.isNull());
            QCOMPARE(got.typeId(), want.typeId());
            QCOMPARE(got, want);
        };
        for (int i = 0; i < values.size(); ++i) same(store.value(0, i), values[i]);
        QCOMPARE(store.value(0, 14).value<Money>().cents(), -2580);
        QCOMPARE(store.row(0).size(), values.size());
        store.setValue(0, 5, QString("改过的书名"));
        same(store.value(0, 5), QString("改过的书名"));
        same(store.value(0, 13), QDate(2026, 12, 14));
        store.reorder({1, 0});
        same(store.value(0, 0), QString("第二行"));
        same(store.value(1, 9), qlonglong(std::numeric_limits<qlonglong>::max()));
        QCOMPARE(store.origin(0), 1);
        QCOMPARE(store.origin(1), 0);
    }

    // A result read in steps (on the dataset's read connection, through the engine itself)
    // holds what the same result read whole holds, every value of the same type: numbers, texts
    // Latin and Chinese, empty and NULL, bytes, money fields and bound values. Inside a
    // transaction the rows are read whole on the connection, which alone sees its writes.
    void readInStepsReadsAsAWholeRead() {
        const QString sql = "with recursive n(i) as (select 1 union all select i+1 from n where i<300) "
                            "select i, i*0.5 as 比例, 'ab' || i as 编号, case when i%3=0 then null when i%5=0 then '' "
                            "else '第' || i || '册' end as 书名, case when i%7=0 then x'00ff' end as 图片, i*105 as 书籍价格, "
                            "i*1.5 as 罚款金额, '12' || i as 租金金额, "
                            "? as 日期, ? as 金额, ? as 文字 from n";
        const Params params{QVariant::fromValue(Day(2026, 12, 14)), QVariant::fromValue(Money::fromCents(2580)), "红楼梦'; --"};
        DataSet whole(&c());
        DataSet steps(&c());
        for (DataSet* ds : {&whole, &steps}) ds->setMoneyFields({"金额"});
        whole.open(sql, params);
        steps.setReadInSteps(100);
        steps.open(sql, params);
        QCOMPARE(steps.recordCount(), 100);
        QVERIFY(!steps.isComplete());
        QTRY_VERIFY(steps.isComplete());
        QCOMPARE(steps.fieldNames(), whole.fieldNames());
        QCOMPARE(steps.recordCount(), 300);
        for (int r = 0; r < 300; ++r)
            for (int col = 0; col < whole.fieldNames().size(); ++col) {
                const QVariant got = steps.valueAt(r, col), want = whole.valueAt(r, col);
                QVERIFY2(got.isNull() == want.isNull() && got.typeId() == want.typeId() && got == want,
                         qPrintable(QString("row %1 %2: %3 (%4) against %5 (%6)")
                                        .arg(r)
                                        .arg(whole.fieldNames()[col], asText(got), got.metaType().name(), asText(want),
                                             want.metaType().name())));
            }

        Transaction t(c());
        c().exec("with recursive n(i) as (select 1 union all select i+1 from n where i<150) "
                 "insert into [读者资料] ([读者编号]) select 'R' || i from n");
        DataSet inTransaction(&c());
        inTransaction.setReadInSteps(100);
        inTransaction.open("select [读者编号] from [读者资料]");
        QVERIFY(inTransaction.isComplete());
        QCOMPARE(inTransaction.recordCount(), 150);
    }

    // The dataset sorts the rows it holds as a Chinese librarian expects: titles by pinyin,
    // numbers, money and dates by value, digits inside a text by their number, NULLs first;
    // equal values stay in the order they were read, descending too.
    void sortOrdersTheRowsHeld_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("desc");
        QTest::addColumn<QStringList>("expected");  // 书籍编号 in the order shown
        QTest::newRow("titles by pinyin") << "书籍名称" << false << QStringList{"B5", "B2", "B3", "B1", "B4"};
        QTest::newRow("titles descending, equal ones in read order") << "书籍名称" << true << QStringList{"B4", "B1", "B2", "B3", "B5"};
        QTest::newRow("copies by number") << "藏书总量" << false << QStringList{"B4", "B1", "B2", "B3", "B5"};
        QTest::newRow("price by value, none first") << "书籍价格" << false << QStringList{"B5", "B3", "B4", "B1", "B2"};
        QTest::newRow("edition: 第2版 before 第10版") << "书籍版次" << false << QStringList{"B3", "B4", "B5", "B1", "B2"};
        QTest::newRow("dates") << "入库时间" << true << QStringList{"B2", "B4", "B1", "B5", "B3"};
    }
    void sortOrdersTheRowsHeld() {
        QFETCH(QString, field);
        QFETCH(bool, desc);
        QFETCH(QStringList, expected);
        const QVariant none;
        const QList<QVariantList> books = {
            {"B1", "数学分析", 9, 25.5, "第10版", "2024-03-01"},
            {"B2", "红楼梦", 10, 120.0, "第11版", "2026-01-09"},
            {"B3", "红楼梦", 100, 3.0, "第1版", "2019-12-31"},
            {"B4", "中国历史", 2, 9.99, "第2版", "2025-07-15"},
            {"B5", "阿Q正传", 1000, none, "第3版", "2020-02-02"},
        };
        for (const auto& b : books)
            c().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[藏书总量],[书籍价格],[书籍版次],[入库时间]) values (?,?,?,?,?,?)", b);
        DataSet ds(&c());
        ds.setTable("书籍资料");  // the column kinds come from the schema
        ds.open("select [书籍编号],[书籍名称],[藏书总量],[书籍价格],[书籍版次],[入库时间],[bookimage] from [书籍资料] order by [ID]");
        QSignalSpy reads(&ds, &DataSet::opened);
        ds.last();
        QVERIFY(ds.sort(field, desc));
        QStringList shown;
        for (int r = 0; r < ds.recordCount(); ++r) shown << ds.valueAt(r, 0).toString();
        QCOMPARE(shown, expected);
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(reads.count(), 0);  // sorted in memory, not read again
        // The sort stays when the same statement is read again.
        ds.refresh();
        QCOMPARE(ds.valueAt(0, 0).toString(), expected.first());
        // Pictures cannot be sorted; the rows stay as they were.
        QVERIFY_THROWS_EXCEPTION(DbError, ds.sort("bookimage", false));
        QCOMPARE(ds.valueAt(0, 0).toString(), expected.first());
        QVERIFY(!ds.sort("no such field", false));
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
        const QString ddl = schemastore::createTableSql(*schema::findTable("读者充押金"), ms);
        QVERIFY2(ddl.contains("[序号] int IDENTITY(1,1) PRIMARY KEY"), qPrintable(ddl));
        QVERIFY2(ddl.contains("[充押金额] money"), qPrintable(ddl));
    }
};

QTEST_MAIN(TestDataSet)
#include "test_dataset.moc"
