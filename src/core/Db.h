#pragma once
// A database connection with its dialect, and the few calls every unit uses to run a
// statement: values always travel as bound parameters, errors as DbError.

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

#include "core/Day.h"
#include "core/Dialect.h"
#include "core/Money.h"

class ChangeNotifier;
class ConnectionStateKept;
class QSqlError;
class QSqlQuery;
class QTimer;
struct sqlite3;

// A database error. Errors the librarian can do something about carry a kind, and their
// message() is a Chinese text saying what happened; the driver's own text stays in
// driverText() for everything else (and for a log). Windows show message().
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,     // anything else: message() is the driver's text or the caller's own
        ReadOnly,  // the database file (or the server's catalogue) cannot be written
        DiskFull,  // no room left on the disk (or in the file's size limit)
        Busy,      // another program held the database longer than the wait allows
        Upgrade,   // the file cannot be brought to this program's version; message() says why
    };

    explicit DbError(const QString& message, const QString& sql = {}, Kind kind = Kind::Other)
        : DbError(kind, message, message, sql) {}
    // An error the driver reported: the kind comes from its native error code (SQLite's
    // result code, or SQL Server's error number when `sqlServer`).
    static DbError fromDriver(const QSqlError& e, const QString& sql, bool sqlServer);
    // An error SQLite itself reported with its (extended) result code and its words.
    static DbError fromSqlite(int code, const QString& words, const QString& sql);

    Kind kind() const { return kind_; }
    // What the librarian is shown.
    QString message() const { return message_; }
    QString driverText() const { return driverText_; }
    // The database's own words alone ("near \"x\": syntax error"), without the driver's; empty
    // for an error of the program's own.
    QString databaseText() const { return databaseText_; }
    // The database's result code (SQLite's extended one, SQL Server's error number); -1 when
    // none is known.
    int code() const { return code_; }
    QString sql() const { return sql_; }

    // The Chinese text of a kind (empty for Other and Upgrade, whose text is their own).
    static QString textOf(Kind kind);
    static Kind kindOfCode(int code, bool sqlServer);

private:
    DbError(Kind kind, const QString& message, const QString& driverText, const QString& sql, const QString& databaseText = {},
            int code = -1)
        : std::runtime_error(driverText.toStdString()),
          kind_(kind),
          message_(message),
          driverText_(driverText),
          databaseText_(databaseText),
          sql_(sql),
          code_(code) {}

    Kind kind_;
    QString message_;
    QString driverText_;
    QString databaseText_;
    QString sql_;
    int code_ = -1;
};

// Values bound to the "?" of a statement, in order. A Money is bound in the form its column
// holds on the connection's database (Money::toDb), a Day as its text "yyyy-MM-dd".
using Params = QVariantList;
using Row = QVector<QVariant>;

// What one statement wrote to the tables of an embedded database, as the engine saw it run: the
// writes of its triggers count, whatever the statement's text looks like (Connection::exec with
// a TableWrites). Only the tables of the database file itself ("main") are listed.
struct TableWrites {
    enum What : quint8 {
        Inserted = 1,
        Updated = 2,
        Deleted = 4,
        Defined = 8,   // the table was created or altered
        Dropped = 16,
    };
    struct Table {
        QString name;
        quint8 what = 0;  // What, or-ed
    };
    QVector<Table> tables;  // in the order the statement first named them
};

class Connection {
public:
    explicit Connection(const QString& name);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const QString& name() const { return name_; }
    const Dialect& dialect() const { return dialect_; }

    // What an embedded database's connection is opened for; its settings follow at its open
    // and never change while it lives.
    enum class Use {
        Window,  // the session's and other interactive connections
        Bulk,    // a connection of its own that writes many rows in one transaction (an import
                 // on a worker): its temporary storage in memory, so that each insert's journal
                 // of the statement (kept to undo that one statement) never goes to a file
    };
    // Opens an SQLite file. Throws DbError when it cannot be opened or is not a database.
    void openSqlite(const QString& path, Use use = Use::Window);
    // Opens a SQL Server catalogue through ODBC (FreeTDS). Throws DbError on failure; the
    // message never carries the password.
    void openSqlServer(const QString& server, const QString& user, const QString& password,
                       const QString& catalogue, int loginTimeoutSeconds = 5);
    void close();
    bool isOpen() const;
    // True when the open embedded database cannot be written: its file (or folder) is
    // read-only to this program. Reading still works.
    bool isReadOnly() const;

    QSqlDatabase db() const;
    // The file of an open embedded database, which another connection may open beside this one
    // (empty for a database in memory and for another database).
    QString sharedFile() const;

    // Runs one statement with bound values; returns the number of rows it changed.
    int exec(const QString& sql, const Params& params = {}) const;
    // The same, and says in `written` which tables it wrote (nothing on SQL Server, whose
    // driver cannot tell). The rows the engine writes one by one are seen as they are written;
    // what it writes out of sight (a table emptied at once, a table without row ids) is taken
    // from the tables the statement was allowed to write when the number of rows changed says
    // that more was written than was seen.
    int exec(const QString& sql, const Params& params, TableWrites& written) const;
    // Runs an insert and returns the key the database gave the new row.
    QVariant insert(const QString& sql, const Params& params = {}) const;
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {}) const;
    // Every row of a select, columns in select order.
    QVector<Row> rows(const QString& sql, const Params& params = {}) const;
    // A prepared, executed query for callers that walk a large result themselves.
    QSqlQuery query(const QString& sql, const Params& params = {}) const;

    bool tableExists(const QString& table) const;
    QStringList columnsOf(const QString& table) const;

    // The SQLite handle of an open embedded database (nullptr for another database), for the
    // storage units that speak to SQLite itself (the substring indexes).
    sqlite3* sqliteHandle() const;
    // How long a statement of the embedded database waits for another program's write lock.
    static constexpr int kBusyTimeoutMs = 15000;

    // Depth of the transactions open on this connection (0: none). See Transaction.
    int transactionDepth() const { return txDepth_; }

    // What the storage layer announced as changed on this connection (core/Changes.h).
    ChangeNotifier& changes() const { return *changes_; }

    // The page cache of an embedded database's connection, in KiB.
    static constexpr int kCacheKb = 32768;
    // Checkpoints of the embedded database (core/LogCheckpoints.h). A commit appends its pages
    // to the write-ahead log; copying the log back into the file (a checkpoint) is done by a
    // thread of its own, never inside a commit: once the log holds kIdleCheckpointPages,
    // kIdleCheckpointMs after the last commit, so it never lands on a scan at the counter and
    // most commits append to the log instead of starting it anew (which costs a second disk
    // flush); at once for commits that never pause, and a log past kWalLimitPages is started
    // anew.
    static constexpr int kIdleCheckpointMs = 200;
    static constexpr int kIdleCheckpointPages = 1000;
    static constexpr int kWalLimitPages = 4096;
    // Hands the substring indexes' merging to the connection's merger (textsearchstore::
    // mergeBeside: a connection of its own on a thread of its own runs the steps) between the
    // events of this thread, never inside a transaction of this connection or a long step (then
    // kIdleCheckpointMs later). Each commit that wrote an index's rows calls it. Without an event
    // loop, nothing.
    void mergeIndexesWhenIdle() const;

    // Stops the statement running on this embedded database's connection; it then fails with
    // DbError. The one call of a connection that another thread may make, while the
    // connection stays open.
    void interrupt() const;
    // While set, a statement of this embedded database's connection stops soon after `stopped`
    // returns true, asked on the connection's thread every so often while the statement runs
    // (the librarian's stop of a long statement): the statement fails with DbError, and the
    // caller's transaction undoes what it wrote. An empty function ends the looks. Nothing on
    // another database.
    void setStopLook(std::function<bool()> stopped) const;

    // The first statement of `sql` as the embedded database reads it, prepared and not run: its
    // text up to where the engine's reading of it ended, whether anything but blanks, comments
    // and ";" follows it, and whether it only reads. Empty text when `sql` holds no statement.
    // Throws DbError when the engine refuses it (its own words in databaseText()).
    struct Statement {
        QString text;
        bool followed = false;
        bool readOnly = false;
    };
    Statement firstStatement(const QString& sql) const;

    // Calls `tick` every so often while a statement of this embedded database's connection
    // runs, on the connection's thread (a long step keeps its progress window painted); an
    // empty function stops the calls. While it is set, the commit of a transaction hands its
    // waits on the disk to a helper thread and keeps calling `tick`: the pages written so far
    // (into the file or its log) go to the disk before the COMMIT (a failure there is the
    // commit's: it throws DbError and the transaction is undone), the COMMIT runs on the helper
    // with this connection's handle (this thread only ticks meanwhile), and the checkpoint of a
    // log past kIdleCheckpointPages runs after it on a connection of the helper's own.
    void setTicker(std::function<void()> tick) const;
    // Runs `sql`, a statement the engine does in one step that may take long (a DROP of a large
    // table, whose pages are read to be freed), on a helper thread while `tick` keeps being
    // called here, when a ticker is set and a transaction is open (nothing else of the program
    // uses the handle meanwhile); otherwise as exec(). Throws DbError.
    void execBeside(const QString& sql) const;

    // The statements of another dialect, without its server: from here on the open embedded
    // database speaks `kind` to the storage units, and every statement they build passes
    // through `sink` before it runs. A statement the embedded database cannot run gives no
    // rows and no error, so that the caller goes on to its next statements. For the check of
    // the SQL Server statements only; a librarian's connection never records.
    using StatementSink = std::function<void(const QString& sql)>;
    void recordAs(Dialect::Kind kind, StatementSink sink);
    bool recording() const { return bool(sink_); }
    // Prepares `q` (made on db()) with `sql` for callers that bind and run it many times.
    // Throws DbError when the database refuses it.
    void prepare(QSqlQuery& q, const QString& sql) const;

private:
    friend class Transaction;
    friend class ConnectionStateKept;
    static int onWalCommit(void* self, sqlite3* db, const char* schema, int frames);
    static int onTick(void* self);
    void setProgressHandler() const;
    struct WriteWatch;
    static int onAuthorize(void* self, int action, const char* a, const char* b, const char* database, const char* trigger);
    static void onRowWritten(void* self, int op, const char* database, const char* table, long long rowid);
    void handLogOver() const;
    void handMergesOver() const;
    void whileTicking(const std::function<void()>& work) const;
    void flushBeside() const;
    void checkpointBeside() const;

    QString name_;
    Dialect dialect_;
    mutable int txDepth_ = 0;
    mutable int savepointSerial_ = 0;
    std::unique_ptr<ChangeNotifier> changes_;
    mutable bool checkpointBeside_ = false;  // a ticking commit filled the log: checkpoint after it
    mutable std::unique_ptr<QTimer> mergeTimer_;
    std::atomic<sqlite3*> interruptible_{nullptr};
    mutable std::function<void()> ticker_;
    mutable std::function<bool()> stopLook_;
    mutable WriteWatch* watch_ = nullptr;  // the statement whose writes are being noted
    mutable ConnectionStateKept* kept_ = nullptr;  // statements changing the connection are refused
    StatementSink sink_;
};

// Lets an embedded database's connection fail at once instead of waiting for another
// program's write lock, while it lives (nothing for another database).
class NoWait {
public:
    explicit NoWait(const Connection& c);
    ~NoWait();
    NoWait(const NoWait&) = delete;
    NoWait& operator=(const NoWait&) = delete;

private:
    sqlite3* handle_;
};

// While it lives, the embedded database's connection refuses every statement that would change
// the connection itself rather than the data of the file: transaction control (BEGIN, COMMIT,
// ROLLBACK, END, SAVEPOINT, RELEASE), a PRAGMA setting a value (recursive triggers, foreign
// keys, the journal, ...; reading one is left alone), ATTACH and DETACH, and what would make,
// change, drop or write the connection's temporary tables, triggers and views (the program's
// own keep its lists' keys and bring the substring indexes up). It also refuses every write of
// the tables named in `kept` (the program's derived data), but by the triggers named there:
// an insert, update or delete, a drop, an alteration, an index made or dropped on one, a
// trigger made on one, and a table, view, index or trigger made or dropped under one of those
// names. Such a statement fails with DbError before it runs, and refusal() says why. Whatever
// the connection prepares while it lives is looked at so: the writes of the triggers a
// statement fires among them. For a statement a person typed (高级操作's 执行SQL); nothing on
// another database.
class ConnectionStateKept {
public:
    enum class Refusal {
        None,
        ConnectionState,  // the statement would change the connection itself
        KeptTable,        // it would write a table of `kept`: refusedName()
    };
    explicit ConnectionStateKept(const Connection& c, const QStringList& kept = {});
    ~ConnectionStateKept();
    ConnectionStateKept(const ConnectionStateKept&) = delete;
    ConnectionStateKept& operator=(const ConnectionStateKept&) = delete;
    bool refused() const { return refusal_ != Refusal::None; }
    Refusal refusal() const { return refusal_; }
    // The table (or trigger) of `kept` the refused statement would have written.
    QString refusedName() const { return refusedName_; }
    // Whether a statement prepared while it lived makes, changes or drops a part of the file's
    // schema (a table, view, index or trigger of its own).
    bool definesSchema() const { return definesSchema_; }

private:
    friend class Connection;
    bool refuses(int action, const char* a, const char* b, const char* database, const char* trigger);
    bool isKept(const char* name) const;

    const Connection& c_;
    ConnectionStateKept* outer_;
    QSet<QString> kept_;  // in lower case
    Refusal refusal_ = Refusal::None;
    QString refusedName_;
    bool definesSchema_ = false;
};

// Runs the updates of one user action together: commit() makes them stay, leaving the
// scope without it undoes them. Transactions nest: one opened while another is open on the
// same connection is a savepoint inside it, so a rule written once can run alone or as part
// of a larger action. An inner commit keeps its updates for the outer transaction to commit
// or undo; an inner scope left without commit undoes only its own updates.
// On the embedded database the outermost transaction takes the write lock at once (BEGIN
// IMMEDIATE): a second writer waits for it (busy timeout) instead of failing half-way.
class Transaction {
public:
    explicit Transaction(const Connection& c);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // The same, unless `stopped` says true when asked, once, the outermost transaction's last
    // moment before its COMMIT (after the substring indexes were brought up to its rows; a run's
    // RunStop::lastLook): then everything is undone and false returned.
    bool commitUnless(const std::function<bool()>& stopped);
    bool isOutermost() const { return savepoint_.isEmpty(); }

private:
    void rollback() noexcept;

    const Connection& c_;
    QString savepoint_;  // empty for the outermost transaction
    int changesMark_ = 0;  // the announcements held when it began
    bool done_ = false;
};

// Converts a value that SQL returned into text the way the windows show it (NULL = "";
// a Money with two decimals).
QString asText(const QVariant& v);

// The amount a statement returns in its first column, typically a sum over a money column
// ("select sum([罚款金额]) from ..."): read exactly in the database's money form, never through
// a double. No row or NULL (a sum over no rows) gives 0. Throws DbError.
Money sumMoney(const Connection& c, const QString& sql, const Params& params = {});
