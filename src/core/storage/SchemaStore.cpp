#include "core/storage/SchemaStore.h"

#include <sqlite3.h>

#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <optional>

#include "core/Changes.h"
#include "core/Db.h"
#include "core/rules/PasswordHash.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/PragmaWhile.h"
#include "core/storage/SystemTableStore.h"
#include "core/storage/TextSearchStore.h"

namespace schemastore {

using namespace schema;

namespace {

QString sqliteType(Kind k) {
    switch (k) {
    case Kind::Integer:
    case Kind::Money:  // whole cents
    case Kind::Boolean: return QStringLiteral("INTEGER");
    case Kind::Real: return QStringLiteral("REAL");
    case Kind::Picture: return QStringLiteral("BLOB");
    case Kind::Text:
    case Kind::Date:
    case Kind::DateTime: break;
    }
    return QStringLiteral("TEXT");
}

QString columnSql(const Column& c, const Dialect& d, bool forAlter) {
    QString s = Dialect::ident(c.name) + QLatin1Char(' ');
    if (d.isSqlServer()) {
        s += Dialect::sqlServerType(static_cast<int>(c.kind), c.isKey());
        if (c.isAutoKey()) s += QStringLiteral(" IDENTITY(1,1) PRIMARY KEY");
        else if (c.isKey()) s += QStringLiteral(" NOT NULL PRIMARY KEY");
        // A NOT NULL column comes to a table with rows only with a default.
        else if ((c.flags & NotNull) && (!forAlter || !c.defaultValue.isEmpty())) s += QStringLiteral(" NOT NULL");
        if (!c.defaultValue.isEmpty()) s += QStringLiteral(" DEFAULT ") + c.defaultValue;
        // The rows already there take the default too, as they do in the embedded database.
        if (forAlter && !c.defaultValue.isEmpty() && !c.isKey()) s += QStringLiteral(" WITH VALUES");
        return s;
    }
    s += sqliteType(c.kind);
    if (c.flags & SingleRow) return s + QStringLiteral(" PRIMARY KEY CHECK (%1 = 1)").arg(Dialect::ident(c.name));
    if (c.flags & ManualKey) return s + QStringLiteral(" PRIMARY KEY");
    if (c.isAutoKey()) return s + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (c.flags & PrimaryKey) s += QStringLiteral(" PRIMARY KEY");
    // SQLite adds a NOT NULL column to an existing table only with a default.
    if ((c.flags & NotNull) && (!forAlter || !c.defaultValue.isEmpty())) s += QStringLiteral(" NOT NULL");
    if (c.flags & NoCase) s += QStringLiteral(" COLLATE NOCASE");
    if (!c.defaultValue.isEmpty()) s += QStringLiteral(" DEFAULT ") + c.defaultValue;
    if (c.flags & NonEmpty) s += QStringLiteral(" CHECK (%1 <> '')").arg(Dialect::ident(c.name));
    return s;
}

// A money value of a version-1 file (REAL yuan, or the text a REAL column kept) as whole cents,
// rounded half away from zero. An empty text becomes NULL; a text that is no number stays.
QString centsExpression(const QString& col) {
    return QStringLiteral(
               "CASE WHEN typeof(%1) IN ('integer','real') THEN CAST(round(%1*100) AS INTEGER) "
               "WHEN typeof(%1)='text' AND trim(%1)='' THEN NULL "
               "WHEN typeof(%1)='text' AND trim(%1) NOT GLOB '*[^0-9.+-]*' THEN CAST(round(CAST(trim(%1) AS REAL)*100) AS INTEGER) "
               "ELSE %1 END")
        .arg(col);
}

// A page cache of 4 MB while the upgrade runs: the pages it changes are written out (into the
// file, or the log) as the cache fills, so its commit has only the last few to write and cannot
// keep the window unpainted for long.
struct SmallCache : PragmaWhile {
    explicit SmallCache(const Connection& conn) : PragmaWhile(conn, "cache_size", "-4096") {}
};

// The upgrade's writes go through a rollback journal instead of the write-ahead log while it
// runs, when no other connection has the file open: its pages are written once, into the file
// (the log would hold them first and copy them back after), and its commit has no log to go
// over again (SQLite checksums anew every frame of the log after the first page written to it
// twice, which in an upgrade is most of a log of hundreds of megabytes, with the window waiting).
// Where the switch cannot be made at once (another connection reads the file), the log stays.
class RollbackJournal {
public:
    explicit RollbackJournal(const Connection& conn) : c(conn) {
        if (!c.sqliteHandle() || c.scalar(QStringLiteral("PRAGMA journal_mode")).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
            return;
        const NoWait noWait(c);
        try {
            switched = c.scalar(QStringLiteral("PRAGMA journal_mode=DELETE")).toString().compare(QStringLiteral("delete"), Qt::CaseInsensitive) == 0;
        } catch (const DbError&) {
        }
    }
    ~RollbackJournal() {
        if (!switched) return;
        try {
            c.scalar(QStringLiteral("PRAGMA journal_mode=WAL"));
        } catch (const DbError&) {
            // The next start opens it with the log again.
        }
    }
    RollbackJournal(const RollbackJournal&) = delete;
    RollbackJournal& operator=(const RollbackJournal&) = delete;

private:
    const Connection& c;
    bool switched = false;
};

// Rebuilds table `t` of an older file with INTEGER money columns: SQLite cannot change a
// column's type, and a REAL column would turn stored cents back into reals. The rows move with
// their keys (and the table's AUTOINCREMENT counter), the indexes and triggers are made again,
// and columns the file has beyond the schema keep their declared type. A column keeps the
// nullability the file gave it. Runs inside the caller's transaction.
void rebuildWithCents(const Connection& c, const Table& t, const QVector<Row>& fileColumns) {
    const QString tmp = t.name + QStringLiteral("__cents");
    Table nt = t;
    nt.name = tmp;
    QString extras;
    QStringList targets, sources;
    for (const Row& r : fileColumns) {
        const QString name = r[0].toString();
        const QString type = r[1].toString();
        const QString id = Dialect::ident(name);
        if (id.isEmpty()) throw DbError(QStringLiteral("数据表【%1】的字段名【%2】无法转换").arg(t.name, name));
        targets << id;
        const Column* col = t.column(name);
        if (!col) {
            extras += QStringLiteral(", ") + id + QLatin1Char(' ') + type;
            sources << id;
            continue;
        }
        if (r[2].toInt() == 0 && !col->isKey())
            for (Column& n : nt.columns)
                if (n.name == col->name) n.flags &= ~NotNull;
        const bool convert = col->kind == Kind::Money && type.compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) != 0;
        sources << (convert ? centsExpression(id) : id);
    }
    QString ddl = createTableSql(nt, c.dialect());
    ddl.insert(ddl.size() - 1, extras);
    const auto dependents = c.rows(QStringLiteral("select sql from sqlite_master where type in ('index','trigger') "
                                                  "and tbl_name=? collate nocase and sql is not null"),
                                   {t.name});
    const QVariant seq = c.tableExists(QStringLiteral("sqlite_sequence"))
                             ? c.scalar(QStringLiteral("select seq from sqlite_sequence where name=? collate nocase"), {t.name})
                             : QVariant();

    c.exec(ddl);
    c.exec(QStringLiteral("insert into %1 (%2) select %3 from %4")
               .arg(Dialect::ident(tmp), targets.join(QLatin1Char(',')), sources.join(QLatin1Char(',')), Dialect::ident(t.name)));
    c.exec(QStringLiteral("drop table %1").arg(Dialect::ident(t.name)));
    c.exec(QStringLiteral("alter table %1 rename to %2").arg(Dialect::ident(tmp), Dialect::ident(t.name)));
    for (const Row& d : dependents) c.exec(d[0].toString());
    // A key handed out once is never handed out again, even when its row is gone.
    if (seq.isValid() && !c.exec(QStringLiteral("update sqlite_sequence set seq=max(seq,?) where name=?"), {seq, t.name}))
        c.exec(QStringLiteral("insert into sqlite_sequence (name, seq) values (?,?)"), {t.name, seq});
    changes::announceTable(c, t.name, changes::Action::Changed);
}

// Version 2: money columns hold whole cents. Only tables whose money columns the file still
// declares otherwise are rebuilt, so a file that has them already is left alone.
void moneyToCents(const Connection& c) {
    // The dropped tables' pages hold the rows just copied: free them plainly.
    const FastFree fastFree(c);
    for (const auto& t : tables()) {
        const auto fileColumns = c.rows(QStringLiteral("select name, type, \"notnull\" from pragma_table_info(?)"), {t.name});
        bool needed = false;
        for (const Row& r : fileColumns) {
            const Column* col = t.column(r[0].toString());
            if (col && col->kind == Kind::Money && r[1].toString().compare(QStringLiteral("INTEGER"), Qt::CaseInsensitive) != 0)
                needed = true;
        }
        if (needed) rebuildWithCents(c, t, fileColumns);
    }
}

// Changes of stored form that a file older than `version` needs once its tables, columns and
// indexes are complete, in version order.
struct Conversion {
    int version;
    void (*run)(const Connection&);
};
const Conversion kConversions[] = {
    {kMoneyInCentsVersion, &moneyToCents},
};

}  // namespace

QString createTableSql(const Table& t, const Dialect& d) {
    QStringList cols;
    const Table* owner = t.belongsTo.isEmpty() ? nullptr : findTable(t.belongsTo);
    for (const auto& c : t.columns) {
        cols << columnSql(c, d, false);
        if (owner && c.isKey() && d.isSqlServer())
            cols.last() += QStringLiteral(" REFERENCES %1 (%2) ON DELETE CASCADE")
                               .arg(Dialect::ident(owner->name), Dialect::ident(owner->keyColumn()));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(Dialect::ident(t.name), cols.join(QStringLiteral(", ")));
}

QStringList createIndexSql(const Table& t, const Dialect& d, int fromVersion) {
    QStringList out;
    for (const auto& i : t.indexes) {
        if (i.since <= fromVersion) continue;
        QStringList cols;
        for (const auto& c : i.columns) cols << Dialect::ident(c);
        const QString ifNot = d.isSqlite() ? QStringLiteral("IF NOT EXISTS ") : QString();
        out << QStringLiteral("CREATE %1INDEX %2%3 ON %4 (%5)")
                   .arg(i.unique ? QStringLiteral("UNIQUE ") : QString(), ifNot, Dialect::ident(i.name),
                        Dialect::ident(t.name), cols.join(QLatin1Char(',')));
    }
    return out;
}

QStringList belongingParts(const Table& t) {
    if (t.belongsTo.isEmpty()) return {};
    // The trigger of a delete; the table holding a key aside; the triggers before and after an insert.
    return {t.name + QStringLiteral("_ad"), t.name + QStringLiteral("_保留"), t.name + QStringLiteral("_bi"), t.name + QStringLiteral("_ai")};
}

QStringList createBelongingSql(const Table& t) {
    const Table* owner = t.belongsTo.isEmpty() ? nullptr : findTable(t.belongsTo);
    if (!owner) return {};
    const QStringList parts = belongingParts(t);
    const QString rows = Dialect::ident(t.name), items = Dialect::ident(owner->name), key = Dialect::ident(t.keyColumn()),
                  itemKey = Dialect::ident(owner->keyColumn()), aside = Dialect::ident(parts[1]);
    // The keys of the items an insert may replace: the one of its key, and those of its values
    // in a unique column (its number).
    QStringList replaced{QStringLiteral("SELECT new.%1").arg(itemKey)};
    for (const Index& i : owner->indexes) {
        if (!i.unique) continue;
        QStringList same;
        for (const QString& col : i.columns) same << QStringLiteral("%1=new.%1").arg(Dialect::ident(col));
        replaced << QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(itemKey, items, same.join(QStringLiteral(" AND ")));
    }
    const QString marked = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IN (%3)").arg(key, rows, replaced.join(QStringLiteral(" UNION ALL ")));
    // Before an item is inserted, the marked ones it may replace are held aside, after what an
    // earlier insert held there is dropped (an insert ignored or refused leaves it). After the
    // insert, the new item takes the mark when one of them is gone (replaced) or was of its key
    // (whose delete took the mark). Their conditions keep an ordinary insert cheap.
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4=old.%5; END")
                .arg(Dialect::ident(parts[0]), items, rows, key, itemKey),
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY)").arg(aside, key),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN EXISTS (SELECT 1 FROM %3) OR EXISTS (%4) "
                           "BEGIN DELETE FROM %3; INSERT INTO %3 (%5) %4; END")
                .arg(Dialect::ident(parts[2]), items, aside, marked, key),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 WHEN EXISTS (SELECT 1 FROM %3) BEGIN "
                           "INSERT INTO %4 (%5) SELECT new.%6 WHERE NOT EXISTS (SELECT 1 FROM %4 WHERE %5=new.%6) AND EXISTS "
                           "(SELECT 1 FROM %3 AS a WHERE a.%5=new.%6 OR NOT EXISTS (SELECT 1 FROM %2 WHERE %6=a.%5)); "
                           "DELETE FROM %3; END")
                .arg(Dialect::ident(parts[3]), items, aside, rows, key, itemKey)};
}

QVector<Statement> carriedMarks(const Table& t) {
    const QString mark = QStringLiteral("选中");
    const Table* owner = t.belongsTo.isEmpty() ? nullptr : findTable(t.belongsTo);
    if (!owner || !t.name.endsWith(mark) || !owner->column(mark)) return {};
    const QString items = Dialect::ident(owner->name), key = Dialect::ident(owner->keyColumn());
    return {{QStringLiteral("insert into %1 (%2) select %3 from %4 where %5=1")
                 .arg(Dialect::ident(t.name), Dialect::ident(t.keyColumn()), key, items, Dialect::ident(mark)),
             {}}};
}

QString addColumnSql(const Table& t, const Column& col, const Dialect& d) {
    if (d.isSqlServer())
        return QStringLiteral("alter table %1 add %2").arg(Dialect::ident(t.name), columnSql(col, d, true));
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(Dialect::ident(t.name), columnSql(col, d, true));
}

QString fillSql(const Table& t, const Column& col) {
    return QStringLiteral("update %1 set %2=%3").arg(Dialect::ident(t.name), Dialect::ident(col.name), col.fill);
}

QVector<Statement> newTableRows(const QString& table, const SeedOptions& seeds) {
    if (table.compare(QStringLiteral("联系我们"), Qt::CaseInsensitive) == 0)
        return {{QStringLiteral("insert into [联系我们] ([联系我们],[阅读次数]) values (?,0)"), {QStringLiteral("图书馆")}}};
    if (table.compare(QStringLiteral("userlogin"), Qt::CaseInsensitive) == 0)
        return {{QStringLiteral("insert into [userlogin] ([username],[userpass]) values (?,?)"),
                 {QStringLiteral("超级用户"), seeds.webUserPassword}}};
    return {};
}

int fileVersion(const Connection& c) { return c.scalar(QStringLiteral("PRAGMA user_version")).toInt(); }

namespace {

// Makes the substring index `ts` anew over the rows as they are, in a savepoint of the
// caller's transaction (or a transaction of its own). It is derived data: when it cannot be
// made, it is left out (searches use the plain test) and nothing else is undone. Outside a
// transaction, an index that cannot be dropped or made (a part of it broken by a tool) is
// removed with everything it left in the file and made once more.
void rebuildTextSearch(const Connection& c, const Table& t, const TextSearch& ts) {
    const auto make = [&] {
        Transaction part(c);
        {
            const FastFree fastFree(c);
            textsearchstore::drop(c, ts);
        }
        for (const auto& s : textsearchstore::createSql(t, ts)) c.exec(s);
        textsearchstore::fill(c, t, ts);
        part.commit();
    };
    try {
        make();
        return;
    } catch (const DbError&) {
    }
    try {
        if (c.transactionDepth() > 0) {
            Transaction part(c);
            textsearchstore::drop(c, ts);
            part.commit();
            return;
        }
        textsearchstore::removeAll(c, ts);
        make();
    } catch (const DbError&) {
        // Left out: the searches use the plain test, and the next start tries again.
    }
}

// What an existing file lacks of the current schema.
struct Missing {
    QVector<const Table*> tables;
    QVector<QPair<const Table*, const Column*>> columns;
    QVector<QPair<const Table*, const Index*>> indexes;  // on tables the file has
    QVector<QPair<const Table*, const TextSearch*>> textSearches;  // made again with their content
    QVector<const Table*> belongings;                     // tables without all their triggers
    bool bookFigures = false;                             // the kept figures of the books, made again
    bool isEmpty() const {
        return tables.isEmpty() && columns.isEmpty() && indexes.isEmpty() && textSearches.isEmpty() && belongings.isEmpty() &&
               !bookFigures;
    }
};

Missing missingParts(const Connection& c) {
    Missing m;
    m.bookFigures = !bookfiguresstore::complete(c);
    QSet<QString> indexes, tablesAndTriggers;
    for (const auto& r : c.rows(QStringLiteral("select name from sqlite_master where type='index'")))
        indexes.insert(asText(r[0]).toLower());
    for (const auto& r : c.rows(QStringLiteral("select name from sqlite_master where type in ('table','trigger')")))
        tablesAndTriggers.insert(asText(r[0]).toLower());
    for (const auto& t : tables()) {
        for (const auto& ts : t.textSearches) {
            if (!textsearchstore::available()) break;
            if (!textsearchstore::isCurrent(c, t, ts)) m.textSearches << qMakePair(&t, &ts);
        }
        for (const QString& part : belongingParts(t))
            if (!tablesAndTriggers.contains(part.toLower())) {
                m.belongings << &t;
                break;
            }
        if (!c.tableExists(t.name)) {
            m.tables << &t;
            continue;
        }
        const QStringList existing = c.columnsOf(t.name);
        for (const auto& col : t.columns)
            if (!existing.contains(col.name, Qt::CaseInsensitive)) m.columns << qMakePair(&t, &col);
        for (const auto& i : t.indexes)
            if (!indexes.contains(i.name.toLower())) m.indexes << qMakePair(&t, &i);
    }
    return m;
}

// The rows that keep a unique index from being created: for each group of equal values
// (equal as the columns compare, so letter case counts only where the column says so), the
// values as stored, in the order of the rows, joined with "、". At most `limit` + 1 groups;
// empty when the index can be created.
QStringList clashes(const Connection& c, const Table& t, const Index& i, int limit) {
    QStringList cols, notNull, sameAs;
    for (const auto& name : i.columns) {
        const QString col = Dialect::ident(name);
        cols << col;
        notNull << col + QStringLiteral(" is not null");
        sameAs << QStringLiteral("%1=(select %1 from %2 where rowid=?)").arg(col, Dialect::ident(t.name));
    }
    const QString table = Dialect::ident(t.name);
    const auto groups = c.rows(QStringLiteral("select min(rowid) from %1 where %2 group by %3 having count(*)>1 order by 1 limit %4")
                                   .arg(table, notNull.join(QStringLiteral(" and ")), cols.join(QLatin1Char(',')))
                                   .arg(limit + 1));
    QStringList out;
    for (const auto& g : groups) {
        Params first;
        for (int k = 0; k < i.columns.size(); ++k) first << g[0];
        QStringList values;
        for (const auto& r : c.rows(QStringLiteral("select %1 from %2 where %3 order by rowid")
                                        .arg(cols.join(QStringLiteral("||'/'||")), table, sameAs.join(QStringLiteral(" and "))),
                                    first))
            values << asText(r[0]);
        out << values.join(QStringLiteral("、"));
    }
    return out;
}

// Refuses an upgrade that a unique index would stop half-way, saying which values clash.
void checkUniqueIndexes(const Connection& c, const Missing& m) {
    constexpr int kShown = 10;
    for (const auto& [t, i] : m.indexes) {
        if (!i->unique) continue;
        const QStringList existing = c.columnsOf(t->name);
        bool haveAll = true;
        for (const auto& col : i->columns) haveAll = haveAll && existing.contains(col, Qt::CaseInsensitive);
        if (!haveAll) continue;  // a column added now holds no values yet
        QStringList groups = clashes(c, *t, *i, kShown);
        if (groups.isEmpty()) continue;
        const bool more = groups.size() > kShown;
        if (more) groups.removeLast();
        throw DbError(QStringLiteral("数据库不能升级到本版本：【%1】中有重复的%2：%3%4。请先修改这些重复的%2；数据库文件没有改动。")
                          .arg(t->name, i->columns.join(QLatin1Char('+')), groups.join(QStringLiteral("；")),
                               more ? QStringLiteral("……") : QString()),
                      {}, DbError::Kind::Upgrade);
    }
}

}  // namespace

namespace {

// Tells `progress` the step the upgrade is at and keeps telling it while a statement runs.
struct Steps {
    const Connection& c;
    const Progress& progress;
    Steps(const Connection& conn, const Progress& p) : c(conn), progress(p) {
        if (progress) c.setTicker([this] { progress(QString()); });
    }
    ~Steps() {
        if (progress) c.setTicker({});
    }
    void operator()(const QString& step) const {
        if (progress) progress(step);
    }
};

void bringUpToDate(const Connection& c, const SeedOptions& seeds, const Progress& progress) {
    const int target = currentVersion();
    const int have = fileVersion(c);
    // A file of a newer program is left as it is.
    if (have > target) return;
    const Dialect& d = c.dialect();
    // A file without tables is new; one with tables and version 0 was made before versions
    // were kept and is brought up to date like any older file.
    const bool isNew = c.scalar(QStringLiteral("select count(*) from sqlite_master where type='table'")).toInt() == 0;
    if (isNew) {
        Transaction tx(c);
        for (const auto& t : tables()) {
            c.exec(createTableSql(t, d));
            for (const auto& s : createIndexSql(t, d)) c.exec(s);
            if (textsearchstore::available())
                for (const auto& ts : t.textSearches)
                    for (const auto& s : textsearchstore::createSql(t, ts)) c.exec(s);
        }
        for (const auto& t : tables())
            for (const auto& s : createBelongingSql(t)) c.exec(s);
        seed(c, seeds);
        bookfiguresstore::build(c, defaultKindColumns());
        c.exec(QStringLiteral("PRAGMA user_version = %1").arg(target));
        tx.commit();
        return;
    }

    // An older file, or one of this version that lost a table, a column or an index (an
    // outside tool, a partial restore): add what is missing. Nothing is written when nothing
    // is missing, so a read-only file of this version still opens.
    if (missingParts(c).isEmpty() && have == target) return;
    const Steps step(c, progress);
    step(QStringLiteral("正在检查数据库"));
    const SmallCache smallCache(c);
    const RollbackJournal journal(c);
    Transaction tx(c);
    // Looked at again under the write lock: another program may have mended it meanwhile.
    const Missing m = missingParts(c);
    checkUniqueIndexes(c, m);
    step(QStringLiteral("正在添加数据表和字段"));
    for (const Table* t : m.tables) {
        changes::write(c, createTableSql(*t, d));
        for (const auto& s : createIndexSql(*t, d)) c.exec(s);
        for (const auto& r : newTableRows(t->name, seeds)) changes::write(c, r.sql, r.params);
    }
    for (const auto& [t, col] : m.columns)
        changes::write(c, addColumnSql(*t, *col, d));
    // The rows already there get what the added columns say (every column first: a fill may
    // read another column added now).
    for (const auto& [t, col] : m.columns)
        if (!col->fill.isEmpty()) {
            step(QStringLiteral("正在填写新字段：%1.%2").arg(t->name, col->name));
            changes::write(c, fillSql(*t, *col));
        }
    // A table of marks made now takes over the marks the items held themselves; one that lost
    // its trigger drops the marks of items deleted meanwhile.
    for (const Table* t : m.tables)
        for (const auto& s : carriedMarks(*t)) {
            step(QStringLiteral("正在转移选中标记：%1").arg(t->belongsTo));
            changes::write(c, s.sql, s.params);
        }
    for (const Table* t : m.belongings) {
        if (!m.tables.contains(t)) {
            const Table* owner = findTable(t->belongsTo);
            changes::write(c, QStringLiteral("delete from %1 where %2 not in (select %3 from %4)")
                       .arg(Dialect::ident(t->name), Dialect::ident(t->keyColumn()), Dialect::ident(owner->keyColumn()),
                            Dialect::ident(owner->name)));
        }
        for (const auto& s : createBelongingSql(*t)) c.exec(s);
    }
    {
        // Indexes a newer one took over go first, so the file grows by as little as it can.
        const FastFree fastFree(c);
        step(QStringLiteral("正在删除旧索引"));
        for (const auto& t : tables())
            for (const auto& r : t.retired)
                if (have < r.version) c.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(Dialect::ident(r.name)));
    }
    for (const auto& [t, i] : m.indexes) {
        step(QStringLiteral("正在建立索引：%1").arg(t->name));
        Table one;
        one.name = t->name;
        one.indexes = {*i};
        for (const auto& s : createIndexSql(one, d)) c.exec(s);
    }
    // Changes of stored form, by the version read under the write lock.
    const int before = fileVersion(c);
    for (const auto& conv : kConversions)
        if (before < conv.version) {
            step(QStringLiteral("正在转换数据"));
            conv.run(c);
        }
    // A substring index made (again) over the rows as they now are.
    for (const auto& [t, ts] : m.textSearches) {
        step(QStringLiteral("正在建立检索索引：%1").arg(t->name));
        rebuildTextSearch(c, *t, *ts);
    }
    // The figures of the books counted over the rows as they now are, the titles by the setting.
    if (m.bookFigures) {
        step(QStringLiteral("正在统计书籍"));
        bookfiguresstore::build(c, systemtablestore::readParameters(c).kindColumns);
    }
    if (have != target) c.exec(QStringLiteral("PRAGMA user_version = %1").arg(target));
    step(QStringLiteral("正在保存"));
    tx.commit();
}

}  // namespace

void ensureSchema(const Connection& c, const SeedOptions& seeds, const Progress& upgrade, const Progress& upkeep) {
    bringUpToDate(c, seeds, upgrade);
    const Progress& progress = upkeep ? upkeep : upgrade;
    if (!c.dialect().isSqlite() || fileVersion(c) > currentVersion()) return;
    if (c.isReadOnly()) return;
    // The derived data checked from what is small: the rows an outside tool changed indexed now
    // (their step shows like an upgrade's), or the index built anew when that is quicker; an
    // index in doubt, whose copy of the text lost its seal, or whose keys are not the table's,
    // made anew, as is one that does not find a sample of its own rows (its own tables emptied
    // or damaged by a tool); the kept figures counted anew when they were set aside after
    // another tool's writes or disagree with the books. The number of books is the kept
    // figures' and each index's own count; the table is counted only when they disagree.
    const QString booksName = QStringLiteral("书籍资料");
    // (-1: not known.) The kept number of books is read as it is after the catch-ups (one of
    // them may set the figures aside).
    const auto keptBooks = [&]() -> qint64 {
        try {
            return bookfiguresstore::keptRows(c).value_or(-1);
        } catch (const DbError&) {
            return -1;
        }
    };
    // The books are counted only when those numbers disagree, with the window told so and
    // ticking: row by row, by their key (never empty), where the engine's count of a whole
    // table reads every page of an index in one step that no tick interrupts.
    qint64 countedBooks = -1, confirmedBooks = -1;
    const auto countBooks = [&] {
        if (countedBooks < 0) {
            const Steps step(c, progress);
            step(QStringLiteral("正在统计书籍"));
            countedBooks = c.scalar(QStringLiteral("select count([ID]) from %1").arg(Dialect::ident(booksName))).toLongLong();
        }
        return countedBooks;
    };
    for (const auto& t : tables()) {
        if (t.textSearches.isEmpty()) continue;
        qint64 counted = -1;
        const auto count = [&] {
            if (t.name == booksName) return countBooks();
            if (counted < 0) counted = c.scalar(QStringLiteral("select count(*) from %1").arg(Dialect::ident(t.name))).toLongLong();
            return counted;
        };
        for (const auto& ts : t.textSearches) {
            bool sound = false;
            try {
                sound = !textsearchstore::inDoubt(c, ts) && textsearchstore::isCurrent(c, t, ts) && textsearchstore::sealed(c, ts);
                if (sound && textsearchstore::queued(c, ts)) {
                    const Steps step(c, progress);
                    step(QStringLiteral("正在建立检索索引：%1").arg(t.name));
                    sound = textsearchstore::catchUpAtStart(c, t, ts);
                }
                const qint64 kept = sound && t.name == booksName ? keptBooks() : -1;
                if (kept >= 0 && !textsearchstore::queued(c, ts) && textsearchstore::keysMatch(c, t, ts, kept)) {
                    confirmedBooks = kept;
                } else if (sound) {
                    sound = textsearchstore::keysMatch(c, t, ts, count());
                }
                sound = sound && textsearchstore::findsItsRows(c, ts);
            } catch (const DbError&) {
                sound = false;
            }
            if (sound) {
                textsearchstore::keepMergesApart(c, ts);
                continue;
            }
            const Steps step(c, progress);
            step(QStringLiteral("正在建立检索索引：%1").arg(t.name));
            rebuildTextSearch(c, t, ts);
        }
    }
    // This connection brings the indexes up to the rows it changes from now on (an index made
    // anew took the connection's trigger on its queue with it).
    textsearchstore::attach(c);
    // What the indexes' segments wait for is merged in steps once the window runs.
    if (textsearchstore::mergeWaiting(c)) c.mergeIndexesWhenIdle();
    try {
        const auto agree = [&] {
            const qint64 kept = keptBooks();
            if (kept < 0) return false;
            return kept == confirmedBooks || kept == countBooks();
        };
        if (bookfiguresstore::complete(c) && !agree()) {
            const Steps step(c, progress);
            step(QStringLiteral("正在统计书籍"));
            bookfiguresstore::build(c, systemtablestore::readParameters(c).kindColumns);
        }
    } catch (const DbError&) {
        // The list counts the books itself while the kept figures disagree.
    }
}

void seed(const Connection& c, const SeedOptions& seeds) {
    changes::write(c, QStringLiteral("insert into [参数设置] ([ID],[有效期],[书籍罚款],[期刊罚款],[分页记录],[显示超期],[一对一],[种类条件],[还书]) "
                          "values (1,?,?,?,?,?,?,?,?)"),
           {3, QVariant::fromValue(Money()), QVariant::fromValue(Money()), 50, QStringLiteral("否"), 1,
            defaultKindColumns(), 1});
    changes::write(c, QStringLiteral("insert into [系统信息] ([ID],[图书馆名称],[预约天数],[编号宽度],[前置字符],[后置字符],[编号值],"
                          "[期刊编号宽度],[期刊前置字符],[期刊后置字符],[期刊编号值],[读者编号宽度],[读者前置字符],[读者后置字符],[读者编号值]) "
                          "values (1,?,?,8,'','',1,8,'','',1,8,'','',1)"),
           {QStringLiteral("图书馆"), 7});

    {
        QStringList cols{QStringLiteral("[用户名]"), QStringLiteral("[密码]")};
        QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
        for (const auto& r : rightFlags()) {
            cols << Dialect::ident(r);
            marks << QStringLiteral("1");
        }
        changes::write(c, QStringLiteral("insert into [管理员] (%1) values (%2)").arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
               {QStringLiteral("admin"), password::hash(seeds.adminPassword)});
    }

    for (const auto& t : tables())
        for (const auto& r : newTableRows(t.name, seeds)) changes::write(c, r.sql, r.params);

    static const char* const kClasses[][2] = {
        {"A", "马克思主义、列宁主义、毛泽东思想、邓小平理论"}, {"B", "哲学、宗教"}, {"C", "社会科学总论"},
        {"D", "政治、法律"}, {"E", "军事"}, {"F", "经济"}, {"G", "文化、科学、教育、体育"}, {"H", "语言、文字"},
        {"I", "文学"}, {"J", "艺术"}, {"K", "历史、地理"}, {"N", "自然科学总论"}, {"O", "数理科学和化学"},
        {"P", "天文学、地球科学"}, {"Q", "生物科学"}, {"R", "医药、卫生"}, {"S", "农业科学"}, {"T", "工业技术"},
        {"U", "交通运输"}, {"V", "航空、航天"}, {"X", "环境科学、安全科学"}, {"Z", "综合性图书"},
    };
    for (const auto& cl : kClasses) {
        const QString code = QString::fromUtf8(cl[0]);
        const QString name = QString::fromUtf8(cl[1]);
        changes::write(c, QStringLiteral("insert into [图书类型] ([分类号],[分类名称],[父号]) values (?,?,0)"), {code, name});
        changes::write(c, QStringLiteral("insert into [ztfl] ([ztcode],[ztname]) values (?,?)"), {code, name});
    }

    changes::write(c, QStringLiteral("insert into [读者类型] ([类型名称],[书籍借出册数],[书籍借出天数],[书籍续借次数],[书籍续借天数],"
                          "[书籍每日租金],[书籍超期罚款],[杂志借出册数],[杂志借出天数],[期刊续借次数],[期刊续借天数],"
                          "[期刊每日租金],[期刊超期罚款],[无限制]) values (?,5,30,1,30,0,0,5,15,1,15,0,0,?)"),
           {QStringLiteral("普通读者"), QStringLiteral("否")});

    struct MapRow { int no; const char* tag; const char* code; const char* title; int width; };
    // A MARC import field map: each row's title is also the column it imports into.
    auto writeMap = [&c](const QString& table, const QString& titleColumn, const auto& rows) {
        const QString sql = QStringLiteral("insert into %1 ([序号],[marc字段],[标识],%2,[列宽],[导入标识],[导入数据库字段]) "
                                           "values (?,?,?,?,?,?,?)")
                                .arg(Dialect::ident(table), Dialect::ident(titleColumn));
        for (const MapRow& m : rows)
            changes::write(c, sql, {m.no, QString::fromUtf8(m.tag), QString::fromUtf8(m.code), QString::fromUtf8(m.title), m.width,
                         m.no - 1, QString::fromUtf8(m.title)});
    };
    static const MapRow kMarc[] = {
        {1, "010", "a", "标准ISBN", 120}, {2, "200", "a", "书籍名称", 200}, {3, "200", "f", "作者信息", 120},
        {4, "210", "c", "出版社名", 120}, {5, "210", "a", "出版地点", 80}, {6, "210", "d", "出版日期", 80},
        {7, "010", "d", "书籍价格", 80}, {8, "215", "a", "书籍页码", 80}, {9, "215", "d", "书籍开本", 80},
        {10, "101", "a", "所属语种", 60}, {11, "205", "a", "书籍版次", 60}, {12, "690", "a", "中图分类", 80},
        {13, "606", "a", "分类名称", 120}, {14, "330", "a", "内容简介", 200}, {15, "200", "h", "当前本数", 60},
        {16, "225", "a", "所属丛书", 100}, {17, "010", "b", "印刷版面", 60}, {18, "215", "e", "配送物品", 80},
        {19, "905", "b", "书籍编号", 100}, {20, "905", "e", "种次号", 60},
    };
    writeMap(QStringLiteral("marc"), QStringLiteral("图书字段"), kMarc);
    static const MapRow kMarcQk[] = {
        {1, "011", "a", "标准ISSN", 100}, {2, "200", "a", "期刊名称", 200}, {3, "200", "f", "主编信息", 120},
        {4, "210", "c", "出版社名", 120}, {5, "210", "a", "出版地点", 80}, {6, "011", "d", "期刊价格", 80},
        {7, "215", "a", "期刊页数", 60}, {8, "215", "d", "期刊开本", 60}, {9, "101", "a", "所属语种", 60},
        {10, "690", "a", "中图分类", 80}, {11, "606", "a", "分类名称", 120}, {12, "326", "a", "期刊刊期", 60},
        {13, "327", "a", "备注信息", 200}, {14, "215", "e", "配送物品", 80},
    };
    writeMap(QStringLiteral("marcqk"), QStringLiteral("期刊字段"), kMarcQk);
}

}  // namespace schemastore
