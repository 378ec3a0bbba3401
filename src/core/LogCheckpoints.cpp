#include "core/LogCheckpoints.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QHash>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/Db.h"

namespace logcheckpoints {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRetries = 50;

// What one round on the file did.
struct Round {
    bool done = false;  // the log was copied whole (and started anew when asked)
};

// The file's log and the thread that copies it.
class Keeper {
public:
    explicit Keeper(QByteArray file) : file_(std::move(file)) {}

    void committed(int frames) {
        std::unique_lock<std::mutex> locked(mutex_);
        frames_ = frames;
        lastCommit_ = Clock::now();
        retries_ = 0;
        if (frames < Connection::kIdleCheckpointPages && !restarting_) return;
        if (!started_) {
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        wake_.notify_all();
        // The log being started anew, or the commits outpacing the copy under way (a round
        // that began with the log a limit's length shorter): this commit waits for the round.
        if (restarting_ || (inRound_ && frames - roundFrom_ >= Connection::kWalLimitPages)) {
            const quint64 round = rounds_;
            ended_.wait_for(locked, std::chrono::milliseconds(kLimitWaitMs), [&] { return rounds_ != round; });
        }
    }

    bool waiting() {
        const std::lock_guard<std::mutex> locked(mutex_);
        return inRound_ || frames_ >= Connection::kIdleCheckpointPages;
    }

private:
    // The thread: never ends (the keeper lives as long as the program), holds the file only
    // during a round.
    void run() {
        std::unique_lock<std::mutex> locked(mutex_);
        for (;;) {
            if (frames_ < Connection::kIdleCheckpointPages) {
                wake_.wait(locked);
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (now < retryAt_) {
                wake_.wait_until(locked, retryAt_);
                continue;
            }
            const Clock::time_point quiet = lastCommit_ + std::chrono::milliseconds(Connection::kIdleCheckpointMs);
            if (frames_ < Connection::kWalLimitPages / 2 && now < quiet) {
                wake_.wait_until(locked, quiet);
                continue;
            }
            const bool anew = frames_ >= Connection::kWalLimitPages;
            roundFrom_ = frames_;
            frames_ = 0;
            inRound_ = true;
            locked.unlock();
            const Round r = round(anew);
            locked.lock();
            inRound_ = false;
            ++rounds_;
            ended_.notify_all();
            if (!r.done && frames_ == 0 && ++retries_ < kRetries) {
                // Another checkpoint under way, or readers in the way: again a moment later,
                // unless a commit asks sooner.
                frames_ = Connection::kIdleCheckpointPages;
                retryAt_ = Clock::now() + std::chrono::milliseconds(Connection::kIdleCheckpointMs);
            }
        }
    }

    // The log's file is longer than its limit, in pages of `pageSize` bytes.
    bool logFileLong(qint64 pageSize) const {
        struct stat s {};
        return ::stat((file_ + "-wal").constData(), &s) == 0 && s.st_size > qint64(Connection::kWalLimitPages) * (pageSize + 24) + 32;
    }

    static qint64 pageSizeOf(sqlite3* h) {
        qint64 size = 4096;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return size;
    }

    // Copies the log into the file; with `anew`, or when the log's file is long, starts it anew
    // (cut to nothing for a long file), the program's commits waiting meanwhile.
    Round round(bool anew) {
        Round r;
        sqlite3* own = nullptr;
        struct Closer {
            sqlite3*& h;
            ~Closer() { sqlite3_close(h); }
        } closer{own};
        if (sqlite3_open_v2(file_.constData(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            r.done = true;  // the file is gone or cannot be written: nothing to copy
            return r;
        }
        sqlite3_busy_timeout(own, kRestartWaitMs);
        // A first read opens the file's log.
        if (sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) return r;
        int logged = -1, copied = -1;
        if (sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) != SQLITE_OK || logged < 0) return r;
        const bool cut = logFileLong(pageSizeOf(own));
        if (!anew && !cut) {
            r.done = copied == logged;
            return r;
        }
        {
            const std::lock_guard<std::mutex> locked(mutex_);
            restarting_ = true;
        }
        const int rc = sqlite3_wal_checkpoint_v2(own, "main", cut ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART, &logged, &copied);
        {
            const std::lock_guard<std::mutex> locked(mutex_);
            restarting_ = false;
        }
        r.done = rc == SQLITE_OK;
        return r;
    }

    const QByteArray file_;
    std::mutex mutex_;
    std::condition_variable wake_;   // the thread's: a commit came
    std::condition_variable ended_;  // the commits': a round ended
    bool started_ = false;
    int frames_ = 0;                  // the log's length the last commit noted; 0 once taken
    Clock::time_point lastCommit_{};
    Clock::time_point retryAt_{};
    int retries_ = 0;
    quint64 rounds_ = 0;
    int roundFrom_ = 0;               // the log's length when the round under way began
    bool inRound_ = false;
    bool restarting_ = false;
};

// The keepers by file (never destroyed: a connection may commit after the program's static
// objects are gone, and a keeper's thread never ends).
std::mutex keepersLock;
Keeper& keeperOf(const QByteArray& file) {
    static auto* keepers = new QHash<QByteArray, Keeper*>;
    const std::lock_guard<std::mutex> locked(keepersLock);
    Keeper*& k = (*keepers)[file];
    if (!k) k = new Keeper(file);
    return *k;
}

}  // namespace

void committed(const QByteArray& file, int frames) {
    if (file.isEmpty()) return;
    keeperOf(file).committed(frames);
}

bool waiting(const QByteArray& file) { return !file.isEmpty() && keeperOf(file).waiting(); }

}  // namespace logcheckpoints
