#pragma once
// A long run (an import with the counting before it, the reading of a file, a typed statement)
// done on a thread of its own with a connection of its own, while the calling thread's event
// loop goes on: the window stays painted, its timers fire, the progress moves, a key or a click
// is taken at once.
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
#include <functional>
#include <optional>

#include "core/Db.h"

namespace workerrun {

using Progress = std::function<void(int done, int total)>;

// The run without a result. `flags` are those of the calling thread's event loop meanwhile;
// `use` is what the worker's connection to an embedded database is opened for (an import
// writes in bulk; a typed statement runs as the windows' statements do).
void runVoid(const Connection& c, const std::function<void(const Connection&, const Progress&)>& work, const Progress& progress,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, Connection::Use use = Connection::Use::Bulk);

template <class Result>
Result run(const Connection& c, const std::function<Result(const Connection&, const Progress&)>& work, const Progress& progress,
           QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, Connection::Use use = Connection::Use::Bulk) {
    std::optional<Result> result;
    runVoid(c, [&](const Connection& own, const Progress& p) { result.emplace(work(own, p)); }, progress, flags, use);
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
