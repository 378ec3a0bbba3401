#pragma once
// What every benchmark shares: the table of figures (each beside its floor, measured in the
// same repetition, with min/median/max), the statements a step ran and their replay alone in
// the engine, the wait for a widget's paint up to the drawn frame, and the machine's load.
//
// A painted figure ends when the frame is drawn, not when the paint event reaches the widget:
// the paint only fills Qt's backing store, which is then handed to the window system, and an
// X server draws it afterwards. Under the xcb platform each painted figure (and the paint of
// its floor) therefore ends with a round trip to the X server after the frame was handed over
// (frameDrawn()); the offscreen platform has no server and its figures end with the paint.

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QVector>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

class Connection;
class ListGrid;
namespace benchmark {
class State;
}
class QWidget;
struct sqlite3;

namespace benchkit {

// One row of the results table: what the librarian waits for, with its target.
// Each repetition adds a value and, when the figure has one, its floor.
struct Figure {
    QString name;
    QString unit = QStringLiteral("ms");
    QString target;      // e.g. "≤ 50 ms" (empty: no target)
    QString floorIs;     // what the floor is: "the same SQL alone", "bare committed update", ...
    double targetValue = 0;  // met when the median is at most this (0: not judged)
    bool higherIsBetter = false;
    std::vector<double> values, floors;
    std::vector<double> cpu, floorCpu;  // processor time of this thread, where wall time is noisy
    bool painted = false;  // timed until a paint: the table names the platform that painted it
};
// The figure of this name, made on first use (rows print in that order).
Figure& figure(const QString& name);
// Prints the table (Markdown) with the load average at the start and end of the run and, for
// painted figures, the platform that painted them (offscreen paints less than an X server);
// nothing when no figure was made.
void printTable();
// The platform windows are painted on: "offscreen", "xcb", ... (empty without a GUI).
QString platform();
// Where painted figures end, as printed beside each: "drawn frame, X server round trip" under
// xcb, "paint, no X server" elsewhere.
QString paintEnd();

// Waits until the X server has drawn what Qt sent it: flushes Qt's connection and waits for the
// reply to a request (the server answers only after every request before it). Under any other
// platform it returns at once.
void frameDrawn();
// For an event filter that ends a figure at the drawn frame: when `e` makes a window paint
// and hand its frame over (a top-level widget's update request, a native window's expose), it
// is handled here at once and true returned (the filter returns true: handled); the filter
// then calls frameDrawn() when the widget it watches painted meanwhile. False for any other
// event, and for one that arrives while such an event is being handled.
bool handlePaintRequest(QObject* o, QEvent* e);

// Milliseconds of processor time this thread used so far.
double cpuMs();
// The 1-, 5- and 15-minute load average ("3.1 2.9 2.5").
QString loadAverage();

// A load made on purpose while it lives: `n` shells that only spin, each ended (by its id) at
// the destruction.
class BusyLoops {
public:
    explicit BusyLoops(int n);
    ~BusyLoops();
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

private:
    std::vector<int> pids_;
};
double median(std::vector<double> v);
double minOf(const std::vector<double>& v);
double maxOf(const std::vector<double>& v);
double percentile(std::vector<double> v, double p);

// The SQLite handle of an open connection.
sqlite3* handleOf(const Connection& c);

// The statements an SQLite connection runs while this object lives, with their bound values
// written in (sqlite3_expanded_sql), in the order they began; trigger bodies are left out.
// With `also`, the statements of that connection too (a data set's read connection), in the
// one order they began.
class Capture {
public:
    explicit Capture(const Connection& c, const Connection* also = nullptr);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const QStringList& statements() const { return statements_; }
    static int onTrace(unsigned type, void* self, void* p, void* x);

private:
    QVector<sqlite3*> dbs_;
    QStringList statements_;
};

// A connection of its own to the same file, with the program's page cache, that replays
// statements in the engine alone: each prepared, stepped to its end and finalised, nothing
// converted for a caller.
class Engine {
public:
    explicit Engine(const QString& path);
    ~Engine();
    // Milliseconds the statements took together; with `lastRows` >= 0 the last statement is
    // stepped to that many rows only (a result read in steps: the rows its first step read).
    double run(const QStringList& statements, int lastRows = -1);

private:
    sqlite3* db_ = nullptr;
};

// Runs `step` and waits until `widget` has painted after it and its frame is drawn (the events
// it posted are handled; a widget the step left clean is painted once on purpose).
void stepPainted(QWidget* widget, const std::function<void()>& step);

// Watches a widget from its construction on: whether it painted, and when the frame of its
// first paint was drawn.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w);
    ~PaintWatch() override;
    bool painted() const { return firstMs_ >= 0; }
    // Milliseconds from the construction to the drawn frame of the first paint (-1: no paint
    // yet). A frame not yet waited for at its paint request is waited for here.
    double drawnMs();
    double sinceStartMs() const;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QWidget* w_;
    QElapsedTimer clock_;
    double firstMs_ = -1, drawnMs_ = -1;
};

// Waits (handling events, at most `timeoutMs`) until `watch` has seen its widget paint.
void waitPainted(const PaintWatch& watch, int timeoutMs = 10000);

// The first paint of any widget `which` accepts, watched over the whole application from
// its construction on (for a window that does not exist yet when the step starts), to its
// drawn frame.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<bool(QWidget*)> which);
    ~FirstPaint() override;
    // Waits (handling events, at most `timeoutMs`) for the paint; milliseconds from the
    // construction to its drawn frame (-1: none).
    double wait(int timeoutMs = 10000);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::function<bool(QWidget*)> which_;
    QElapsedTimer clock_;
    double firstMs_ = -1, drawnMs_ = -1;
};

// The floor of a new list window: a new bare top-level window of `size` holding a table,
// whose rows `read` gives (its statements run inside the time); milliseconds from its
// construction until the table has painted them. The window is deleted afterwards.
double bareWindowOpened(const QSize& size, const QStringList& titles, const std::function<QVector<QStringList>()>& read);

// A bare Qt table of `rows` x `columns` texts at `width` x `height` that only paints: the
// floor of a painted list step.
class BarePaint {
public:
    BarePaint(int width, int height);
    ~BarePaint();
    // Fills it with these texts (untimed) and returns the milliseconds of one paint, to its
    // drawn frame.
    double paint(const QStringList& titles, const QVector<QStringList>& rows);

private:
    struct Impl;
    Impl* d_;
};

// The floor of a painted step of a list: the page `grid` shows, painted by a bare table of
// the viewport's size (made on first use).
double barePaintOf(ListGrid* grid);

// One painted step per repetition of `state`: `prepare` (untimed) sets the window up; the step
// runs once with its statements captured (untimed), then again timed until `grid` has painted
// and its frame is drawn.
// The figure gets the time; its floor is the statements replayed by `engine` plus the bare paint.
// A step whose last statement is read in steps names, with `lastRows`, the rows it read before
// the paint: the floor steps that statement so far only; `reader`, the connection it reads on.
void paintedStep(benchmark::State& state, Figure& fig, const Connection& c, Engine& engine, ListGrid* grid,
                 const std::function<void()>& prepare, const std::function<void()>& step,
                 const std::function<int()>& lastRows = {}, const Connection* reader = nullptr);

// A run of this program in a fresh process with `args`; returns its standard output.
QByteArray runSelf(const QStringList& args);

// What a benchmark's main() adds to the sequence every benchmark on the program's windows runs
// (runMain).
struct Program {
    // With the application made, before Google Benchmark reads the arguments: a run of another
    // kind (a probe in a fresh process, see runSelf) returns its exit code, -1 goes on to the
    // benchmarks.
    std::function<int(const QStringList& args)> probe = {};
    // Before any timing: the library made or upgraded.
    std::function<void()> open = {};
    // The benchmarks run on the large library (BigLibrary.h): its size and file are printed
    // after `open` (biglibrary::describe()).
    bool onBigLibrary = false;
    // After the table: the windows the benchmarks kept, deleted while the data module lives
    // (a worker of theirs stops before its connection goes away).
    std::function<void()> close = {};
};

// The main() of a benchmark on the program's windows: Qt's offscreen platform unless
// QT_QPA_PLATFORM names another, the application, Google Benchmark's options, `program.open`
// (and the library's size), the benchmarks, the table of figures, `program.close`, and the data module (dm) deleted.
// Returns main()'s exit code.
int runMain(int argc, char** argv, const Program& program = {});

}  // namespace benchkit

// A benchmark timed by hand, once per repetition, `n` repetitions reported as their median with
// their min and max.
#define BENCHKIT_REPEATED(b, n)                                                                                  \
    BENCHMARK(b)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(n)                \
        ->ComputeStatistics("min", benchkit::minOf)->ComputeStatistics("max", benchkit::maxOf)->ReportAggregatesOnly(true)
