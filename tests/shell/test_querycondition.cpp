/*
 * Tests the query condition builder. Each row of field, operator, value and relation is checked
 * when it is added, and the rows become a parenthesised SQL fragment with positional parameters, a
 * display text, an ORDER BY list and a saved JSON form. The helpers below build a builder over
 * comma-separated table names and look up fields by their label. Most tests compare the SQLite
 * text as strings. The last three open a database through TestHome and run the fragment, to show
 * that values match literally, that money compares in cents and that an "or" stays inside a join.
 */
#include <QTest>

#include "core/rules/QueryCondition.h"
#include "core/storage/ValueListStore.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using namespace query;

namespace {

// Looks the field up by its label in the builder's own field list. An unknown label calls qFatal,
// which stops the whole test binary instead of failing one case, so a misspelt label in a data
// table shows at once. The relation defaults to relationAnd().
ConditionRow row(const ConditionBuilder& b, const QString& label, const QString& op, const QString& value,
        const QString& relation = relationAnd()) {
    const Field* f = b.field(label);
    if (!f) qFatal("no field %s", qPrintable(label));
    return ConditionRow{*f, op, value, relation};
}

// The builder is returned by value after setTables, so each test works on its own copy with no
// shared state.
ConditionBuilder over(const QString& tables) {
    ConditionBuilder b;
    b.setTables(tables);
    return b;
}

// Keeps the order of b.fields(), so callers can check which column comes first.
QStringList labels(const ConditionBuilder& b) {
    QStringList l;
    for (const Field& f : b.fields()) l << f.label;
    return l;
}

}  // namespace

class TestQueryCondition : public QObject {
    Q_OBJECT
private slots:
    // A row's relation is written after it and joins it to the next row; the last row's relation
    // is never written. Here row 0's "并且" becomes "and" and row 1's "或者" becomes "or".
    void joinOrderAndText() {
        ConditionBuilder b = over("书籍资料");
        QCOMPARE(b.add(row(b, "书籍名称", "模糊匹配", "数据", "并且")), Problem::None);
        QCOMPARE(b.add(row(b, "书籍价格", ">=", " 10.5 ", "或者")), Problem::None);
        QCOMPARE(b.add(row(b, "入库时间", "<", "2024-01-01", "并且")), Problem::None);
        const SqlCondition c = b.condition(Dialect(Dialect::Kind::SQLite));
        QCOMPARE(c.sql, QString("([书籍名称] like ? escape '\\' and [书籍价格]>=? or [入库时间]<?)"));
        // The price " 10.5 " is trimmed and stored as 1050 cents in a qlonglong. The fuzzy value
        // is wrapped in % on both sides.
        QCOMPARE(c.params, (Params{"%数据%", qlonglong(1050), "2024-01-01"}));  // money in cents
        // The display text keeps the number as typed without quotes, and quotes the text and the
        // date.
        QCOMPARE(b.text(), QString("书籍名称 模糊匹配 '数据' 并且 书籍价格 >= 10.5 或者 入库时间 < '2024-01-01'"));
        b.removeAt(1);
        // After row 1 is removed, row 0's "and" now joins it to the date row.
        QCOMPARE(b.condition(Dialect(Dialect::Kind::SQLite)).sql, QString("([书籍名称] like ? escape '\\' and [入库时间]<?)"));
        b.clearRows();
        // With no rows the condition is empty rather than "()".
        QVERIFY(b.condition(Dialect(Dialect::Kind::SQLite)).isEmpty());
    }

    void rowForms_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("param");
        // A fuzzy value keeps its trailing blank ("张 " becomes "%张 %"), unlike numbers, which are
        // trimmed.
        QTest::newRow("like") << "书籍资料" << "作者信息" << "模糊匹配" << "张 " << "([作者信息] like ? escape '\\')" << QVariant("%张 %");
        QTest::newRow("=") << "书籍资料" << "书籍名称" << "=" << "红楼梦" << "([书籍名称]=?)" << QVariant("红楼梦");
        QTest::newRow("<>") << "书籍资料" << "在馆状态" << "<>" << "在馆" << "([在馆状态]<>?)" << QVariant("在馆");
        QTest::newRow("integer") << "书籍资料" << "借出次数" << ">" << "3" << "([借出次数]>?)" << QVariant(qlonglong(3));
        // A signed amount converts the same way: -2.5 becomes -250 cents.
        QTest::newRow("money") << "读者资料" << "押金金额" << "<=" << "-2.5" << "([押金金额]<=?)" << QVariant(qlonglong(-250));
        QTest::newRow("date") << "读者资料" << "截止日期" << ">=" << "2024-02-29" << "([截止日期]>=?)" << QVariant("2024-02-29");
        // This column of 申请归还 is compared by its first 10 characters, so a typed day matches any
        // time on that day.
        QTest::newRow("date-time by its day") << "申请归还" << "申请日期" << "=" << "2024-03-01"
                                              << "(substr([申请日期],1,10)=?)" << QVariant("2024-03-01");
    }
    void rowForms() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QString, sql);
        QFETCH(QVariant, param);
        ConditionBuilder b = over(table);
        QCOMPARE(b.add(row(b, column, op, value)), Problem::None);
        const SqlCondition c = b.condition(Dialect(Dialect::Kind::SQLite));
        QCOMPARE(c.sql, sql);
        // Every accepted single row gives exactly one parameter, so the fragment never holds the
        // value itself.
        QCOMPARE(c.params, Params{param});
    }

    void refusedRows_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("problem");
        // The Boolean column's line is Line::None, whose operator list is empty (columnsOffered
        // checks this), so every operator is refused.
        QTest::newRow("Boolean has no operator") << "管理员" << "系统设置" << "=" << "1" << int(Problem::BadOperator);
        QTest::newRow("like on a number") << "书籍资料" << "书籍价格" << "模糊匹配" << "1" << int(Problem::BadOperator);
        // The operator must be one of the offered ones. Text typed as an operator is refused and
        // never spliced into the SQL.
        QTest::newRow("typed operator") << "书籍资料" << "书籍名称" << "=1 or 1=" << "x" << int(Problem::BadOperator);
        QTest::newRow("blank value") << "书籍资料" << "书籍名称" << "=" << "  " << int(Problem::EmptyValue);
        QTest::newRow("not a number") << "书籍资料" << "书籍价格" << "=" << "12元" << int(Problem::NotANumber);
        // The value is parsed as a number before any SQL is built, so SQL text fails as
        // NotANumber.
        QTest::newRow("SQL as a number") << "书籍资料" << "借出次数" << "=" << "1 or 1=1" << int(Problem::NotANumber);
        // 2024-02-30 is not a real day, while 2024-02-29 in rowForms is accepted as a leap day.
        QTest::newRow("not a date") << "书籍资料" << "入库时间" << "=" << "2024-02-30" << int(Problem::NotADate);
    }
    void refusedRows() {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(int, problem);
        ConditionBuilder b = over(table);
        QCOMPARE(int(b.add(row(b, column, op, value))), problem);
        // A refused row is not stored, so the builder keeps no half-valid state.
        QVERIFY(b.rows().isEmpty());
    }

    void unknownColumnNeverReachesSql() {
        // This Field is built by hand with a column name that is not in the schema. check()
        // reports BadColumn, and toSql throws instead of writing the name into the SQL.
        ConditionRow r{Field{"书籍资料", "书籍名称] or 1=1 --", schema::Kind::Text, Line::Text, "x"}, "=", "a", "并且"};
        QCOMPARE(check(r), Problem::BadColumn);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, toSql({r}, false, Dialect(Dialect::Kind::SQLite)));
    }

    void columnsOffered() {
        const ConditionBuilder books = over("书籍资料");
        const QStringList l = labels(books);
        // Key, selection and image columns are not offered, and the list starts with 书籍编号.
        for (const char* gone : {"ID", "选中", "图片", "bookimage"}) QVERIFY2(!l.contains(gone), gone);
        QVERIFY(l.contains("书籍名称"));
        QCOMPARE(l.first(), QString("书籍编号"));

        const QStringList readers = labels(over("读者资料"));
        QVERIFY(!readers.contains("照片"));
        QVERIFY(!readers.contains("Image"));
        QVERIFY(readers.contains("读者编号"));

        const ConditionBuilder admins = over("管理员");
        // The password column is never offered as a condition.
        QVERIFY(!labels(admins).contains("密码"));
        QCOMPARE(admins.field("系统设置")->line, Line::None);
        QVERIFY(operatorsOf(Line::None).isEmpty());

        // An unknown table name and empty parts between commas give no fields.
        QVERIFY(over("没有此表,,").fields().isEmpty());
    }

    void severalTables() {
        ConditionBuilder b = over("书籍资料,读者资料,书籍借阅清单");
        QVERIFY(b.isJoin());
        const QStringList l = labels(b);
        // The last named table's columns come first; shared names carry their table.
        QCOMPARE(l.first(), QString("序号"));
        // A column name found in two tables is offered only as "table.column". Unshared names stay
        // bare, yet in a join the SQL qualifies every column with its table.
        QVERIFY(l.contains("书籍资料.拼音") && l.contains("读者资料.拼音") && !l.contains("拼音"));
        QVERIFY(l.contains("读者资料.备注信息") && l.contains("书籍名称"));
        QCOMPARE(b.add(row(b, "读者资料.拼音", "=", "zs", "或者")), Problem::None);
        QCOMPARE(b.add(row(b, "借阅日期", ">", "2024-01-01")), Problem::None);
        QCOMPARE(b.condition(Dialect(Dialect::Kind::SQLite)).sql,
                 QString("([读者资料].[拼音]=? or [书籍借阅清单].[借阅日期]>?)"));
        // The second argument true adds "desc". The sort keys are written in the order they were
        // added.
        b.addSort(*b.field("书籍名称"), false);
        b.addSort(*b.field("借阅日期"), true);
        QCOMPARE(b.orderBy(), QString("[书籍资料].[书籍名称],[书籍借阅清单].[借阅日期] desc"));
    }

    void valueLists_data() {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("sql");
        const QString join = "书籍资料,读者资料,书籍借阅清单";
        // With one table, any text column gets a distinct-value query. A number column gets an
        // empty string, meaning no list is offered.
        QTest::newRow("one table, any text column") << "书籍资料" << "作者信息"
                                                   << "select distinct [作者信息] from [书籍资料] order by [作者信息]";
        QTest::newRow("one table, number") << "书籍资料" << "书籍价格" << "";
        for (const char* c : {"中图分类", "在馆状态", "馆藏地", "存放位置"})
            QTest::newRow(c) << join << c << QString("select distinct [%1] from [书籍资料] order by [%1]").arg(c);
        for (const char* c : {"读者类型", "单位部门", "读者状态", "读者性别"})
            QTest::newRow(c) << join << c << QString("select distinct [%1] from [读者资料] order by [%1]").arg(c);
        // In a join, only the listed columns of 书籍资料 and 读者资料 get a list. Other columns, including
        // the reader's name, get an empty string.
        QTest::newRow("join, other column") << join << "书籍名称" << "";
        QTest::newRow("join, reader name") << join << "读者姓名" << "";
    }
    void valueLists() {
        QFETCH(QString, tables);
        QFETCH(QString, label);
        QFETCH(QString, sql);
        const ConditionBuilder b = over(tables);
        // valueliststore::sql takes the builder and one of its fields, so each label here must
        // exist for the chosen tables.
        QCOMPARE(valueliststore::sql(b, *b.field(label)), sql);
    }

    void savedRowsRoundTrip() {
        ConditionBuilder b = over("书籍资料,读者资料");
        // The value holds a quote, "--" and double quotes, to show that the JSON keeps it
        // unchanged.
        b.add(row(b, "书籍名称", "=", "It's -- \"x\"", "或者"));
        b.add(row(b, "读者资料.拼音", "模糊匹配", "z"));
        const QString json = b.toJson();
        // The JSON stores the rows themselves, not the generated SQL.
        QVERIFY(!json.contains("select") && !json.contains(" like "));

        ConditionBuilder again = over("书籍资料,读者资料");
        QVERIFY(again.loadJson(json));
        // The reloaded builder gives the same SQL, parameters and text as the one it was saved
        // from.
        QCOMPARE(again.condition(Dialect(Dialect::Kind::SQLite)).sql, b.condition(Dialect(Dialect::Kind::SQLite)).sql);
        QCOMPARE(again.condition(Dialect(Dialect::Kind::SQLite)).params, b.condition(Dialect(Dialect::Kind::SQLite)).params);
        QCOMPARE(again.text(), b.text());

        // Stored SQL, foreign columns and refused rows are not loaded; the rows stay.
        ConditionBuilder other = over("书籍资料");
        other.add(row(other, "书籍名称", "=", "keep"));
        // Four inputs are tried: raw SQL text, the JSON above (it names a 读者资料 column this builder
        // lacks), a row with an operator that is not offered, and an empty row list.
        for (const QString& bad : {QString("[书籍名称]='a' or 1=1"), json,
                                   QString(R"({"rows":[{"table":"书籍资料","column":"书籍名称","op":"= 1 or","value":"a"}]})"),
                                   QString(R"({"rows":[]})")}) {
            // Each failed load returns false and leaves the existing "keep" row in place.
            QVERIFY2(!other.loadJson(bad), qPrintable(bad));
            QCOMPARE(other.rows().size(), 1);
        }
    }

    void valuesMatchLiterally() {
        // TestHome creates a real database. ADOConnection1 is the connection the generated
        // fragments run on.
        TestHome home;
        const Connection& c = home.createDm()->ADOConnection1;
        // Six titles are inserted. "O" and "Reilly" on their own show that "=" never matches part
        // of a title.
        for (const char* t : {"O'Reilly -- 指南", "O", "Reilly", "100%纯", "a_b", "x\\y"})
            c.exec("insert into [书籍资料]([书籍编号],[书籍名称]) values(?,?)", {QString("B") + t, t});
        auto count = [&](const QString& op, const QString& value) {
            ConditionBuilder b = over("书籍资料");
            if (b.add(row(b, "书籍名称", op, value)) != Problem::None) return -1;
            const SqlCondition cond = b.condition(c.dialect());
            return c.scalar("select count(*) from [书籍资料] where " + cond.sql, cond.params).toInt();
        };
        // The exact title with its quote and "--" matches its one row.
        QCOMPARE(count("=", "O'Reilly -- 指南"), 1);
        QCOMPARE(count("模糊匹配", "'"), 1);
        QCOMPARE(count("模糊匹配", "--"), 1);
        // "<>" matches the other five of the six inserted titles.
        QCOMPARE(count("<>", "O'Reilly -- 指南"), 5);
        // A classic injection string is just a value and matches nothing.
        QCOMPARE(count("=", "' or '1'='1"), 0);
        // "%", "_" and "\" typed into a fuzzy search are themselves, not wildcards.
        QCOMPARE(count("模糊匹配", "%"), 1);
        QCOMPARE(count("模糊匹配", "_"), 1);
        // "\\" is the escape character itself, and it still matches only "x\\y".
        QCOMPARE(count("模糊匹配", "\\"), 1);
        QCOMPARE(count("模糊匹配", "0%纯"), 1);
        // A text longer than the database searches for is refused in Chinese.
        QString refusal;
        try {
            // 20000 copies of one character. The DbError raised by the database call is caught,
            // and its message is checked below.
            count("模糊匹配", QString(20000, QChar(0x4e66)));
        } catch (const DbError& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QString("读取资料没有成功：查找的内容太长，请少输入一些字。"));
    }

    // Amounts are compared with the stored cents exactly, a third decimal included.
    void moneyCondition() {
        TestHome home;
        const Connection& c = home.createDm()->ADOConnection1;
        // Prices are stored in cents. B4 has no price, so SQL comparisons never match it.
        c.exec("insert into [书籍资料]([书籍编号],[书籍价格]) values('B1',1049),('B2',1050),('B3',1051),('B4',NULL)");
        auto matching = [&](const QString& op, const QString& value) {
            ConditionBuilder b = over("书籍资料");
            if (b.add(row(b, "书籍价格", op, value)) != Problem::None) return QString("refused");
            const SqlCondition cond = b.condition(c.dialect());
            QStringList ids;
            for (const Row& r : c.rows("select [书籍编号] from [书籍资料] where " + cond.sql + " order by 1", cond.params))
                ids << r[0].toString();
            return ids.join(',');
        };
        QCOMPARE(matching("=", "10.5"), QString("B2"));
        QCOMPARE(matching(">=", " 10.50 "), QString("B2,B3"));
        QCOMPARE(matching("<", "10.5"), QString("B1"));
        // 10.505 is kept exactly, as 1050.5 cents, so ">" matches only 1051 (B3) and not 1050
        // (B2).
        QCOMPARE(matching(">", "10.505"), QString("B3"));
        // "<>" 10.49 drops B1 (1049) and B4 (NULL), leaving B2 and B3.
        QCOMPARE(matching("<>", "10.49"), QString("B2,B3"));
        // A unit typed after the number is refused, not stripped.
        QCOMPARE(matching("=", "10.5元"), QString("refused"));

        ConditionBuilder b = over("书籍资料");
        b.add(row(b, "书籍价格", ">=", "10.5"));
        // For SQL Server the parameter is the amount as decimal text with two places, not cents.
        QCOMPARE(b.condition(Dialect(Dialect::Kind::SqlServer)).params, Params{"10.50"});  // the money type's decimal text
    }

    void orAfterJoinKeepsJoin() {
        TestHome home;
        const Connection& c = home.createDm()->ADOConnection1;
        // Two books, two readers and two loans link R1 to book 1 and R2 to book 2.
        c.exec("insert into [书籍资料]([ID],[书籍编号],[书籍名称]) values(1,'B1','数据库'),(2,'B2','操作系统')");
        c.exec("insert into [读者资料]([读者编号],[读者姓名],[读者类型]) values('R1','甲','学生'),('R2','乙','教师')");
        c.exec("insert into [书籍借阅清单]([读者索引],[书籍索引]) values('R1',1),('R2',2)");
        ConditionBuilder b = over("书籍资料,读者资料,书籍借阅清单");
        // Row 0's "或者" makes the condition "(book is 数据库 or reader type is 教师)". Both loans match,
        // one on each side.
        b.add(row(b, "书籍名称", "=", "数据库", "或者"));
        b.add(row(b, "读者类型", "=", "教师"));
        const SqlCondition cond = b.condition(c.dialect());
        const QString base = "select [书籍资料].[书籍名称],[读者资料].[读者姓名] from [书籍资料],[读者资料],[书籍借阅清单] "
                             "where [书籍资料].[ID]=[书籍借阅清单].[书籍索引] and "
                             "[读者资料].[读者编号]=[书籍借阅清单].[读者索引] and ";
        const auto rows = c.rows(base + cond.sql + " order by [读者资料].[读者编号]", cond.params);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0][0].toString() + rows[0][1].toString(), QString("数据库甲"));
        QCOMPARE(rows[1][0].toString() + rows[1][1].toString(), QString("操作系统乙"));
        // Without the parentheses the "or" would escape the join.
        QString bare = cond.sql.mid(1, cond.sql.size() - 2);
        QVERIFY(c.rows(base + bare, cond.params).size() > 2);
    }
};

QTEST_MAIN(TestQueryCondition)
#include "test_querycondition.moc"
