#include "core/Db.h"

#include <QRegularExpression>

#include "core/Changes.h"
#include "core/LogCheckpoints.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>

#include "core/storage/TextSearchStore.h"

namespace {

QString odbcValue(const QString& v) {
    // ODBC connection-string values in braces; a closing brace is doubled.
    QString s = v;
    s.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + s + QLatin1Char('}');
}

QString freeTdsDriver() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libtdsodbc.so",
                          "/usr/lib/odbc/libtdsodbc.so"}) {
        if (QFileInfo::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
    }
    return QStringLiteral("FreeTDS");
}

// The engine's steps between two calls of a long step's ticker.
constexpr int kTickSteps = 50000;

// The Qt driver's connection handle of an open SQLite database (nullptr for another driver).
sqlite3* handleOf(const QSqlDatabase& d) {
    const QVariant v = d.driver() ? d.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void bindAll(QSqlQuery& q, const Params& params, const Dialect& d) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, isMoney(params[i])  ? params[i].value<Money>().toDb(d)
                       : isDay(params[i]) ? params[i].value<Day>().toDb()
                                          : params[i]);
}

}  // namespace

namespace {

// What the librarian is told of a statement the database refused for another reason than
// those with a kind of their own: what was not done, and why when the code says it.
QString refusalText(int code, bool sqlServer, const QString& sql, const QString& driverText, const QString& databaseText) {
    const bool reading = sql.trimmed().startsWith(QStringLiteral("select"), Qt::CaseInsensitive);
    // The database's own texts are English sentences (which may name a Chinese table); one that
    // begins in Chinese was written by the library itself (a trigger's refusal).
    const bool ownWords = databaseText.contains(QRegularExpression(QStringLiteral("^[\\x{4e00}-\\x{9fff}]")));
    QString why;
    if (ownWords) {
        // A refusal the database states in Chinese (a rule of the library's own) is said as it is.
        why = databaseText;
    } else if (driverText.contains(QStringLiteral("pattern too complex"))) {
        why = QStringLiteral("查找的内容太长，请少输入一些字。");
    } else if (sqlServer) {
        switch (code) {
        case 2627:
        case 2601: why = QStringLiteral("同样编号或名称的记录已经存在。"); break;
        case 515: why = QStringLiteral("有必须填写的内容是空的。"); break;
        case 8152:
        case 2628: why = QStringLiteral("填写的内容太长。"); break;
        case 547: why = QStringLiteral("内容不符合数据库的要求。"); break;
        default: break;
        }
    } else if (code >= 0) {
        switch (code) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY: why = QStringLiteral("同样编号或名称的记录已经存在。"); break;
        case SQLITE_CONSTRAINT_NOTNULL: why = QStringLiteral("有必须填写的内容是空的。"); break;
        default:
            switch (code & 0xff) {
            case SQLITE_CONSTRAINT: why = QStringLiteral("内容不符合数据库的要求。"); break;
            case SQLITE_TOOBIG: why = QStringLiteral("填写的内容太长。"); break;
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB: why = QStringLiteral("数据库文件已经损坏，请用备份恢复。"); break;
            case SQLITE_IOERR: why = QStringLiteral("读写数据库文件时出错。"); break;
            default: break;
            }
        }
    }
    const QString what = reading ? QStringLiteral("读取资料没有成功") : QStringLiteral("数据库没有接受这次修改，数据没有保存");
    return why.isEmpty() ? what + QStringLiteral("！") : what + QStringLiteral("：") + why;
}

}  // namespace

QString DbError::textOf(Kind kind) {
    switch (kind) {
    case Kind::ReadOnly: return QStringLiteral("数据库文件是只读的，不能保存修改！请检查数据库文件和它所在文件夹的写入权限。");
    case Kind::DiskFull: return QStringLiteral("磁盘空间已满，数据没有保存！请清理磁盘后再试。");
    case Kind::Busy: return QStringLiteral("数据库正忙（其他工作站或窗口正在写入），数据没有保存，请稍后再试。");
    case Kind::Other:
    case Kind::Upgrade: break;
    }
    return {};
}

DbError::Kind DbError::kindOfCode(int code, bool sqlServer) {
    if (sqlServer) {
        switch (code) {
        case 3906: return Kind::ReadOnly;  // the catalogue is read-only
        case 1105:                         // a filegroup is full
        case 9002: return Kind::DiskFull;  // the transaction log is full
        case 1205:                         // chosen as deadlock victim
        case 1222: return Kind::Busy;      // lock request time-out
        default: return Kind::Other;
        }
    }
    // SQLite: the primary result code is the low byte of an extended one.
    switch (code & 0xff) {
    case SQLITE_READONLY: return Kind::ReadOnly;
    case SQLITE_FULL: return Kind::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Kind::Busy;
    default: return Kind::Other;
    }
}

DbError DbError::fromDriver(const QSqlError& e, const QString& sql, bool sqlServer) {
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    const Kind kind = ok ? kindOfCode(code, sqlServer) : Kind::Other;
    const QString text = e.text();
    const QString words = e.databaseText().trimmed();
    return DbError(kind, kind == Kind::Other ? refusalText(ok ? code : -1, sqlServer, sql, text, words) : textOf(kind), text, sql, words,
                   ok ? code : -1);
}

DbError DbError::fromSqlite(int code, const QString& words, const QString& sql) {
    const Kind kind = kindOfCode(code, false);
    return DbError(kind, kind == Kind::Other ? refusalText(code, false, sql, words, words) : textOf(kind), words, sql, words, code);
}

Connection::Connection(const QString& name) : name_(name), changes_(std::make_unique<ChangeNotifier>()) {}

Connection::~Connection() {
    mergeTimer_.reset();
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Connection::db() const { return QSqlDatabase::database(name_, false); }

QString Connection::sharedFile() const {
    if (!isOpen() || !dialect_.isSqlite()) return {};
    const QString path = db().databaseName();
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')) || path.startsWith(QStringLiteral("file::memory:"))) return {};
    return path;
}

bool Connection::isOpen() const { return QSqlDatabase::contains(name_) && db().isOpen(); }

bool Connection::isReadOnly() const {
    if (!isOpen() || !dialect_.isSqlite()) return false;
    sqlite3* h = handleOf(db());
    return h && sqlite3_db_readonly(h, "main") == 1;
}

void Connection::close() {
    if (mergeTimer_) mergeTimer_->stop();
    if (!QSqlDatabase::contains(name_)) return;
    {
        QSqlDatabase d = db();
        if (sqlite3* h = handleOf(d)) {
            // What this connection handed to its merger ends with it.
            textsearchstore::endMerging(h);
            sqlite3_wal_hook(h, nullptr, nullptr);
            sqlite3_set_authorizer(h, nullptr, nullptr);
            sqlite3_update_hook(h, nullptr, nullptr);
        }
        interruptible_ = nullptr;
        if (d.isOpen()) d.close();
    }
    dialect_ = Dialect();
    sink_ = nullptr;
    txDepth_ = 0;
}

namespace {

// Settings of the engine itself, made once before its first connection opens (SQLite takes them
// only then; a process whose engine another part started keeps SQLite's own): a sort holds up
// to 64 MB in memory before it spills to temporary files (SQLite's own is the page cache, 4 MB
// in an upgrade), the same for every connection; and the engine keeps no count of the memory
// it uses, which takes one lock of the whole process at every allocation, so connections that
// read side by side on their threads (the statistics bar's) do not wait on each other.
void configureEngine() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_PMASZ, 16384);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

}  // namespace

void Connection::openSqlite(const QString& path, Use use) {
    configureEngine();
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    d.setDatabaseName(path);
    // Other windows or programs on this machine may hold the write lock for a moment: wait.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!d.open()) throw DbError::fromDriver(d.lastError(), {}, false);
    // A file that is not a database only shows itself at the first read.
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("select count(*) from sqlite_master"))) {
        const QSqlError err = q.lastError();
        q.finish();
        d.close();
        throw DbError::fromDriver(err, {}, false);
    }
    q.finish();
    // Write-ahead logging lets readers go on while one writer works. A read-only file cannot
    // switch; it stays in its journal mode and is still read.
    bool wal = false;
    if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next())
        wal = q.value(0).toString().compare(QStringLiteral("wal"), Qt::CaseInsensitive) == 0;
    q.finish();
    if (wal) {
        // The log's checkpoints run on a thread of their own (core/LogCheckpoints.h), never in a
        // commit: SQLite's own checkpoint at a commit is off, and the hook notes each commit. No
        // commit cuts the log's file either (its truncation takes long on a busy disk).
        for (const QString& pragma : {QStringLiteral("PRAGMA wal_autocheckpoint=0"), QStringLiteral("PRAGMA journal_size_limit=-1")}) {
            if (!q.exec(pragma)) q.finish();
            q.finish();
        }
        // A page cache of 32 MB (SQLite's default is 2 MB): a loan's look-ups and writes find
        // the upper levels of the tables and indexes here instead of asking the system for
        // each page again.
        if (!q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKb))) q.finish();
        q.finish();
        if (sqlite3* h = handleOf(d)) sqlite3_wal_hook(h, &Connection::onWalCommit, this);
    }
    // Recursive triggers: a row that INSERT OR REPLACE replaces goes through the delete
    // triggers, so the kept figures and the substring indexes see it go.
    QStringList settings{QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA recursive_triggers=ON")};
    // A bulk writer's statement journals in memory: in a temporary file they cost some fifty
    // writes for each row inserted into a table with triggers.
    if (use == Use::Bulk) settings << QStringLiteral("PRAGMA temp_store=MEMORY");
    for (const QString& pragma : settings) {
        if (!q.exec(pragma)) {
            const QSqlError err = q.lastError();
            q.finish();
            d.close();
            throw DbError::fromDriver(err, {}, false);
        }
    }
    dialect_ = Dialect(Dialect::Kind::SQLite);
    interruptible_ = handleOf(d);
    // What a statement writes is noted through these two while a caller asks (TableWrites);
    // otherwise they return at once. The authorizer stays for the connection's life: setting
    // one makes every prepared statement of the connection prepare itself again.
    if (sqlite3* h = interruptible_.load()) {
        sqlite3_set_authorizer(h, &Connection::onAuthorize, this);
        sqlite3_update_hook(h, &Connection::onRowWritten, this);
    }
    // The substring indexes' tokenizer, on every connection; and the triggers that index a row
    // as this connection changes it, when the file has the indexes already (an older file gets
    // them at its upgrade).
    if (textsearchstore::registerTokenizer(handleOf(d))) textsearchstore::attach(*this);
}

sqlite3* Connection::sqliteHandle() const { return recording() ? nullptr : interruptible_.load(); }

void Connection::setTicker(std::function<void()> tick) const {
    ticker_ = std::move(tick);
    // A commit that left its checkpoint for the long step's end and came outside a transaction.
    if (!ticker_ && checkpointBeside_) {
        checkpointBeside_ = false;
        handLogOver();
    }
    setProgressHandler();
}

void Connection::setStopLook(std::function<bool()> stopped) const {
    stopLook_ = std::move(stopped);
    setProgressHandler();
}

void Connection::setProgressHandler() const {
    const bool wanted = ticker_ || stopLook_;
    if (sqlite3* h = handleOf(db())) sqlite3_progress_handler(h, wanted ? kTickSteps : 0, wanted ? &Connection::onTick : nullptr, const_cast<Connection*>(this));
}

void Connection::execBeside(const QString& sql) const {
    sqlite3* h = sqliteHandle();
    if (!h || !ticker_ || txDepth_ == 0) {
        exec(sql);
        return;
    }
    const QByteArray text = sql.toUtf8();
    int rc = SQLITE_OK;
    QString error;
    // The engine's progress calls would come on the helper's thread: the ticks come from here.
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    whileTicking([&] {
        char* message = nullptr;
        rc = sqlite3_exec(h, text.constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            rc = sqlite3_extended_errcode(h);
            error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        }
        sqlite3_free(message);
    });
    setProgressHandler();
    if (rc == SQLITE_OK) return;
    throw DbError::fromSqlite(rc, error, sql);
}

int Connection::onTick(void* self) {
    const Connection* c = static_cast<const Connection*>(self);
    // A nonzero answer makes the engine end the statement with SQLITE_INTERRUPT.
    if (c->stopLook_ && c->stopLook_()) return 1;
    if (c->ticker_) c->ticker_();
    return 0;
}

namespace {

// Whether `text` holds nothing SQLite would run: blanks, comments ("--" to the line's end, "/*"
// to "*/" or the end) and ";".
bool nothingToRun(const char* text) {
    const char* p = text;
    while (*p) {
        if (*p == ';' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') ++p;
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = std::strstr(p + 2, "*/");
            p = end ? end + 2 : p + std::strlen(p);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

Connection::Statement Connection::firstStatement(const QString& sql) const {
    sqlite3* h = sqliteHandle();
    if (!h) throw DbError(QStringLiteral("数据库没有连接"), sql);
    const QByteArray text = sql.toUtf8();
    const char* const end = text.constData() + text.size();
    sqlite3_stmt* stmt = nullptr;
    const char* begin = text.constData();
    const char* tail = begin;
    // Empty statements (a lone ";") before the first one are passed over, as the engine does.
    while (!stmt && tail && tail < end) {
        begin = tail;
        if (sqlite3_prepare_v2(h, begin, int(end - begin) + 1, &stmt, &tail) != SQLITE_OK) {
            const int code = sqlite3_extended_errcode(h);
            const QString words = QString::fromUtf8(sqlite3_errmsg(h));
            sqlite3_finalize(stmt);
            throw DbError::fromSqlite(code, words, sql);
        }
        if (tail == begin) break;
    }
    Statement s;
    if (stmt) {
        s.text = QString::fromUtf8(begin, (tail ? tail : end) - begin);
        s.readOnly = sqlite3_stmt_readonly(stmt) != 0;
        s.followed = tail && !nothingToRun(tail);
    }
    sqlite3_finalize(stmt);
    return s;
}

void Connection::interrupt() const {
    if (sqlite3* h = interruptible_.load()) sqlite3_interrupt(h);
}

void Connection::openSqlServer(const QString& server, const QString& user, const QString& password,
                               const QString& catalogue, int loginTimeoutSeconds) {
    close();
    if (QSqlDatabase::contains(name_)) QSqlDatabase::removeDatabase(name_);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name_);
    if (!d.isValid()) throw DbError(QStringLiteral("ODBC driver not available"));
    QString host = server;
    QString port = QStringLiteral("1433");
    // "host,port" is how SQL Server writes a port; "host\\instance" is left to FreeTDS.
    if (host.contains(QLatin1Char(','))) {
        port = host.section(QLatin1Char(','), 1).trimmed();
        host = host.section(QLatin1Char(','), 0, 0).trimmed();
    }
    const QString cs = QStringLiteral("DRIVER=%1;SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;TDS_Version=7.3;ClientCharset=UTF-8")
                           .arg(odbcValue(freeTdsDriver()), odbcValue(host), odbcValue(port),
                                odbcValue(catalogue), odbcValue(user), odbcValue(password));
    d.setDatabaseName(cs);
    d.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(loginTimeoutSeconds));
    if (!d.open()) {
        // The driver's text may echo the connection string; keep only the error itself.
        QString msg = d.lastError().driverText();
        if (!password.isEmpty()) msg.replace(password, QStringLiteral("***"));
        d.close();
        throw DbError(msg);
    }
    dialect_ = Dialect(Dialect::Kind::SqlServer);
}

int Connection::onWalCommit(void* self, sqlite3* db, const char* schema, int frames) {
    const Connection* c = static_cast<const Connection*>(self);
    if (frames >= kIdleCheckpointPages && c->ticker_) {
        // A long step's commit (called on the helper's thread that runs it): its checkpoint
        // runs beside after it, while its window is painted.
        c->checkpointBeside_ = true;
        return SQLITE_OK;
    }
    logcheckpoints::committed(QByteArray(sqlite3_db_filename(db, schema)), frames);
    return SQLITE_OK;
}

void Connection::handLogOver() const {
    sqlite3* h = interruptible_.load();
    if (const char* file = h ? sqlite3_db_filename(h, "main") : nullptr) logcheckpoints::committed(QByteArray(file), kIdleCheckpointPages);
}

void Connection::whileTicking(const std::function<void()>& work) const {
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::thread helper([&] {
        work();
        const std::lock_guard<std::mutex> lock(m);
        done = true;
        ended.notify_one();
    });
    std::unique_lock<std::mutex> lock(m);
    while (!done) {
        lock.unlock();
        if (ticker_) ticker_();
        lock.lock();
        ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return done; });
    }
    lock.unlock();
    helper.join();
}

void Connection::flushBeside() const {
    sqlite3* h = interruptible_.load();
    const char* file = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!file || !*file) return;
    // The descriptors SQLite holds on the file and its log: one of the program's own opened and
    // closed on the file would drop the locks SQLite holds on it.
    const QString path = QFileInfo(QString::fromUtf8(file)).canonicalFilePath();
    QVector<int> held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
        if (target == path || target == path + QStringLiteral("-wal")) held << fd.toInt();
    }
    if (held.isEmpty()) return;
    // Linux tells a failed write-back once, to the first flush after it: SQLite's own flush at
    // the COMMIT would not hear of it again, so a failure here is the commit's.
    int failed = 0;
    whileTicking([&held, &failed] {
        for (int fd : held)
            if (::fdatasync(fd) != 0 && !failed) failed = errno;
    });
    if (failed == ENOSPC || failed == EDQUOT) throw DbError(DbError::textOf(DbError::Kind::DiskFull), {}, DbError::Kind::DiskFull);
    if (failed)
        throw DbError(QStringLiteral("把数据写到磁盘上时出错，数据没有保存！请检查磁盘后再试。（%1）").arg(QString::fromLocal8Bit(std::strerror(failed))));
}

void Connection::checkpointBeside() const {
    checkpointBeside_ = false;
    sqlite3* h = interruptible_.load();
    const char* file = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!file || !*file) return;
    const QByteArray path(file);
    bool done = false;
    whileTicking([&] {
        sqlite3* own = nullptr;
        // A first read opens the file's log; then the log's pages are copied back.
        int logged = -1, copied = -1;
        done = sqlite3_open_v2(path.constData(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK &&
               sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK &&
               sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK && logged >= 0;
        sqlite3_close(own);
    });
    // Not done (the file could not be opened again): by the log's thread, as any other.
    if (!done) handLogOver();
}

NoWait::NoWait(const Connection& c) : handle_(c.sqliteHandle()) {
    if (handle_) sqlite3_busy_timeout(handle_, 0);
}

NoWait::~NoWait() {
    if (handle_) sqlite3_busy_timeout(handle_, Connection::kBusyTimeoutMs);
}

void Connection::mergeIndexesWhenIdle() const {
    if (!mergeTimer_ && QAbstractEventDispatcher::instance()) {
        mergeTimer_ = std::make_unique<QTimer>();
        mergeTimer_->setSingleShot(true);
        QObject::connect(mergeTimer_.get(), &QTimer::timeout, [this] { handMergesOver(); });
    }
    if (mergeTimer_ && mergeTimer_->thread() == QThread::currentThread() && !mergeTimer_->isActive()) mergeTimer_->start(0);
}

void Connection::handMergesOver() const {
    if (!isOpen() || !dialect_.isSqlite()) return;
    // Inside a transaction of this connection (a modal window's loop within it) or a long
    // step that ticks its window from within the engine: afterwards.
    if (txDepth_ > 0 || ticker_) {
        mergeTimer_->start(kIdleCheckpointMs);
        return;
    }
    textsearchstore::mergeBeside(*this);
}

void Connection::recordAs(Dialect::Kind kind, StatementSink sink) {
    if (!isOpen() || !dialect_.isSqlite()) throw DbError(QStringLiteral("数据库没有连接"));
    dialect_ = Dialect(kind);
    sink_ = std::move(sink);
}

void Connection::prepare(QSqlQuery& q, const QString& sql) const {
    if (sink_) sink_(sql);
    if (!q.prepare(sql) && !sink_) throw DbError::fromDriver(q.lastError(), sql, dialect_.isSqlServer());
}

QSqlQuery Connection::query(const QString& sql, const Params& params) const {
    if (!isOpen()) throw DbError(QStringLiteral("数据库没有连接"), sql);
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (sink_) {
        // Recording: what the embedded database cannot run reads as no rows.
        sink_(sql);
        if (q.prepare(sql)) {
            bindAll(q, params, dialect_);
            if (!q.exec()) q.finish();
        }
        return q;
    }
    if (!q.prepare(sql)) throw DbError::fromDriver(q.lastError(), sql, dialect_.isSqlServer());
    bindAll(q, params, dialect_);
    if (!q.exec()) throw DbError::fromDriver(q.lastError(), sql, dialect_.isSqlServer());
    return q;
}

int Connection::exec(const QString& sql, const Params& params) const {
    QSqlQuery q = query(sql, params);
    return q.numRowsAffected();
}

// The tables one statement may write and those it did write, gathered while it is prepared
// (the authorizer: every table its text and its triggers may write) and while it runs (the
// update hook: each row written to a table with row ids).
struct Connection::WriteWatch {
    struct Table {
        QByteArray name;
        quint8 allowed = 0;  // TableWrites::What the statement may do
        quint8 done = 0;     // what it was seen doing
    };
    QVarLengthArray<Table, 4> tables;
    qsizetype last = -1;   // the table named last: rows come in runs of one table
    long long rowsSeen = 0;

    Table& table(const char* name) {
        if (last >= 0 && std::strcmp(tables[last].name.constData(), name) == 0) return tables[last];
        for (last = 0; last < tables.size(); ++last)
            if (std::strcmp(tables[last].name.constData(), name) == 0) return tables[last];
        tables.push_back(Table{QByteArray(name), 0, 0});
        return tables[last];
    }
};

namespace {

bool isMain(const char* database) { return database && std::strcmp(database, "main") == 0; }

}  // namespace

namespace {

// Whether an action the engine asks about changes the connection itself rather than the file's
// data. A PRAGMA given a value sets it (applied as the statement is prepared, so EXPLAIN PRAGMA
// too), but for those whose value only names what they describe; one without a value reads
// (FTS5 reads data_version as it searches). The program's own temporary triggers (`trigger` set)
// write its temporary tables.
bool changesConnection(int action, const char* a, const char* b, const char* database, const char* trigger) {
    static const char* const describing[] = {"table_info",       "table_xinfo",       "index_list",      "index_info",
                                             "index_xinfo",      "foreign_key_list",  "foreign_key_check", "integrity_check",
                                             "quick_check"};
    switch (action) {
    case SQLITE_PRAGMA:
        return b && std::none_of(std::begin(describing), std::end(describing), [a](const char* d) { return a && std::strcmp(a, d) == 0; });
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW: return true;
    case SQLITE_ALTER_TABLE: return a && std::strcmp(a, "temp") == 0;  // the database first
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: return !trigger && database && std::strcmp(database, "temp") == 0;
    default: return false;
    }
}

}  // namespace

ConnectionStateKept::ConnectionStateKept(const Connection& c, const QStringList& kept)
    : c_(c), outer_(std::exchange(c.kept_, this)) {
    for (const QString& name : kept) kept_.insert(name.toLower());
}

ConnectionStateKept::~ConnectionStateKept() { c_.kept_ = outer_; }

bool ConnectionStateKept::isKept(const char* name) const {
    return name && !kept_.isEmpty() && kept_.contains(QString::fromUtf8(name).toLower());
}

bool ConnectionStateKept::refuses(int action, const char* a, const char* b, const char* database, const char* trigger) {
    if (changesConnection(action, a, b, database, trigger)) {
        refusal_ = Refusal::ConnectionState;
        return true;
    }
    // The object the action names, and whether it touches one of `kept`: a write of a kept
    // table other than by a kept trigger, or any change of a kept table or trigger, or of the
    // indexes on a kept table; and whether it defines a part of the file's schema.
    const char* named = nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (isMain(database) && isKept(a) && !isKept(trigger)) named = a;
        break;
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:  // the table, then its module
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
        definesSchema_ = true;
        if (isKept(a)) named = a;
        break;
    case SQLITE_ALTER_TABLE:  // the database first, then the table
        definesSchema_ = true;
        if (isKept(b)) named = b;
        break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:  // the index or trigger, then its table
        definesSchema_ = true;
        named = isKept(b) ? b : isKept(a) ? a : nullptr;
        break;
    default: break;
    }
    if (!named) return false;
    refusal_ = Refusal::KeptTable;
    refusedName_ = QString::fromUtf8(named);
    return true;
}

int Connection::onAuthorize(void* self, int action, const char* a, const char* b, const char* database, const char* trigger) {
    const Connection* c = static_cast<const Connection*>(self);
    if (c->kept_ && c->kept_->refuses(action, a, b, database, trigger)) return SQLITE_DENY;
    WriteWatch* w = c->watch_;
    if (!w) return SQLITE_OK;
    const char* table = a;
    quint8 allowed = 0, done = 0;  // a definition is done once the statement runs
    switch (action) {
    case SQLITE_INSERT: allowed = TableWrites::Inserted; break;
    case SQLITE_UPDATE: allowed = TableWrites::Updated; break;
    case SQLITE_DELETE: allowed = TableWrites::Deleted; break;
    case SQLITE_CREATE_TABLE: done = TableWrites::Defined; break;
    case SQLITE_ALTER_TABLE:  // the database first, then the table
        done = TableWrites::Defined;
        database = a;
        table = b;
        break;
    case SQLITE_DROP_TABLE: done = TableWrites::Dropped; break;
    default: return SQLITE_OK;
    }
    if (isMain(database)) {
        WriteWatch::Table& t = w->table(table);
        t.allowed |= allowed;
        t.done |= done;
    }
    return SQLITE_OK;
}

void Connection::onRowWritten(void* self, int op, const char* database, const char* table, long long) {
    WriteWatch* w = static_cast<const Connection*>(self)->watch_;
    if (!w) return;
    ++w->rowsSeen;
    if (!isMain(database)) return;
    w->table(table).done |= op == SQLITE_INSERT ? TableWrites::Inserted : op == SQLITE_DELETE ? TableWrites::Deleted : TableWrites::Updated;
}

int Connection::exec(const QString& sql, const Params& params, TableWrites& written) const {
    sqlite3* h = sqliteHandle();
    if (!h) return exec(sql, params);
    WriteWatch w;
    struct Watching {
        const Connection& c;
        WriteWatch* outer;
        ~Watching() { c.watch_ = outer; }
    } watching{*this, std::exchange(watch_, &w)};
    const sqlite3_int64 before = sqlite3_total_changes64(h);
    const int n = exec(sql, params);
    // Rows the engine counted but the hook did not see were written where the hook cannot look.
    const bool unseen = sqlite3_total_changes64(h) - before > w.rowsSeen;
    for (const WriteWatch::Table& t : w.tables) {
        const quint8 what = t.done | (unseen ? t.allowed : 0);
        if (what) written.tables.push_back({QString::fromUtf8(t.name), what});
    }
    return n;
}

QVariant Connection::insert(const QString& sql, const Params& params) const {
    QSqlQuery q = query(sql, params);
    QVariant id = q.lastInsertId();
    if (!id.isValid() && dialect_.isSqlServer()) {
        QSqlQuery k(db());
        if (k.exec(QStringLiteral("select scope_identity()")) && k.next()) id = k.value(0);
    }
    return id;
}

QVariant Connection::scalar(const QString& sql, const Params& params) const {
    QSqlQuery q = query(sql, params);
    if (q.next()) return q.value(0);
    return {};
}

QVector<Row> Connection::rows(const QString& sql, const Params& params) const {
    QSqlQuery q = query(sql, params);
    QVector<Row> out;
    const int n = q.record().count();
    while (q.next()) {
        Row r(n);
        for (int i = 0; i < n; ++i) r[i] = q.value(i);
        out.push_back(std::move(r));
    }
    return out;
}

bool Connection::tableExists(const QString& table) const {
    if (!isOpen()) return false;
    if (dialect_.isSqlite())
        return scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and name=? collate nocase"),
                      {table}).toInt() > 0;
    return scalar(QStringLiteral("select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME=?"), {table}).toInt() > 0;
}

QStringList Connection::columnsOf(const QString& table) const {
    QStringList out;
    const QSqlRecord r = db().record(table);
    for (int i = 0; i < r.count(); ++i) out << r.fieldName(i);
    return out;
}

namespace {

void run(const Connection& c, const QString& sql) {
    if (c.recording()) {
        c.query(sql);
        return;
    }
    QSqlQuery q(c.db());
    if (!q.exec(sql)) throw DbError::fromDriver(q.lastError(), sql, c.dialect().isSqlServer());
}

}  // namespace

Transaction::Transaction(const Connection& c) : c_(c) {
    if (!c_.isOpen()) throw DbError(QStringLiteral("数据库没有连接"));
    const bool sqlite = c_.dialect().isSqlite();
    if (c_.txDepth_ == 0) {
        if (sqlite) {
            // The log being started anew (core/LogCheckpoints.h): it begins afterwards.
            if (sqlite3* h = c_.sqliteHandle()) logcheckpoints::beforeWrite(QByteArray(sqlite3_db_filename(h, "main")));
            // A merger of the substring indexes in a step on the file gives way: the
            // transaction waits for none of its steps.
            textsearchstore::makeWayFor(c_);
            run(c_, QStringLiteral("BEGIN IMMEDIATE"));
            // The rows this transaction changes are brought into the substring indexes at its
            // commit: the connection's hooks for that, made again if they went.
            textsearchstore::keepAttached(c_);
        } else if (!c_.db().transaction()) throw DbError::fromDriver(c_.db().lastError(), {}, true);
    } else {
        savepoint_ = QStringLiteral("sp%1").arg(++c_.savepointSerial_);
        changesMark_ = c_.changes_->held();
        run(c_, (sqlite ? QStringLiteral("SAVEPOINT ") : QStringLiteral("SAVE TRANSACTION ")) + savepoint_);
    }
    ++c_.txDepth_;
}

Transaction::~Transaction() {
    if (!done_) rollback();
}

void Transaction::rollback() noexcept {
    done_ = true;
    --c_.txDepth_;
    c_.changes_->dropSince(changesMark_);
    try {
        if (savepoint_.isEmpty()) {
            if (c_.dialect().isSqlite()) run(c_, QStringLiteral("ROLLBACK"));
            else c_.db().rollback();
        } else if (c_.dialect().isSqlite()) {
            run(c_, QStringLiteral("ROLLBACK TO ") + savepoint_);
            run(c_, QStringLiteral("RELEASE ") + savepoint_);
        } else {
            run(c_, QStringLiteral("ROLLBACK TRANSACTION ") + savepoint_);
        }
    } catch (const DbError&) {
        // Nothing more can be done: a failed rollback leaves the database's own recovery.
    }
}

void Transaction::commit() { commitUnless({}); }

bool Transaction::commitUnless(const std::function<bool()>& stopped) {
    if (done_) return true;
    if (!savepoint_.isEmpty()) {
        // The outer transaction decides; SQL Server needs nothing for a savepoint kept.
        if (c_.dialect().isSqlite()) {
            try {
                run(c_, QStringLiteral("RELEASE ") + savepoint_);
            } catch (const DbError&) {
                rollback();
                throw;
            }
        }
        done_ = true;
        --c_.txDepth_;
        return true;
    }
    // The substring indexes brought up to the rows this transaction noted, inside it; their
    // failure never stops the commit (TextSearchStore.h).
    if (c_.dialect().isSqlite()) textsearchstore::catchUpBeforeCommit(c_);
    // The last moment the caller's stop is heard: everything is undone.
    if (stopped && stopped()) {
        rollback();
        return false;
    }
    try {
        // A long step's pages are in the file or its log already; they go to the disk beside,
        // so the COMMIT's own flush is short. The COMMIT, which writes the pages still in the
        // cache into the log in one step of the engine, runs beside too.
        if (c_.dialect().isSqlite() && c_.ticker_) c_.flushBeside();
        if (c_.dialect().isSqlite() && c_.ticker_) c_.execBeside(QStringLiteral("COMMIT"));
        else if (c_.dialect().isSqlite()) run(c_, QStringLiteral("COMMIT"));
        else if (!c_.db().commit()) throw DbError::fromDriver(c_.db().lastError(), {}, true);
    } catch (const DbError&) {
        rollback();
        throw;
    }
    done_ = true;
    --c_.txDepth_;
    if (c_.checkpointBeside_) c_.checkpointBeside();
    // The segments the indexes' rows made are merged afterwards, in steps between events.
    if (c_.dialect().isSqlite() && textsearchstore::mergeWaiting(c_)) c_.mergeIndexesWhenIdle();
    c_.changes_->deliverHeld();
    return true;
}

QString asText(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (isMoney(v)) return v.value<Money>().toString();
    if (isDay(v)) return v.value<Day>().toString();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        return QString::number(d, 'g', 15);
    }
    return v.toString();
}

Money sumMoney(const Connection& c, const QString& sql, const Params& params) {
    return Money::fromDb(c.scalar(sql, params), c.dialect());
}
