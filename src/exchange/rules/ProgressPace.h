#pragma once
// Progress of a long run reported at a pace a window can paint: at most every few tens of
// milliseconds while the run goes on, and once at its end with the last figures.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

class ProgressPace {
public:
    using Report = std::function<void(int done, int total)>;

    // `done` and `total` are what end() reports when no step came.
    explicit ProgressPace(const Report& report, int done = 0, int total = 0) : report_(report), done_(done), total_(total) {
        clock_.start();
    }
    void step(int done, int total) {
        done_ = done;
        total_ = total;
        if (!report_ || clock_.elapsed() < 40) return;
        report_(done, total);
        clock_.restart();
    }
    void end() {
        if (report_) report_(done_, std::max(done_, total_));
    }

private:
    const Report& report_;
    QElapsedTimer clock_;
    int done_;
    int total_;
};
