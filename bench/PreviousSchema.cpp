/*
 * Turns a current database file back into the layout of schema version kVersion for the
 * benchmarks. downgrade walks schema::tables() in one transaction, dropping every table, text
 * search, index and column whose since is later. It recreates indexes retired after kVersion,
 * drops the listed undated columns and writes kVersion to user_version. fillTitleIndex adds the
 * FTS5 trigram title index and its triggers that versions 6 and 7 had. Each function opens its own
 * named connection and ends the process if the file cannot be opened.
 */
#include "PreviousSchema.h"

#include <cstdio>

#include "core/Db.h"
#include "core/Schema.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"

namespace previousschema {

namespace {

using schema::Table;

// Columns added after kVersion that the schema description gives no version (the start-up check
// adds any missing column): table and column.
const char* const kUndatedLaterColumns[][2] = {
    {"期刊注销", "期刊索引"},
};

// The title index of versions 6 and 7: FTS5's trigram tokenizer over 书籍名称, kept by three
// triggers on the books. The current program drops it at the upgrade (an older kind of index
// under the name of its own).
const char kTitleTable[] = "书籍资料";
const char kTitleColumn[] = "书籍名称";
const char kTitleIndex[] = "ft_书籍资料";

// Quotes a name for the connection's SQL; the char* overload reads it as UTF-8, since the names
// are Chinese.
QString id(const QString& name) { return Dialect::ident(name); }
QString id(const char* name) { return Dialect::ident(QString::fromUtf8(name)); }

// Prints the DbError's message and exits with 1 instead of letting the exception propagate.
void open(Connection& c, const QString& path) {
    try {
        c.openSqlite(path);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench data: cannot open %s: %s\n", qPrintable(path), qPrintable(e.message()));
        std::exit(1);
    }
}

}  // namespace

void downgrade(const QString& path) {
    Connection c(QStringLiteral("bench-previous"));
    open(c, path);
    Transaction tx(c);
    for (const Table& t : schema::tables()) {
        // A table newer than kVersion is removed entirely, and `continue` skips the per-column
        // work.
        if (t.since > kVersion) {
            // Each part is dropped both as a trigger and as a table; IF EXISTS makes the drop of
            // the wrong kind do nothing.
            for (const QString& part : schemastore::belongingParts(t))  // triggers and a table
                for (const char* drop : {"DROP TRIGGER IF EXISTS %1", "DROP TABLE IF EXISTS %1"}) c.exec(QString::fromLatin1(drop).arg(id(part)));
            c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(t.name)));
            continue;
        }
        for (const schema::TextSearch& ts : t.textSearches)
            if (ts.since > kVersion) textsearchstore::drop(c, ts);
        for (const schema::Index& i : t.indexes)
            if (i.since > kVersion) c.exec(QStringLiteral("DROP INDEX IF EXISTS %1").arg(id(i.name)));
        for (const schema::Column& col : t.columns)
            if (col.since > kVersion) c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(id(t.name), id(col.name)));
        // Retired indexes whose retirement version is later than kVersion still existed at
        // kVersion, so they are recreated through createIndexSql on a table holding only them.
        Table retired;
        retired.name = t.name;
        for (const schema::RetiredIndex& r : t.retired)
            if (r.version > kVersion) retired.indexes.push_back({r.name, r.columns, false, 1});
        for (const QString& s : schemastore::createIndexSql(retired, c.dialect())) c.exec(s);
    }
    // Each column is looked up first, because ALTER TABLE … DROP COLUMN fails on a column that is
    // not there.
    for (const auto& [table, column] : kUndatedLaterColumns)
        if (c.columnsOf(QString::fromUtf8(table)).contains(QString::fromUtf8(column)))
            c.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(id(table), id(column)));
    c.exec(QStringLiteral("PRAGMA user_version = %1").arg(kVersion));
    tx.commit();
}

void fillTitleIndex(const QString& path) {
    Connection c(QStringLiteral("bench-previous-index"));
    open(c, path);
    const QString ft = id(kTitleIndex), table = id(kTitleTable), col = id(kTitleColumn);
    Transaction tx(c);
    c.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='trigram')").arg(ft, col));
    // Existing titles are copied with rowid = [ID], the key that the delete and update triggers
    // match on.
    c.exec(QStringLiteral("INSERT INTO %1(rowid,%2) SELECT [ID],%2 FROM %3").arg(ft, col, table));
    const QString add = QStringLiteral("INSERT INTO %1(rowid,%2) VALUES (new.[ID],new.%2);").arg(ft, col);
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE rowid=old.[ID];").arg(ft);
    const QString trigger = QString::fromUtf8(kTitleIndex);
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(trigger + QStringLiteral("_ai")), table, add));
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(trigger + QStringLiteral("_ad")), table, remove));
    // An update of ID or title removes the old entry and inserts the new one.
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF [ID],%2 ON %3 BEGIN %4 %5 END")
               .arg(id(trigger + QStringLiteral("_au")), col, table, remove, add));
    tx.commit();
}

}  // namespace previousschema
