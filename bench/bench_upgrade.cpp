// The wait at the first start of a new version: the large library as the previous version of
// the program left it (PreviousSchema.h), opened by the program, which brings it to its own
// version before the login window. Timed: the program's data module made (Tdm) on a fresh copy
// of that file, the upgrade window included (painted on the platform QT_QPA_PLATFORM names;
// `scripts/bench.sh --xvfb bench_upgrade` paints on a virtual X server). Beside it the window's
// first paint and the longest time it went unpainted, and the time of each step it named.
// The floor, in the same repetition: the data module made again on the upgraded file (the
// start without an upgrade) plus the upgrade's one task no upgrade can skip, the substring
// indexes (titles, book numbers, pinyin) built alone (their tables made and filled, committed)
// on that file.
// The copy of the file before each repetition (on the disk before the upgrade starts) is not
// timed; its time is printed beside.
// LIBRARY_BENCH_BOOKS chooses the library (BigLibrary.h).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <cstdio>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "PreviousSchema.h"
#include "core/Db.h"
#include "core/Schema.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"
#include "shell/dmdal.h"

namespace {

// The program folder the upgrades run in: beside the library's, its file copied anew each time.
QString workFolder() { return QDir::cleanPath(biglibrary::databaseFile() + QStringLiteral("/../..")) + QStringLiteral("-upgrade"); }
QString workFile() { return workFolder() + QStringLiteral("/excel/excel.cab"); }

void freshCopy() {
    for (const char* f : {"set_ini", "excel", "database", "backup"}) QDir(workFolder()).mkpath(QString::fromLatin1(f));
    for (const QString& end : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) QFile::remove(workFile() + end);
    biglibrary::copyFile(biglibrary::previousFile(), workFile());
}

// Watches the upgrade window (frmUpgrade) from the construction on: when the frame of its
// first paint was drawn, the longest time between its drawn frames, and the step its text
// named at each.
class UpgradeWatch : public QObject {
public:
    UpgradeWatch() {
        clock_.start();
        qApp->installEventFilter(this);
    }
    ~UpgradeWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            QWidget* w = static_cast<QWidget*>(o);
            if (w->window()->objectName() == QLatin1String("frmUpgrade")) painted_ = w->window();
            return false;
        }
        if (!benchkit::handlePaintRequest(o, e)) return false;
        if (!painted_) return true;
        benchkit::frameDrawn();
        const double now = clock_.nsecsElapsed() / 1e6;
        note(now);
        if (const QLabel* l = painted_->findChild<QLabel*>(QStringLiteral("Label1"))) {
            const QString step = l->text().section(QLatin1Char('\n'), 1);
            if (steps.isEmpty() || steps.back().second != step) steps.push_back({now, step});
        }
        painted_ = nullptr;
        return true;
    }
    // The end: the gap after the last paint counts too.
    void end(double totalMs) {
        if (first >= 0) gapTo(totalMs);
    }
    double first = -1, longestGap = 0, longestGapFrom = 0;
    QVector<QPair<double, QString>> steps;

private:
    void note(double now) {
        if (first < 0) first = now;
        else gapTo(now);
        last_ = now;
    }
    void gapTo(double now) {
        if (now - last_ <= longestGap) return;
        longestGap = now - last_;
        longestGapFrom = last_;
    }
    QElapsedTimer clock_;
    double last_ = 0;
    QWidget* painted_ = nullptr;  // the upgrade window, when it painted in the request being handled
};

// The data module made on the work folder's file; milliseconds.
double openDataModule(UpgradeWatch* watch = nullptr) {
    qputenv("LIBRARY_HOME", workFolder().toUtf8());
    QElapsedTimer t;
    t.start();
    dm = new Tdm();
    const double ms = t.nsecsElapsed() / 1e6;
    if (watch) watch->end(ms);
    delete dm;
    dm = nullptr;
    return ms;
}

// The substring indexes built alone on the upgraded file: dropped first
// (untimed), then made and filled in one transaction, committed; milliseconds.
double titleIndexesAlone() {
    Connection c(QStringLiteral("bench-index"));
    c.openSqlite(workFile());
    {
        Transaction tx(c);
        for (const schema::Table& t : schema::tables())
            for (const schema::TextSearch& ts : t.textSearches) textsearchstore::drop(c, ts);
        tx.commit();
    }
    QElapsedTimer t;
    t.start();
    Transaction tx(c);
    for (const schema::Table& table : schema::tables())
        for (const schema::TextSearch& ts : table.textSearches) {
            for (const QString& s : textsearchstore::createSql(table, ts)) c.exec(s);
            textsearchstore::fill(c, table, ts);
        }
    tx.commit();
    return t.nsecsElapsed() / 1e6;
}

int fileVersion() {
    Connection c(QStringLiteral("bench-version"));
    c.openSqlite(workFile());
    return schemastore::fileVersion(c);
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void BM_Upgrade(benchmark::State& state) {
    const biglibrary::Size& size = biglibrary::size();
    const bool target = size.books == 1000000;
    benchkit::Figure& up = benchkit::figure(
        QStringLiteral("upgrade of a version-%1 file of %2 books to version %3: the data module made (Tdm), window included")
            .arg(previousschema::kVersion)
            .arg(size.books)
            .arg(schema::currentVersion()));
    up.target = target ? QStringLiteral("≤ 5,000 ms") : QString();
    up.targetValue = target ? 5000 : 0;
    up.floorIs = QStringLiteral("the data module made on the upgraded file + the substring indexes built alone");
    up.painted = true;
    benchkit::Figure& first = benchkit::figure(QStringLiteral("upgrade window first painted after"));
    benchkit::Figure& gap = benchkit::figure(QStringLiteral("upgrade window: longest time unpainted"));
    first.painted = gap.painted = true;
    benchkit::Figure& copy = benchkit::figure(QStringLiteral("the copy of the version-%1 file before each upgrade (untimed above)").arg(previousschema::kVersion));
    for (auto _ : state) {
        QElapsedTimer c;
        c.start();
        freshCopy();
        copy.values.push_back(c.nsecsElapsed() / 1e6);
        double ms = 0;
        {
            UpgradeWatch watch;
            ms = openDataModule(&watch);
            // An upgrade shorter than the window's delay shows none.
            if (watch.first >= 0) {
                first.values.push_back(watch.first);
                gap.values.push_back(watch.longestGap);
            }
            std::printf("steps (ms from the start):");
            for (const auto& [at, step] : watch.steps) std::printf(" %.0f %s;", at, qPrintable(step));
            std::printf(" %.0f end; longest unpainted from %.0f ms for %.0f ms\n", ms, watch.longestGapFrom, watch.longestGap);
        }
        if (fileVersion() != schema::currentVersion()) state.SkipWithError("the file was not upgraded");
        state.SetIterationTime(ms / 1000.0);
        up.values.push_back(ms);
        up.floors.push_back(openDataModule() + titleIndexesAlone());
    }
}
BENCHMARK(BM_Upgrade)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    // The library made before any timing.
    return benchkit::runMain(argc, argv, {.open = [] { biglibrary::programFolder(QStringLiteral(LIBRARY_STAGE)); },
                                          .close = [] { QDir(workFolder()).removeRecursively(); }});
}
