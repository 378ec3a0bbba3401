#pragma once
// A timer on the test's thread that notes the longest gap between its ticks. A window whose
// event loop keeps turning shows short gaps however long a wait lasts and however busy the
// machine is (a count of ticks over a wait falls on a loaded machine); a window held by a
// blocking call shows the time it was held.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class TickGaps {
public:
    // The gap a test allows: a second, which only a real freeze passes (a machine running four
    // busy processes per core stretches a turning event loop's gaps to half a second); the waits
    // the tests watch last longer (time-outs of two seconds and more), so that a window held
    // through one shows a gap well past it.
    static constexpr qint64 kLongestMs = 1000;

    explicit TickGaps(int intervalMs = 20) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        restart();
        timer_.start(intervalMs);
    }

    // Forgets the gaps so far (what came before the wait that is measured).
    void restart() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        ticks_ = 0;
    }

    // The longest gap in ms, the one up to now included.
    qint64 longest() const { return qMax(longest_, clock_.elapsed() - last_); }
    int ticks() const { return ticks_; }

private:
    void tick() {
        const qint64 now = clock_.elapsed();
        longest_ = qMax(longest_, now - last_);
        last_ = now;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    int ticks_ = 0;
};
