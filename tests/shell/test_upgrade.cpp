#include <QAction>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTest>

#include "core/Db.h"
#include "core/storage/UpgradeStore.h"
#include "shell/windows/mainDlg.h"
#include "support/ShellWindows.h"
#include "support/TestHome.h"

namespace {

// A SQL Server catalogue as the upgrade sees it: tables and columns with their types. The
// statements it is given change it the way SQL Server would.
class FakeCatalogue : public upgradestore::Target {
public:
    QMap<QString, QMap<QString, QString>> tables;  // lower-case names: table → column → type
    QVector<QVector<schemastore::Statement>> runs;
    QString failOn;  // a statement holding this text fails

    void table(const QString& name, const QStringList& columns) {
        for (const auto& c : columns) tables[name.toLower()][c.section(' ', 0, 0).toLower()] = c.section(' ', 1, 1).toLower();
    }
    bool hasTable(const QString& t) const override { return tables.contains(t.toLower()); }
    bool hasColumn(const QString& t, const QString& c) const override { return tables.value(t.toLower()).contains(c.toLower()); }
    QString columnType(const QString& t, const QString& c) const override { return tables.value(t.toLower()).value(c.toLower()); }
    void run(const QVector<schemastore::Statement>& s) override {
        for (const auto& st : s)
            if (!failOn.isEmpty() && st.sql.contains(failOn)) throw DbError("Invalid column name", st.sql);
        runs << s;
        for (const auto& st : s) apply(st.sql);
    }
    QStringList statements() const {
        QStringList out;
        for (const auto& r : runs)
            for (const auto& s : r) out << s.sql;
        return out;
    }

private:
    static QString bare(QString name) { return name.remove('[').remove(']').trimmed().toLower(); }
    // Column definitions separated by commas outside parentheses.
    static QStringList definitions(const QString& list) {
        QStringList out{QString()};
        int depth = 0;
        for (QChar ch : list) {
            if (ch == '(') ++depth;
            if (ch == ')') --depth;
            if (ch == ',' && depth == 0) out << QString();
            else out.last() += ch;
        }
        return out;
    }
    void addDefinitions(const QString& table, const QString& list) {
        for (const auto& d : definitions(list)) {
            const QStringList words = d.trimmed().split(' ', Qt::SkipEmptyParts);
            tables[table][bare(words.value(0))] = words.value(1).toLower();
        }
    }
    void apply(const QString& sql) {
        static const QRegularExpression add("^alter table (\\S+) add (.*)$", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression alter("^alter table (\\S+) alter column (\\S+) (\\S+)", QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression create("^CREATE TABLE (\\S+?) ?\\((.*)\\)$");
        if (auto m = alter.match(sql); m.hasMatch()) tables[bare(m.captured(1))][bare(m.captured(2))] = m.captured(3).toLower();
        else if (auto m = add.match(sql); m.hasMatch()) addDefinitions(bare(m.captured(1)), m.captured(2));
        else if (auto m = create.match(sql); m.hasMatch()) {
            tables[bare(m.captured(1))];
            addDefinitions(bare(m.captured(1)), m.captured(2));
        }
    }
};

// An older catalogue: a few tables of the first releases.
void oldCatalogue(FakeCatalogue& f) {
    f.table("参数设置", {"ID int", "有效期 int", "种类条件 varchar(50)"});
    f.table("读者类型", {"ID int", "类型名称 varchar(50)", "书籍借出天数 int", "杂志借出天数 int"});
    f.table("期刊资料", {"ID int", "期刊页数 int"});
    f.table("管理员", {"ID int", "用户名 varchar(50)", "密码 varchar(50)", "系统设置 bit"});
    f.table("书籍借阅清单", {"序号 int", "读者索引 varchar(50)", "书籍索引 int", "借阅日期 datetime"});
}

// Every table of the file with its definition and rows, to compare two states.
QStringList dump(const Connection& c) {
    QStringList out;
    for (const auto& t : c.rows("select name, sql from sqlite_master where sql is not null order by type, name")) {
        out << asText(t[1]);
        if (!asText(t[1]).startsWith("CREATE TABLE")) continue;
        // The substring index's own tables have no rowid; their rows follow from the others.
        if (asText(t[1]).contains("WITHOUT ROWID")) continue;
        for (const auto& r : c.rows(QString("select * from [%1] order by rowid").arg(asText(t[0])))) {
            QStringList cells;
            for (const auto& v : r) cells << asText(v);
            out << cells.join('|');
        }
    }
    return out;
}

}  // namespace

class TestUpgrade : public QObject {
    Q_OBJECT
private slots:
    // An embedded file of an older release: the columns and tables it lacks come with their
    // fills, what it has keeps its values, and a second run changes nothing.
    void olderFileGetsItsFills() {
        TestHome home;
        QDir().mkpath(home.file("excel"));
        Connection c("old");
        c.openSqlite(home.file("excel/excel.cab"));
        for (const char* sql : {
                 "create table [参数设置] (ID integer primary key, 有效期 integer, 分页记录 integer, 种类条件 text)",
                 "insert into [参数设置] values (1, 3, 50, '书籍名称,作者信息')",
                 "create table [读者类型] (ID integer primary key autoincrement, 类型名称 text not null, 书籍借出册数 integer,"
                 " 书籍借出天数 integer, 杂志借出册数 integer, 杂志借出天数 integer, 无限制 text)",
                 "insert into [读者类型] (类型名称, 书籍借出册数, 书籍借出天数, 杂志借出册数, 杂志借出天数, 无限制) values ('教师', 10, 30, 5, 15, '否')",
                 "create table [书籍借阅清单] (序号 integer primary key autoincrement, 读者索引 text, 书籍索引 integer,"
                 " 借阅日期 text, 应还日期 text, 操作员 text)",
                 "insert into [书籍借阅清单] (读者索引, 书籍索引, 借阅日期, 应还日期, 操作员) values ('R001', 7, '2026-12-01', '2026-12-31', 'admin')",
             })
            c.exec(sql);
        schemastore::SeedOptions seeds;
        seeds.webUserPassword = "网站密码";

        const upgradestore::Outcome first = upgradestore::run(c, seeds);
        QVERIFY2(first.succeeded(), qPrintable(first.failed.join('\n')));
        QCOMPARE(c.rows("select 书籍续借次数, 书籍续借天数, 期刊续借次数, 期刊续借天数 from [读者类型]"),
                 (QVector<Row>{{1, 30, 1, 15}}));
        QCOMPARE(c.rows("select 允许续借, 已经续借 from [书籍借阅清单]"), (QVector<Row>{{1, 0}}));
        QCOMPARE(c.scalar("select 种类条件 from [参数设置]").toString(), QString("书籍名称,作者信息"));
        QCOMPARE(c.rows("select username, userpass from [userlogin]"), (QVector<Row>{{"超级用户", "网站密码"}}));
        QCOMPARE(c.rows("select 联系我们, 阅读次数 from [联系我们]"), (QVector<Row>{{"图书馆", 0}}));
        // A reader type and a loan added after the upgrade take the columns' own defaults.
        c.exec("insert into [书籍借阅清单] (读者索引, 书籍索引) values ('R002', 8)");
        QCOMPARE(c.scalar("select 已经续借 from [书籍借阅清单] where 读者索引='R002'").toInt(), 0);

        const QStringList before = dump(c);
        const upgradestore::Outcome second = upgradestore::run(c, seeds);
        QVERIFY(second.succeeded());
        QCOMPARE(dump(c), before);
    }

    // A SQL Server catalogue: each group adds only what is missing (and fills only that),
    // a table it lacks altogether is made from the schema description, and a second run
    // runs nothing.
    void catalogueGroups() {
        FakeCatalogue f;
        oldCatalogue(f);
        schemastore::SeedOptions seeds;
        seeds.webUserPassword = "网站密码";
        const upgradestore::Outcome o = upgradestore::runSqlServer(f, seeds);
        QVERIFY2(o.succeeded(), qPrintable(o.failed.join('\n')));
        const QStringList s = f.statements();

        QVERIFY(s.contains("alter table [参数设置] add [还书] int"));
        QVERIFY(!s.join('\n').contains("update [参数设置]"));  // its 种类条件 stands
        const int renewals = s.indexOf("alter table [读者类型] add [书籍续借次数] int,[书籍续借天数] int,[期刊续借次数] int,[期刊续借天数] int");
        QVERIFY(renewals >= 0);
        QCOMPARE(s.mid(renewals + 1, 4), (QStringList{"update [读者类型] set [书籍续借次数]=1",
                                                      "update [读者类型] set [书籍续借天数]=[书籍借出天数]",
                                                      "update [读者类型] set [期刊续借次数]=1",
                                                      "update [读者类型] set [期刊续借天数]=[杂志借出天数]"}));
        const int loans = s.indexOf("alter table [书籍借阅清单] add [允许续借] int,[已经续借] int");
        QCOMPARE(s.mid(loans + 1, 2), (QStringList{"update [书籍借阅清单] set [允许续借]=1", "update [书籍借阅清单] set [已经续借]=0"}));
        QVERIFY(s.contains("alter table [期刊资料] alter column [期刊页数] varchar(50) null"));
        QVERIFY(s.contains("CREATE TABLE 馆藏地(编号 int IDENTITY (1,1) PRIMARY KEY,馆藏地 varchar(50) null)"));
        // The web front end's first user, with the password of the settings, bound.
        bool user = false;
        for (const auto& run : f.runs)
            for (const auto& st : run)
                if (st.sql.startsWith("insert into [userlogin]")) {
                    user = true;
                    QCOMPARE(st.params, (Params{"超级用户", "网站密码"}));
                }
        QVERIFY(user);
        // 书籍资料 was missing: the groups that extend it wait, the schema description makes it.
        QVERIFY(!s.join('\n').contains("alter table [书籍资料]"));
        QVERIFY(s.join('\n').contains("CREATE TABLE [书籍资料]"));
        QVERIFY(f.hasColumn("管理员", "短信充值") && f.hasColumn("管理员", "报表打印"));
        // The periodicals' marks get their table, whose rows go with their issues, and take over
        // the marks the issues held (the old column is read no more, so it is left as it was).
        const int marks = int(s.indexOf(QRegularExpression(
            "^CREATE TABLE \\[期刊选中\\] \\(\\[ID\\] .* REFERENCES \\[期刊资料\\] \\(\\[ID\\]\\) ON DELETE CASCADE\\)$")));
        QVERIFY(marks >= 0);
        QCOMPARE(s.value(marks + 1), QString("insert into [期刊选中] ([ID]) select [ID] from [期刊资料] where [选中]=1"));
        QVERIFY(!s.join('\n').contains("set [选中]=0"));

        f.runs.clear();
        const upgradestore::Outcome again = upgradestore::runSqlServer(f, seeds);
        QVERIFY(again.succeeded());
        QCOMPARE(again.changed, 0);
        QCOMPARE(f.statements(), QStringList());
    }

    // A group that fails is named with the database's reason and changes nothing; the
    // groups after it still run.
    void failedGroupIsNamed() {
        FakeCatalogue f;
        oldCatalogue(f);
        f.failOn = "[期刊续借天数]=";
        const upgradestore::Outcome o = upgradestore::runSqlServer(f, {});
        // The columns the schema description then still misses fail the same way.
        QCOMPARE(o.failed.size(), 2);
        QVERIFY2(o.failed[0].startsWith("第 27 组（【读者类型】增加字段 书籍续借次数、"), qPrintable(o.failed[0]));
        QVERIFY(o.failed[0].endsWith("Invalid column name"));
        QCOMPARE(o.failed[1], QString("【读者类型】补齐表和字段：Invalid column name"));
        QVERIFY(!f.hasColumn("读者类型", "书籍续借次数"));
        QVERIFY(f.hasColumn("书籍借阅清单", "允许续借"));
    }

    // 升级 and 升级程序 on the program's own database: it stands already, the picture folders
    // are made, and the librarian hears "升级成功！". A folder that cannot be made is named.
    void menuEntries() {
        TestHome home;
        ShellWindows w(home);
        for (const char* entry : {"N177", "N178"}) {
            home.messages.clear();
            frmmain->entry(entry)->trigger();
            QCOMPARE(home.messages.texts(), QStringList{"升级成功！"});
        }
        QVERIFY(QDir(home.file("bookpic/x")).exists() && QDir(home.file("bookpic/c")).exists());

        QDir(home.file("bookpic")).removeRecursively();
        QFile blocker(home.file("bookpic"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        home.messages.clear();
        frmmain->entry("N177")->trigger();
        QCOMPARE(home.messages.shown.size(), 1);
        QCOMPARE(home.messages.shown[0].kind, msg::Kind::Error);
        QVERIFY(home.messages.last().contains(QDir::toNativeSeparators(home.file("bookpic/x"))));
    }
};

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
