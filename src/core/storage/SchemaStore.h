#pragma once
// Turns the schema description into SQL: creates a new database file with its seed rows,
// and upgrades an older file in place to the current version.

#include <QString>
#include <QStringList>
#include <functional>

#include "core/Db.h"
#include "core/Schema.h"

namespace schemastore {

using schema::Column;
using schema::Table;

struct SeedOptions {
    QString adminPassword = QStringLiteral("52716");    // initial password of operator "admin"
    QString webUserPassword = QStringLiteral("52716");  // userlogin row of the web front end
};

QString createTableSql(const Table& t, const Dialect& d);
QStringList createIndexSql(const Table& t, const Dialect& d, int fromVersion = 0);

// Adds column `col` of the schema to table `t` of an existing database.
QString addColumnSql(const Table& t, const Column& col, const Dialect& d);
// Gives the rows of `t` the column's fill (Column::fill must be set).
QString fillSql(const Table& t, const Column& col);
struct Statement {
    QString sql;
    Params params;
};

// A table that belongs to another (Table::belongsTo) loses its row when the row of the same key
// goes there: on SQL Server by a foreign key with cascade (in createTableSql), on the embedded
// database by a trigger on the other table, which fires for every program that deletes. A row
// there replaced by one of the same key (INSERT OR REPLACE, whose delete fires that trigger
// under recursive triggers) keeps its row here: two more triggers hold the key aside in a small
// table of their own while the insert replaces it. The names of these parts (tables and
// triggers), and the statements that make those missing.
QStringList belongingParts(const Table& t);
QStringList createBelongingSql(const Table& t);
// The marks an older file kept in the items' own 选中 column, carried into `t`, the table of
// their marks, when it is made: the keys of the marked items go in. The column stays as it
// was, read and written by nobody any more. None for other tables.
QVector<Statement> carriedMarks(const Table& t);

// The rows a table gets when it is created: one 联系我们 row and the web front end's first
// user (userlogin, with the password of the settings as the web front end reads it); none
// for the others.
QVector<Statement> newTableRows(const QString& table, const SeedOptions& seeds);

// The version the file says it has (0 for a new file or one made before versions were kept).
int fileVersion(const Connection& c);

// Brings an embedded database to the current version: a file without tables gets the whole
// schema and the seed rows; an older one, or one of this version that lost a part, gets the
// tables, columns and indexes it lacks, with the fills of the columns added (Column::fill)
// and the rows of the tables created (newTableRows); it loses the indexes its version had
// that the schema retired since; a lost or missing substring index is made with its content. All of it in one transaction; nothing
// is written when nothing is missing. Throws DbError; a unique index that existing rows
// would break gives kind Upgrade with a message naming the clashing values, before anything
// is changed.
// `progress` hears the name of each step of an upgrade as it begins, and an empty text every
// so often while a step runs (on the caller's thread); nothing when nothing is upgraded.
// Afterwards the rows an outside tool changed are indexed (TextSearchStore.h): the steps of
// that upkeep of the derived data go to `upkeep`, or to `progress` when `upkeep` is empty.
using Progress = std::function<void(const QString& step)>;
void ensureSchema(const Connection& c, const SeedOptions& seeds = {}, const Progress& progress = {}, const Progress& upkeep = {});

// Writes the seed rows of a new database (inside the caller's transaction).
void seed(const Connection& c, const SeedOptions& seeds);

}  // namespace schemastore
