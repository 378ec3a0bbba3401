#pragma once
// Benchmarks whose steps each run in a fresh process of the benchmark itself, so that every
// step has its own data module, page cache of the database and peak memory: the program folder
// of a step, a large library made once by a child, the figures a child prints, and figures of
// five runs reported as min/median/max.
//
//     int main(int argc, char** argv) {
//         return childsteps::main(argc, argv, {.makeLibrary = makePopulated, .child = child, .registerAll = registerAll});
//     }

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QElapsedTimer>

#include "catalogue/storage/BookListStore.h"
#include "exchange/storage/ImportStore.h"
#include "shell/dmdal.h"

namespace childsteps {

// A program folder at `home`; its database copied from `master` when one is given.
inline void makeProgramFolder(const QString& home, const QString& master = {}) {
    for (const char* f : {"set_ini", "excel", "database", "report", "bookpic"}) QDir(home).mkpath(QString::fromLatin1(f));
    if (!master.isEmpty() && !QFile::copy(master, home + QStringLiteral("/excel/excel.cab"))) qFatal("library not copied");
}

// The data module of a step on a program folder at `home` (see makeProgramFolder); its main
// connection. closeLibrary() ends it.
inline const Connection& openLibrary(const QString& home, const QString& master = {}) {
    makeProgramFolder(home, master);
    qputenv("LIBRARY_HOME", home.toUtf8());
    dm = new Tdm();
    return dm->ADOConnection1;
}
inline void closeLibrary() {
    delete dm;
    dm = nullptr;
}

// A connection of its own on the file `c` is open on, opened as an import's worker opens its
// own (for bulk writing).
inline std::unique_ptr<Connection> bulkConnection(const Connection& c) {
    auto own = std::make_unique<Connection>(QStringLiteral("bulk"));
    own->openSqlite(c.db().databaseName(), Connection::Use::Bulk);
    return own;
}

// The large library of a benchmark at `home`: `count` rows of 书籍资料 with values for
// `columns`, row i (1 to count) from `row`, written by the bare insert in one transaction
// (`last` runs inside it, after the rows), the log then folded into the file.
inline void fillLibrary(const QString& home, const QStringList& columns, int count, const std::function<QVariantList(int)>& row,
                        const std::function<void(const Connection&)>& last = {}) {
    const Connection& c = openLibrary(home);
    {
        const std::unique_ptr<Connection> bulk = bulkConnection(c);
        importstore::RowWriter writer(*bulk, QStringLiteral("书籍资料"), columns);
        Transaction tx(*bulk);
        for (int i = 1; i <= count; ++i) writer.insert(row(i));
        if (last) last(*bulk);
        tx.commit();
    }
    c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    closeLibrary();
}

// The first quick search by a part of a title (模糊) after an import, as the book list runs it
// (its keys kept), and the same search again (nothing left to bring up), in milliseconds; the
// part is two characters of the last book's title.
struct FirstSearch {
    double first = 0, again = 0;
};
inline FirstSearch firstSearch(const Connection& c) {
    const QString part = c.scalar(QStringLiteral("select substr([书籍名称],2,2) from [书籍资料] order by [ID] desc limit 1")).toString();
    FirstSearch f;
    for (double* ms : {&f.first, &f.again}) {
        QElapsedTimer t;
        t.start();
        bookliststore::keepKeys(c, bookliststore::quickSearch(c, bookliststore::SearchBy::Title, part, true));
        *ms = double(t.nsecsElapsed()) / 1e6;
    }
    return f;
}

// The first searches of the runs of each import figure, and their summary: min / median / max
// beside the same search again (the floor), with the machine's load.
struct Searches {
    std::vector<double> first, again;
};
inline void printSearches(const char* import, const std::map<std::string, Searches>& byFigure) {
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("\nThe first 模糊 title search after the %s import (ms), min / median / max | floor: the same search again "
                "(target: within 100 ms of the floor); load %.1f %.1f %.1f\n",
                import, load[0], load[1], load[2]);
    for (auto [figure, s] : byFigure) {
        if (s.first.empty()) continue;
        std::sort(s.first.begin(), s.first.end());
        std::sort(s.again.begin(), s.again.end());
        std::printf("  %-34s %9.1f %9.1f %9.1f | %9.1f %9.1f %9.1f\n", figure.c_str(), s.first.front(), s.first[s.first.size() / 2],
                    s.first.back(), s.again.front(), s.again[s.again.size() / 2], s.again.back());
    }
}

// The argument that makes a child build the large library (see main).
inline const QString kMakeLibrary = QStringLiteral("--make-library");

// Makes the library `path` once, by a child of its own (a process keeps one data module).
inline void makeLibraryOnce(const QString& path) {
    if (QFile::exists(path)) return;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {kMakeLibrary});
    p.waitForFinished(-1);
    if (!QFile::exists(path)) qFatal("library %s not made", qPrintable(path));
}

// Runs one step in a fresh process ("--child" and `args`): the words it printed, or none when
// it failed.
inline QStringList runChild(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--child")} + args);
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return {};
    return QString::fromLatin1(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

inline double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
inline double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// A figure timed by the step itself (SetIterationTime), in seconds: five runs of one step each,
// reported as median, min and max.
inline void registerFiveRuns(const char* name, std::function<void(benchmark::State&)> run) {
    benchmark::RegisterBenchmark(name, std::move(run))
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("min", minOf)
        ->ComputeStatistics("max", maxOf)
        ->ReportAggregatesOnly(true);
}

struct Program {
    std::function<void()> makeLibrary;                        // the child of makeLibraryOnce
    std::function<int(const QStringList& args)> child;         // a step, with the arguments after "--child"
    std::function<void()> registerAll;                         // the figures
    std::function<void()> summary = [] {};                     // printed after the runs
};

inline int main(int argc, char** argv, const Program& program) {
    QCoreApplication app(argc, argv);
    // The test files of this source tree (children inherit it).
    if (qEnvironmentVariableIsEmpty("LIBRARY_TESTDATA")) qputenv("LIBRARY_TESTDATA", LIBRARY_TESTDATA_DIR);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args[1] == kMakeLibrary) {
        program.makeLibrary();
        return 0;
    }
    if (args.size() >= 2 && args[1] == QStringLiteral("--child")) return program.child(args.mid(2));
    program.registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    program.summary();
    return 0;
}

}  // namespace childsteps
