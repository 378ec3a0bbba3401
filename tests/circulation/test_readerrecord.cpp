/*
 * Exercises the readerrecord rules for reader rows against a fresh database built by TestHome. It
 * covers number proposals from the numbering settings in [系统信息], card end dates, date parsing, and
 * save with its checks, counter raise, number changes and transaction. Each save test drives a
 * DataSet through newRow or editRow, calls readerrecord::save, then checks the outcome code, the
 * stored rows via fixture::count and fixture::text, the counter and the DataSet's state. The last
 * test covers the readertypestore batch moves and deletes with their "空" rules. setRule and
 * counter need home.createDm() to have run first.
 */
#include <QTest>

#include "ReaderFixture.h"
#include "circulation/rules/ReaderRecord.h"
#include "circulation/storage/ReaderStore.h"
#include "circulation/storage/ReaderTypeStore.h"
#include "core/DataSet.h"
#include "support/TestHome.h"

using fixture::count;
using fixture::db;
using readerrecord::Save;

class TestReaderRecord : public QObject {
    Q_OBJECT

    static void setRule(int width, const QString& prefix, const QString& suffix, qint64 next) {
        // The update has no where clause, so every row of [系统信息] takes the new width, prefix,
        // suffix and next value that nextNumber and raiseCounter work from.
        db().exec("update [系统信息] set [读者编号宽度]=?,[读者前置字符]=?,[读者后置字符]=?,[读者编号值]=?", {width, prefix, suffix, next});
    }
    static qint64 counter() { return db().scalar("select [读者编号值] from [系统信息]").toLongLong(); }

    // A new reader row in `ds` with the given number, name and type.
    static void newRow(DataSet& ds, const QString& number, const QString& name, const QString& type) {
        ds.openTable("读者资料", "[读者编号]=?", {"0"});
        ds.append();
        // A fixed day keeps the defaults presetNew fills in independent of the date the test runs
        // on; the number, name and type set next overwrite whatever it preset for them.
        readerrecord::presetNew(ds, Day(2026, 12, 14));
        ds.setValue("读者编号", number);
        ds.setValue("读者姓名", name);
        ds.setValue("读者类型", type);
    }
    // The reader `number` in edit state in `ds`.
    static void editRow(DataSet& ds, const QString& number) {
        // Filtering on the number loads just that reader, so edit() puts the one current row into
        // Edit state for save to treat as a change rather than an addition.
        ds.openTable("读者资料", "[读者编号]=?", {number});
        ds.edit();
    }

private slots:
    void numbering_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("next");
        QTest::addColumn<QString>("expected");
        // The width counts the prefix: 8 minus the 2 of "DZ" leaves 6 digits, so 37 is padded to
        // 000037.
        QTest::newRow("DZ/37/8") << 8 << "DZ" << "" << qint64(37) << "DZ000037";
        QTest::newRow("bare width 6") << 6 << "" << "" << qint64(7) << "000007";
        // A counter wider than the width is kept whole: 12345 under width 3 stays 12345.
        QTest::newRow("width 3 never cuts") << 3 << "" << "" << qint64(12345) << "12345";
        // The width counts "读者" as four, so width 8 leaves four digits and 5 becomes 0005.
        QTest::newRow("读者 counts four bytes") << 8 << "读者" << "" << qint64(5) << "读者0005";
        // Prefix and suffix both count: 6 minus "R" and "X" leaves four digits, so 9 becomes
        // R0009X.
        QTest::newRow("suffix") << 6 << "R" << "X" << qint64(9) << "R0009X";
    }
    void numbering() {
        QFETCH(int, width);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(qint64, next);
        QFETCH(QString, expected);
        TestHome home;
        home.createDm();
        setRule(width, prefix, suffix, next);
        QCOMPARE(readerrecord::nextNumber(db()), expected);
        QCOMPARE(readerrecord::numberWidth(db()), width);
        // nextNumber only proposes; raiseCounter is the separate step that moves the stored value
        // on by one.
        QCOMPARE(counter(), next);  // a proposal does not raise the counter
        readerrecord::raiseCounter(db());
        QCOMPARE(counter(), next + 1);
    }

    void validity_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<int>("years");
        QTest::addColumn<QDate>("until");
        // The rows match adding 365 days per year: 2024-01-10 plus 365 days lands on 2025-01-09
        // because 2024 has a 29 February, while 2025-03-01 plus 365 stays on 2026-03-01.
        QTest::newRow("one year over a leap day") << QDate(2024, 1, 10) << 1 << QDate(2025, 1, 9);
        // Two years are 730 days: from 2023-03-01 the span crosses 2024-02-29, so the end is
        // 2025-02-28.
        QTest::newRow("two years over a leap day") << QDate(2023, 3, 1) << 2 << QDate(2025, 2, 28);
        QTest::newRow("no leap day") << QDate(2025, 3, 1) << 1 << QDate(2026, 3, 1);
        QTest::newRow("zero years") << QDate(2026, 12, 14) << 0 << QDate(2026, 12, 14);
    }
    void validity() {
        QFETCH(QDate, from);
        QFETCH(int, years);
        QFETCH(QDate, until);
        QCOMPARE(readerrecord::validUntil(Day(from), years), Day(until));
    }

    void readDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("iso") << "2001-05-06" << QDate(2001, 5, 6);
        // Eight bare digits are read as year, month and day.
        QTest::newRow("card digits") << "20010506" << QDate(2001, 5, 6);
        QTest::newRow("short parts") << "2001/5/6" << QDate(2001, 5, 6);
        QTest::newRow("chinese") << "2001年5月6日" << QDate(2001, 5, 6);
        // A well-formed text naming a day that does not exist gives the null Day, the same as text
        // that is no date at all.
        QTest::newRow("no such day") << "2001-02-30" << QDate();
        QTest::newRow("words") << "明天" << QDate();
    }
    void readDate() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(readerrecord::readDate(text), Day(date));
    }

    // The checks in their order; a refusal writes nothing and raises no counter. Blanks pass
    // for the name and the type as typed; the number is trimmed, so blanks alone are none.
    void saveChecksInOrder_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("birth");
        QTest::addColumn<int>("result");
        // With every field empty the number is reported, showing it is checked first.
        QTest::newRow("all empty") << "" << "" << "" << "" << int(Save::NoNumber);
        QTest::newRow("number of blanks") << "   " << "甲" << "普通读者" << "" << int(Save::NoNumber);
        // The type is empty too, yet NoName comes back, so the name is checked before the type.
        QTest::newRow("no name") << "R1" << "" << "" << "" << int(Save::NoName);
        QTest::newRow("no type") << "R1" << "甲" << "" << "" << int(Save::NoType);
        // Month 13 makes the birth date unreadable; it is checked only after number, name and type
        // pass.
        QTest::newRow("no date") << "R1" << "甲" << "普通读者" << "1990-13-01" << int(Save::BadDate);
        QTest::newRow("blanks pass for name and type") << "R1" << " " << " " << "" << int(Save::Saved);
        QTest::newRow("card date stored as a date") << "R1" << "甲" << "普通读者" << "19900102" << int(Save::Saved);
    }
    void saveChecksInOrder() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, birth);
        QFETCH(int, result);
        TestHome home;
        home.createDm();
        DataSet ds(&db());
        newRow(ds, number, name, type);
        ds.setValue("出生日期", birth);
        // Taken before save so a refusal can be shown to leave the counter untouched and a save to
        // raise it by exactly one.
        const qint64 before = counter();
        QCOMPARE(int(readerrecord::save(db(), ds).result), result);
        const bool saved = result == int(Save::Saved);
        QCOMPARE(count("select count(*) from [读者资料]"), saved ? 1 : 0);
        QCOMPARE(counter(), before + (saved ? 1 : 0));
        // A refused row stays in Insert with its values so it can be corrected and saved again; a
        // saved one returns to Browse.
        QCOMPARE(ds.state(), saved ? DataSet::State::Browse : DataSet::State::Insert);
        if (saved) {
            // Eight card digits go in as the ISO form 1990-01-02, and an empty birth text reads
            // back as a null string.
            QCOMPARE(fixture::text("select [出生日期] from [读者资料]"), birth.isEmpty() ? QString() : QString("1990-01-02"));
            QVERIFY(db().scalar("select [截止日期] from [读者资料]").isNull());  // no card end date until one is chosen
        }
    }

    // A typed number with blanks is stored trimmed; a number that exists is refused by the
    // write, and the counter stays where it was.
    void addedNumbersAndTheCounter() {
        TestHome home;
        home.createDm();
        // Counter starts at 5, so a single raise is visible as 6.
        setRule(8, "", "", 5);
        DataSet ds(&db());
        // Surrounding blanks around the typed number are trimmed before the write.
        newRow(ds, " R1 ", "甲", "普通读者");
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::Saved));
        QCOMPARE(fixture::text("select [读者编号] from [读者资料]"), QString("R1"));
        QCOMPARE(counter(), 6);  // a typed number raises the counter all the same
        newRow(ds, "r1", "乙", "普通读者");  // the number column ignores letter case
        // Only the database write catches the case-insensitive clash here, so the result is
        // WriteRefused rather than a check failure, and the row stays in Insert.
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::WriteRefused));
        QCOMPARE(counter(), 6);
        QCOMPARE(ds.state(), DataSet::State::Insert);
        // A change to an existing reader never raises it.
        editRow(ds, "R1");
        ds.setValue("读者姓名", "甲二");
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::Saved));
        QCOMPARE(counter(), 6);
        QCOMPARE(fixture::text("select [读者姓名] from [读者资料] where [读者编号]='R1'"), QString("甲二"));
    }

    // A new number moves the loans and returns of the six tables with the reader, and nothing
    // else; a number another reader has is refused before anything is written.
    void numberChange() {
        TestHome home;
        home.createDm();
        fixture::addReader("A", "甲");
        fixture::addReader("B", "乙");
        for (const QString& t : fixture::loanTables()) fixture::addLoanRow(t, "A");
        db().exec("insert into [读者充押金] ([读者编号],[充押金额]) values ('A',100)");
        DataSet ds(&db());
        // A plain, a blank-led and a lower-case copy of another reader's number are all caught
        // before writing, so number comparison trims and ignores case.
        for (const QString& taken : {QString("B"), QString(" B"), QString("b")}) {
            editRow(ds, "A");
            ds.setValue("读者编号", taken);
            QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::NumberTaken));
            // The DataSet stays in Edit and none of the six loan tables nor the reader row have
            // moved, so nothing was written.
            QCOMPARE(ds.state(), DataSet::State::Edit);
            for (const QString& t : fixture::loanTables())
                QCOMPARE(count(QString("select count(*) from [%1] where [读者索引]='A'").arg(t)), 1);
            QCOMPARE(count("select count(*) from [读者资料] where [读者编号]='A'"), 1);
        }
        editRow(ds, "A");
        // The trimmed "C" becomes the new number, and every loan table's [读者索引] follows it.
        ds.setValue("读者编号", " C ");
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::Saved));
        QCOMPARE(count("select count(*) from [读者资料] where [读者编号]='C'"), 1);
        QCOMPARE(count("select count(*) from [读者资料] where [读者编号]='A'"), 0);
        for (const QString& t : fixture::loanTables())
            QCOMPARE(count(QString("select count(*) from [%1] where [读者索引]='C'").arg(t)), 1);
        // [读者充押金] is not among the moved tables, so the deposit still names "A".
        QCOMPARE(count("select count(*) from [读者充押金] where [读者编号]='A'"), 1);  // kept, as the deposits record it
        // Only the letter case: the same reader, so no clash with itself.
        editRow(ds, "C");
        // Changing only the case is not a clash with the reader's own row, and the new spelling is
        // written through to the loans.
        ds.setValue("读者编号", "c");
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::Saved));
        QCOMPARE(fixture::text("select [读者索引] from [书籍借阅清单]"), QString("c"));
        QCOMPARE(fixture::text("select [读者编号] from [读者资料] where [读者姓名]='甲'"), QString("c"));
    }

    // The reader's row and its loans move together: a row that cannot be written leaves the
    // loans where they were.
    void numberChangeIsOneTransaction() {
        TestHome home;
        home.createDm();
        fixture::addReader("A", "甲");
        fixture::addLoanRow("书籍借阅清单", "A");
        // The trigger aborts only an update that sets the number to "Z", so the reader row's write
        // fails after validation has passed.
        db().exec("create trigger refuse before update on [读者资料] when new.[读者编号]='Z' begin select raise(abort, '测试的触发器拒绝'); end");
        DataSet ds(&db());
        editRow(ds, "A");
        ds.setValue("读者编号", "Z");
        const auto o = readerrecord::save(db(), ds);
        QCOMPARE(int(o.result), int(Save::WriteFailed));
        // The error text carries the database's own abort message.
        QVERIFY(o.error.contains("测试的触发器拒绝"));
        // The loan still names "A", so the loan update is undone along with the failed reader row.
        QCOMPARE(fixture::text("select [读者索引] from [书籍借阅清单]"), QString("A"));
    }

    // Quotes and "--" are values like any other.
    void quotesAreStoredLiterally() {
        TestHome home;
        home.createDm();
        DataSet ds(&db());
        // Both values hold quotes and "--"; the name also holds a whole statement that would empty
        // the table if it were spliced into SQL.
        newRow(ds, "O'Neil--1", "x'); delete from [读者资料]; --", "普通读者");
        QCOMPARE(int(readerrecord::save(db(), ds).result), int(Save::Saved));
        const auto r = readerstore::find(db(), "O'Neil--1");
        QVERIFY(r);
        QCOMPARE(r->name, QString("x'); delete from [读者资料]; --"));
        // The lookup by a lower-case copy still finds the reader, matching the case-insensitive
        // number column.
        QVERIFY(readerstore::exists(db(), "o'neil--1"));
    }

    // The batch edits of 批量修改读者资料 and their "空" rules.
    void batchEdits() {
        TestHome home;
        home.createDm();
        fixture::addReader("1", "甲", {{"单位部门", "一班"}, {"读者类型", "学生"}});
        fixture::addReader("2", "乙", {{"单位部门", ""}});
        fixture::addReader("3", "丙", {});  // department NULL
        fixture::addReader("4", "丁", {{"单位部门", "二班"}, {"读者类型", ""}});
        // With no old department given, readers 2 (empty) and 3 (NULL) both match, so 2 rows move.
        QCOMPARE(readertypestore::moveDepartment(db(), std::nullopt, QString("三班")), 2);  // old "空": empty and NULL
        QCOMPARE(count("select count(*) from [读者资料] where [单位部门]='三班'"), 2);
        // With no new department given, reader 1's department becomes an empty string, not NULL,
        // as the next two lines check.
        QCOMPARE(readertypestore::moveDepartment(db(), QString("一班"), std::nullopt), 1);  // new "空": emptied
        QCOMPARE(fixture::text("select [单位部门] from [读者资料] where [读者编号]='1'"), QString(""));
        QVERIFY(!db().scalar("select [单位部门] from [读者资料] where [读者编号]='1'").isNull());
        // Only reader 1 is of type 学生; it is retyped, then deleted by the next call.
        QCOMPARE(readertypestore::retype(db(), "学生", "教师"), 1);
        QCOMPARE(readertypestore::deleteReadersOfType(db(), "教师"), 1);
        // Readers 2 and 3 were moved to 三班 above, so both go and only reader 4 is left.
        QCOMPARE(readertypestore::deleteReadersOfDepartment(db(), "三班"), 2);
        QCOMPARE(count("select count(*) from [读者资料]"), 1);
        // Deleting readers leaves the [读者类型] rows alone.
        QCOMPARE(count("select count(*) from [读者类型] where [类型名称]='普通读者'"), 1);
        QVERIFY(readertypestore::nameTaken(db(), "普通读者", {}));
        const QVariant id = db().scalar("select [ID] from [读者类型] where [类型名称]='普通读者'");
        // Passing the type's own ID excludes that row, so its own name is not counted as taken; an
        // empty ID counts every row.
        QVERIFY(!readertypestore::nameTaken(db(), "普通读者", id));
    }
};

QTEST_MAIN(TestReaderRecord)
#include "test_readerrecord.moc"
