/*
 * Runs one Z39.50 search per request through YAZ's ZOOM C API in asynchronous mode, as the job of
 * a ThreadedFetcher. TQueryThread::job packs a request into a Search value holding the settings,
 * prefix query, maximum and ISSN. Its call operator connects and sends the search, then drives the
 * socket through runEvents until the connection is idle, the request is cancelled or the deadline
 * passes. It hands over each readable record through the context as soon as that record is parsed.
 * Z3950Search makes one fetcher per window search, collects what it finds, and emits finished once
 * when done fires.
 */
#include "exchange/sources/Z3950.h"

#include <QDeadlineTimer>
#include <poll.h>
#include <yaz/zoom.h>

#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/PeriodicalRules.h"
#include "exchange/rules/ResultRow.h"
#include "core/App.h"
#include "core/Settings.h"

namespace lookup {

namespace {

using S = Outcome::Status;

// The ZOOM objects of one search, given back in reverse order on every way out.
struct Zoom {
    // Options and query exist from construction. Connection and results are set later in the
    // search, so the destructor checks only those two for null.
    ZOOM_options options = ZOOM_options_create();
    ZOOM_connection connection = nullptr;
    ZOOM_query query = ZOOM_query_create();
    ZOOM_resultset results = nullptr;

    Zoom() = default;
    Zoom(const Zoom&) = delete;
    Zoom& operator=(const Zoom&) = delete;
    ~Zoom() {
        if (results) ZOOM_resultset_destroy(results);
        ZOOM_query_destroy(query);
        if (connection) ZOOM_connection_destroy(connection);
        ZOOM_options_destroy(options);
    }
};

enum class Wait { Idle, Cancelled, TimedOut };

// Drives the connection's work until it is idle, the request ends or the deadline passes.
Wait runEvents(ZOOM_connection c, WorkerContext& context, const QDeadlineTimer& deadline) {
    for (;;) {
        // Handles every event that is ready without blocking, and loops while ZOOM reports that it
        // did some work.
        while (ZOOM_event_nonblock(1, &c) > 0) {
        }
        if (ZOOM_connection_is_idle(c)) return Wait::Idle;
        // Idle is tested before cancel and deadline, so a search that has just finished wins over
        // a cancel seen in the same pass.
        if (context.cancelled()) return Wait::Cancelled;
        if (deadline.hasExpired()) return Wait::TimedOut;
        const int fd = ZOOM_connection_get_socket(c);
        const int mask = ZOOM_connection_get_mask(c);
        // Waits at most 50 ms, at least 1 ms, and never past the deadline: 5000 ms left gives 50,
        // 20 left gives 20, and 0 gives 1.
        const int step = int(qMin<qint64>(50, qMax<qint64>(1, deadline.remainingTime())));
        // With no socket, or nothing to wait for, the loop just sleeps one step and goes round
        // again.
        if (fd < 0 || mask == 0) {
            ::poll(nullptr, 0, step);
            continue;
        }
        pollfd p{fd, 0, 0};
        if (mask & ZOOM_SELECT_READ) p.events |= POLLIN;
        if (mask & ZOOM_SELECT_WRITE) p.events |= POLLOUT;
        // On a poll timeout or error it loops back, so cancel and the deadline are checked again
        // before waiting more.
        if (::poll(&p, 1, step) <= 0) continue;
        int fired = 0;
        if (p.revents & POLLIN) fired |= ZOOM_SELECT_READ;
        if (p.revents & POLLOUT) fired |= ZOOM_SELECT_WRITE;
        // Error and hang-up conditions are passed to ZOOM as an exception event on the socket.
        if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) fired |= ZOOM_SELECT_EXCEPT;
        ZOOM_connection_fire_event_socket(c, fired);
    }
}

QString statusText(const QString& rest) { return z3950Caption() + rest; }

// The record of one ISO 2709 record, or none when it cannot be read.
bool recordOf(const QByteArray& bytes, const QString& issn, Record* out) {
    TMarc marc;
    marc.setMarcBytes(bytes);
    // A parse error or a record without fields returns false, and the caller skips that record.
    if (!marc.ErrorText().isEmpty() || marc.FieldCount() == 0) return false;
    // Each subfield lookup yields the first value of the tag and code, or an empty text when there
    // is none.
    const ResultRow row = resultRow(
        [&marc](const QString& tag, QChar code) { return marc.GetSubFieldValues(tag, QString(code)).value(0); }, true);
    *out = issn.isNull() ? resultFill(row, ClassRule::Whole, 0) : periodicalFromZ3950(row, issn);
    return true;
}

struct Search {
    Z3950Settings settings;
    QByteArray query;
    int maximum = 0;
    QString issn;  // the ISSN searched (a periodical search), else null

    Outcome operator()(WorkerContext& context) const {
        // With no host set, the search ends as Unavailable and no connection is attempted.
        if (settings.host.trimmed().isEmpty()) return {S::Unavailable, TQueryThread::unavailableText()};
        // One deadline covers connecting, searching and every wait on the socket.
        const QDeadlineTimer deadline(settings.timeoutMs);
        context.status(statusText(QStringLiteral(" :正在连接...")));
        Zoom z;
        ZOOM_options_set(z.options, "async", "1");
        // ZOOM's own timeout is given in whole seconds, rounded up and at least 1: 1500 ms gives
        // 2, and 500 gives 1.
        ZOOM_options_set_int(z.options, "timeout", qMax(1, (settings.timeoutMs + 999) / 1000));
        z.connection = ZOOM_connection_create(z.options);
        // The GBK bytes are kept in locals so that the constData pointers passed below stay valid
        // during the calls.
        const QByteArray database = gbk::encode(settings.database);
        const QByteArray user = gbk::encode(settings.user);
        const QByteArray password = gbk::encode(settings.password);
        ZOOM_connection_option_set(z.connection, "databaseName", database.constData());
        ZOOM_connection_option_set(z.connection, "preferredRecordSyntax", "USmarc");
        ZOOM_connection_option_set(z.connection, "elementSetName", "F");
        if (!user.isEmpty()) {
            ZOOM_connection_option_set(z.connection, "user", user.constData());
            if (!password.isEmpty()) ZOOM_connection_option_set(z.connection, "password", password.constData());
        }
        // The hits wanted come with the search's answer.
        ZOOM_connection_option_set(z.connection, "count", QByteArray::number(maximum).constData());
        const QByteArray host = gbk::encode(settings.host.trimmed());
        // The port text goes through toInt, so an empty or non-numeric port passes 0.
        ZOOM_connection_connect(z.connection, host.constData(), settings.port.trimmed().toInt());
        // A query that does not parse gets the same outcome and text as a failed connection.
        if (ZOOM_query_prefix(z.query, query.constData()) != 0) {
            context.status(statusText(QStringLiteral(" 连接失败")));
            return {S::Failed, TQueryThread::failedText()};
        }
        // In async mode this only queues the search; the work happens inside runEvents.
        z.results = ZOOM_connection_search(z.connection, z.query);
        switch (runEvents(z.connection, context, deadline)) {
        case Wait::Cancelled: return {S::Cancelled, QString()};
        case Wait::TimedOut: return {S::TimedOut, statusText(QStringLiteral(" 连接超时"))};
        case Wait::Idle: break;
        }
        const char* message = nullptr;
        const char* info = nullptr;
        const int error = ZOOM_connection_error(z.connection, &message, &info);
        // A timeout reported by ZOOM ends the same way as the deadline passing.
        if (error == ZOOM_ERROR_TIMEOUT) return {S::TimedOut, statusText(QStringLiteral(" 连接超时"))};
        if (error != ZOOM_ERROR_NONE) {
            context.status(statusText(QStringLiteral(" 连接失败")));
            return {S::Failed, TQueryThread::failedText()};
        }
        context.status(statusText(QStringLiteral(" 连接成功")));
        const size_t size = ZOOM_resultset_size(z.results);
        if (size == 0) return {S::NotFound, QString()};
        // No more than the maximum is fetched: 25 hits with a maximum of 5 read records 0 to 4,
        // while the status still shows "/ 25".
        const size_t n = qMin(size, size_t(maximum));
        // Cancel is checked between records, and records handed over before it stay delivered.
        for (size_t i = 0; i < n && !context.cancelled(); ++i) {
            // Reads only records already present in the result set; a null record, like a record
            // with a diagnostic, is skipped.
            ZOOM_record record = ZOOM_resultset_record_immediate(z.results, i);
            const char* diagnostic = nullptr;
            const char* detail = nullptr;
            const char* set = nullptr;
            if (!record || ZOOM_record_error(record, &diagnostic, &detail, &set) != 0) continue;
            context.status(statusText(QStringLiteral("%1 / %2").arg(i + 1).arg(size)));
            int length = 0;
            const char* raw = ZOOM_record_get(record, "raw", &length);
            if (!raw || length <= 0) continue;
            Record r;
            // Each parsed record is handed over at once, in a list of its own.
            if (recordOf(QByteArray(raw, length), issn, &r)) context.found({r});
        }
        // Any search with hits ends as Found, even when every record was skipped or a cancel
        // stopped the loop.
        return {S::Found, QString()};
    }
};

}  // namespace

Z3950Settings z3950Settings() {
    const Settings& s = app::settings();
    Z3950Settings v;
    v.host = s->Z3950Host;
    v.port = s->Z3950Port;
    v.database = s->Z3950Database;
    v.user = s->Z3950User;
    v.password = s->Z3950Password;
    // Reads seconds from [z3950] timeout (default 30), bounds them to 1 to 3600, then converts to
    // ms: 0 gives 1000, and 7200 gives 3600000.
    v.timeoutMs = qBound(1, s.iniInt(QStringLiteral("z3950"), QStringLiteral("timeout"), 30), 3600) * 1000;
    return v;
}

QByteArray pqfTerm(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    out += '"';
    // Works byte by byte: a"b becomes "a\"b", quotes included.
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

QByteArray z3950Query(Request::Kind kind, const QString& text) {
    // ISBN and any other kind use 7. For example, a title request for " abc " becomes @attr 1=4
    // "abc".
    const char* use = kind == Request::Kind::Title ? "4" : kind == Request::Kind::Issn ? "8" : "7";
    return QByteArray("@attr 1=") + use + ' ' + pqfTerm(gbk::encode(text.trimmed()));
}

int z3950Maximum(const Request& r) {
    if (r.maxRecords > 0) return r.maxRecords;
    switch (r.kind) {
    case Request::Kind::Title: return 5;
    case Request::Kind::Issn: return 3;
    default: return 30;
    }
}

QString z3950Caption() { return QStringLiteral("正在搜索:"); }
QString z3950Waiting() { return QStringLiteral("等待搜索......"); }

// The settings are read once, when the fetcher is constructed.
TQueryThread::TQueryThread(QObject* parent) : TQueryThread(z3950Settings(), parent) {}

TQueryThread::TQueryThread(Z3950Settings settings, QObject* parent)
    : ThreadedFetcher(parent), settings_(std::move(settings)) {
    // The fetcher's own timeout is the same as the search deadline.
    setTimeout(settings_.timeoutMs);
}

bool TQueryThread::canFetch(Request::Kind kind) const {
    return kind == Request::Kind::Isbn || kind == Request::Kind::Title || kind == Request::Kind::Issn;
}

QString TQueryThread::failedText() { return statusText(QStringLiteral(" 连接失败")); }

QString TQueryThread::unavailableText() { return QStringLiteral("没有设置Z39.50服务器，无法检索！"); }

QString TQueryThread::timeoutMessage() const { return statusText(QStringLiteral(" 连接超时")); }

ThreadedFetcher::Job TQueryThread::job(const Request& r) {
    // The job gets its own copy of everything the search needs, inside the returned Search value.
    Search s;
    s.settings = settings_;
    s.query = z3950Query(r.kind, r.text);
    s.maximum = z3950Maximum(r);
    // Only an ISSN search sets issn, trimmed like the query text; for other kinds it stays null
    // and recordOf builds a book record.
    if (r.kind == Request::Kind::Issn) s.issn = r.text.trimmed();
    return s;
}

// A Found outcome with zero records also falls back, as do NotFound, Failed, TimedOut and
// Unavailable.
bool fallsBack(const Outcome& o) { return o.status != Outcome::Status::Cancelled && o.records == 0; }

// ---- One window's searches -------------------------------------------------------------

Z3950Search::Z3950Search(FetchManager& sources, QObject* parent) : QObject(parent), sources_(sources) {}

// Disconnecting first keeps signals sent during the fetcher's destruction from reaching this
// half-destroyed object.
Z3950Search::~Z3950Search() {
    if (fetcher_) {
        fetcher_->disconnect(this);
        delete fetcher_;
    }
}

bool Z3950Search::start(Request::Kind kind, const QString& typed) {
    if (fetcher_) return false;
    records_.clear();
    std::unique_ptr<Fetcher> made = sources_.make(Source::Z3950);
    // With no fetcher, finished(Unavailable) is queued, so callers get it after start() returns,
    // just as with a real fetcher.
    if (!made) {
        // Reported from the event loop, as a fetcher would.
        QMetaObject::invokeMethod(
            this, [this] { emit finished({Outcome::Status::Unavailable, TQueryThread::unavailableText()}); },
            Qt::QueuedConnection);
        return true;
    }
    // The window takes the fetcher as a raw pointer parented to itself; done or the destructor
    // releases it.
    fetcher_ = made.release();
    fetcher_->setParent(this);
    connect(fetcher_, &Fetcher::status, this, &Z3950Search::status);
    connect(fetcher_, &Fetcher::found, this, [this](const Records& r) { records_ += r; });
    // fetcher_ is cleared before finished is emitted, so isRunning() is false and a new start() is
    // accepted inside finished handlers. The fetcher is deleted later because it is still emitting
    // this signal.
    connect(fetcher_, &Fetcher::done, this, [this](const Outcome& o) {
        Fetcher* f = fetcher_;
        fetcher_ = nullptr;
        f->disconnect(this);
        f->deleteLater();
        emit finished(o);
    });
    Request r;
    r.kind = kind;
    r.text = typed.trimmed();
    fetcher_->start(r);
    return true;
}

// Does nothing when no search runs, so no finished follows.
void Z3950Search::cancel() {
    if (fetcher_) fetcher_->cancel();
}

}  // namespace lookup
