#pragma once
// The description of every table of the library database: columns with their kind,
// keys, indexes and the schema version that introduced each. It is the one source for
// creating and upgrading a database file, for the column lists of the search tools and
// batch edits, and for the whitelists of table and column names.

#include <QString>
#include <QStringList>
#include <QVector>

namespace schema {

// What a column holds. SQLite keeps no date or Boolean type, so the program takes the
// kind from here, never from the driver.
enum class Kind { Text, Integer, Money, Real, Date, DateTime, Boolean, Picture };

enum Flag : unsigned {
    None = 0,
    NotNull = 1u << 0,
    NoCase = 1u << 1,
    PrimaryKey = 1u << 2,   // with Integer: INTEGER PRIMARY KEY AUTOINCREMENT
    NonEmpty = 1u << 3,     // CHECK (col <> '')
    SingleRow = 1u << 4,    // INTEGER PRIMARY KEY CHECK (col = 1)
    ManualKey = 1u << 5,    // INTEGER PRIMARY KEY without AUTOINCREMENT (field maps)
};

struct Column {
    QString name;
    Kind kind = Kind::Text;
    unsigned flags = None;
    QString defaultValue;   // SQL literal, empty = none
    int since = 1;          // schema version that added the column
    // What the rows of an older table get when the column is added to it: an SQL expression
    // over the table's columns or a literal (empty: the default). Rows added later take the
    // default like any other.
    QString fill;

    bool isKey() const { return flags & (PrimaryKey | SingleRow | ManualKey); }
    bool isAutoKey() const { return (flags & PrimaryKey) && kind == Kind::Integer; }
    bool isNumeric() const { return kind == Kind::Integer || kind == Kind::Money || kind == Kind::Real; }
};

struct Index {
    QString name;
    QStringList columns;
    bool unique = false;
    int since = 1;
};

// An index the schema no longer has: a file older than `version` still holds it and loses
// it at its upgrade (a wider index took over its queries, or no query needs it any more).
struct RetiredIndex {
    QString name;
    QStringList columns;
    int version = 1;
};

// A substring index of a text column on the embedded database: an FTS5 table of pairs of
// characters (the program's tokenizer, core/storage/TextSearchStore.h) named `name`, one row per
// row of the table with the same key, kept current in the transaction of every change. It
// serves LIKE '%…%' on that column (`columns`, one), for parts of every length.
struct TextSearch {
    QString name;
    QStringList columns;
    int since = 1;
    bool isEmpty() const { return name.isEmpty(); }
};

struct Table {
    QString name;
    QVector<Column> columns;
    QVector<Index> indexes;
    QVector<RetiredIndex> retired;
    QVector<TextSearch> textSearches;  // one per searched column
    int since = 1;
    // The table whose rows this table's rows belong to, by the same key (a list's marks): a row
    // goes when the row of its key there is deleted. Empty for a table of its own.
    QString belongsTo;

    const Column* column(const QString& name) const;   // case-insensitive
    const TextSearch* textSearchOf(const QString& column) const;  // case-insensitive; none: null
    QString keyColumn() const;                          // empty when the table has none
    QStringList columnNames() const;
};

// The version a new database gets; an older file is upgraded to it in place.
int currentVersion();

// Version 2 stores every money column of the embedded database as whole cents (INTEGER);
// version 1 kept them as REAL yuan.
constexpr int kMoneyInCentsVersion = 2;
// Version 7 keeps the figures of the whole book collection in the database (书籍统计 and
// 书籍种类 with their triggers, core/storage/BookFiguresStore.h).
constexpr int kKeptBookFiguresVersion = 7;

const QVector<Table>& tables();
// Case-insensitive look-up, as SQL names are; nullptr for a name not in the schema.
const Table* findTable(const QString& name);
// True when `column` is a column of `table`; the whitelist check for names that vary.
bool isColumn(const QString& table, const QString& column);
// True when the schema has columns of this name and every one of them holds money: a field of
// a select over several tables (or a sum named after its column) is read as money by its name.
bool isMoneyName(const QString& column);

// The title columns of a new database (参数设置.种类条件): equal values make one title.
QString defaultKindColumns();

// The nine dictionary tables of the dictionary window, each with one value column named
// like the table.
const QStringList& dictionaryTables();

// The 25 right flags of 管理员, in the order of the operator window's check boxes.
const QStringList& rightFlags();

// Tables of the separate reference catalogue (masternew); not part of the main database.
const QVector<Table>& referenceTables();

}  // namespace schema
