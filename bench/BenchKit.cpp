/*
 * Helpers shared by the benchmarks on the program's windows: they keep the table of figures and
 * print it, time statements replayed on a separate SQLite connection, time paints up to the drawn
 * frame, and run the whole benchmark program. A step is run once with its statements recorded by
 * Capture, then run again and timed through stepPainted and PaintWatch. The recorded statements
 * are then replayed by Engine and a bare table is painted by BarePaint, and their sum becomes the
 * floor. Figures live in one process-wide deque that printTable reads after Google Benchmark
 * finishes, and runMain sets that order.
 */
#include "BenchKit.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QProcess>
#include <QSqlDriver>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "BigLibrary.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/storage/TextSearchStore.h"
#include "shell/ListGrid.h"
#include "shell/dmdal.h"

namespace benchkit {

namespace {

// A deque, so the references figure() hands out stay valid as later figures are pushed back.
std::deque<Figure>& figures() {
    static std::deque<Figure> f;
    return f;
}

// Filled on its first call. figure() calls it, so the start load is read when the first figure is
// made, before any timing.
QString& startLoad() {
    static QString s = loadAverage();
    return s;
}

QString number(double v, const QString& unit) {
    if (unit == QStringLiteral("ms")) return QString::number(v, 'f', v < 10 ? 2 : v < 100 ? 1 : 0);
    return QString::number(v, 'f', v < 10 ? 2 : 0);
}

// "median (min–max)". For {3, 12, 5} ms it gives "5.00 (3.00–12.0)".
QString spread(const std::vector<double>& v, const QString& unit) {
    if (v.empty()) return QStringLiteral("—");
    return QStringLiteral("%1 (%2–%3)")
        .arg(number(median(v), unit), number(*std::min_element(v.begin(), v.end()), unit),
             number(*std::max_element(v.begin(), v.end()), unit));
}

}  // namespace

// A linear search by name. A new name is appended, so rows print in the order of first use.
Figure& figure(const QString& name) {
    startLoad();
    for (Figure& f : figures())
        if (f.name == name) return f;
    Figure made;
    made.name = name;
    figures().push_back(made);
    return figures().back();
}

QString platform() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::platformName() : QString();
}

namespace {

// Null without a GUI application or without an X11 native interface, such as under the offscreen
// platform. Everything that waits on the X server relies on this returning null.
xcb_connection_t* xConnection() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

QString paintEnd() {
    return xConnection() ? QStringLiteral("drawn frame, X server round trip") : QStringLiteral("paint, no X server");
}

void frameDrawn() {
    xcb_connection_t* c = xConnection();
    if (!c) return;
    xcb_flush(c);
    // The focus request is cheap. Its reply arrives only after the server has handled every
    // earlier request, and the reply, even a null one, is freed unread.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The static flag guards against re-entry. An event of this kind that arrives while o->event(e)
// runs returns false and is delivered the normal way. Returning true makes the caller's filter
// swallow the event, so Qt does not deliver it a second time.
bool handlePaintRequest(QObject* o, QEvent* e) {
    static bool handling = false;
    const bool request = (e->type() == QEvent::UpdateRequest && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) ||
                         (e->type() == QEvent::Expose && o->isWindowType());
    // Covers a top-level widget's update request, or an expose on a native window.
    if (!request || handling) return false;
    handling = true;
    o->event(e);  // the widgets painted and the frame handed to the window system
    handling = false;
    return true;
}

void printTable() {
    // The cpu column pairs the figure's median processor time with its floor's, "figure / floor".
    if (figures().empty()) return;  // a benchmark that reports through Google Benchmark alone
    std::printf("\n%s, load average at start %s, at end %s; median (min–max) of %s\n",
                qPrintable(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"))), qPrintable(startLoad()),
                qPrintable(loadAverage()), "each repetition");
    // The offscreen platform paints into memory and skips what an X server does; its painted
    // figures are lower than a librarian's screen gives.
    const QString paintedOn = platform() == QStringLiteral("offscreen")
                                  ? QStringLiteral("offscreen platform, no X server: each ends with the paint")
                                  : QStringLiteral("platform %1, DISPLAY %2; each ends at %3")
                                        .arg(platform(), qEnvironmentVariable("DISPLAY"),
                                             xConnection() ? QStringLiteral("the drawn frame (a round trip to the X server after the paint)")
                                                           : QStringLiteral("the paint"));
    std::printf("Painted figures: %s\n\n", qPrintable(paintedOn));
    std::printf("| what the librarian waits for | figure | floor in the same run | floor is | target | met | processor time: figure / floor |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const Figure& f : figures()) {
        QString met;
        // The verdict is judged only when a target value is set and values exist. For example,
        // with targetValue 50 a median of 48 ms gives "yes", unless higherIsBetter is set.
        if (f.targetValue > 0 && !f.values.empty()) {
            const double m = median(f.values);
            met = (f.higherIsBetter ? m >= f.targetValue : m <= f.targetValue) ? QStringLiteral("yes") : QStringLiteral("no");
        }
        QString cpu = QStringLiteral("—");
        if (!f.cpu.empty())
            cpu = QStringLiteral("%1 / %2 ms").arg(number(median(f.cpu), QStringLiteral("ms")),
                                                  f.floorCpu.empty() ? QStringLiteral("—") : number(median(f.floorCpu), QStringLiteral("ms")));
        // Painted rows carry the platform and where the timing ended, because offscreen and xcb
        // figures differ.
        const QString name = f.painted ? QStringLiteral("%1 [%2; %3]").arg(f.name, platform(), paintEnd()) : f.name;
        std::printf("| %s | %s %s | %s | %s | %s | %s | %s |\n", qPrintable(name), qPrintable(spread(f.values, f.unit)),
                    qPrintable(f.unit), qPrintable(f.floors.empty() ? QStringLiteral("—") : spread(f.floors, f.unit) + QLatin1Char(' ') + f.unit),
                    qPrintable(f.floorIs.isEmpty() ? QStringLiteral("—") : f.floorIs), qPrintable(f.target.isEmpty() ? QStringLiteral("—") : f.target),
                    qPrintable(met.isEmpty() ? QStringLiteral("—") : met), qPrintable(cpu));
    }
    std::fflush(stdout);
}

// Processor time of the calling thread only. For example, tv_sec 2 and tv_nsec 500000000 give 2500
// ms.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The first three space-separated fields of /proc/loadavg, or "?" when it cannot be read.
QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

BusyLoops::BusyLoops(int n) {
    // Spawned, not forked: a forked copy of this process would share its memory until it ends,
    // and every first write of the benchmark to a page of it would be a copy.
    char sh[] = "sh", c[] = "-c", loop[] = "while :; do :; done";
    char* argv[] = {sh, c, loop, nullptr};
    for (int i = 0; i < n; ++i) {
        pid_t pid = 0;
        // A spawn that fails is skipped, leaving fewer loops than n.
        if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) == 0) pids_.push_back(pid);
    }
}

BusyLoops::~BusyLoops() {
    // Every shell is killed first, then each is reaped by waitpid so none stays a zombie.
    for (int pid : pids_) ::kill(pid, SIGKILL);
    for (int pid : pids_) ::waitpid(pid, nullptr, 0);
}

// Registered as Google Benchmark statistics by BENCHKIT_REPEATED.
double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

double median(std::vector<double> v) { return percentile(std::move(v), 0.5); }

// Sorts a copy and takes index floor(p·n), clamped to n−1. With 4 values and p 0.5 it takes index
// 2, the upper of the two middle values. With p 1 it takes index 3. An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Reads the Qt driver's native handle, and gives null unless the variant holds exactly a
// "sqlite3*".
sqlite3* handleOf(const Connection& c) {
    const QVariant v = c.db().driver() ? c.db().driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

Capture::Capture(const Connection& c, const Connection* also) {
    dbs_ << handleOf(c);
    if (also) dbs_ << handleOf(*also);
    for (sqlite3* db : dbs_) {
        // The connection's own temporary tables first: a "create ... if not exists" of one that
        // exists already runs no statement, so it would not be captured.
        sqlite3_stmt* q = nullptr;
        // Each recorded temporary table is written as CREATE TEMP TABLE IF NOT EXISTS, so Engine's
        // own connection, which lacks these tables, can run the replayed statements.
        if (sqlite3_prepare_v2(db, "select sql from sqlite_temp_master where type='table' and sql is not null", -1, &q, nullptr) == SQLITE_OK)
            while (sqlite3_step(q) == SQLITE_ROW) {
                QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
                if (sql.startsWith(QStringLiteral("CREATE TABLE "), Qt::CaseInsensitive))
                    statements_ << QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS ") + sql.mid(13);
            }
        sqlite3_finalize(q);
    }
    // Tracing starts only after the query above, so that query is not recorded. The capture-less
    // lambda converts to the C callback pointer, and `this` is passed as its context.
    for (sqlite3* db : dbs_)
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, [](unsigned t, void* s, void* p, void* x) { return onTrace(t, s, p, x); }, this);
}

Capture::~Capture() {
    // A zero mask removes the callback. The object must not outlive the connections it traces.
    for (sqlite3* db : dbs_) sqlite3_trace_v2(db, 0, nullptr, nullptr);
}

// For SQLITE_TRACE_STMT, p is the statement and x its unexpanded text. SQLite marks a trigger's
// statement with text that starts with "--".
int Capture::onTrace(unsigned, void* self, void* p, void* x) {
    const char* text = static_cast<const char*>(x);
    if (text && text[0] == '-' && text[1] == '-') return 0;  // a trigger's body
    // Allocated by SQLite, with bound values written in, and released with sqlite3_free, which
    // also accepts null.
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (sql) static_cast<Capture*>(self)->statements_ << QString::fromUtf8(sql);
    sqlite3_free(sql);
    return 0;
}

Engine::Engine(const QString& path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "bench: cannot open %s\n", qPrintable(path));
        // The floor cannot be measured without its connection, so the run stops.
        std::abort();
    }
    // Waits up to 15 s for a lock held by the program's own connections on the same file.
    sqlite3_busy_timeout(db_, 15000);
    // The title searches match through the index of character pairs, whose tokenizer every
    // connection of the program has: without it the floor's search statements would fail.
    if (!textsearchstore::registerTokenizer(db_)) std::fprintf(stderr, "bench: the floor's connection has no FTS5\n");
    // The program's own connection settings that decide how fast a statement runs.
    sqlite3_exec(db_, QStringLiteral("PRAGMA cache_size=-%1").arg(Connection::kCacheKb).toUtf8().constData(), nullptr, nullptr, nullptr);
}

Engine::~Engine() { sqlite3_close(db_); }

// Only the last statement is limited. With three statements and lastRows 50, the first two run to
// their end and the third stops after 50 rows. With lastRows 0 the third is prepared but never
// stepped.
double Engine::run(const QStringList& statements, int lastRows) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < statements.size(); ++i) {
        const QString& s = statements[i];
        const int rows = i == statements.size() - 1 ? lastRows : -1;
        const QByteArray sql = s.toUtf8();
        sqlite3_stmt* st = nullptr;
        // A statement that fails to prepare is reported and skipped, and its prepare time stays in
        // the total.
        if (sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "bench: floor statement failed: %s\n  %s\n", sqlite3_errmsg(db_), sql.left(300).constData());
            continue;
        }
        // The row count is checked before each step, so at most `rows` steps run.
        for (int read = 0; (rows < 0 || read < rows) && sqlite3_step(st) == SQLITE_ROW; ++read) {
        }
        sqlite3_finalize(st);
    }
    return t.nsecsElapsed() / 1e6;
}

PaintWatch::PaintWatch(QWidget* w) : w_(w) {
    clock_.start();
    // Filters every object in the application, so it also sees the top-level window's update
    // requests and not only w_'s paints.
    qApp->installEventFilter(this);
}

PaintWatch::~PaintWatch() { qApp->removeEventFilter(this); }

double PaintWatch::sinceStartMs() const { return clock_.nsecsElapsed() / 1e6; }

double PaintWatch::drawnMs() {
    // Waits for the frame once, and only after a paint was seen. Later calls return the stored
    // value.
    if (drawnMs_ < 0 && firstMs_ >= 0) {
        frameDrawn();
        drawnMs_ = sinceStartMs();
    }
    return drawnMs_;
}

bool PaintWatch::eventFilter(QObject* o, QEvent* e) {
    // Once the frame is drawn, the filter lets every event through untouched.
    if (drawnMs_ >= 0) return false;
    if (o == w_ && e->type() == QEvent::Paint) {
        if (firstMs_ < 0) firstMs_ = sinceStartMs();
        return false;
    }
    // A paint request of a window is handled at once, and if w_ painted during it, the frame is
    // waited for right after.
    if (!handlePaintRequest(o, e)) return false;
    drawnMs();
    return true;
}

void waitPainted(const PaintWatch& watch, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    // One pass without waiting, then passes that wait at most 5 ms each, until the paint or the
    // timeout.
    QApplication::processEvents();
    while (!watch.painted() && t.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

FirstPaint::FirstPaint(std::function<bool(QWidget*)> which) : which_(std::move(which)) {
    clock_.start();
    qApp->installEventFilter(this);
}

FirstPaint::~FirstPaint() { qApp->removeEventFilter(this); }

bool FirstPaint::eventFilter(QObject* o, QEvent* e) {
    if (drawnMs_ >= 0) return false;
    if (e->type() == QEvent::Paint) {
        // Only the first paint of an accepted widget is timed. Paint events are never swallowed.
        if (firstMs_ < 0 && o->isWidgetType() && which_(static_cast<QWidget*>(o))) firstMs_ = clock_.nsecsElapsed() / 1e6;
        return false;
    }
    if (!handlePaintRequest(o, e)) return false;
    if (firstMs_ >= 0) {
        frameDrawn();
        drawnMs_ = clock_.nsecsElapsed() / 1e6;
    }
    // A handled request is swallowed even before the watched paint, because it has already been
    // delivered here.
    return true;
}

double FirstPaint::wait(int timeoutMs) {
    QElapsedTimer t;
    t.start();
    QApplication::processEvents();
    while (firstMs_ < 0 && t.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // Reached when the widget painted outside any paint request, for example by a direct repaint.
    if (firstMs_ >= 0 && drawnMs_ < 0) {  // painted outside a paint request
        frameDrawn();
        drawnMs_ = clock_.nsecsElapsed() / 1e6;
    }
    return drawnMs_;
}

double bareWindowOpened(const QSize& size, const QStringList& titles, const std::function<QVector<QStringList>()>& read) {
    QElapsedTimer t;
    t.start();
    auto* window = new QWidget;
    auto* model = new QStandardItemModel(window);
    auto* view = new QTableView;
    view->setModel(model);
    (new QVBoxLayout(window))->addWidget(view);
    model->setHorizontalHeaderLabels(titles);
    // The read and the filling of the model fall inside the timed span.
    for (const QStringList& r : read()) {
        QList<QStandardItem*> items;
        for (const QString& s : r) items << new QStandardItem(s);
        model->appendRow(items);
    }
    window->resize(size);
    double ms = -1;
    {
        // Made just before show, so its clock starts at beforeShow. Adding drawnMs then gives the
        // time from the window's construction.
        PaintWatch watch(view->viewport());
        const double beforeShow = t.nsecsElapsed() / 1e6;
        window->show();
        waitPainted(watch);
        // Without a paint within the wait, the result stays −1.
        if (watch.painted()) ms = beforeShow + watch.drawnMs();
    }
    delete window;
    // Handles whatever the window's deletion left posted before the next timing.
    QApplication::processEvents();
    return ms;
}

void stepPainted(QWidget* widget, const std::function<void()>& step) {
    PaintWatch watch(widget);
    step();
    QApplication::processEvents();
    // A step that changed nothing visible would leave no paint to wait for, so one is forced
    // synchronously.
    if (!watch.painted()) widget->repaint();
    watch.drawnMs();
}

// The model is declared first, so it is destroyed after the view that uses it.
struct BarePaint::Impl {
    QStandardItemModel model;
    QTableView view;
};

BarePaint::BarePaint(int width, int height) : d_(new Impl) {
    d_->view.setModel(&d_->model);
    d_->view.resize(width, height);
    d_->view.show();
    // The first show and its paint are handled here, outside any timing.
    QApplication::processEvents();
}

BarePaint::~BarePaint() { delete d_; }

double BarePaint::paint(const QStringList& titles, const QVector<QStringList>& rows) {
    d_->model.clear();
    d_->model.setHorizontalHeaderLabels(titles);
    for (const QStringList& r : rows) {
        QList<QStandardItem*> items;
        for (const QString& s : r) items << new QStandardItem(s);
        d_->model.appendRow(items);
    }
    // Layout and queued updates after filling are handled untimed, so the timer covers only the
    // synchronous repaint and the drawn frame.
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    d_->view.viewport()->repaint();
    frameDrawn();
    return t.nsecsElapsed() / 1e6;
}

double barePaintOf(ListGrid* g) {
    // Made once, at the viewport size of the first grid passed in, and reused for every later
    // grid.
    static BarePaint* bare = new BarePaint(g->viewport()->width(), g->viewport()->height());
    const QStringList fields = g->visibleFields();
    QVector<QStringList> rows;
    // Takes every record of the data set, not only the rows on screen, as the grid's own cell
    // texts.
    for (int r = 0; r < g->dataSet()->recordCount(); ++r) {
        QStringList row;
        for (const QString& f : fields) row << g->cellText(r, f);
        rows << row;
    }
    return bare->paint(fields, rows);
}

void paintedStep(benchmark::State& state, Figure& fig, const Connection& c, Engine& engine, ListGrid* grid,
                 const std::function<void()>& prepare, const std::function<void()>& step,
                 const std::function<int()>& lastRows, const Connection* reader) {
    for (auto _ : state) {
        // Each repetition: prepare, run once to record the statements untimed, prepare again, run
        // timed, then measure the floor.
        prepare();
        QStringList sql;
        {
            // Goes out of scope before the timed run, so tracing is off while the clock runs.
            Capture capture(c, reader);
            step();
            QApplication::processEvents();
            sql = capture.statements();
        }
        prepare();
        const double c0 = cpuMs();
        QElapsedTimer t;
        t.start();
        stepPainted(grid->viewport(), step);
        const double ms = t.nsecsElapsed() / 1e6;
        fig.cpu.push_back(cpuMs() - c0);
        fig.painted = true;
        // In seconds, since BENCHKIT_REPEATED sets UseManualTime.
        state.SetIterationTime(ms / 1000.0);
        fig.values.push_back(ms);
        const double f0 = cpuMs();
        const double sqlMs = engine.run(sql, lastRows ? lastRows() : -1);
        const double sqlCpu = cpuMs() - f0;
        const double paintMs = barePaintOf(grid);  // filled untimed, the paint alone timed
        fig.floors.push_back(sqlMs + paintMs);
        // The paint adds wall time to the floor's processor time, because BarePaint returns only
        // elapsed time.
        fig.floorCpu.push_back(sqlCpu + paintMs);
    }
}

QByteArray runSelf(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), args);
    // Waits up to ten minutes. Standard error is forwarded, and only standard output is returned.
    p.waitForFinished(600000);
    return p.readAllStandardOutput();
}

int runMain(int argc, char** argv, const Program& program) {
    // The offscreen platform is used unless the caller chose another one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);  // the data module may show a message
    if (program.probe) {
        const int code = program.probe(QApplication::arguments());
        // A probe returning −1 goes on to the benchmarks. Any code from 0 up ends the run before
        // Google Benchmark reads the arguments.
        if (code >= 0) return code;
    }
    benchmark::Initialize(&argc, argv);
    if (program.open) program.open();
    if (program.onBigLibrary) biglibrary::describe();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    // The windows are closed before dm is deleted, so their workers stop while the data module's
    // connection still exists.
    if (program.close) program.close();
    delete dm;
    dm = nullptr;
    return 0;
}

}  // namespace benchkit
