#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <limits>

#include "shell/DataSet.h"
#include "shell/DataSetModel.h"
#include "shell/Dialect.h"
#include "shell/FieldBinder.h"
#include "shell/RowStore.h"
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
                            QDate(2026, 12, 14)};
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
        const QString ddl = schema::createTableSql(*schema::findTable("读者充押金"), ms);
        QVERIFY2(ddl.contains("[序号] int IDENTITY(1,1) PRIMARY KEY"), qPrintable(ddl));
        QVERIFY2(ddl.contains("[充押金额] money"), qPrintable(ddl));
    }
};

QTEST_MAIN(TestDataSet)
#include "test_dataset.moc"
