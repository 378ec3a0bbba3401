#pragma once
// Outside pages read within bounds, so that no page holds a window, a look-up or the program
// however its markup is made, and no page is refused for another page's parse.
//
// A page is parsed by the page reader (PageTree.h), a process of its own started for that page
// and ended with it: at the reading's deadline (the page is refused with tooSlowText()), when
// the reading is cancelled or dropped, or when it writes back more than a page's text can be.
// The process limits its own processor time and memory; a page it cannot parse within them (one
// that nests too deeply, or whose tree outgrows the memory) reads as not parsed. Nothing of a
// parse outlives its reading.
//
// The bounds of a parse are those of the reading that runs on the thread: readWithin (on a
// worker) and PageReader (for a window's thread) set them, from a limit of kReadLimitMs unless a
// test sets another; a page read outside them has kReadLimitMs and is never cancelled.
//
// The reading function holds copies of what it needs (the page text, settings), never the
// window or anything of the caller's thread.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "exchange/sources/PageTree.h"

namespace html {

constexpr int kReadLimitMs = 5000;

// Why a page was not read: its markup is too complex to be parsed, it was not read within the
// limit, or the page reader could not be started (it is missing from the program's folder, or
// no process could be had).
QString tooDeepText();
QString tooSlowText();
QString readerFailedText();

// A reading ended before its page was read; `why` says so in Chinese (empty when it was
// cancelled).
struct ReadingEnded {
    QString why;
};

// What the page reader takes from `utf8`, within the bounds of the reading on this thread;
// nothing when the page could not be parsed. Throws ReadingEnded when the reading passed its
// deadline or was cancelled, or when the page reader could not be started.
std::optional<QByteArray> takeFrom(const QByteArray& utf8, Take what);

// What a reading gave, or why it gave nothing.
template <typename R>
struct Read {
    std::optional<R> value;
    QString refusal;  // without a value: why, in Chinese (empty when the reading was cancelled)

    explicit operator bool() const { return value.has_value(); }
    const R& operator*() const { return *value; }
    const R* operator->() const { return &*value; }

    template <typename From>
    static Read of(Read<From>&& r) {
        return {r.value ? std::optional<R>(std::any_cast<R>(std::move(*r.value))) : std::nullopt, r.refusal};
    }
};

namespace detail {
struct Bounds {
    std::function<bool()> cancelled;
    std::chrono::steady_clock::time_point deadline;
};
// Runs `read` under `bounds`: its result, or why it ended without one.
Read<std::any> readBounded(const std::function<std::any()>& read, const Bounds& bounds);
}  // namespace detail

// `read` on the calling thread (a worker's), its page parsed within `limitMs` from now;
// `cancelled` is asked every 50 ms while the page reader runs.
template <typename R>
Read<R> readWithin(const std::function<R()>& read, const std::function<bool()>& cancelled = {},
                   int limitMs = kReadLimitMs) {
    return Read<R>::of(detail::readBounded([&read] { return std::any(read()); },
                                           {cancelled, std::chrono::steady_clock::now() +
                                                           std::chrono::milliseconds(limitMs)}));
}

// The asynchronous form for a window's thread: one reading at a time, on a thread of its own,
// its result handed to `done` on the reader's thread, later.
class PageReader : public QObject {
    Q_OBJECT
public:
    explicit PageReader(QObject* parent = nullptr);
    ~PageReader() override;

    // Runs `read` on a thread of its own; `done` follows with its result or why there is none.
    // A reading still running is dropped first.
    template <typename R>
    void read(std::function<R()> read, std::function<void(Read<R>)> done) {
        start([read = std::move(read)] { return std::any(read()); },
              [done = std::move(done)](Read<std::any> result) { done(Read<R>::of(std::move(result))); });
    }
    // Drops the running reading (its page reader is ended); its `done` never follows.
    void cancel();
    bool isReading() const { return done_ != nullptr; }

    // The limit of a reading (kReadLimitMs unless a test sets another).
    void setLimit(int ms) { limitMs_ = ms; }

    struct Run;

private:
    void start(std::function<std::any()> read, std::function<void(Read<std::any>)> done);
    void arrived(const std::shared_ptr<Run>& run);

    std::shared_ptr<Run> running_;
    std::function<void(Read<std::any>)> done_;  // set while a reading runs or its refusal is due
    int limitMs_ = kReadLimitMs;
};

}  // namespace html
