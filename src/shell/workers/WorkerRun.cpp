#include "shell/workers/WorkerRun.h"

#include <QThread>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

#include "core/App.h"
#include "core/Changes.h"
#include "core/Settings.h"
#include "core/storage/TextSearchStore.h"

namespace workerrun {

namespace {

// The latest report of the worker, handed to the calling thread one post at a time.
struct Latest {
    std::mutex mutex;
    int done = 0;
    int total = 0;
    bool posted = false;  // a post is on its way; later reports only update the figures
};

// How the worker opens its connection on the database `c` is open on: the same file, or the
// catalogue of the settings with their login, as the data module opens it.
std::function<void(Connection&)> openerOf(const Connection& c, Connection::Use use) {
    if (!c.isOpen()) throw DbError(QStringLiteral("数据库没有连接"));
    if (c.dialect().isSqlite()) {
        const QString path = c.db().databaseName();
        // A database in memory belongs to its own connection: no other can open it.
        if (path.isEmpty() || path.startsWith(QLatin1Char(':'))) throw DbError(QStringLiteral("数据库没有保存在文件中，不能在后台执行"));
        return [path, use](Connection& own) { own.openSqlite(path, use); };
    }
    const SettingValues v = app::settings().values();
    return [v](Connection& own) { own.openSqlServer(v.ServerName, v.ServerUser, v.ServerPassword, v.ServerCatalogue); };
}

QString connectionName() {
    static std::atomic<int> serial{0};
    return QStringLiteral("worker-%1").arg(++serial);
}

// Runs `body` on a thread of its own while the calling thread's event loop goes on; `here`
// (of the calling thread) takes the queued reports.
void onWorker(QObject& here, const std::function<void(const Progress&)>& body, const Progress& progress,
              QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    Latest latest;
    std::exception_ptr failure;

    const Progress report = [&](int done, int total) {
        std::lock_guard lock(latest.mutex);
        latest.done = done;
        latest.total = total;
        if (latest.posted) return;
        latest.posted = true;
        QMetaObject::invokeMethod(
            &here,
            [&] {
                int d, t;
                {
                    std::lock_guard inner(latest.mutex);
                    d = latest.done;
                    t = latest.total;
                    latest.posted = false;
                }
                if (progress) progress(d, t);
            },
            Qt::QueuedConnection);
    };

    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            body(report);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    thread->setObjectName(QStringLiteral("long-run"));
    // Queued after everything the worker posted, so the reports and announcements come first.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(flags);
    thread->wait();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void runVoid(const Connection& c, const std::function<void(const Connection&, const Progress&)>& work, const Progress& progress,
             QEventLoop::ProcessEventsFlags flags, Connection::Use use) {
    const std::function<void(Connection&)> open = openerOf(c, use);
    const QString name = connectionName();
    QObject here;  // the calling thread's end of the queued calls
    onWorker(
        here,
        [&](const Progress& report) {
            Connection own(name);
            open(own);
            // Announcements are made at the commit, on this thread; the calling thread's
            // connection repeats them to its listeners.
            QObject::connect(
                &own.changes(), &ChangeNotifier::changed, &here,
                [&c](const changes::Change& ch) { changes::announce(c, ch.kind, ch.action, ch.ids); }, Qt::QueuedConnection);
            work(own, report);
        },
        progress, flags);
    // The segments the worker's rows made in the substring indexes are merged in steps on this
    // thread's connection, between its events (the worker's own transactions merge only what
    // FTS5's crisis merge takes).
    if (c.dialect().isSqlite()) textsearchstore::mergeLater(c);
}

void runVoid(const std::function<void(const Progress&)>& work, const Progress& progress, QEventLoop::ProcessEventsFlags flags) {
    QObject here;
    onWorker(here, work, progress, flags);
}

}  // namespace workerrun
