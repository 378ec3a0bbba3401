// Workstations sharing one database file: 8 processes drawing 1,000 book numbers each, alone
// and while the file (about 200 MB) is backed up over and over. Reports the wall time of a
// run and, as counters, its failed draws, numbers handed out twice and backups completed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "support/DrawHarness.h"

namespace {

// Created on first use by database() and deleted at the end of main, which removes the folder and
// every file in it.
QTemporaryDir* dir = nullptr;

// Each file is built only when absent, so each is made once per process and reused by every
// repetition. The backup run gets the large file, made with 300000; the plain run gets the small
// one, made with 0.
QString database(bool large) {
    if (!dir) dir = new QTemporaryDir;
    const QString file = dir->filePath(large ? "large.cab" : "small.cab");
    if (!QFile::exists(file)) drawharness::makeDatabase(file, large ? 300000 : 0);
    return file;
}

void draw(benchmark::State& state, bool backup) {
    const QString file = database(backup);
    drawharness::Result total;
    for (auto _ : state) {
        // The harness starts this same executable as its 8 processes, each drawing 1,000 numbers.
        // They come back through runChild in main. The backup folder is passed only when backing
        // up; otherwise it is an empty string.
        const auto r = drawharness::run(QCoreApplication::applicationFilePath(), file, 8, 1000,
                                        backup ? dir->filePath("backup") : QString());
        state.SetIterationTime(r.milliseconds / 1000.0);
        total.draws += r.draws;
        // Backup failures are counted together with failed draws under the one failures counter.
        total.failures += r.failures + r.backupFailures;
        total.duplicates += r.duplicates;
        total.backups += r.backups;
        for (const auto& t : r.failureTexts) state.SkipWithError(t.toUtf8().constData());
    }
    // Counters hold totals over the iterations. With Iterations(1), each repetition reports a
    // single run.
    state.counters["draws"] = total.draws;
    state.counters["failures"] = total.failures;
    state.counters["duplicates"] = total.duplicates;
    if (backup) state.counters["backups"] = total.backups;
    state.counters["file_MB"] = QFileInfo(file).size() / 1e6;
}

void BM_EightProcessesDraw(benchmark::State& state) { draw(state, false); }
void BM_EightProcessesDrawDuringBackup(benchmark::State& state) { draw(state, true); }

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK(BM_EightProcessesDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);
BENCHMARK(BM_EightProcessesDrawDuringBackup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int code = 0;
    // When this process was started as one of the harness's children, it does the child's work and
    // exits with its code before any benchmark is set up.
    if (drawharness::runChild(argc, argv, code)) return code;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete dir;
    return 0;
}
