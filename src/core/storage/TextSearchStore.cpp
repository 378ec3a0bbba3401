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

// The FTS5 query of a part: the phrase of its pairs, or one character as a prefix.
QString matchExpression(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return text.toUcs4().size() == 1 ? quoted + QStringLiteral(" *") : quoted;
}

}  // namespace

bool available() { return sqlite3_compileoption_used("ENABLE_FTS5") != 0; }

bool registerTokenizer(sqlite3* db) {
    fts5_api* api = db ? ftsApi(db) : nullptr;
    if (!api || api->iVersion < 2) return false;
    static fts5_tokenizer tokenizer{&create, &destroy, &tokenize};
    return api->xCreateTokenizer(api, kTokenizer, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

QStringList createSql(const Table& t) {
    const TextSearch& ts = t.textSearch;
    if (ts.isEmpty()) return {};
    const QString ft = id(ts.name), queue = id(queueName(ts)), table = id(t.name), key = id(t.keyColumn());
    // The queue's rows are written only where missing: a conflict clause of the statement that
    // fires the trigger would otherwise apply to the queue too.
    const auto enqueue = [&](const QString& row) {
        return QStringLiteral("INSERT INTO %1 ([ID]) SELECT %2.%3 WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=%2.%3);")
            .arg(queue, row, key);
    };
    QStringList changed, differs;
    for (const QString& col : ts.columns) {
        changed << id(col);
        differs << QStringLiteral("old.%1 IS NOT new.%1").arg(id(col));
    }
    return {
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='%3', columnsize=0)")
            .arg(ft, Dialect::identList(ts.columns), QLatin1String(kTokenizer)),
        QStringLiteral("CREATE TABLE %1 ([ID] INTEGER PRIMARY KEY)").arg(queue),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qi")), table, enqueue(QStringLiteral("new"))),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qd")), table, enqueue(QStringLiteral("old"))),
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2,%3 ON %4 WHEN old.%2 IS NOT new.%2 OR %5 BEGIN %6 %7 END")
            .arg(id(triggerName(ts, "qu")), key, changed.join(QLatin1Char(',')), table, differs.join(QStringLiteral(" OR ")),
                 enqueue(QStringLiteral("old")), enqueue(QStringLiteral("new"))),
    };
}

QStringList partNames(const Table& t) {
    const TextSearch& ts = t.textSearch;
    if (ts.isEmpty()) return {};
    return {ts.name.toLower(), queueName(ts).toLower(), triggerName(ts, "qi").toLower(), triggerName(ts, "qd").toLower(),
            triggerName(ts, "qu").toLower()};
}

bool isCurrent(const Connection& c, const Table& t) {
    if (t.textSearch.isEmpty() || !c.dialect().isSqlite()) return false;
    const QString sql = asText(c.scalar(QStringLiteral("select sql from sqlite_master where type='table' and name=? collate nocase"),
                                        {t.textSearch.name}));
    return sql.contains(QStringLiteral("tokenize='%1'").arg(QLatin1String(kTokenizer)));
}

void drop(const Connection& c, const Table& t) {
    const TextSearch& ts = t.textSearch;
    // The triggers of the older index of three-character pieces, then this one's.
    for (const char* what : {"ai", "ad", "au", "qi", "qd", "qu"})
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(triggerName(ts, what))));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(ts.name)));
    c.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(queueName(ts))));
}

void fill(const Connection& c, const Table& t) {
    const TextSearch& ts = t.textSearch;
    // In the order of the keys, which FTS5 writes without flushing at every row; from an index
    // of the key and the columns where the table has one, so the wide rows are not read.
    QString via;
    for (const schema::Index& i : t.indexes) {
        bool covers = !i.columns.isEmpty() && i.columns.first().compare(t.keyColumn(), Qt::CaseInsensitive) == 0;
        for (const QString& col : ts.columns) covers = covers && i.columns.contains(col, Qt::CaseInsensitive);
        if (covers) via = QStringLiteral(" INDEXED BY ") + id(i.name);
    }
    c.exec(QStringLiteral("INSERT INTO %1(rowid,%2) SELECT %3,%2 FROM %4%5 ORDER BY %3")
               .arg(id(ts.name), Dialect::identList(ts.columns), id(t.keyColumn()), id(t.name), via));
}

bool has(const Connection& c, const QString& table) {
    const Table* t = schema::findTable(table);
    if (!t || t->textSearch.isEmpty() || !c.dialect().isSqlite() || !available()) return false;
    return isCurrent(c, *t) && c.tableExists(queueName(t->textSearch));
}

void attach(const Connection& c) {
    if (!c.dialect().isSqlite()) return;
    for (const Table& t : schema::tables()) {
        if (!has(c, t.name)) continue;
        const TextSearch& ts = t.textSearch;
        const QString ft = id(ts.name), queue = id(queueName(ts)), key = id(t.keyColumn());
        c.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 BEGIN "
                              "DELETE FROM %3 WHERE rowid=new.[ID]; "
                              "INSERT INTO %3(rowid,%4) SELECT %5,%4 FROM %6 WHERE %5=new.[ID]; "
                              "DELETE FROM %2 WHERE [ID]=new.[ID]; END")
                   .arg(id(triggerName(ts, "now")), queue, ft, Dialect::identList(ts.columns), key, id(t.name)));
    }
}

void catchUp(const Connection& c, const Table& t) {
    if (!has(c, t.name) || c.isReadOnly()) return;
    const TextSearch& ts = t.textSearch;
    const QString queue = id(queueName(ts));
    if (!c.scalar(QStringLiteral("select exists (select 1 from %1)").arg(queue)).toBool()) return;
    Transaction tx(c);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT [ID] FROM %2)").arg(id(ts.name), queue));
    c.exec(QStringLiteral("INSERT INTO %1(rowid,%2) SELECT %3,%2 FROM %4 WHERE %3 IN (SELECT [ID] FROM %5)")
               .arg(id(ts.name), Dialect::identList(ts.columns), id(t.keyColumn()), id(t.name), queue));
    c.exec(QStringLiteral("DELETE FROM %1").arg(queue));
    tx.commit();
}

query::SqlCondition contains(const Connection& c, const Table& t, const QString& column, const QString& text) {
    const TextSearch& ts = t.textSearch;
    if (text.isEmpty() || ts.columns.size() != 1 || ts.columns.first().compare(column, Qt::CaseInsensitive) != 0) return {};
    if (!has(c, t.name)) return {};
    const QString ft = id(ts.name), queue = id(queueName(ts)), key = id(t.keyColumn());
    // The index's rows, but for those an outside tool changed since: their values as they are.
    const query::SqlCondition queued = query::contains(id(column), text);
    return {QStringLiteral("%1 in (select rowid from %2 where %2 match ? and rowid not in (select [ID] from %3) "
                           "union all select %1 from %4 where %1 in (select [ID] from %3) and %5)")
                .arg(key, ft, queue, id(t.name), queued.sql),
            Params{matchExpression(text)} << queued.params};
}

}  // namespace textsearchstore
