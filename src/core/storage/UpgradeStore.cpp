/*
 * Upgrades the open database to the program's schema and collects what failed. For SQL Server,
 * groupStatements turns each numbered group into statements by asking a Target what the catalogue
 * already holds, and each non-empty group runs in its own transaction through Target::run.
 * restOfSchema then compares the whole schema description with the catalogue and adds what is
 * still missing, table by table. CatalogueTarget answers the Target questions from
 * INFORMATION_SCHEMA and writes through changes::write, while other dialects go to
 * schemastore::ensureSchema. A failure does not stop the run; it becomes a line of Outcome::failed
 * naming the group or table and the database's reason.
 */
#include "core/storage/UpgradeStore.h"

#include "core/Changes.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/Schema.h"

namespace upgradestore {

namespace {

using schemastore::Statement;

Group addColumns(int n, const QString& table, const QVector<ColumnAdd>& cols) {
    Group g;
    g.number = n;
    g.kind = Group::Kind::AddColumns;
    g.table = table;
    g.columns = cols;
    return g;
}

Group createTable(int n, const QString& table, const QString& columns) {
    Group g;
    g.number = n;
    g.kind = Group::Kind::CreateTable;
    g.table = table;
    // createSql is complete when the group is built; groupStatements runs this text as it stands
    // when the table is missing.
    g.createSql = QStringLiteral("CREATE TABLE %1(%2)").arg(table, columns);
    return g;
}

Group alterColumn(int n, const QString& table, const QString& column, const QString& type) {
    Group g;
    g.number = n;
    g.kind = Group::Kind::AlterColumn;
    g.table = table;
    // An AlterColumn group keeps its single column and the new type in columns[0], with fill
    // false; describe and groupStatements read only that entry.
    g.columns = {{column, type}};
    return g;
}

// Columns of one type; `fill` for each.
QVector<ColumnAdd> ofType(const QStringList& names, const QString& type, bool fill = false) {
    QVector<ColumnAdd> v;
    for (const auto& n : names) v.push_back({n, type, fill});
    return v;
}

// Numbers run 1 to 32 in list order and serve only to name a group in failure text; groups run in
// this order, so a later group sees what an earlier one created or added.
QVector<Group> buildGroups() {
    const QString v50 = QStringLiteral("varchar(50) null");
    // Shared by groups 18 to 21: %1 becomes a column named after the table, so group 18 creates
    // 关于我们 with ID, an ntext 关于我们 column and 阅读次数.
    const QString web = QStringLiteral("ID int IDENTITY (1,1) PRIMARY KEY,%1 ntext null,阅读次数 int null default 0");
    const QString article = QStringLiteral(
        "ID int IDENTITY (1,1) PRIMARY KEY,标题 varchar(50) null,标题2 varchar(50) null,日期 datetime,时间 datetime,"
        "阅读次数 int null default 0,内容 ntext null");
    // Groups 15 and 16 create their two tables with these same columns.
    const QString favourites = QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,读者编号 varchar(50) null,书籍索引 int null");
    QVector<Group> v;
    v << addColumns(1, QStringLiteral("参数设置"), {{QStringLiteral("还书"), QStringLiteral("int")}})
      << addColumns(2, QStringLiteral("参数设置"), {{QStringLiteral("种类条件"), v50, true}})
      << createTable(3, QStringLiteral("馆藏地"), QStringLiteral("编号 int IDENTITY (1,1) PRIMARY KEY,馆藏地 varchar(50) null"))
      << createTable(4, QStringLiteral("单位部门"), QStringLiteral("编号 int IDENTITY (1,1) PRIMARY KEY,单位部门 varchar(50) null"))
      << addColumns(5, QStringLiteral("书籍资料"), {{QStringLiteral("bookimage"), QStringLiteral("image")}, {QStringLiteral("馆藏地"), v50}})
      << addColumns(6, QStringLiteral("期刊目录"),
                    ofType({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次"), QStringLiteral("标题"), QStringLiteral("关键词"),
                            QStringLiteral("作者"), QStringLiteral("备注"), QStringLiteral("作者2"), QStringLiteral("作者3")},
                           QStringLiteral("varchar(250) null")))
      << addColumns(7, QStringLiteral("书籍注销"), {{QStringLiteral("bookimage"), QStringLiteral("image")}, {QStringLiteral("馆藏地"), v50}})
      << alterColumn(8, QStringLiteral("期刊资料"), QStringLiteral("期刊页数"), QStringLiteral("varchar(50)"))
      << alterColumn(9, QStringLiteral("期刊注销"), QStringLiteral("期刊页数"), QStringLiteral("varchar(50)"))
      << createTable(10, QStringLiteral("申请归还"),
                     QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,读者编号 varchar(50) null,读者姓名 varchar(50) null,"
                                    "单位部门 varchar(50) null,联系电话 varchar(50) null,书籍名称 varchar(255) null,"
                                    "中图分类 varchar(50) null,书籍编号 varchar(50) null,书籍索引 int null,申请日期 datetime"))
      << createTable(11, QStringLiteral("音像借阅清单"),
                     QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,读者索引 varchar(50) null,音像索引 int null,"
                                    "借阅日期 datetime,应还日期 datetime,操作员 varchar(50) null"))
      << createTable(12, QStringLiteral("音像归还清单"),
                     QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,读者索引 varchar(50) null,音像索引 int null,"
                                    "借阅日期 datetime,归还日期 datetime,借出天数 int null,操作员 varchar(50) null"))
      << addColumns(13, QStringLiteral("书籍资料"),
                    {{QStringLiteral("收藏次数"), QStringLiteral("int null default 0"), true},
                     {QStringLiteral("类型"), v50},
                     {QStringLiteral("年龄"), v50}})
      << addColumns(14, QStringLiteral("书籍注销"),
                    {{QStringLiteral("收藏次数"), QStringLiteral("int null default 0")},
                     {QStringLiteral("类型"), v50},
                     {QStringLiteral("年龄"), v50}})
      << createTable(15, QStringLiteral("我的收藏"), favourites)
      << createTable(16, QStringLiteral("我的借书车"), favourites)
      << createTable(17, QStringLiteral("我的评论"),
                     QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,读者编号 varchar(50) null,索引号 int null,时间 datetime,"
                                    "被顶次数 int null default 0,标题 varchar(200) null,内容 ntext null,评论对象 varchar(50) null"))
      << createTable(18, QStringLiteral("关于我们"), web.arg(QStringLiteral("关于我们")))
      << createTable(19, QStringLiteral("加入我们"), web.arg(QStringLiteral("加入我们")))
      << createTable(20, QStringLiteral("联系我们"), web.arg(QStringLiteral("联系我们")))
      << createTable(21, QStringLiteral("选书指南"), web.arg(QStringLiteral("选书指南")))
      << createTable(22, QStringLiteral("阅读讲堂"), article)
      << createTable(23, QStringLiteral("常见问题"), article)
      << createTable(24, QStringLiteral("userlogin"),
                     QStringLiteral("ID int IDENTITY (1,1) PRIMARY KEY,username varchar(50) null,userpass varchar(50) null"))
      << addColumns(25, QStringLiteral("公告栏"), {{QStringLiteral("阅读次数"), QStringLiteral("int null default 0")}})
      << addColumns(26, QStringLiteral("读者资料"), {{QStringLiteral("身份证号"), v50}})
      << addColumns(27, QStringLiteral("读者类型"),
                    ofType({QStringLiteral("书籍续借次数"), QStringLiteral("书籍续借天数"), QStringLiteral("期刊续借次数"),
                            QStringLiteral("期刊续借天数")},
                           QStringLiteral("int"), true))
      << addColumns(28, QStringLiteral("书籍借阅清单"),
                    ofType({QStringLiteral("允许续借"), QStringLiteral("已经续借")}, QStringLiteral("int"), true))
      << addColumns(29, QStringLiteral("期刊借阅清单"),
                    ofType({QStringLiteral("允许续借"), QStringLiteral("已经续借")}, QStringLiteral("int"), true))
      << addColumns(30, QStringLiteral("系统信息"),
                    {{QStringLiteral("代理服务器地址"), QStringLiteral("varchar(20) null")},
                     {QStringLiteral("代理服务器端口"), QStringLiteral("varchar(20) null")},
                     {QStringLiteral("短信用户名"), v50},
                     {QStringLiteral("短信密码"), v50}});
    // The right flags an older 管理员 lacks: all but 系统设置, 系统查询, 统计分析, 报表打印.
    QStringList flags = schema::rightFlags();
    // removeOne drops the first equal entry and leaves the list as it was when a name is absent,
    // so group 31 adds every other flag of schema::rightFlags as a bit column, with no fill.
    for (const char* had : {"系统设置", "系统查询", "统计分析", "报表打印"}) flags.removeOne(QString::fromUtf8(had));
    v << addColumns(31, QStringLiteral("管理员"), ofType(flags, QStringLiteral("bit")))
      << createTable(32, QStringLiteral("书籍流通统计"),
                     QStringLiteral("序号 int IDENTITY (1,1) PRIMARY KEY,书籍类型 varchar(200) null,总册数 int null,"
                                    "流通次数 int null,流通册数 int null,借阅人数 int null,流通率 money default 0,"
                                    "占总流通率 money default 0,借阅率 money default 0"));
    return v;
}

// Fills come from the schema description, not the group: empty when the table, the column or its
// fill is not described there, and then a ColumnAdd with fill set writes no update.
QString fillOf(const QString& table, const QString& column) {
    const schema::Table* t = schema::findTable(table);
    const schema::Column* c = t ? t->column(column) : nullptr;
    return c ? c->fill : QString();
}

// How a group is named when it fails.
QString describe(const Group& g) {
    QString what;
    switch (g.kind) {
    case Group::Kind::CreateTable: what = QStringLiteral("新建表【%1】").arg(g.table); break;
    case Group::Kind::AlterColumn:
        what = QStringLiteral("【%1】的字段【%2】改为 %3").arg(g.table, g.columns[0].name, g.columns[0].type);
        break;
    case Group::Kind::AddColumns: {
        QStringList names;
        for (const auto& c : g.columns) names << c.name;
        what = QStringLiteral("【%1】增加字段 %2").arg(g.table, names.join(QStringLiteral("、")));
        break;
    }
    }
    // For example group 5 reads 第 5 组（【书籍资料】增加字段 bookimage、馆藏地）.
    return QStringLiteral("第 %1 组（%2）").arg(g.number).arg(what);
}

QString reason(const DbError& e) {
    // Errors of kind Other show the driver's own text; every other kind shows the error's message.
    return e.kind() == DbError::Kind::Other ? e.driverText() : e.message();
}

// The tables and columns of the schema description a catalogue still lacks, table by table.
QVector<QPair<QString, QVector<Statement>>> restOfSchema(const Target& t, const schemastore::SeedOptions& seeds) {
    // The statements are built in the SQL Server dialect, since runSqlServer is the only caller.
    const Dialect sqlServer(Dialect::Kind::SqlServer);
    QVector<QPair<QString, QVector<Statement>>> out;
    for (const auto& table : schema::tables()) {
        QVector<Statement> s;
        // A missing table gets its CREATE, its seed rows from newTableRows and the statements of
        // carriedMarks, all in one list that later runs in one transaction.
        if (!t.hasTable(table.name)) {
            s.push_back({schemastore::createTableSql(table, sqlServer), {}});
            s += schemastore::newTableRows(table.name, seeds);
            s += schemastore::carriedMarks(table);
        } else {
            // All the adds come first and the fills after them, so each update finds its column in
            // place.
            QVector<const schema::Column*> added;
            for (const auto& col : table.columns)
                if (!t.hasColumn(table.name, col.name)) {
                    s.push_back({schemastore::addColumnSql(table, col, sqlServer), {}});
                    added << &col;
                }
            for (const schema::Column* col : added)
                if (!col->fill.isEmpty()) s.push_back({schemastore::fillSql(table, *col), {}});
        }
        // Tables with nothing to do are left out, so Outcome::changed counts only tables that run
        // statements.
        if (!s.isEmpty()) out.push_back({table.name, s});
    }
    return out;
}

// A SQL Server catalogue as the upgrade sees it.
class CatalogueTarget : public Target {
public:
    // Only a reference is kept: the connection must outlive the target.
    explicit CatalogueTarget(const Connection& c) : c_(c) {}
    bool hasTable(const QString& table) const override { return c_.tableExists(table); }
    bool hasColumn(const QString& table, const QString& column) const override {
        return c_.scalar(QStringLiteral("select count(*) from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME=? and COLUMN_NAME=?"),
                         {table, column})
                   .toInt() > 0;
    }
    QString columnType(const QString& table, const QString& column) const override {
        const auto r = c_.rows(QStringLiteral("select DATA_TYPE, CHARACTER_MAXIMUM_LENGTH from INFORMATION_SCHEMA.COLUMNS "
                                              "where TABLE_NAME=? and COLUMN_NAME=?"),
                               {table, column});
        // No row means no such column; the empty text makes groupStatements treat the column as
        // missing.
        if (r.isEmpty()) return {};
        QString type = asText(r[0][0]).toLower();
        if (!r[0][1].isNull()) {
            const int n = r[0][1].toInt();
            // For example varchar with length 50 gives "varchar(50)", a negative length gives
            // "varchar(max)", and int, whose length is null, stays "int".
            type += QStringLiteral("(%1)").arg(n < 0 ? QStringLiteral("max") : QString::number(n));
        }
        return type;
    }
    void run(const QVector<Statement>& statements) override {
        // When a write throws, commit is never reached and the exception leaves run, so none of
        // the group's statements are committed.
        Transaction tx(c_);
        for (const auto& s : statements) changes::write(c_, s.sql, s.params);
        tx.commit();
    }

private:
    const Connection& c_;
};

}  // namespace

const QVector<Group>& sqlServerGroups() {
    // Built on the first call and kept for the program's life; the language runs this
    // initialisation once.
    static const QVector<Group> groups = buildGroups();
    return groups;
}

QVector<Statement> groupStatements(const Group& g, const Target& t, const schemastore::SeedOptions& seeds) {
    // Quoted for the statements built below; hasTable, hasColumn and columnType get the plain
    // name.
    const QString table = Dialect::ident(g.table);
    const bool hasTable = t.hasTable(g.table);
    if (g.kind == Group::Kind::CreateTable) {
        // An existing table counts as done whatever columns it has; any column of the schema
        // description it lacks is added later by restOfSchema.
        if (hasTable) return {};
        QVector<Statement> s{{g.createSql, {}}};
        return s + schemastore::newTableRows(g.table, seeds);
    }
    // A table the catalogue lacks altogether is made whole with the rest of the schema.
    if (!hasTable) return {};
    switch (g.kind) {
    // Handled above; listed so that the switch names every kind.
    case Group::Kind::CreateTable: break;
    case Group::Kind::AlterColumn: {
        // The column is to hold text; one that does already stands.
        const ColumnAdd& c = g.columns[0];
        static const QStringList kText = {QStringLiteral("varchar"), QStringLiteral("nvarchar"), QStringLiteral("char"),
                                          QStringLiteral("nchar"), QStringLiteral("text"), QStringLiteral("ntext")};
        const QString type = t.columnType(g.table, c.name);
        // section keeps the text before the first parenthesis, so "varchar(50)" is checked as
        // "varchar"; a column of type int gets one ALTER to the group's type that also allows
        // null.
        if (type.isEmpty() || kText.contains(type.section(QLatin1Char('('), 0, 0))) return {};  // missing: added below
        return {{QStringLiteral("alter table %1 alter column %2 %3 null").arg(table, Dialect::ident(c.name), c.type), {}}};
    }
    case Group::Kind::AddColumns: break;
    }
    // Only the columns missing are added, and only they are filled: values already there stay.
    QStringList defs;
    QVector<Statement> fills;
    for (const auto& c : g.columns) {
        if (t.hasColumn(g.table, c.name)) continue;
        defs << Dialect::ident(c.name) + QLatin1Char(' ') + c.type;
        // A fill needs both the group's flag and a fill in the schema description: group 14 adds
        // 收藏次数 with no update, group 13 with one when the description gives a fill.
        const QString fill = c.fill ? fillOf(g.table, c.name) : QString();
        if (!fill.isEmpty())
            fills.push_back({QStringLiteral("update %1 set %2=%3").arg(table, Dialect::ident(c.name), fill), {}});
    }
    // Every column present: the group is skipped and not counted as a change.
    if (defs.isEmpty()) return {};
    // One ALTER adds all the missing columns, comma-joined, followed by their updates: group 13 on
    // a 书籍资料 lacking all three gives one ALTER for 收藏次数, 类型 and 年龄, then at most one update.
    return QVector<Statement>{{QStringLiteral("alter table %1 add %2").arg(table, defs.join(QLatin1Char(','))), {}}} + fills;
}

Outcome runSqlServer(Target& t, const schemastore::SeedOptions& seeds) {
    Outcome o;
    for (const auto& g : sqlServerGroups()) {
        QVector<Statement> s;
        // groupStatements can throw as well, since the Target's answers come from the database;
        // such an error is reported under the group like a failed run, and the loop goes on to the
        // next group.
        try {
            s = groupStatements(g, t, seeds);
            // A group already in place is neither run nor counted.
            if (s.isEmpty()) continue;
            t.run(s);
            ++o.changed;
        } catch (const DbError& e) {
            o.failed << describe(g) + QStringLiteral("：") + reason(e);
        }
    }
    // restOfSchema runs after all the groups and sees what they created; an error while it reads
    // the catalogue ends this part with one line, while a table whose statements fail is reported
    // alone and the rest still run.
    try {
        for (const auto& [table, s] : restOfSchema(t, seeds)) {
            try {
                t.run(s);
                ++o.changed;
            } catch (const DbError& e) {
                o.failed << QStringLiteral("【%1】补齐表和字段：").arg(table) + reason(e);
            }
        }
    } catch (const DbError& e) {
        o.failed << QStringLiteral("读取数据库结构：") + reason(e);
    }
    return o;
}

Outcome run(const Connection& c, const schemastore::SeedOptions& seeds) {
    Outcome o;
    // A closed connection gives one failure line and changes nothing.
    if (!c.isOpen()) {
        o.failed << QStringLiteral("数据库没有连接");
        return o;
    }
    if (c.dialect().isSqlServer()) {
        CatalogueTarget t(c);
        return runSqlServer(t, seeds);
    }
    try {
        // changed stays 0 on this path whatever ensureSchema did, so only failed tells how it
        // went.
        schemastore::ensureSchema(c, seeds);
    } catch (const DbError& e) {
        o.failed << reason(e);
    }
    return o;
}

}  // namespace upgradestore
