/*
 * Runs one look-up request at a time and ends each one exactly once. start bumps the request
 * number, arms the time-out and queues begin; deliver and report pass results on only while
 * running, and finish or end close the request, stop the timer and bump the number again, so
 * callbacks from an earlier request no longer match. ThreadedFetcher runs the job on a detached
 * thread that shares a Run with the fetcher; Run queues records, texts and the outcome back,
 * tagged with the request number. halt and the destructor stop the Run, which drops whatever the
 * worker still sends.
 */
#include "exchange/sources/Fetcher.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <atomic>
#include <exception>
#include <thread>

namespace lookup {

Fetcher::Fetcher(QObject* parent) : QObject(parent) {
    // The types are registered so that Records and Outcome can travel through queued signals.
    qRegisterMetaType<lookup::Records>();
    qRegisterMetaType<lookup::Outcome>();
    timer_.setSingleShot(true);
    // A time-out passes stop=true so halt() stops the source's transfers; the count delivered so
    // far is kept.
    connect(&timer_, &QTimer::timeout, this,
            [this] { end({Outcome::Status::TimedOut, timeoutMessage(), delivered_}, true); });
}

Fetcher::~Fetcher() = default;

void Fetcher::start(const Request& r) {
    // The earlier request gets its Cancelled done before the new one starts.
    if (running_) cancel();
    running_ = true;
    delivered_ = 0;
    const quint64 number = ++requestNumber_;
    timer_.start(timeoutMs_);
    // Begin from the event loop, so that no answer comes inside start().
    QMetaObject::invokeMethod(
        this,
        [this, r, number] {
            // A cancel, time-out or newer start before the event loop runs leaves this queued call
            // stale, so it does nothing.
            if (!running_ || number != requestNumber_) return;
            if (!canFetch(r.kind)) {
                finish({Outcome::Status::Failed, QStringLiteral("该来源不提供这种检索！")});
                return;
            }
            begin(r);
        },
        Qt::QueuedConnection);
}

void Fetcher::cancel() {
    if (running_) end({Outcome::Status::Cancelled, QString(), delivered_}, true);
}

QString Fetcher::timeoutMessage() const { return QStringLiteral("连接服务器超时，请检查网络，或者选用其他服务器！"); }

void Fetcher::deliver(const Records& records) {
    if (!running_ || records.isEmpty()) return;
    delivered_ += records.size();
    emit found(records);
}

void Fetcher::report(const QString& text) {
    if (running_) emit status(text);
}

void Fetcher::finish(Outcome o) {
    if (!running_) return;
    // A source that ends with Found but delivered nothing, such as a cover page with no picture,
    // reports NotFound.
    if (o.status == Outcome::Status::Found && delivered_ == 0) o.status = Outcome::Status::NotFound;
    o.records = delivered_;
    end(std::move(o), false);
}

void Fetcher::end(Outcome o, bool stop) {
    if (!running_) return;
    running_ = false;
    // Bumping the number makes posts queued for the ended request compare unequal and drop.
    ++requestNumber_;
    timer_.stop();
    // Only a time-out or cancel halts the source; with finish, the source has ended by itself.
    if (stop) halt();
    emit done(o);
}

// ---- Worker threads ------------------------------------------------------------------

// One request's worker: shared by the fetcher and its thread, so either may go first.
struct ThreadedFetcher::Run final : WorkerContext {
    std::atomic<bool> stopped{false};
    QMutex lock;
    // Guarded by the lock so that post and stop never run at once: after stop, no new post is
    // queued.
    QPointer<ThreadedFetcher> fetcher;  // cleared (under the lock) when the request ends
    quint64 number = 0;

    bool cancelled() const override { return stopped.load(); }

    // Queues `f` to the fetcher's thread while the request still runs there.
    void post(std::function<void(ThreadedFetcher&)> f) {
        QMutexLocker l(&lock);
        ThreadedFetcher* target = fetcher.data();
        if (!target || stopped) return;
        const quint64 n = number;
        QMetaObject::invokeMethod(
            target,
            [target, n, f = std::move(f)] {
                // This runs on the fetcher's thread and checks again, since the request may have
                // ended after the post was queued.
                if (target->isRunning() && target->requestNumber() == n) f(*target);
            },
            Qt::QueuedConnection);
    }
    void status(const QString& text) override {
        post([text](ThreadedFetcher& t) { t.report(text); });
    }
    void found(const Records& records) override {
        post([records](ThreadedFetcher& t) { t.deliver(records); });
    }
    void stop() {
        QMutexLocker l(&lock);
        stopped = true;
        fetcher.clear();
    }
};

ThreadedFetcher::~ThreadedFetcher() {
    if (run_) run_->stop();
}

QString ThreadedFetcher::failureMessage() const { return QStringLiteral("检索失败，请检查网络，或者选用其他服务器！"); }

void ThreadedFetcher::begin(const Request& r) {
    Job work;
    // An exception from job() itself ends the request as Failed, the same as an empty job.
    try {
        work = job(r);
    } catch (...) {
    }
    if (!work) {
        finish({Outcome::Status::Failed, failureMessage()});
        return;
    }
    auto run = std::make_shared<Run>();
    run->fetcher = this;
    run->number = requestNumber();
    run_ = run;
    const QString failure = failureMessage();
    // The thread holds the shared Run, so the Run lives until the worker returns, even when the
    // fetcher is deleted first.
    std::thread([run, work = std::move(work), failure] {
        Outcome o;
        try {
            o = work(*run);
        } catch (const std::exception&) {
            o = {Outcome::Status::Failed, failure};
        } catch (...) {
            o = {Outcome::Status::Failed, failure};
        }
        // The outcome goes back like records do, and is dropped when the request has already
        // ended.
        run->post([o](ThreadedFetcher& t) { t.finish(o); });
    }).detach();
}

void ThreadedFetcher::halt() {
    if (run_) run_->stop();
    run_.reset();
}

// ---- Sources -------------------------------------------------------------------------

void FetchManager::add(Source s, Factory f) { factories_[s] = std::move(f); }

bool FetchManager::has(Source s) const { return factories_.count(s) > 0; }

std::unique_ptr<Fetcher> FetchManager::make(Source s) const {
    const auto it = factories_.find(s);
    // An unknown source or an empty factory gives nullptr.
    if (it == factories_.end() || !it->second) return nullptr;
    return it->second();
}

}  // namespace lookup
