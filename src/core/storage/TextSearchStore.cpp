#include "core/storage/TextSearchStore.h"

#include <sqlite3.h>

#include <QVarLengthArray>
#include <algorithm>
#include <cstring>

namespace textsearchstore {

using schema::Table;
using schema::TextSearch;

namespace {

const char kTokenizer[] = "pairs";

QString id(const QString& name) { return Dialect::ident(name); }
QString queueName(const TextSearch& ts) { return ts.name + QStringLiteral("_待索引"); }
QString triggerName(const TextSearch& ts, const char* what) { return ts.name + QLatin1Char('_') + QLatin1String(what); }

// ---- the tokenizer -------------------------------------------------------------------------

// The length in bytes of the UTF-8 character that starts with `lead` (a stray byte counts as
// one character, as it does for nobody else either).
int charLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

using TokenFn = int (*)(void*, int, const char*, int, int, int);

// Emits the bytes of characters [from, to) of `text` (bounds in `starts`), Latin letters in
// lower case: LIKE folds those letters and no others.
int giveToken(TokenFn token, void* ctx, int tflags, const char* text, const int* starts, int from, int to) {
    char buf[16];
    const int n = starts[to] - starts[from];
    std::memcpy(buf, text + starts[from], size_t(n));
    for (int i = 0; i < n; ++i)
        if (buf[i] >= 'A' && buf[i] <= 'Z') buf[i] = char(buf[i] - 'A' + 'a');
    return token(ctx, tflags, buf, n, starts[from], starts[to]);
}

// A text as pairs of characters: a row's text gives every overlapping pair and its last
// character alone; a searched part gives its pairs (a part of one character, that character,
// looked up as the prefix of a token).
int tokenize(Fts5Tokenizer*, void* ctx, int flags, const char* text, int size, TokenFn token) {
    QVarLengthArray<int, 256> starts;
    for (int at = 0; at < size;) {
        starts.append(at);
        at = std::min(size, at + charLength(static_cast<unsigned char>(text[at])));
    }
    const int chars = int(starts.size());
    starts.append(size);
    if (chars == 0) return SQLITE_OK;
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    if (chars == 1) return giveToken(token, ctx, 0, text, starts.data(), 0, 1);
    for (int i = 0; i + 1 < chars; ++i)
        if (const int rc = giveToken(token, ctx, 0, text, starts.data(), i, i + 2); rc != SQLITE_OK) return rc;
    return query ? SQLITE_OK : giveToken(token, ctx, 0, text, starts.data(), chars - 1, chars);
}

int create(void*, const char**, int, Fts5Tokenizer** out) {
    static char instance;
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void destroy(Fts5Tokenizer*) {}

fts5_api* ftsApi(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(st, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    return api;
}

QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The FTS5 query of a part: one character as the prefix of a token, two as their pair, more as
// every pair of them (the index keeps no positions; the caller checks the part itself).
QString matchExpression(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    if (chars.size() == 1) return quoted(text) + QStringLiteral(" *");
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < chars.size(); ++i) {
        const QString pair = quoted(QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + i, 2));
        if (!pairs.contains(pair)) pairs << pair;
    }
    return pairs.join(QStringLiteral(" AND "));
}

}  // namespace

bool available() { return sqlite3_compileoption_used("ENABLE_FTS5") != 0; }

bool registerTokenizer(sqlite3* db) {
    fts5_api* api = db ? ftsApi(db) : nullptr;
    if (!api || api->iVersion < 2) return false;
    static fts5_tokenizer tokenizer{&create, &destroy, &tokenize};
    return api->xCreateTokenizer(api, kTokenizer, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

namespace {

// The queue's columns: the key, the values the index holds for it (those of the indexed
// columns, by their names) and whether it holds any.
const char kIndexed[] = "已索引";

QString indexedColumn() { return id(QString::fromUtf8(kIndexed)); }

// The statement that notes the indexed state of the row `row` (old or new) of `t` in the queue:
// what the index holds for its key (`held`: its values, or nothing), unless the queue notes that
// key already (a row noted earlier keeps what the index held before it, whatever changed since).
QString enqueueSql(const Table& t, const TextSearch& ts, const QString& row, bool held) {
    const QString queue = id(queueName(ts)), key = id(t.keyColumn());
    QStringList values;
    for (const QString& col : ts.columns) values << (held ? row + QLatin1Char('.') + id(col) : QStringLiteral("NULL"));
    return QStringLiteral("INSERT INTO %1 ([ID],%2,%3) SELECT %4.%5,%6,%7 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=%4.%5);")
        .arg(queue, Dialect::identList(ts.columns), indexedColumn(), row, key, values.join(QLatin1Char(',')),
             held ? QStringLiteral("1") : QStringLiteral("0"));
}

// The statement that notes a row of `t` with the key `keyExpr` before a write may replace it
// (INSERT OR REPLACE, UPDATE OR REPLACE: the replaced row goes without a delete trigger).
QString enqueueReplacedSql(const Table& t, const TextSearch& ts, const QString& keyExpr) {
    const QString queue = id(queueName(ts)), key = id(t.keyColumn());
    return QStringLiteral("INSERT INTO %1 ([ID],%2,%3) SELECT %4,%2,1 FROM %5 WHERE %4=%6 "
                          "AND NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=%6);")
        .arg(queue, Dialect::identList(ts.columns), indexedColumn(), key, id(t.name), keyExpr);
}

// An index holding the table's key and `columns` (with `keyFirst`, the key as its first
// column: it finds a key's values), as " INDEXED BY …"; empty where the table has none. Every
// index holds the key of a table whose key is its rowid.
QString indexHolding(const Table& t, const QStringList& columns, bool keyFirst) {
    for (const schema::Index& i : t.indexes) {
        bool holds = !i.columns.isEmpty() && (!keyFirst || i.columns.first().compare(t.keyColumn(), Qt::CaseInsensitive) == 0);
        for (const QString& col : columns) holds = holds && i.columns.contains(col, Qt::CaseInsensitive);
        if (holds) return QStringLiteral(" INDEXED BY ") + id(i.name);
    }
    return {};
}

// The index led by the table's key with the fewest columns, as " INDEXED BY …"; empty (the
// table itself) where the table has none.
QString narrowestLedByKey(const Table& t) {
    const schema::Index* best = nullptr;
    for (const schema::Index& i : t.indexes)
        if (!i.columns.isEmpty() && i.columns.first().compare(t.keyColumn(), Qt::CaseInsensitive) == 0 &&
            (!best || i.columns.size() < best->columns.size()))
            best = &i;
    return best ? QStringLiteral(" INDEXED BY ") + id(best->name) : QString();
}

}  // namespace

QStringList createSql(const Table& t, const TextSearch& ts) {
    if (ts.isEmpty()) return {};
    const QString ft = id(ts.name), queue = id(queueName(ts)), table = id(t.name), key = id(t.keyColumn());
    QStringList changed, differs, queueCols;
    for (const QString& col : ts.columns) {
        changed << id(col);
        differs << QStringLiteral("old.%1 IS NOT new.%1").arg(id(col));
        queueCols << id(col);
    }
    // The index holds no text of its own: its content is the table's (content=), and it keeps
    // which rows hold a pair, not where (detail=none): a part of three characters or more is
    // looked up as all its pairs and checked against the text (contains()).
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='%3', columnsize=0, detail=none, content='%4', content_rowid='%5')")
            .arg(ft, Dialect::identList(ts.columns), QLatin1String(kTokenizer), t.name, t.keyColumn()),
        QStringLiteral("CREATE TABLE %1 ([ID] INTEGER PRIMARY KEY,%2,%3 INTEGER NOT NULL)").arg(queue, queueCols.join(QLatin1Char(',')), indexedColumn()),
        QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END")
            .arg(id(triggerName(ts, "qb")), table, enqueueReplacedSql(t, ts, QStringLiteral("new.") + key)),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qi")), table, enqueueSql(t, ts, QStringLiteral("new"), false)),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qd")), table, enqueueSql(t, ts, QStringLiteral("old"), true)),
        QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN old.%2 IS NOT new.%2 BEGIN %4 END")
            .arg(id(triggerName(ts, "qr")), key, table, enqueueReplacedSql(t, ts, QStringLiteral("new.") + key)),
        // A changed key: the old key's values go, the new key's come; the same key: its row is
        // brought up to its new values through the old key's note alone.
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2,%3 ON %4 WHEN old.%2 IS NOT new.%2 OR %5 BEGIN %6 %7 END")
            .arg(id(triggerName(ts, "qu")), key, changed.join(QLatin1Char(',')), table, differs.join(QStringLiteral(" OR ")),
                 enqueueSql(t, ts, QStringLiteral("old"), true),
                 QStringLiteral("INSERT INTO %1 ([ID],%2,%3) SELECT new.%4,%5,0 WHERE new.%4 IS NOT old.%4 AND NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=new.%4);")
                     .arg(queue, Dialect::identList(ts.columns), indexedColumn(), key,
                          QStringList(ts.columns.size(), QStringLiteral("NULL")).join(QLatin1Char(',')))),
    };
}

QStringList partNames(const TextSearch& ts) {
    if (ts.isEmpty()) return {};
    QStringList names{ts.name.toLower(), queueName(ts).toLower()};
    for (const char* what : {"qb", "qi", "qd", "qr", "qu"}) names << triggerName(ts, what).toLower();
    return names;
}

bool isCurrent(const Connection& c, const Table& t, const TextSearch& ts) {
    if (ts.isEmpty() || !c.dialect().isSqlite()) return false;
    const QString sql = asText(c.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=? collate nocase"),
                                        {ts.name}));
    return sql.contains(QStringLiteral("tokenize='%1'").arg(QLatin1String(kTokenizer))) && sql.contains(QStringLiteral("detail=none")) &&
           sql.contains(QStringLiteral("content='%1'").arg(t.name)) &&
           c.columnsOf(queueName(ts)).contains(QString::fromUtf8(kIndexed), Qt::CaseInsensitive);
}

void drop(const Connection& c, const TextSearch& ts) {
    // The triggers of the older indexes (of three-character pieces; of pairs with their own
    // copy of the text), then this one's.
    for (const char* what : {"ai", "ad", "au", "qb", "qi", "qd", "qr", "qu"})
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(triggerName(ts, what))));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(ts.name)));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(queueName(ts))));
}

void fill(const Connection& c, const Table& t, const TextSearch& ts, int sliceRows) {
    // In the order of the keys, which FTS5 writes without flushing at every row; from an index
    // holding the key and the column where the table has one (led by the key, else sorted),
    // so the wide rows are not read. In slices of keys, a statement each: the engine sorts a
    // statement's rows in one step that nothing interrupts (the progress window's ticks wait
    // for it), so a slice sorts only its own rows. The slices end at keys counted off an index
    // led by the key, the narrowest.
    QString via = indexHolding(t, ts.columns, true);
    if (via.isEmpty()) via = indexHolding(t, ts.columns, false);
    const QString key = id(t.keyColumn()), table = id(t.name), cols = Dialect::identList(ts.columns);
    const QString insert = QStringLiteral("INSERT INTO %1(rowid,%2) SELECT %3,%2 FROM %4%5 WHERE %3>=?%6 ORDER BY %3");
    const QString next = QStringLiteral("SELECT %1 FROM %2%3 WHERE %1>=? ORDER BY %1 LIMIT 1 OFFSET %4")
                             .arg(key, table, narrowestLedByKey(t))
                             .arg(std::max(1, sliceRows));
    QVariant from = c.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(key, table));
    while (!from.isNull()) {
        const QVariant to = c.scalar(next, {from});
        if (to.isNull()) {
            c.exec(insert.arg(id(ts.name), cols, key, table, via, QString()), {from});
            break;
        }
        c.exec(insert.arg(id(ts.name), cols, key, table, via, QStringLiteral(" AND %1<?").arg(key)), {from, to});
        from = to;
    }
}

namespace {

// Whether the file has this index as this program makes it, and this connection can use it.
bool usable(const Connection& c, const Table& t, const TextSearch& ts) {
    return c.dialect().isSqlite() && available() && isCurrent(c, t, ts) && c.tableExists(queueName(ts));
}

bool pending(const Connection& c, const TextSearch& ts) {
    return c.scalar(QStringLiteral("select exists (select 1 from %1)").arg(id(queueName(ts)))).toBool();
}

// Indexes the rows an outside tool changed, noted in the queue of `ts`, in a transaction of its
// own: what the index held for the noted keys taken out, the rows' current values put in.
void catchUp(const Connection& c, const Table& t, const TextSearch& ts) {
    const QString queue = id(queueName(ts));
    const QString ft = id(ts.name), cols = Dialect::identList(ts.columns), key = id(t.keyColumn());
    Transaction tx(c);
    c.exec(QStringLiteral("INSERT INTO %1(%1,rowid,%2) SELECT 'delete',[ID],%2 FROM %3 WHERE %4=1").arg(ft, cols, queue, indexedColumn()));
    c.exec(QStringLiteral("INSERT INTO %1(rowid,%2) SELECT %3,%2 FROM %4 WHERE %3 IN (SELECT [ID] FROM %5)").arg(ft, cols, key, id(t.name), queue));
    c.exec(QStringLiteral("DELETE FROM %1").arg(queue));
    tx.commit();
}

}  // namespace

void attach(const Connection& c) {
    if (!c.dialect().isSqlite()) return;
    for (const Table& t : schema::tables())
        for (const TextSearch& ts : t.textSearches) {
            if (!usable(c, t, ts)) continue;
            const QString queue = id(queueName(ts));
            const QString ft = id(ts.name), cols = Dialect::identList(ts.columns), key = id(t.keyColumn());
            QStringList noted;
            for (const QString& col : ts.columns) noted << QStringLiteral("new.") + id(col);
            // Each noted row at once, as catchUp() does for many: what the index held taken out,
            // the row's current values put in, the note gone.
            c.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 BEGIN "
                                  "INSERT INTO %3(%3,rowid,%4) SELECT 'delete',new.[ID],%5 WHERE new.%6=1; "
                                  "INSERT INTO %3(rowid,%4) SELECT %7,%4 FROM %8 WHERE %7=new.[ID]; "
                                  "DELETE FROM %2 WHERE [ID]=new.[ID]; END")
                       .arg(id(triggerName(ts, "now")), queue, ft, cols, noted.join(QLatin1Char(',')), indexedColumn(), key, id(t.name)));
        }
}

bool pending(const Connection& c, const Table& t) {
    if (c.isReadOnly()) return false;
    for (const TextSearch& ts : t.textSearches)
        if (usable(c, t, ts) && pending(c, ts)) return true;
    return false;
}

void catchUp(const Connection& c, const Table& t, const QString& column) {
    if (c.isReadOnly()) return;
    for (const TextSearch& ts : t.textSearches)
        if ((column.isEmpty() || ts.columns.contains(column, Qt::CaseInsensitive)) && usable(c, t, ts) && pending(c, ts))
            catchUp(c, t, ts);
}

query::SqlCondition contains(const Connection& c, const Table& t, const QString& column, const QString& text) {
    const TextSearch* found = t.textSearchOf(column);
    if (text.isEmpty() || !found || !usable(c, t, *found)) return {};
    const TextSearch& ts = *found;
    const QString ft = id(ts.name), queue = id(queueName(ts)), key = id(t.keyColumn()), table = id(t.name);
    const query::SqlCondition plain = query::contains(id(column), text);
    const int chars = int(text.toUcs4().size());
    // The index's rows, but for those an outside tool changed since (their values as they are).
    QString indexed = QStringLiteral("select rowid as [ID] from %1 where %1 match ? and rowid not in (select [ID] from %2)").arg(ft, queue);
    Params params{matchExpression(text)};
    if (chars > 2) {
        // Rows holding every pair of the part, checked for the part itself.
        indexed = QStringLiteral("select %1 as [ID] from %2%3 where %1 in (%4) and %5").arg(key, table, indexHolding(t, ts.columns, true), indexed, plain.sql);
        params << plain.params;
    }
    const QString keys = QStringLiteral("%1 union all select %2 from %3 where %2 in (select [ID] from %4) and %5")
                             .arg(indexed, key, table, queue, plain.sql);
    params << plain.params;
    return {QStringLiteral("%1 in (%2)").arg(key, keys), params, keys};
}

}  // namespace textsearchstore
