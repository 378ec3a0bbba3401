#include "core/storage/TextSearchMerge.h"

#include <sqlite3.h>

#include <QHash>
#include <QMutex>
#include <QSet>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "core/storage/TextSearchStore.h"

namespace textsearchstore {

using schema::Table;
using schema::TextSearch;

namespace merging {

namespace {

// The indexes whose segments wait for their steps, by the connection's handle.
QMutex lock;
QHash<sqlite3*, QSet<QString>>& waiting() {
    static QHash<sqlite3*, QSet<QString>> w;
    return w;
}

}  // namespace

QString automergeSql(const TextSearch& ts, int pages) {
    return QStringLiteral("INSERT INTO %1(%1, rank) VALUES('automerge', %2)").arg(Dialect::ident(ts.name)).arg(pages);
}

void waitsFor(const Connection& c, const QString& index) {
    if (sqlite3* h = c.sqliteHandle()) {
        const QMutexLocker locked(&lock);
        waiting()[h].insert(index);
    }
}

void forget(sqlite3* h) {
    const QMutexLocker locked(&lock);
    waiting().remove(h);
}

}  // namespace merging

namespace {

template <typename F>
auto withState(sqlite3* h, F f) {
    const QMutexLocker locked(&merging::lock);
    return f(merging::waiting()[h]);
}

enum class Step { Done, More, Later };

// One step on the index `ts`: `pages` pages merged in a transaction of its own, never waiting for
// another program's lock. Done when nothing was left to merge (FTS5's own sign: fewer than two
// rows written) or the index cannot be merged here (an error leaves its segments to the next
// start; FTS5's crisis merge bounds them meanwhile), More when steps remain, Later when the file
// is locked or `goOn` says to stop (the step undone).
Step stepOn(const Connection& c, const Table& t, const TextSearch& ts, int pages, const std::function<bool()>& goOn) {
    sqlite3* h = c.sqliteHandle();
    try {
        if (!h || c.isReadOnly() || !usable(c, t, ts)) return Step::Done;
        const NoWait noWait(c);
        Transaction tx(c);
        if (!goOn()) return Step::Later;
        const sqlite3_int64 before = sqlite3_total_changes64(h);
        c.exec(QStringLiteral("INSERT INTO %1(%1, rank) VALUES('merge', %2)").arg(Dialect::ident(ts.name)).arg(pages));
        const bool last = sqlite3_total_changes64(h) - before < 2;
        if (!goOn()) return Step::Later;
        tx.commit();
        return last ? Step::Done : Step::More;
    } catch (const DbError& e) {
        return e.kind() == DbError::Kind::Busy || !goOn() ? Step::Later : Step::Done;
    }
}

const TextSearch* indexNamed(const QString& name, const Table** table) {
    for (const Table& t : schema::tables())
        for (const TextSearch& ts : t.textSearches)
            if (ts.name == name) {
                *table = &t;
                return &ts;
            }
    return nullptr;
}

using Clock = std::chrono::steady_clock;

// Mergers in a step, in the whole program: a transaction about to begin asks them to give way
// only then.
std::atomic<int> stepping{0};
// Set on a merger's own thread: its transactions ask no merger to give way.
thread_local bool onMerger = false;

// The merging of one connection's indexes beside it: a thread with a connection of its own to
// the same file (opened while steps wait, closed when none is left), which runs the steps one
// after another. After a step it rests as long as the step took (at least a millisecond), so a
// save of another program, whose wait for the lock polls, finds the file free half the time or
// more; it takes a locked file again 200 ms later (at most 50 times in a row). A step is undone
// when a transaction of this program on the file is about to begin (giveWay), so that the
// transaction waits for no step, and taken again as soon as the file is free (tried every
// kAfterWayMs for a second, then as a locked file). A step undone kUndoneAtMost times in a row is
// let finish when the next transaction comes (that transaction waits for it): FTS5's merge takes
// the level it has begun first, so saves that undid its longest step (the one that ends a level
// and removes the merged segments) again and again would leave the new segments unmerged until
// FTS5's crisis merge took sixteen of them inside a save.
constexpr int kAfterWayMs = 10, kUndoneAtMost = 3;
class Merger {
public:
    explicit Merger(QByteArray file) : file_(std::move(file)) {}
    ~Merger() { stop(); }
    Merger(const Merger&) = delete;
    Merger& operator=(const Merger&) = delete;

    const QByteArray& file() const { return file_; }

    void take(const QSet<QString>& indexes) {
        {
            const std::lock_guard<std::mutex> locked(mutex_);
            if (stop_) return;
            todo_ += indexes;
            retries_ = 0;
            if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        }
        wake_.notify_all();
    }

    bool busy() {
        const std::lock_guard<std::mutex> locked(mutex_);
        return !todo_.isEmpty() || stepping_;
    }

    // Stops the step under way (undone) and waits until it has left, a second at most; a step
    // undone kUndoneAtMost times in a row is waited for instead.
    void giveWay() {
        std::unique_lock<std::mutex> locked(mutex_);
        if (!stepping_) return;
        wayAsked_ = undone_ < kUndoneAtMost;
        const Clock::time_point until = Clock::now() + std::chrono::seconds(1);
        // Again and again: an interrupt that comes between two statements of the step is lost.
        while (stepping_ && Clock::now() < until) {
            if (own_ && wayAsked_) own_->interrupt();
            wake_.wait_for(locked, std::chrono::milliseconds(2));
        }
    }

    // Ends the thread (its step undone) and closes its connection.
    void stop() {
        {
            const std::lock_guard<std::mutex> locked(mutex_);
            stop_ = true;
            wayAsked_ = true;
            if (stepping_ && own_) own_->interrupt();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        onMerger = true;
        static std::atomic<int> serial{0};
        std::unique_ptr<Connection> own;
        std::unique_lock<std::mutex> locked(mutex_);
        while (!stop_) {
            if (todo_.isEmpty()) {
                if (own) {
                    // Nothing left: the file let go until more waits.
                    own_ = nullptr;
                    locked.unlock();
                    own.reset();
                    locked.lock();
                    continue;
                }
                wake_.wait(locked);
                continue;
            }
            if (Clock::now() < resumeAt_) {
                wake_.wait_until(locked, resumeAt_);
                continue;
            }
            const QString name = *todo_.cbegin();
            stepping_ = true;
            wayAsked_ = false;
            ++stepping;
            locked.unlock();
            const Clock::time_point began = Clock::now();
            Step step = Step::Done;
            try {
                if (!own) {
                    auto opened = std::make_unique<Connection>(QStringLiteral("textsearch-merge-%1").arg(++serial));
                    opened->openSqlite(QString::fromUtf8(file_));
                    // A step's commit is as short as it can be, for a save that waits for it: the
                    // log is not flushed to the disk at each (a step lost to a crash leaves the
                    // segments unmerged, the index whole), and the merged segments' pages are
                    // freed without being overwritten (they hold pairs the merged segment holds).
                    opened->exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
                    opened->exec(QStringLiteral("PRAGMA secure_delete=FAST"));
                    own = std::move(opened);
                    const std::lock_guard<std::mutex> ownSet(mutex_);
                    own_ = own.get();
                }
                const Table* t = nullptr;
                if (const TextSearch* ts = indexNamed(name, &t))
                    step = stepOn(*own, *t, *ts, kMergePages, [this] { return !wayAsked_.load(); });
            } catch (const DbError&) {
                // The file cannot be opened: nothing to merge here.
                locked.lock();
                todo_.clear();
                locked.unlock();
            }
            // A step stopped in its statement is undone by SQLite itself; one stopped between
            // two is undone by its transaction. Never left open to hold the file.
            if (own && own->sqliteHandle() && !sqlite3_get_autocommit(own->sqliteHandle()))
                sqlite3_exec(own->sqliteHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
            const Clock::time_point ended = Clock::now();
            locked.lock();
            stepping_ = false;
            --stepping;
            wake_.notify_all();
            if (!own) own_ = nullptr;
            if (wayAsked_) {
                ++undone_;
                gaveWayAt_ = ended;
                resumeAt_ = ended + std::chrono::milliseconds(kAfterWayMs);
                continue;
            }
            switch (step) {
            case Step::Done:
                todo_.remove(name);
                retries_ = undone_ = 0;
                break;
            case Step::More:
                retries_ = undone_ = 0;
                resumeAt_ = ended + std::max<Clock::duration>(ended - began, std::chrono::milliseconds(1));
                break;
            case Step::Later:
                // The transaction it gave way to still runs: soon again; another program's lock: later.
                if (ended - gaveWayAt_ < std::chrono::seconds(1)) {
                    resumeAt_ = ended + std::chrono::milliseconds(kAfterWayMs);
                    break;
                }
                if (++retries_ >= 50) todo_.clear();
                resumeAt_ = ended + std::chrono::milliseconds(Connection::kIdleCheckpointMs);
                break;
            }
        }
        own_ = nullptr;
        locked.unlock();
        own.reset();
    }

    const QByteArray file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    QSet<QString> todo_;
    int retries_ = 0;
    int undone_ = 0;                   // steps undone in a row
    Clock::time_point gaveWayAt_{};    // when a step last gave way
    Clock::time_point resumeAt_{};
    bool stepping_ = false;
    std::atomic<bool> wayAsked_{false};
    bool stop_ = false;
    Connection* own_ = nullptr;  // the thread's connection while it is open
    std::thread thread_;
};

// The mergers by the handle of the connection that handed its indexes over (never destroyed: a
// connection may close after the program's static objects are gone).
std::mutex mergersLock;
QHash<sqlite3*, std::shared_ptr<Merger>>& mergers() {
    static auto* m = new QHash<sqlite3*, std::shared_ptr<Merger>>;
    return *m;
}

std::shared_ptr<Merger> mergerOf(sqlite3* h) {
    const std::lock_guard<std::mutex> locked(mergersLock);
    return mergers().value(h);
}

}  // namespace

using merging::automergeSql;
using merging::waitsFor;

void keepMergesApart(const Connection& c, const TextSearch& ts) {
    if (c.isReadOnly()) return;
    try {
        const QVariant pages = c.scalar(QStringLiteral("select v from %1 where k='automerge'").arg(Dialect::ident(ts.name + QStringLiteral("_config"))));
        if (!(pages.typeId() == QMetaType::LongLong && pages.toLongLong() == 0)) {
            const NoWait noWait(c);
            c.exec(automergeSql(ts, 0));
        }
    } catch (const DbError&) {
        // Another program writes, or the file is locked: the next start sets it.
    }
    waitsFor(c, ts.name);
}

void mergeLater(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    withState(h, [](QSet<QString>& unmerged) {
        for (const Table& t : schema::tables())
            for (const TextSearch& ts : t.textSearches) unmerged.insert(ts.name);
    });
    c.mergeIndexesWhenIdle();
}

bool mergeWaiting(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return false;
    if (withState(h, [](QSet<QString>& unmerged) { return !unmerged.isEmpty(); })) return true;
    const std::shared_ptr<Merger> m = mergerOf(h);
    return m && m->busy();
}

void mergeBeside(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    const QSet<QString> indexes = withState(h, [](QSet<QString>& unmerged) { return std::exchange(unmerged, {}); });
    const char* file = sqlite3_db_filename(h, "main");
    // A database without a file: its few segments are left to FTS5's crisis merge.
    if (indexes.isEmpty() || !file || !*file || c.isReadOnly()) return;
    std::shared_ptr<Merger> m;
    {
        const std::lock_guard<std::mutex> locked(mergersLock);
        std::shared_ptr<Merger>& slot = mergers()[h];
        if (!slot) slot = std::make_shared<Merger>(QByteArray(file));
        m = slot;
    }
    m->take(indexes);
}

void makeWayFor(const Connection& c) {
    if (stepping.load() == 0 || onMerger) return;
    sqlite3* h = c.sqliteHandle();
    const char* file = h ? sqlite3_db_filename(h, "main") : nullptr;
    if (!file || !*file) return;
    QList<std::shared_ptr<Merger>> same;
    {
        const std::lock_guard<std::mutex> locked(mergersLock);
        for (const std::shared_ptr<Merger>& m : mergers())
            if (m->file() == file) same << m;
    }
    for (const std::shared_ptr<Merger>& m : same) m->giveWay();
}

void endMerging(sqlite3* h) {
    if (!h) return;
    std::shared_ptr<Merger> m;
    {
        const std::lock_guard<std::mutex> locked(mergersLock);
        m = mergers().take(h);
    }
    if (m) m->stop();
    merging::forget(h);
}

}  // namespace textsearchstore
