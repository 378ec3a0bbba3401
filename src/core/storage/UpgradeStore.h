#pragma once
// The schema upgrade of the main window (升级, 升级程序): brings the open database to this
// program's schema and says what could not be done.
//
// The embedded database goes through the schema description (schemastore::ensureSchema, all in one
// transaction, as at start-up). A SQL Server catalogue goes through the 32 groups of the
// catalogue upgrade, each on its own: a group whose columns or table stand already is
// skipped, the others add only what is missing, together with their fills, in one
// transaction per group; then the tables and columns of the schema description that the
// catalogue still lacks are added table by table.

#include <QString>
#include <QStringList>
#include <QVector>

#include "core/storage/SchemaStore.h"

class Connection;

namespace upgradestore {

// A column a group adds: its name and SQL Server type as the group writes it; `fill` takes
// the fill of the schema description for the rows already there.
struct ColumnAdd {
    QString name;
    QString type;
    bool fill = false;
};

struct Group {
    enum class Kind { AddColumns, CreateTable, AlterColumn };
    int number = 0;
    Kind kind = Kind::AddColumns;
    QString table;
    QVector<ColumnAdd> columns;  // AddColumns; AlterColumn: the one column and its new type
    QString createSql;           // CreateTable
};

// The groups in the order they run.
const QVector<Group>& sqlServerGroups();

// What a catalogue offers the upgrade; a SQL Server connection, or a stand-in in tests.
class Target {
public:
    virtual ~Target() = default;
    virtual bool hasTable(const QString& table) const = 0;
    virtual bool hasColumn(const QString& table, const QString& column) const = 0;
    // The declared type of a column, lower case, with its length: "varchar(50)", "int".
    virtual QString columnType(const QString& table, const QString& column) const = 0;
    // Runs the statements in one transaction: all or none. Throws DbError.
    virtual void run(const QVector<schemastore::Statement>& statements) = 0;
};

struct Outcome {
    QStringList failed;  // what could not be done, each with the database's reason
    int changed = 0;     // groups (or tables) that changed the database
    bool succeeded() const { return failed.isEmpty(); }
};

// The statements of one group on a catalogue in the state `t` shows: empty when the group
// stands already.
QVector<schemastore::Statement> groupStatements(const Group& g, const Target& t, const schemastore::SeedOptions& seeds);

// The groups, then the rest of the schema description.
Outcome runSqlServer(Target& t, const schemastore::SeedOptions& seeds);

// The upgrade of the open database in its dialect.
Outcome run(const Connection& c, const schemastore::SeedOptions& seeds);

}  // namespace upgradestore
