#include "core/LogCheckpoints.h"

#include <sqlite3.h>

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

// Before the log is started anew, copies follow each other while each leaves more than this many
// pages committed meanwhile, kPasses at most.
constexpr int kLittleLeft = 256;
constexpr int kPasses = 8;

// The file's log and the thread that copies it.
class Keeper {
public:
    explicit Keeper(QByteArray file) : file_(std::move(file)) {}

    void committed(int frames) {
        const std::lock_guard<std::mutex> locked(mutex_);
        frames_ = noted_ = frames;
        lastCommit_ = Clock::now();
        retries_ = 0;
        if (frames < Connection::kIdleCheckpointPages) return;
        if (!started_) {
            std::thread([this] { run(); }).detach();
            started_ = true;
        }
        wake_.notify_all();
    }

    void beforeWrite() {
        std::unique_lock<std::mutex> locked(mutex_);
        if (holding_) ended_.wait_for(locked, std::chrono::milliseconds(kLimitWaitMs), [this] { return !holding_; });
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
            frames_ = 0;
            inRound_ = true;
            locked.unlock();
            const bool done = round(anew);
            locked.lock();
            inRound_ = false;
            if (!done && frames_ == 0 && ++retries_ < kRetries) {
                // Another checkpoint under way, readers in the way, or commits while the log was to
                // be started anew: again a moment later, unless a commit asks sooner.
                frames_ = std::max(noted_, Connection::kIdleCheckpointPages);
                retryAt_ = Clock::now() + std::chrono::milliseconds(Connection::kIdleCheckpointMs);
            }
        }
    }

    void hold(bool on) {
        const std::lock_guard<std::mutex> locked(mutex_);
        holding_ = on;
        if (!on) ended_.notify_all();
    }

    // Copies the log into the file, and with `anew` starts it anew while the program's
    // transactions wait to begin; true when done.
    bool round(bool anew) {
        sqlite3* own = nullptr;
        struct Closer {
            sqlite3*& h;
            ~Closer() { sqlite3_close(h); }
        } closer{own};
        // The file gone or not to be written: nothing to copy.
        if (sqlite3_open_v2(file_.constData(), &own, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return true;
        sqlite3_busy_timeout(own, kRestartWaitMs);
        // A first read opens the file's log.
        if (sqlite3_exec(own, "PRAGMA schema_version", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        int logged = -1, copied = -1;
        // The pages committed so far copied; true when none is left (none a reader still needs).
        const auto copy = [&] {
            return sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &logged, &copied) == SQLITE_OK && logged >= 0 &&
                   copied == logged;
        };
        if (!copy()) return false;
        if (!anew) return true;
        // What was committed during that copy copied too, again while each copy leaves much
        // behind; a log a commit started anew meanwhile needs nothing more.
        for (int length = logged, passes = 0; logged - length > kLittleLeft || passes == 0; ++passes) {
            length = logged;
            if (passes == kPasses || !copy()) return false;
            if (logged < length) return true;
        }
        // The little committed during the last copy copied with the program's transactions held
        // at their begin, and then nothing more (a copy that finds nothing to do writes and
        // flushes nothing): the log is started anew, the write lock held for no copy and no flush.
        hold(true);
        int rc = SQLITE_BUSY;
        if (copy()) {
            const int length = logged;
            if (copy() && logged == length) rc = sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
        }
        hold(false);
        return rc == SQLITE_OK;
    }

    const QByteArray file_;
    std::mutex mutex_;
    std::condition_variable wake_;   // the thread's: a commit came
    std::condition_variable ended_;  // the transactions': the hold ended
    bool started_ = false;
    int frames_ = 0;                  // the log's length the last commit noted; 0 once taken
    int noted_ = 0;                   // the same, kept
    Clock::time_point lastCommit_{};
    Clock::time_point retryAt_{};
    int retries_ = 0;
    bool inRound_ = false;
    bool holding_ = false;            // the program's transactions wait to begin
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

void beforeWrite(const QByteArray& file) {
    if (!file.isEmpty()) keeperOf(file).beforeWrite();
}

bool waiting(const QByteArray& file) { return !file.isEmpty() && keeperOf(file).waiting(); }

}  // namespace logcheckpoints
