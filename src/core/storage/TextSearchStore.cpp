#include "core/storage/TextSearchStore.h"

#include <sqlite3.h>

#include "core/storage/BookFiguresStore.h"
#include "core/storage/TextSearchChoice.h"
#include "core/storage/TextSearchMerge.h"

#include <QHash>
#include <QMutex>
#include <QElapsedTimer>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace textsearchstore {

using schema::Table;
using schema::TextSearch;
using namespace parts;

namespace {

const char kTokenizer[] = "likepairs";
const char kEarlierTokenizer[] = "pairs";
const char kNotedFunction[] = "likepairs_noted";

QString id(const QString& name) { return Dialect::ident(name); }
QString byProgram() { return QStringLiteral("[程序]"); }
QString queueName(const TextSearch& ts) { return ts.name + QStringLiteral("_待索引"); }
QString triggerName(const TextSearch& ts, const char* what) { return ts.name + QLatin1Char('_') + QLatin1String(what); }
QString sealName(const TextSearch& ts) { return ts.name + QStringLiteral("_校验"); }
QString writing() { return QStringLiteral("[程序写入]"); }

bool pending(const Connection& c, const TextSearch& ts);

// ---- what the program knows of each open handle ----------------------------------------------

struct HandleState {
    bool noted = false;           // this connection noted rows since its index last caught up
    QSet<QString> doubts;         // indexes put in doubt in this run
    int schemaVersion = -1;       // the file's schema when `intact` was learnt
    QHash<QString, bool> intact;  // index name → every part as this program makes it
    QStringList hooks;            // the temporary triggers attach() made on this handle
};

QMutex stateLock;
QHash<sqlite3*, HandleState>& states() {
    static QHash<sqlite3*, HandleState> s;
    return s;
}

template <typename F>
auto withState(sqlite3* h, F f) {
    const QMutexLocker lock(&stateLock);
    return f(states()[h]);
}

// ---- characters as LIKE reads them, tokens as the index keeps them ---------------------------

// The value bits of a lead byte from 0xC0 up, as SQLite's own UTF-8 reader takes them.
unsigned leadBits(unsigned char b) {
    if (b < 0xE0) return b & 0x1F;
    if (b < 0xF0) return b & 0x0F;
    if (b < 0xF8) return b & 0x07;
    if (b < 0xFC) return b & 0x03;
    if (b < 0xFE) return b & 0x01;
    return 0;
}

// Reads one character at `p` exactly as LIKE does: a lead byte takes every continuation byte
// after it; what is no character (too short, a surrogate, U+FFFE/U+FFFF) reads as U+FFFD; a
// stray continuation byte is a character of its own. The text ends at `end` or at a NUL.
quint32 readChar(const unsigned char*& p, const unsigned char* end) {
    quint32 c = *p++;
    if (c >= 0xC0) {
        c = leadBits(static_cast<unsigned char>(c));
        while (p < end && (*p & 0xC0) == 0x80) c = (c << 6) + (0x3F & *p++);
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    }
    return c;
}

// A character as a token holds it: Latin capitals in lower case (LIKE folds those and no
// others), a character as UTF-8, and a value past U+10FFFF (a long run of continuation bytes)
// as 0xFF and six bytes of six bits. Never a NUL, and no code is the start of another, so a
// character's code is the prefix of exactly the pairs it begins. Returns the length (≤ 7).
int encodeChar(quint32 c, char* out) {
    if (c < 0x80) {
        out[0] = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    if (c < 0x110000) {
        out[0] = char(0xF0 | (c >> 18));
        out[1] = char(0x80 | ((c >> 12) & 0x3F));
        out[2] = char(0x80 | ((c >> 6) & 0x3F));
        out[3] = char(0x80 | (c & 0x3F));
        return 4;
    }
    out[0] = char(0xFF);
    for (int i = 0; i < 6; ++i) out[1 + i] = char(0x80 | ((quint64(c) >> (6 * (5 - i))) & 0x3F));
    return 7;
}

// The characters of a text, each as its code, as LIKE reads them.
struct Coded {
    char bytes[8];
    int size;
};

template <typename F>
void eachChar(const char* text, int size, F f) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::max(size, 0);
    while (p < end && *p != 0) {
        const unsigned char* start = p;
        Coded code;
        code.size = encodeChar(readChar(p, end), code.bytes);
        f(code, int(start - reinterpret_cast<const unsigned char*>(text)), int(p - reinterpret_cast<const unsigned char*>(text)));
    }
}

using TokenFn = int (*)(void*, int, const char*, int, int, int);

// A text as pairs of characters: a row's text gives every overlapping pair and its last
// character alone; a searched part gives its pairs (a part of one character, that character,
// looked up as the prefix of a token).
int tokenize(Fts5Tokenizer*, void* ctx, int flags, const char* text, int size, TokenFn token) {
    Coded previous{};
    int previousStart = 0, chars = 0, lastEnd = 0;
    int rc = SQLITE_OK;
    eachChar(text, size, [&](const Coded& code, int start, int end) {
        if (rc != SQLITE_OK) return;
        if (chars > 0) {
            char pair[16];
            std::memcpy(pair, previous.bytes, size_t(previous.size));
            std::memcpy(pair + previous.size, code.bytes, size_t(code.size));
            rc = token(ctx, 0, pair, previous.size + code.size, previousStart, end);
        }
        previous = code;
        previousStart = start;
        lastEnd = end;
        ++chars;
    });
    if (rc != SQLITE_OK || chars == 0) return rc;
    const bool query = (flags & FTS5_TOKENIZE_QUERY) != 0;
    if (chars == 1 || !query) return token(ctx, 0, previous.bytes, previous.size, previousStart, lastEnd);
    return SQLITE_OK;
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

// Called by the connection's temporary triggers when a row is noted in a queue.
void noted(sqlite3_context* ctx, int, sqlite3_value**) {
    withState(sqlite3_context_db_handle(ctx), [](HandleState& s) { s.noted = true; });
    sqlite3_result_null(ctx);
}

QString quoted(QString text) {
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString matchExpression(const QString& text) {
    if (text.toUcs4().size() == 1) return quoted(text) + QStringLiteral(" *");
    QStringList parts;
    for (const QString& pair : pairsOf(text)) parts << quoted(pair);
    return parts.join(QStringLiteral(" AND "));
}

}  // namespace

namespace parts {

QString copyName(const TextSearch& ts) { return ts.name + QStringLiteral("_原文"); }

// The FTS5 query of a part: one character as the prefix of a token, two as their pair, more as
// every pair of them (the index keeps no positions; the caller checks the part itself).
QStringList pairsOf(const QString& text) {
    const QList<uint> chars = text.toUcs4();
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < chars.size(); ++i) {
        const QString pair = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + i, 2);
        if (!pairs.contains(pair)) pairs << pair;
    }
    return pairs;
}

// A text's characters as LIKE reads them, each as its code: for a pair, the term the index
// keeps for it.
QByteArray codesOf(const char* text, int size) {
    QByteArray codes;
    eachChar(text, size, [&](const Coded& code, int, int) { codes.append(code.bytes, code.size); });
    return codes;
}

QByteArray codesOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return codesOf(utf8.constData(), int(utf8.size()));
}

}  // namespace parts

bool available() { return sqlite3_compileoption_used("ENABLE_FTS5") != 0; }

bool registerTokenizer(sqlite3* db) {
    if (!db) return false;
    withState(db, [](HandleState& s) { s = HandleState(); });
    merging::forget(db);
    choice::forget(db);
    sqlite3_create_function_v2(db, kNotedFunction, 0, SQLITE_UTF8, nullptr, &noted, nullptr, nullptr, nullptr);
    fts5_api* api = ftsApi(db);
    if (!api || api->iVersion < 2) return false;
    static fts5_tokenizer tokenizer{&create, &destroy, &tokenize};
    // The earlier kind's name too: a file of versions 8 and 9 opens its index under it, and an
    // FTS5 table whose tokenizer is unknown cannot even be dropped.
    api->xCreateTokenizer(api, kEarlierTokenizer, nullptr, &tokenizer, nullptr);
    return api->xCreateTokenizer(api, kTokenizer, nullptr, &tokenizer, nullptr) == SQLITE_OK;
}

namespace {

// The columns of the unique indexes of `t` other than its key: a row that clashes there with
// a row written by INSERT OR REPLACE is replaced without a delete the file's triggers see
// (unless recursive triggers are on).
QVector<QStringList> otherUniques(const Table& t) {
    QVector<QStringList> out;
    for (const schema::Index& i : t.indexes)
        if (i.unique && !(i.columns.size() == 1 && i.columns.first().compare(t.keyColumn(), Qt::CaseInsensitive) == 0))
            out << i.columns;
    return out;
}

// The statement that notes the key `keyExpr` in the queue of `ts`, unless it is noted already
// (a plain insert: no clash, whatever conflict clause the writing statement has).
QString noteSql(const TextSearch& ts, const QString& keyExpr) {
    const QString queue = id(queueName(ts));
    return QStringLiteral("INSERT INTO %1 ([ID]) SELECT %2 WHERE %2 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=%2);")
        .arg(queue, keyExpr);
}

// The statement that notes the rows of `t` that the new row `row` clashes with on `columns`
// (but the row `except`, when given).
QString noteClashesSql(const Table& t, const TextSearch& ts, const QStringList& columns, const QString& except) {
    const QString queue = id(queueName(ts)), key = id(t.keyColumn());
    QStringList same;
    for (const QString& col : columns) same << QStringLiteral("%1=new.%1").arg(id(col));
    if (!except.isEmpty()) same << QStringLiteral("%1 IS NOT %2").arg(key, except);
    return QStringLiteral("INSERT INTO %1 ([ID]) SELECT %2 FROM %3 WHERE %4 AND NOT EXISTS (SELECT 1 FROM %1 WHERE [ID]=%3.%2);")
        .arg(queue, key, id(t.name), same.join(QStringLiteral(" AND ")));
}

}  // namespace

namespace parts {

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

}  // namespace parts

QStringList createSql(const Table& t, const TextSearch& ts) {
    if (ts.isEmpty()) return {};
    const QString ft = id(ts.name), queue = id(queueName(ts)), table = id(t.name), key = id(t.keyColumn());
    QStringList changed, differs;
    for (const QString& col : ts.columns) {
        changed << id(col);
        differs << QStringLiteral("old.%1 IS NOT new.%1").arg(id(col));
    }
    const QString copy = id(copyName(ts)), seal = id(sealName(ts));
    QStringList out{
        // The index's own copy of each row's text as it was indexed, by which a row is taken
        // out again (the values as they were given: no type, no affinity).
        QStringLiteral("CREATE TABLE %1 ([ID] INTEGER PRIMARY KEY, %2)").arg(copy, Dialect::identList(ts.columns)),
        // Its seal: one row, [程序写入] 1 only while the program writes the copy (inside its own
        // transaction). Any other write of the copy takes the row out.
        QStringLiteral("CREATE TABLE %1 (%2 INTEGER NOT NULL)").arg(seal, writing()),
        // Pairs of characters with the rows holding them (detail=none: not where), read from
        // the copy when a row is taken out.
        QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, tokenize='%3', columnsize=0, detail=none, "
                       "content='%4', content_rowid='ID')")
            .arg(ft, Dialect::identList(ts.columns), QLatin1String(kTokenizer), copyName(ts)),
        // The noted keys; [程序] is set by the program's connections for the rows they noted
        // (NULL: noted by another tool).
        QStringLiteral("CREATE TABLE %1 ([ID] INTEGER PRIMARY KEY, %2 INTEGER)").arg(queue, byProgram()),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qi")), table, noteSql(ts, QStringLiteral("new.") + key)),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qd")), table, noteSql(ts, QStringLiteral("old.") + key)),
        // A row moved to another key: its SET list may name the key by any of the row id's
        // names (a trigger's list of columns is matched by the names the SET list gives).
        QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2,rowid,_rowid_,oid,%3 ON %4 WHEN old.%2 IS NOT new.%2 OR %5 BEGIN %6 %7 END")
            .arg(id(triggerName(ts, "qu")), key, changed.join(QLatin1Char(',')), table, differs.join(QStringLiteral(" OR ")),
                 noteSql(ts, QStringLiteral("old.") + key), noteSql(ts, QStringLiteral("new.") + key)),
    };
    // A row replaced for a clash on another unique column goes without a delete trigger when
    // recursive triggers are off (an outside tool's INSERT OR REPLACE, UPDATE OR REPLACE): it
    // is noted before the write.
    const QVector<QStringList> uniques = otherUniques(t);
    if (!uniques.isEmpty()) {
        QStringList onInsert, onUpdate, columns;
        for (const QStringList& u : uniques) {
            onInsert << noteClashesSql(t, ts, u, {});
            onUpdate << noteClashesSql(t, ts, u, QStringLiteral("old.") + key);
            for (const QString& col : u)
                if (!columns.contains(col, Qt::CaseInsensitive)) columns << col;
        }
        out << QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END").arg(id(triggerName(ts, "qb")), table, onInsert.join(QLatin1Char(' ')))
            << QStringLiteral("CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 BEGIN %4 END")
                   .arg(id(triggerName(ts, "qr")), Dialect::identList(columns), table, onUpdate.join(QLatin1Char(' ')));
    }
    // A write of the copy by anyone but the program breaks the seal. (The triggers are the
    // copy's, which only the program's statements write, many rows each; FTS5 itself never
    // writes it, so these cost its inserts nothing.)
    for (const auto& [what, event] : {std::pair{"ci", "INSERT"}, std::pair{"cd", "DELETE"}, std::pair{"cu", "UPDATE"}})
        out << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN NOT EXISTS (SELECT 1 FROM %4 WHERE %5=1) BEGIN DELETE FROM %4; END")
                   .arg(id(triggerName(ts, what)), QLatin1String(event), copy, seal, writing());
    // The seal and FTS5's setting, last: not a part of the schema.
    out << QStringLiteral("INSERT INTO %1 (%2) VALUES (0)").arg(seal, writing()) << merging::automergeSql(ts, 0);
    return out;
}

namespace {

// The name each statement of createSql makes, in its order.
QStringList madeNames(const Table& t, const TextSearch& ts) {
    QStringList names{copyName(ts), sealName(ts), ts.name, queueName(ts), triggerName(ts, "qi"), triggerName(ts, "qd"),
                      triggerName(ts, "qu")};
    if (!otherUniques(t).isEmpty()) names << triggerName(ts, "qb") << triggerName(ts, "qr");
    return names << triggerName(ts, "ci") << triggerName(ts, "cd") << triggerName(ts, "cu");
}

}  // namespace

QStringList partNames(const Table& t, const TextSearch& ts) {
    QStringList names = madeNames(t, ts);
    // Those of an older kind, and the connection's own (temporary) one that marks its notes.
    for (const char* what : {"ai", "ad", "au", "qb", "qr", "now"})
        if (!names.contains(triggerName(ts, what))) names << triggerName(ts, what);
    // FTS5's own tables beside its table.
    for (const char* shadow : {"data", "idx", "docsize", "config", "content"}) names << triggerName(ts, shadow);
    return names;
}

bool isCurrent(const Connection& c, const Table& t, const TextSearch& ts) {
    if (ts.isEmpty() || !c.dialect().isSqlite()) return false;
    const QStringList names = madeNames(t, ts), wanted = createSql(t, ts);
    QHash<QString, QString> stored;
    for (const Row& r : c.rows(QStringLiteral("select name, sql from sqlite_master where type in ('table','trigger') and tbl_name in (?,?,?,?,?)"),
                               {t.name, ts.name, queueName(ts), copyName(ts), sealName(ts)}))
        stored.insert(asText(r[0]).toLower(), asText(r[1]));
    for (int i = 0; i < names.size(); ++i)
        if (stored.value(names[i].toLower()) != wanted[i]) return false;
    // Nothing of an older kind of it left beside it (the triggers of an earlier version).
    for (const char* what : {"ai", "ad", "au", "qb", "qr"})
        if (!names.contains(triggerName(ts, what)) && stored.contains(triggerName(ts, what).toLower())) return false;
    return true;
}

void drop(const Connection& c, const TextSearch& ts) {
    // The triggers of the older indexes (of three-character pieces; of pairs with their own
    // copy of the text; of pairs over the table's text), then this one's.
    for (const char* what : {"ai", "ad", "au", "qb", "qi", "qd", "qr", "qu"})
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(triggerName(ts, what))));
    // Their pages are read to be freed, in one step of the engine each: beside the window.
    for (const QString& table : {ts.name, queueName(ts), copyName(ts), sealName(ts)})
        c.execBeside(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(table)));
    if (sqlite3* h = c.sqliteHandle())
        withState(h, [&](HandleState& s) { s.intact.remove(ts.name); });
}

namespace {

// The tables FTS5 makes for an index of its own, beside its virtual table.
QStringList ownTables(const TextSearch& ts) {
    QStringList names;
    for (const char* part : {"_data", "_idx", "_content", "_docsize", "_config"}) names << ts.name + QLatin1String(part);
    return names;
}

// The program writes the copy of the index `ts` while this lives, inside the caller's
// transaction: the seal stays.
class WritingCopy {
public:
    WritingCopy(const Connection& conn, const TextSearch& ts) : c(conn), seal(id(sealName(ts))) { set(1); }
    ~WritingCopy() {
        try {
            set(0);
        } catch (const DbError&) {
            // The caller's transaction fails and is undone with the rest.
        }
    }
    WritingCopy(const WritingCopy&) = delete;
    WritingCopy& operator=(const WritingCopy&) = delete;

private:
    void set(int value) const { c.exec(QStringLiteral("UPDATE %1 SET %2=%3").arg(seal, writing()).arg(value)); }
    const Connection& c;
    QString seal;
};

// Runs `sql` on a handle of its own; throws DbError with SQLite's text.
void runOn(sqlite3* h, const QString& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc == SQLITE_OK) return;
    const QString text = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    throw DbError(DbError::kindOfCode(rc, false) == DbError::Kind::Other ? text : DbError::textOf(DbError::kindOfCode(rc, false)), sql,
                  DbError::kindOfCode(rc, false));
}

}  // namespace

void removeAll(const Connection& c, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    try {
        Transaction tx(c);
        drop(c, ts);
        tx.commit();
    } catch (const DbError&) {
        // SQLite cannot open the index to drop it: taken out of the schema below.
    }
    const QStringList names = QStringList{ts.name, queueName(ts), copyName(ts), sealName(ts)} + ownTables(ts);
    QStringList marks;
    Params params;
    for (const QString& n : names) {
        marks << QStringLiteral("?");
        params << n;
    }
    const QVector<Row> left = c.rows(QStringLiteral("select type, name from sqlite_master where name in (%1) collate nocase").arg(marks.join(QLatin1Char(','))), params);
    if (left.isEmpty()) return;
    // This connection's own hook on the queue goes first: a temporary trigger whose table another
    // connection drops breaks this connection's schema.
    c.exec(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(id(triggerName(ts, "now"))));
    // On a connection of its own, which edits the schema's rows: the index's own tables dropped,
    // the row of its virtual table deleted (SQLite would have to open the table to drop it), and
    // the schema's version counted on so that every connection reads the schema again. One
    // transaction: a stop half-way leaves the file as it was.
    const QByteArray path(sqlite3_db_filename(h, "main"));
    sqlite3* own = nullptr;
    struct Closer {
        sqlite3*& h;
        ~Closer() { sqlite3_close(h); }
    } closer{own};
    if (sqlite3_open_v2(path.constData(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(own)));
    sqlite3_busy_timeout(own, Connection::kBusyTimeoutMs);
    runOn(own, QStringLiteral("PRAGMA writable_schema=ON"));
    runOn(own, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const char* what : {"ai", "ad", "au", "qb", "qi", "qd", "qr", "qu"})
            runOn(own, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(triggerName(ts, what))));
        for (const QString& table : QStringList{queueName(ts), copyName(ts), sealName(ts)} + ownTables(ts))
            runOn(own, QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(table)));
        runOn(own, QStringLiteral("DELETE FROM sqlite_master WHERE type='table' AND name=%1 COLLATE NOCASE AND rootpage=0")
                       .arg(QLatin1Char('\'') + QString(ts.name).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'')));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(own, "PRAGMA schema_version", -1, &st, nullptr);
        const qint64 version = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        runOn(own, QStringLiteral("PRAGMA schema_version=%1").arg(version + 1));
        runOn(own, QStringLiteral("COMMIT"));
    } catch (const DbError&) {
        sqlite3_exec(own, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    withState(h, [&](HandleState& s) { s.intact.remove(ts.name); });
}

void fill(const Connection& c, const Table& t, const TextSearch& ts, int sliceRows) {
    // The copy first, then the index from it, in the order of the keys, which FTS5 writes
    // without flushing at every row; the copy from an index holding the key and the column
    // where the table has one (led by the key, else sorted), so the wide rows are not read. In
    // slices of keys, a statement each: the engine sorts a statement's rows in one step that
    // nothing interrupts (the progress window's ticks wait for it), so a slice sorts only its
    // own rows. The slices end at keys counted off an index led by the key, the narrowest.
    QString via = indexHolding(t, ts.columns, true);
    if (via.isEmpty()) via = indexHolding(t, ts.columns, false);
    const QString key = id(t.keyColumn()), table = id(t.name), cols = Dialect::identList(ts.columns), copy = id(copyName(ts));
    const QString toCopy = QStringLiteral("INSERT INTO %1([ID],%2) SELECT %3,%2 FROM %4%5 WHERE %3>=?%6 ORDER BY %3");
    const QString toIndex = QStringLiteral("INSERT INTO %1(rowid,%2) SELECT [ID],%2 FROM %3 WHERE [ID]>=?%4");
    const QString next = QStringLiteral("SELECT %1 FROM %2%3 WHERE %1>=? ORDER BY %1 LIMIT 1 OFFSET %4")
                             .arg(key, table, narrowestLedByKey(t))
                             .arg(std::max(1, sliceRows));
    const WritingCopy writing(c, ts);
    // FTS5 merges as it fills (its default, 4): without it the fill's segments pile up until
    // a crisis merge of sixteen of them, one step of the engine too long for the ticks. Off
    // again before the caller's commit.
    c.exec(merging::automergeSql(ts, kFillAutomerge));
    QVariant from = c.scalar(QStringLiteral("SELECT min(%1) FROM %2").arg(key, table));
    while (!from.isNull()) {
        const QVariant to = c.scalar(next, {from});
        const bool last = to.isNull();
        const Params range = last ? Params{from} : Params{from, to};
        c.exec(toCopy.arg(copy, cols, key, table, via, last ? QString() : QStringLiteral(" AND %1<?").arg(key)), range);
        c.exec(toIndex.arg(id(ts.name), cols, copy, last ? QString() : QStringLiteral(" AND [ID]<?")), range);
        from = to;
    }
    c.exec(merging::automergeSql(ts, 0));
    merging::waitsFor(c, ts.name);
    // Made anew: no longer in doubt.
    if (sqlite3* h = c.sqliteHandle()) withState(h, [&](HandleState& s) { s.doubts.remove(ts.name); });
}

std::optional<qint64> indexedRows(const Connection& c, const TextSearch& ts) {
    // FTS5 keeps the number of rows it holds at the head of its record of averages (the row of
    // key 1 in its table of data), a varint as SQLite writes them.
    // An index that never held a row has no such record: FTS5 counts none.
    const QByteArray record = c.scalar(QStringLiteral("select [block] from %1 where [id]=1").arg(id(ts.name + QStringLiteral("_data")))).toByteArray();
    if (record.isEmpty()) return 0;
    quint64 rows = 0;
    for (int i = 0; i < record.size() && i < 9; ++i) {
        const auto b = static_cast<unsigned char>(record[i]);
        if (i == 8) return qint64((rows << 8) | b);
        rows = (rows << 7) | (b & 0x7F);
        if (!(b & 0x80)) return qint64(rows);
    }
    return std::nullopt;
}

bool keysMatch(const Connection& c, const Table& t, const TextSearch& ts, qint64 tableRows) {
    // Rows still noted are brought up by a catch-up, whatever the index holds for them: the
    // keys are compared when none waits. The least and greatest keys are a look at each end.
    // First SQLite opens the index (reading its settings): one it cannot open throws.
    c.scalar(QStringLiteral("select rowid from %1 where rowid=0").arg(id(ts.name)));
    if (pending(c, ts)) return true;
    if (indexedRows(c, ts) != std::optional<qint64>(tableRows)) return false;
    const auto ends = [&](const QString& table, const QString& key) {
        return QVariantList{c.scalar(QStringLiteral("select min(%1) from %2").arg(key, table)),
                            c.scalar(QStringLiteral("select max(%1) from %2").arg(key, table))};
    };
    return ends(id(copyName(ts)), QStringLiteral("[ID]")) == ends(id(t.name), id(t.keyColumn()));
}

bool sealed(const Connection& c, const TextSearch& ts) {
    return c.scalar(QStringLiteral("select count(*)=1 and max(%1)=0 from %2").arg(writing(), id(sealName(ts)))).toBool();
}

namespace {

// A statement of SQLite itself, finalized with its scope; a failure throws DbError.
class Prepared {
public:
    Prepared(sqlite3* h, const QString& sql) : h_(h), sql_(sql) {
        const QByteArray text = sql.toUtf8();
        check(sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st_, nullptr));
    }
    ~Prepared() { sqlite3_finalize(st_); }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    sqlite3_stmt* get() const { return st_; }
    // Runs it again from its start with `key` bound to ?1 (and `text` to ?2 when given).
    void bind(qint64 key, const QByteArray& text = {}) {
        sqlite3_reset(st_);
        sqlite3_bind_int64(st_, 1, key);
        if (!text.isNull()) sqlite3_bind_text(st_, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // Steps to its next row; false when none is left.
    bool next() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        check(rc == SQLITE_DONE ? SQLITE_OK : rc);
        return false;
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK) throw DbError::fromSqlite(sqlite3_extended_errcode(h_), QString::fromUtf8(sqlite3_errmsg(h_)), sql_);
    }
    sqlite3* h_;
    QString sql_;
    sqlite3_stmt* st_ = nullptr;
};

// The phrase by which a search looks for the first characters of a row's `text` (its first pair,
// or its one character: the token its last character gives), quoted for FTS5; empty for a text
// without a character.
QByteArray firstPhrase(const char* text, int size) {
    int chars = 0, end = 0;
    eachChar(text, size, [&](const Coded&, int, int charEnd) {
        if (chars++ < 2) end = charEnd;
    });
    if (chars == 0) return {};
    QByteArray phrase(text, end);
    phrase.replace('"', "\"\"");
    return '"' + phrase + '"';
}

}  // namespace

bool findsItsRows(const Connection& c, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    if (!h || pending(c, ts)) return true;
    constexpr int kSampleRows = 16;
    const QString copy = id(copyName(ts));
    const QVariant least = c.scalar(QStringLiteral("select min([ID]) from %1").arg(copy));
    const QVariant greatest = c.scalar(QStringLiteral("select max([ID]) from %1").arg(copy));
    if (least.isNull() || greatest.isNull()) return true;
    // The sampled keys spread evenly from the least to the greatest (their span counted in 64
    // bits without a sign); from each, the first of a few rows that has a character.
    const auto from = quint64(least.toLongLong()), step = (quint64(greatest.toLongLong()) - from) / (kSampleRows - 1);
    Prepared rows(h, QStringLiteral("SELECT [ID], %1 FROM %2 WHERE [ID]>=?1 ORDER BY [ID] LIMIT 4").arg(id(ts.columns.first()), copy));
    Prepared found(h, QStringLiteral("SELECT 1 FROM %1 WHERE rowid=?1 AND %1 MATCH ?2").arg(id(ts.name)));
    for (int i = 0; i < kSampleRows; ++i) {
        rows.bind(i == kSampleRows - 1 ? greatest.toLongLong() : qint64(from + step * quint64(i)));
        while (rows.next()) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), 1));
            const QByteArray phrase = text ? firstPhrase(text, sqlite3_column_bytes(rows.get(), 1)) : QByteArray();
            if (phrase.isEmpty()) continue;
            found.bind(sqlite3_column_int64(rows.get(), 0), phrase);
            if (!found.next()) return false;
            break;
        }
    }
    return true;
}

namespace {

bool inDoubt(sqlite3* h, const TextSearch& ts) {
    return withState(h, [&](HandleState& s) { return s.doubts.contains(ts.name); });
}

}  // namespace

bool usable(const Connection& c, const Table& t, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    if (!h || !available() || inDoubt(h, ts)) return false;
    const int schemaVersion = c.scalar(QStringLiteral("PRAGMA schema_version")).toInt();
    const std::optional<bool> known = withState(h, [&](HandleState& s) -> std::optional<bool> {
        if (s.schemaVersion != schemaVersion) {
            s.intact.clear();
            s.schemaVersion = schemaVersion;
        }
        const auto it = s.intact.constFind(ts.name);
        return it == s.intact.cend() ? std::nullopt : std::optional<bool>(*it);
    });
    if (known) return *known;
    const bool intact = isCurrent(c, t, ts) && c.columnsOf(t.name).contains(ts.columns.first(), Qt::CaseInsensitive);
    withState(h, [&](HandleState& s) { s.intact.insert(ts.name, intact); });
    return intact;
}

namespace {

bool pending(const Connection& c, const TextSearch& ts) {
    return c.scalar(QStringLiteral("select exists (select 1 from %1)").arg(id(queueName(ts)))).toBool();
}

// Whether more than `rows` keys wait in the queue (with `othersOnly`, noted by other writers
// than the program): a walk over at most that many.
bool queueLonger(const Connection& c, const TextSearch& ts, qint64 rows, bool othersOnly) {
    return c.scalar(QStringLiteral("select exists (select 1 from %1%2 limit 1 offset %3)")
                        .arg(id(queueName(ts)), othersOnly ? QStringLiteral(" where %1 is null").arg(byProgram()) : QString())
                        .arg(rows))
        .toBool();
}

// Brings the index up to the rows noted in its queue (those of keys from `from` on, below `to`
// when it is given): what the index holds for their keys taken out (by key, read from its own
// copy), the copy made the table's values as they are, these put in, the notes gone.
void catchUpRows(const Connection& c, const Table& t, const TextSearch& ts, const QVariant& from = {}, const QVariant& to = {}) {
    const QString queue = id(queueName(ts)), ft = id(ts.name), key = id(t.keyColumn()), copy = id(copyName(ts));
    const QString cols = Dialect::identList(ts.columns);
    // Books another tool wrote may be counted twice in the kept figures (BookFiguresStore.h).
    if (t.name == QStringLiteral("书籍资料") &&
        c.scalar(QStringLiteral("select exists (select 1 from %1 where %2 is null)").arg(queue, byProgram())).toBool())
        bookfiguresstore::distrust(c);
    QString range;
    Params params;
    if (from.isValid()) {
        range = QStringLiteral(" WHERE [ID]>=?");
        params << from;
    }
    if (to.isValid()) {
        range += QStringLiteral(" AND [ID]<?");
        params << to;
    }
    const QString noted = QStringLiteral("SELECT [ID] FROM %1%2").arg(queue, range);
    c.exec(QStringLiteral("DELETE FROM %1 WHERE rowid IN (%2)").arg(ft, noted), params);
    {
        const WritingCopy writing(c, ts);
        c.exec(QStringLiteral("DELETE FROM %1 WHERE [ID] IN (%2)").arg(copy, noted), params);
        c.exec(QStringLiteral("INSERT INTO %1([ID],%2) SELECT %3,%2 FROM %4 WHERE %3 IN (%5)").arg(copy, cols, key, id(t.name), noted),
               params);
    }
    c.exec(QStringLiteral("INSERT INTO %1(rowid,%2) SELECT [ID],%2 FROM %3 WHERE [ID] IN (%4)").arg(ft, cols, copy, noted), params);
    c.exec(QStringLiteral("DELETE FROM %1%2").arg(queue, range), params);
    merging::waitsFor(c, ts.name);
}

// The index waits for more rows than the window's thread brings it up to: this run's searches
// use the plain test, and the next start builds it anew (it finds the queue long). Nothing is
// written now: dropping a large index would hold the window as long as taking the rows.
void setAside(const Connection& c, const TextSearch& ts) {
    if (sqlite3* h = c.sqliteHandle()) withState(h, [&](HandleState& s) { s.doubts.insert(ts.name); });
}


// Takes the index's triggers out of the file (a change of the schema alone, however large the
// index): it no longer follows its table, every connection finds it not current and searches
// by the plain test, and the next start builds it anew, dropping the rest behind its window.
void unhook(const Connection& c, const TextSearch& ts) {
    for (const char* what : {"qb", "qi", "qd", "qr", "qu"})
        c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(triggerName(ts, what))));
}

// The index is in doubt: its searches use the plain test from now on, and it is unhooked (when
// the file can be written at once) so that the next start builds it again.
void doubt(const Connection& c, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    withState(h, [&](HandleState& s) { s.doubts.insert(ts.name); });
    try {
        const NoWait noWait(c);
        Transaction tx(c);
        unhook(c, ts);
        tx.commit();
    } catch (const DbError&) {
        // Still in doubt for this run; the start finds the index wrong and builds it again.
    }
}

void catchUp(const Connection& c, const Table& t, const TextSearch& ts) {
    const NoWait noWait(c);
    try {
        Transaction tx(c);
        catchUpRows(c, t, ts);
        tx.commit();
    } catch (const DbError& e) {
        // Another program writes: the rows stay noted, and searches read them from the table.
        if (e.kind() == DbError::Kind::Busy || e.kind() == DbError::Kind::ReadOnly) return;
        doubt(c, ts);
    }
}

}  // namespace

void attach(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    QStringList hooks;
    for (const Table& t : schema::tables())
        for (const TextSearch& ts : t.textSearches) {
            if (!usable(c, t, ts)) continue;
            // The connection learns that it noted rows (its index is brought up before its
            // commit): a trigger that only calls a function of this program, which cannot fail.
            try {
                c.exec(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 AFTER INSERT ON main.%2 BEGIN SELECT %3(); "
                                      "UPDATE %2 SET %4=1 WHERE [ID]=new.[ID]; END")
                           .arg(id(triggerName(ts, "now")), id(queueName(ts)), QLatin1String(kNotedFunction), byProgram()));
                hooks << triggerName(ts, "now");
            } catch (const DbError&) {
                // Without its hook the index cannot follow this connection's writes: set aside
                // for the run (the start finds the rows noted by "another writer" and takes them).
                setAside(c, ts);
            }
        }
    withState(h, [&](HandleState& s) { s.hooks = hooks; });
}

void keepAttached(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    const QStringList hooks = withState(h, [](HandleState& s) { return s.hooks; });
    if (hooks.isEmpty()) return;
    try {
        Params names;
        QStringList marks;
        for (const QString& hook : hooks) {
            names << hook;
            marks << QStringLiteral("?");
        }
        const int there = c.scalar(QStringLiteral("select count(*) from temp.sqlite_master where type='trigger' and name in (%1)")
                                       .arg(marks.join(QLatin1Char(','))),
                                   names)
                              .toInt();
        if (there != hooks.size()) attach(c);
    } catch (const DbError&) {
        // The rows stay noted as another writer's, and are taken at a search or the next start.
    }
}

bool writtenByOthers(const Connection& c, const Table& t) {
    for (const TextSearch& ts : t.textSearches)
        if (usable(c, t, ts) &&
            c.scalar(QStringLiteral("select exists (select 1 from %1 where %2 is null)").arg(id(queueName(ts)), byProgram())).toBool())
            return true;
    return false;
}

bool pending(const Connection& c, const Table& t) {
    if (c.isReadOnly()) return false;
    for (const TextSearch& ts : t.textSearches)
        if (usable(c, t, ts) && pending(c, ts)) return true;
    return false;
}

void catchUp(const Connection& c, const Table& t, const QString& column) {
    if (c.isReadOnly()) return;
    for (const TextSearch& ts : t.textSearches) {
        if (!column.isEmpty() && !ts.columns.contains(column, Qt::CaseInsensitive)) continue;
        try {
            if (!usable(c, t, ts) || !pending(c, ts)) continue;
            if (queueLonger(c, ts, kWindowRows, false)) setAside(c, ts);
            else catchUp(c, t, ts);
        } catch (const DbError&) {
            doubt(c, ts);
        }
    }
}

void catchUpBeforeCommit(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h || !withState(h, [](HandleState& s) { return std::exchange(s.noted, false); })) return;
    for (const Table& t : schema::tables())
        for (const TextSearch& ts : t.textSearches) {
            try {
                if (!usable(c, t, ts) || !pending(c, ts)) continue;
                // Many rows of another writer wait: left to the next start with the index.
                if (queueLonger(c, ts, kWindowRows, true)) {
                    setAside(c, ts);
                    continue;
                }
                Transaction part(c);
                catchUpRows(c, t, ts);
                part.commit();
            } catch (const DbError&) {
                // Undone alone; the transaction it ran in commits without it.
                withState(h, [&](HandleState& s) { s.doubts.insert(ts.name); });
                try {
                    Transaction part(c);
                    unhook(c, ts);
                    part.commit();
                } catch (const DbError&) {
                }
            }
        }
}

bool catchUpAtStart(const Connection& c, const Table& t, const TextSearch& ts) {
    // A row taken costs the index about eight times what a row of the table costs its fill
    // (measured at 1,000,000 books: 69 s for every row queued, against 8 s to build anew). The
    // rows the index holds stand for the table's size (one small record, where a count walks
    // the table; the keys' span would count every key a far key leaves unused).
    const qint64 rows = indexedRows(c, ts).value_or(0);
    if (queueLonger(c, ts, std::max<qint64>(kWindowRows, rows / 8), false)) return false;
    constexpr int kSliceRows = 5000;
    const QString queue = id(queueName(ts));
    const NoWait noWait(c);
    try {
        Transaction tx(c);
        QVariant from = c.scalar(QStringLiteral("select min([ID]) from %1").arg(queue));
        while (!from.isNull()) {
            const QVariant to = c.scalar(QStringLiteral("select [ID] from %1 where [ID]>=? order by [ID] limit 1 offset %2").arg(queue).arg(kSliceRows), {from});
            catchUpRows(c, t, ts, from, to.isNull() ? QVariant() : to);
            from = to;
        }
        tx.commit();
    } catch (const DbError& e) {
        // Another program writes: the rows stay noted, and searches read them from the table.
        return e.kind() == DbError::Kind::Busy || e.kind() == DbError::Kind::ReadOnly;
    }
    return true;
}

bool queued(const Connection& c, const TextSearch& ts) { return pending(c, ts); }

bool inDoubt(const Connection& c, const TextSearch& ts) {
    sqlite3* h = c.sqliteHandle();
    return h && inDoubt(h, ts);
}

query::SqlCondition contains(const Connection& c, const Table& t, const QString& column, const QString& typed) {
    const TextSearch* found = t.textSearchOf(column);
    const QString text = query::searchText(typed);
    if (text.isEmpty() || !found || !c.dialect().isSqlite()) return {};
    const TextSearch& ts = *found;
    const QString ft = id(ts.name), queue = id(queueName(ts)), key = id(t.keyColumn()), table = id(t.name);
    const QString expression = matchExpression(text);
    const int chars = int(text.toUcs4().size());
    try {
        if (!usable(c, t, ts)) return {};
        // Its copy written by another: in doubt, and the plain test answers instead.
        if (!sealed(c, ts)) {
            doubt(c, ts);
            return {};
        }
        if (choice::scanIsQuicker(c, t, ts, text)) return {};
        // A look at the index before the list reads it: an index that cannot answer is in
        // doubt, and the plain test answers instead. One character is looked at as a token of
        // its own: the tokens it begins are merged into one list before the first row comes,
        // which only the list's own reading should pay for.
        c.scalar(QStringLiteral("select rowid from %1 where %1 match ? limit 1").arg(ft), {chars == 1 ? quoted(text) : expression});
    } catch (const DbError&) {
        doubt(c, ts);
        return {};
    }
    const query::SqlCondition plain = query::contains(id(column), text);
    // The index's rows, but for those noted since (their values as they are), each checked to
    // be a row of the table; a part of three characters or more checked for itself too.
    const QString indexed = QStringLiteral("select rowid from %1 where %1 match ? and rowid not in (select [ID] from %2)").arg(ft, queue);
    Params params{expression};
    // (The key's own index finds whether a key is the table's; the part's own check needs the
    // column, from an index holding it where the table has one.)
    QString hits = QStringLiteral("select %1 as [ID] from %2%3 where %1 in (%4)")
                       .arg(key, table, chars > 2 ? indexHolding(t, ts.columns, true) : narrowestLedByKey(t), indexed);
    if (chars > 2) {
        hits += QStringLiteral(" and ") + plain.sql;
        params << plain.params;
    }
    const QString keys = QStringLiteral("%1 union all select %2 from %3 where %2 in (select [ID] from %4) and %5")
                             .arg(hits, key, table, queue, plain.sql);
    params << plain.params;
    return {QStringLiteral("%1 in (%2)").arg(key, keys), params, keys};
}

}  // namespace textsearchstore
