/*
 * Computes a list's statistics away from the interface thread and hands back only the newest
 * request's result. request() bumps latest_ and wanted_ and interrupts running reads. It then
 * takes one of three paths: the kept whole-collection row, a deferred read on the caller's
 * connection, or jobs posted to the Figures and Titles workers on their own SQLite connections.
 * Workers queue their parts to deliverPart, which merges them in gathered_ and calls deliver once
 * partsMissing_ reaches zero. mutex_ guards wanted_, stop_ and each worker's next, running and
 * leaving.
 */
#include "catalogue/storage/StatsFetcher.h"

#include <QSqlDatabase>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "core/Db.h"

namespace {

// Gives each worker connection a distinct name (statistics-1, statistics-2, …) across every
// fetcher; it is atomic because workers increment it concurrently.
std::atomic<int> connectionSerial{0};

}  // namespace

StatsFetcher::StatsFetcher(Done done, Failed failed, QObject* parent)
    : QObject(parent), done_(std::move(done)), failed_(std::move(failed)) {}

StatsFetcher::~StatsFetcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is set under the lock before notify_all, so every waiting worker leaves its loop;
        // interrupting running reads shortens the joins below.
        stop_ = true;
        wanted_ = 0;
        for (Worker& w : workers_) {
            w.next.reset();
            if (w.running) w.running->interrupt();
        }
    }
    wake_.notify_all();
    // The joins happen after the lock is released, because workers take the mutex on their way
    // out.
    for (Worker& w : workers_)
        if (w.thread.joinable()) w.thread.join();
}

void StatsFetcher::request(const Connection& c, const itemliststore::ListTable& t, const itemliststore::Filter& items,
                           bool oneToOne, const QString& kindColumns) {
    const quint64 serial = ++latest_;
    pending_ = true;
    partsMissing_ = 0;
    // The workers leave what an earlier request asked of them: its figures are no longer wanted.
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Workers compare wanted_ with their job's serial before and after reading. For example,
        // request 5 arriving while 4 runs sets wanted_ to 5, so 4's result is dropped rather than
        // reported.
        wanted_ = serial;
        for (Worker& w : workers_) {
            w.next.reset();
            if (w.running) w.running->interrupt();
        }
    }
    if (items.where.isEmpty()) {
        // The whole collection's figures as the database keeps them: one small row, read here
        // and shown at the next turn of the event loop.
        std::optional<itemliststore::Stats> kept;
        try {
            // A DbError here falls through to counting the figures in full.
            kept = itemliststore::keptStats(c, t, oneToOne, kindColumns);
        } catch (const DbError&) {
            // counted as any other list below
        }
        if (kept) {
            // Deferring to the event loop keeps done_ from running inside request().
            QTimer::singleShot(0, this, [this, serial, s = *kept] { deliver(serial, s, {}, true); });
            return;
        }
    }
    const QString path = c.sharedFile();
    if (path.isEmpty()) {
        // No second connection: the list's own, once the page is shown.
        const Connection* conn = &c;
        QTimer::singleShot(0, this, [this, serial, conn, &t, items, oneToOne, kindColumns] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                // A later request or cancel() before this turn of the loop changes wanted_ and
                // drops this read.
                if (wanted_ != serial) return;
            }
            try {
                deliver(serial, itemliststore::readStats(*conn, t, items, oneToOne, kindColumns), {}, true);
            } catch (const DbError& e) {
                deliver(serial, {}, e.message(), false);
            }
        });
        return;
    }
    const Job job{serial, path, &t, items, oneToOne, kindColumns};
    gathered_ = {};
    // With no kindColumns only the Figures worker runs, so one part is awaited; otherwise two are.
    partsMissing_ = kindColumns.isEmpty() ? 1 : 2;
    post(workers_[0], job);
    if (!kindColumns.isEmpty()) post(workers_[1], job);
    wake_.notify_all();
}

void StatsFetcher::post(Worker& w, const Job& job) {
    bool start = false, restart = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        w.next = job;
        start = !w.thread.joinable();
        // A leaving worker has broken out of its wait and will not read next, so it is joined and
        // a new thread picks up the stored job.
        restart = w.leaving;
    }
    if (restart) {
        w.thread.join();  // it left idle; a new one takes the request
        w.leaving = false;
        start = true;
    }
    if (start) w.thread = std::thread([this, &w] { work(w); });
}

void StatsFetcher::cancel() {
    pending_ = false;
    partsMissing_ = 0;
    // Bumping latest_ makes deliver and deliverPart discard anything already queued.
    ++latest_;
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = 0;
    for (Worker& w : workers_) {
        w.next.reset();
        if (w.running) w.running->interrupt();
    }
}

void StatsFetcher::work(Worker& w) {
    // The worker's connection lives and dies on this thread.
    std::unique_ptr<Connection> conn;
    QString openPath;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Idle for a while: the thread and its connection end; the next request starts them anew.
            if (!wake_.wait_for(lock, std::chrono::seconds(10), [&] { return stop_ || w.next.has_value(); })) {
                w.leaving = true;
                break;
            }
            if (stop_) break;
            job = *w.next;
            w.next.reset();
        }
        itemliststore::Stats stats;
        QString error;
        bool ok = false;
        try {
            // The connection is reopened only when the file path changes.
            if (!conn || openPath != job.path) {
                conn.reset();
                conn = std::make_unique<Connection>(QStringLiteral("statistics-%1").arg(++connectionSerial));
                conn->openSqlite(job.path);
                openPath = job.path;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (wanted_ != job.serial) continue;  // superseded before it began
                // Publishing running lets request, cancel and the destructor interrupt this read.
                w.running = conn.get();
            }
            if (w.part == Part::Figures) stats = itemliststore::countFigures(*conn, *job.table, job.items, job.oneToOne);
            else stats.titles = itemliststore::countTitles(*conn, *job.table, job.items, job.kindColumns);
            ok = true;
        } catch (const DbError& e) {
            error = e.message();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            w.running = nullptr;
            if (stop_) break;
            // An interrupted read ends in DbError, but because wanted_ moved on it is discarded
            // here.
            if (wanted_ != job.serial) continue;  // superseded or cancelled: stopped, not failed
        }
        const quint64 serial = job.serial;
        const Part part = w.part;
        QMetaObject::invokeMethod(this, [this, serial, part, stats, error, ok] { deliverPart(serial, part, stats, error, ok); },
                                  Qt::QueuedConnection);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    w.running = nullptr;
    conn.reset();
}

void StatsFetcher::deliverPart(quint64 serial, Part part, const itemliststore::Stats& s, const QString& error, bool ok) {
    if (serial != latest_ || partsMissing_ == 0) return;
    if (!ok) {
        // The other part is no longer wanted either.
        partsMissing_ = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = 0;
            for (Worker& w : workers_)
                if (w.running) w.running->interrupt();
        }
        deliver(serial, {}, error, false);
        return;
    }
    if (part == Part::Figures) {
        // Figures replaces gathered_ wholesale, so titles that arrived first (say 1200) are saved
        // and put back.
        const std::optional<qint64> titles = gathered_.titles;
        gathered_ = s;
        gathered_.titles = titles;
    } else {
        gathered_.titles = s.titles;
    }
    if (--partsMissing_ == 0) deliver(serial, gathered_, {}, true);
}

void StatsFetcher::deliver(quint64 serial, const itemliststore::Stats& s, const QString& error, bool ok) {
    if (serial != latest_) return;
    pending_ = false;
    if (ok) done_(s);
    else if (failed_) failed_(error);
}
