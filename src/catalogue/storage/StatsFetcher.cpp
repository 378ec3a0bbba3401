#include "catalogue/storage/StatsFetcher.h"

#include <QSqlDatabase>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>

#include "core/Db.h"

namespace {

std::atomic<int> connectionSerial{0};

}  // namespace

StatsFetcher::StatsFetcher(Done done, Failed failed, QObject* parent)
    : QObject(parent), done_(std::move(done)), failed_(std::move(failed)) {}

StatsFetcher::~StatsFetcher() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        wanted_ = 0;
        next_.reset();
        if (running_) running_->interrupt();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void StatsFetcher::request(const Connection& c, const itemliststore::ListTable& t, const itemliststore::Filter& items,
                           bool oneToOne, const QString& kindColumns) {
    const quint64 serial = ++latest_;
    pending_ = true;
    if (items.where.isEmpty()) {
        // The whole collection's figures as the database keeps them: one small row, read here
        // and shown at the next turn of the event loop.
        std::optional<itemliststore::Stats> kept;
        try {
            kept = itemliststore::keptStats(c, t, oneToOne, kindColumns);
        } catch (const DbError&) {
            // counted as any other list below
        }
        if (kept) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                wanted_ = serial;
                next_.reset();
                if (running_) running_->interrupt();  // an earlier request's figures are no longer wanted
            }
            QTimer::singleShot(0, this, [this, serial, s = *kept] { deliver(serial, s, {}, true); });
            return;
        }
    }
    const QString path = c.sharedFile();
    if (path.isEmpty()) {
        // No second connection: the list's own, once the page is shown.
        {
            std::lock_guard<std::mutex> lock(mutex_);
            wanted_ = serial;
        }
        const Connection* conn = &c;
        QTimer::singleShot(0, this, [this, serial, conn, &t, items, oneToOne, kindColumns] {
            {
                std::lock_guard<std::mutex> lock(mutex_);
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
    bool start = false, restart = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = serial;
        next_ = Job{serial, path, &t, items, oneToOne, kindColumns};
        if (running_) running_->interrupt();  // its figures are no longer wanted
        start = !worker_.joinable();
        restart = leaving_;
    }
    if (restart) {
        worker_.join();  // it left idle; a new one takes the request
        leaving_ = false;
        start = true;
    }
    if (start) worker_ = std::thread([this] { work(); });
    wake_.notify_all();
}

void StatsFetcher::cancel() {
    pending_ = false;
    ++latest_;
    std::lock_guard<std::mutex> lock(mutex_);
    wanted_ = 0;
    next_.reset();
    if (running_) running_->interrupt();
}

void StatsFetcher::work() {
    // The worker's connection lives and dies on this thread.
    std::unique_ptr<Connection> conn;
    QString openPath;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Idle for a while: the thread and its connection end; the next request starts them anew.
            if (!wake_.wait_for(lock, std::chrono::seconds(10), [this] { return stop_ || next_.has_value(); })) {
                leaving_ = true;
                break;
            }
            if (stop_) break;
            job = *next_;
            next_.reset();
        }
        itemliststore::Stats stats;
        QString error;
        bool ok = false;
        try {
            if (!conn || openPath != job.path) {
                conn.reset();
                conn = std::make_unique<Connection>(QStringLiteral("statistics-%1").arg(++connectionSerial));
                conn->openSqlite(job.path);
                openPath = job.path;
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (wanted_ != job.serial) continue;  // superseded before it began
                running_ = conn.get();
            }
            stats = itemliststore::readStats(*conn, *job.table, job.items, job.oneToOne, job.kindColumns);
            ok = true;
        } catch (const DbError& e) {
            error = e.message();
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            running_ = nullptr;
            if (stop_) break;
            if (wanted_ != job.serial) continue;  // superseded or cancelled: stopped, not failed
        }
        const quint64 serial = job.serial;
        QMetaObject::invokeMethod(this, [this, serial, stats, error, ok] { deliver(serial, stats, error, ok); },
                                  Qt::QueuedConnection);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = nullptr;
    conn.reset();
}

void StatsFetcher::deliver(quint64 serial, const itemliststore::Stats& s, const QString& error, bool ok) {
    if (serial != latest_) return;
    pending_ = false;
    if (ok) done_(s);
    else if (failed_) failed_(error);
}
