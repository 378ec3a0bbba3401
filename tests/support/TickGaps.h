#pragma once
// A timer on the test's thread that notes the longest gap between its ticks. A window whose
// event loop keeps turning shows short gaps however long a wait lasts and however busy the
// machine is (a count of ticks over a wait falls on a loaded machine); a window held by a
// blocking call shows the time it was held.
//
// A gap is counted without the time the thread stood ready to run while the machine gave the
// processor to others (the kernel's run-queue delay of the thread, /proc/thread-self/schedstat):
// on a machine of ten busy processes per core a turning loop waits whole seconds for a processor,
// and that wait is the machine's, not the window's. The time the thread ran, or slept in a
// blocking call, is counted whole: a window held by its own work or by a wait is held however
// busy the machine is. Where the kernel keeps no such figure, gaps are counted whole.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdio>

class TickGaps {
public:
    // The gap a test allows: a second, which only a real freeze passes; the waits the tests watch
    // last longer (time-outs of two seconds and more), so that a window held through one shows a
    // gap well past it.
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
        lastQueuedNs_ = queuedNs();
        longest_ = 0;
        ticks_ = 0;
    }

    // The longest gap in ms, the one up to now included (asked on the thread of the ticks).
    qint64 longest() const { return qMax(longest_, gap(clock_.elapsed(), queuedNs())); }
    int ticks() const { return ticks_; }

    // The time in ns this thread has stood ready to run without a processor, -1 when the kernel
    // does not say.
    static qint64 queuedNs() {
        FILE* f = std::fopen("/proc/thread-self/schedstat", "r");
        if (!f) return -1;
        unsigned long long ran = 0, queued = 0;
        const bool read = std::fscanf(f, "%llu %llu", &ran, &queued) == 2;
        std::fclose(f);
        return read ? qint64(queued) : -1;
    }

private:
    qint64 gap(qint64 now, qint64 queued) const {
        const qint64 whole = now - last_;
        if (queued < 0 || lastQueuedNs_ < 0) return whole;
        return qMax<qint64>(0, whole - (queued - lastQueuedNs_) / 1000000);
    }

    void tick() {
        const qint64 now = clock_.elapsed();
        const qint64 queued = queuedNs();
        longest_ = qMax(longest_, gap(now, queued));
        last_ = now;
        lastQueuedNs_ = queued;
        ++ticks_;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastQueuedNs_ = -1;
    qint64 longest_ = 0;
    int ticks_ = 0;
};
