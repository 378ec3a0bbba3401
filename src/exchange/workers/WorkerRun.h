#pragma once
// A long run of the exchange windows (an import, with the counting before it) done on a thread
// of its own with a connection of its own, while the calling thread's event loop goes on: the
// window stays painted, its timers fire, the progress window moves.
//
//     marcimport::Outcome o = workerrun::run<marcimport::Outcome>(
//         c, [&](const Connection& own, const workerrun::Progress& p) { return marcimport::import(own, ..., p); },
//         [&](int done, int total) { bar(done, total); });
//
// The work gets the connection opened on the worker (on the database `c` is open on) and a
// progress function it may call as often as it likes; the reports reach `progress` on the
// calling thread, the latest one only when they come faster than that thread takes them. What
// the work announces on its connection (core/Changes.h) is announced on `c` before run()
// returns, so the lists of the program follow. The work touches no widget and nothing of the
// calling thread but what it was given; the caller leaves what it handed over alone until
// run() has returned. An exception the work throws (or the opening of its connection throws)
// is thrown again by run() on the calling thread.

#include <QEventLoop>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "core/Db.h"

namespace workerrun {

using Progress = std::function<void(int done, int total)>;

// The librarian's stop of a run. The calling thread asks its question between asking() and
// answer(); the work asks requested() as it goes, which waits while the question is open, so
// that the work neither ends nor keeps what it did behind a question not yet answered.
class Stop {
public:
    // On the worker: true once the stop was confirmed. Cheap while no question is open.
    bool requested() const;
    // requested() as a function to hand to the work.
    std::function<bool()> asker() const {
        return [this] { return requested(); };
    }
    // On the calling thread: the question opens; false when one is open already or the run
    // was stopped (nothing is to be asked then).
    bool asking();
    // The question's answer: true stops the run, false lets it go on.
    void answer(bool stop);
    bool confirmed() const { return state_.load() == kStopped; }

private:
    static constexpr int kRunning = 0;
    static constexpr int kAsking = 1;
    static constexpr int kStopped = 2;
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::atomic<int> state_{kRunning};
};

// The run without a result. `flags` are those of the calling thread's event loop meanwhile.
void runVoid(const Connection& c, const std::function<void(const Connection&, const Progress&)>& work, const Progress& progress,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

template <class Result>
Result run(const Connection& c, const std::function<Result(const Connection&, const Progress&)>& work, const Progress& progress,
           QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
    std::optional<Result> result;
    runVoid(c, [&](const Connection& own, const Progress& p) { result.emplace(work(own, p)); }, progress, flags);
    return std::move(*result);
}

// A run without the database (reading a file): the work gets its progress function only.
void runVoid(const std::function<void(const Progress&)>& work, const Progress& progress,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

template <class Result>
Result run(const std::function<Result(const Progress&)>& work, const Progress& progress,
           QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents) {
    std::optional<Result> result;
    runVoid([&](const Progress& p) { result.emplace(work(p)); }, progress, flags);
    return std::move(*result);
}

}  // namespace workerrun
