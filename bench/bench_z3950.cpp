// A Z39.50 search as the librarian waits for it: an ISBN search of 30 records against yaz-ztest
// on 127.0.0.1, timed on the window's thread from the start of the search to the first record
// handed over (the first row the window can show) and to the end of the search (all 30 rows).
// The floor, in the same run: the same search with YAZ's ZOOM API alone, synchronous, without a
// thread, a queue or parsing, timed to its first record and to its 30th.
//
// yaz-ztest answers with its 24 built-in USMARC records over and over; the query term "30" makes
// it report 30 hits. Each figure is ten runs; the summary gives min/median/max in milliseconds.
#include <benchmark/benchmark.h>
#include <yaz/zoom.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "exchange/sources/Z3950.h"
#include "support/ZTestServer.h"

namespace {

using Clock = std::chrono::steady_clock;

ZTestServer* ztest = nullptr;
std::map<std::string, std::vector<double>> runs;  // milliseconds, by figure

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

lookup::Z3950Settings settings() {
    lookup::Z3950Settings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = QString::number(ztest->port());
    s.database = QStringLiteral("Default");
    s.timeoutMs = 10000;
    return s;
}

// Our search: TQueryThread started on this thread, its records and end received here.
void BM_Search(benchmark::State& state) {
    for (auto _ : state) {
        lookup::TQueryThread f(settings());
        QEventLoop loop;
        double first = -1, all = -1;
        int rows = 0;
        bool found = false;
        Clock::time_point t0;
        QObject::connect(&f, &lookup::Fetcher::found, &loop, [&](const lookup::Records& r) {
            if (rows == 0) first = since(t0);
            rows += int(r.size());
        });
        QObject::connect(&f, &lookup::Fetcher::done, &loop, [&](const lookup::Outcome& o) {
            all = since(t0);
            found = o.isFound();
            loop.quit();
        });
        QTimer::singleShot(15000, &loop, &QEventLoop::quit);
        t0 = Clock::now();
        f.start({lookup::Request::Kind::Isbn, QStringLiteral("30")});
        loop.exec();
        if (!found || rows != 30) {
            state.SkipWithError("the search did not give 30 rows");
            break;
        }
        runs["first row, ours"].push_back(first);
        runs["all 30 rows, ours"].push_back(all);
        state.SetIterationTime(first / 1000.0);
    }
}

// The floor: the bare ZOOM search, synchronous.
void BM_BareZoom(benchmark::State& state) {
    const QByteArray port = QByteArray::number(ztest->port());
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        ZOOM_options o = ZOOM_options_create();
        ZOOM_options_set(o, "databaseName", "Default");
        ZOOM_options_set(o, "preferredRecordSyntax", "USmarc");
        ZOOM_options_set(o, "elementSetName", "F");
        ZOOM_options_set(o, "count", "30");
        ZOOM_connection c = ZOOM_connection_create(o);
        ZOOM_connection_connect(c, "127.0.0.1", port.toInt());
        ZOOM_resultset r = ZOOM_connection_search_pqf(c, "@attr 1=7 \"30\"");
        int length = 0;
        const char* raw = ZOOM_record_get(ZOOM_resultset_record(r, 0), "raw", &length);
        const double first = since(t0);
        int records = raw && length > 0 ? 1 : 0;
        for (size_t i = 1; i < 30; ++i) {
            length = 0;
            if (ZOOM_record rec = ZOOM_resultset_record(r, i); rec && ZOOM_record_get(rec, "raw", &length) && length > 0)
                ++records;
        }
        const double all = since(t0);
        ZOOM_resultset_destroy(r);
        ZOOM_connection_destroy(c);
        ZOOM_options_destroy(o);
        if (records != 30) {
            state.SkipWithError("the bare search did not give 30 records");
            break;
        }
        runs["first record, bare ZOOM"].push_back(first);
        runs["all 30 records, bare ZOOM"].push_back(all);
        state.SetIterationTime(first / 1000.0);
    }
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

void tenRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Search)->Apply(tenRuns);
BENCHMARK(BM_BareZoom)->Apply(tenRuns);

void summary() {
    std::printf("\nMilliseconds, min / median / max over the runs\n");
    for (const char* figure : {"first row, ours", "first record, bare ZOOM", "all 30 rows, ours", "all 30 records, bare ZOOM"}) {
        std::vector<double> v = runs[figure];
        if (v.empty()) continue;
        std::sort(v.begin(), v.end());
        std::printf("  %-28s %8.2f %8.2f %8.2f\n", figure, v.front(), v[v.size() / 2], v.back());
    }
    const std::vector<double>& first = runs["first row, ours"];
    if (!first.empty())
        std::printf("  target: the first row within 200 ms; slowest run %.2f ms: %s\n", maxOf(first),
                    maxOf(first) < 200 ? "met" : "NOT met");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ZTestServer server;
    if (!server.isReady()) {
        std::fprintf(stderr, "yaz-ztest (package yaz) could not be started\n");
        return 1;
    }
    ztest = &server;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
