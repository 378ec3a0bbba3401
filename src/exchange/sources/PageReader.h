#pragma once
// Outside pages read (parsed with gumbo, and whatever is taken from the tree) on a thread of
// their own and within a time bound, so that no page holds a window or a look-up however its
// markup is made.
//
// HtmlParse.h refuses the pages it can tell are too deep before parsing them; what is left may
// still be slow (gumbo's work grows with the nesting times the tags). A page not read within
// kReadLimitMs is refused (tooSlowText). gumbo cannot be stopped, so its thread is left to end
// on its own and its result is dropped; it holds no more memory than the parse of one page of
// its source's cap. At most kMaxAbandoned such readings run at a time: while that many are
// still running, a new page is refused at once.
//
// The reading function runs on the reading thread: it holds copies of what it needs (the page
// text, settings), never the window or anything of the caller's thread.

#include <QObject>
#include <QString>
#include <QTimer>
#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace html {

constexpr int kReadLimitMs = 5000;
constexpr int kMaxAbandoned = 2;

// Why a page was not read: its markup nests too deeply to be parsed, or it was not read within
// the limit.
QString tooDeepText();
QString tooSlowText();

// The readings given up on that still run.
int abandonedReadings();

namespace detail {
std::any readWaiting(std::function<std::any()> read, const std::function<bool()>& cancelled, int limitMs);
}

// `read` on a thread of its own while the calling thread (a worker's) waits, asking `cancelled`
// every 50 ms; nothing when it was not done within `limitMs`, was cancelled or threw.
template <typename R>
std::optional<R> readWithin(std::function<R()> read, const std::function<bool()>& cancelled = {},
                            int limitMs = kReadLimitMs) {
    std::any r = detail::readWaiting([read = std::move(read)] { return std::any(read()); }, cancelled, limitMs);
    if (!r.has_value()) return std::nullopt;
    return std::any_cast<R>(std::move(r));
}

// The asynchronous form for a window's thread: one reading at a time, its result handed to
// `done` on the reader's thread, later.
class PageReader : public QObject {
    Q_OBJECT
public:
    explicit PageReader(QObject* parent = nullptr);
    ~PageReader() override;

    // Runs `read` on a thread of its own; `done` follows with its result, or with nothing when
    // it was refused (not done within the limit, too many readings abandoned, or it threw). A
    // reading still running is dropped first.
    template <typename R>
    void read(std::function<R()> read, std::function<void(std::optional<R>)> done) {
        start([read = std::move(read)] { return std::any(read()); },
              [done = std::move(done)](std::any result) {
                  done(result.has_value() ? std::optional<R>(std::any_cast<R>(std::move(result))) : std::nullopt);
              });
    }
    // Drops the running reading; its `done` never follows.
    void cancel();
    bool isReading() const { return done_ != nullptr; }

    // The limit of a reading (kReadLimitMs unless a test sets another).
    void setLimit(int ms) { limitMs_ = ms; }

    struct Run;

private:
    void start(std::function<std::any()> read, std::function<void(std::any)> done);
    void arrived(const std::shared_ptr<Run>& run);
    void end(std::any result);

    std::shared_ptr<Run> running_;
    std::function<void(std::any)> done_;  // set while a reading runs or its refusal is due
    QTimer timer_;
    int limitMs_ = kReadLimitMs;
};

}  // namespace html
