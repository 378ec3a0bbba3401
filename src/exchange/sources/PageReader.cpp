#include "exchange/sources/PageReader.h"

#include <QMetaObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace html {

// One reading, shared by its thread and whoever waits for it.
struct PageReader::Run {
    std::mutex lock;
    std::condition_variable finishedCv;
    bool finished = false;  // the reading thread is done
    bool dropped = false;   // nobody waits any more: the result goes with the thread
    std::any result;
    PageReader* owner = nullptr;  // the asynchronous reader waiting, cleared when it stops waiting
};

namespace {

using Run = PageReader::Run;

std::atomic<int> abandoned{0};

// Starts `read` on a thread of its own; nothing when too many readings given up on still run
// (or no thread can be had).
std::shared_ptr<Run> launch(std::function<std::any()> read, PageReader* owner, std::function<void(std::shared_ptr<Run>)> arrived) {
    if (abandoned.load() >= kMaxAbandoned) return nullptr;
    auto run = std::make_shared<Run>();
    run->owner = owner;
    try {
        std::thread([run, read = std::move(read), arrived = std::move(arrived)] {
            std::any result;
            try {
                result = read();
            } catch (...) {
                result.reset();
            }
            std::lock_guard<std::mutex> l(run->lock);
            run->finished = true;
            if (run->dropped) {
                --abandoned;
                return;
            }
            run->result = std::move(result);
            if (run->owner) arrived(run);
            run->finishedCv.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return run;
}

// The waiter stops waiting; a reading still running counts as given up on until it ends.
void drop(Run& run) {
    std::lock_guard<std::mutex> l(run.lock);
    run.owner = nullptr;
    if (run.dropped) return;
    run.dropped = true;
    if (!run.finished) ++abandoned;
}

}  // namespace

QString tooDeepText() { return QStringLiteral("网页结构太复杂，无法读取，已放弃。"); }

QString tooSlowText() { return QStringLiteral("网页太复杂，%1秒内没有读完，已放弃。").arg(kReadLimitMs / 1000); }

int abandonedReadings() { return abandoned.load(); }

std::any detail::readWaiting(std::function<std::any()> read, const std::function<bool()>& cancelled, int limitMs) {
    const std::shared_ptr<Run> run = launch(std::move(read), nullptr, {});
    if (!run) return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    std::unique_lock<std::mutex> l(run->lock);
    while (!run->finished) {
        if ((cancelled && cancelled()) || std::chrono::steady_clock::now() >= deadline) {
            l.unlock();
            drop(*run);
            return {};
        }
        run->finishedCv.wait_for(l, std::chrono::milliseconds(50));
    }
    return std::move(run->result);
}

PageReader::PageReader(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (running_) drop(*running_);
        running_.reset();
        end({});
    });
}

PageReader::~PageReader() { cancel(); }

void PageReader::start(std::function<std::any()> read, std::function<void(std::any)> done) {
    cancel();
    done_ = std::move(done);
    running_ = launch(std::move(read), this, [](const std::shared_ptr<Run>& run) {
        // On the reading thread, under the run's lock: the owner is still waiting.
        PageReader* owner = run->owner;
        QMetaObject::invokeMethod(owner, [owner, run] { owner->arrived(run); }, Qt::QueuedConnection);
    });
    // Refused at once when no reading could start.
    timer_.start(running_ ? limitMs_ : 0);
}

void PageReader::cancel() {
    timer_.stop();
    if (running_) drop(*running_);
    running_.reset();
    done_ = nullptr;
}

void PageReader::arrived(const std::shared_ptr<Run>& run) {
    if (run != running_) return;
    timer_.stop();
    running_.reset();
    end(std::move(run->result));
}

void PageReader::end(std::any result) {
    if (!done_) return;
    const std::function<void(std::any)> done = std::move(done_);
    done_ = nullptr;
    done(std::move(result));
}

}  // namespace html
