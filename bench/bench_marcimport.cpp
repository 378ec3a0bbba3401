// What a librarian waits for when a file of 100,000 CNMARC records (GBK, one record a line as
// the program's export writes them: varied Chinese books of some 300 classes, titles met again
// now and then) goes into 书籍资料 with automatic numbers, 种次号 and 索书号: the file opened
// (read, records counted), the preview (every record through the field map [marc]) and the
// import (each row numbered, its title looked up for 种次号, written), each in a fresh
// process, into a new library and into one that already holds 1,000,000 books of the same
// classes. The floor is measured in the same run: the same rows written by the bare insert
// statement alone (values ready in memory, one transaction). Each step runs as the window runs
// it, on a worker (the import with a connection of its own): the longest the calling thread's
// event loop stood still is the longest the window goes unpainted, and the longest time between
// two progress reports the longest the bar stands still.
// Each figure is repeated 5 times; min, median and max are reported, by wall time and by the
// processor time the step used (the machine is shared with other work).
//
// The stop of an opening: a file of 400,000 records (the file above four times, about 230 MB)
// opened on a worker as the window opens it, and stopped as the librarian stops it (the
// question asked, 是 answered at once) while the file is still being read (20 ms after the
// start; with its pages dropped from the system's cache first, and warm) or while its records
// are counted (at the first report of the bar): the time from 是 until the work has ended and
// the window has its thread back, beside the floor of the same stop of a worker that does
// nothing but ask. LIBRARY_BENCH_MARC_FOLDER names another folder for the files.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <map>
#include <random>
#include <thread>

#include "ChildSteps.h"
#include "CnmarcRecords.h"
#include "catalogue/rules/BookNumbering.h"
#include "core/Money.h"
#include "core/rules/TitleColumns.h"
#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcImport.h"
#include "shell/workers/WorkerRun.h"
#include "core/RunStop.h"
#include "exchange/storage/ImportStore.h"

namespace {

using namespace cnmarcrecords;

constexpr int kRecords = 100000;
constexpr int kExisting = 1000000;
const QString kFolder = qEnvironmentVariableIsEmpty("LIBRARY_BENCH_MARC_FOLDER") ? QStringLiteral("/tmp/library-bench-marc-v1")
                                                                                  : qEnvironmentVariable("LIBRARY_BENCH_MARC_FOLDER");

QString marcFile() {
    const QString path = kFolder + QStringLiteral("/books.iso");
    if (QFile::exists(path)) return path;
    QDir().mkpath(kFolder);
    QByteArray all;
    Maker m(7);
    for (int i = 0; i < kRecords; ++i) all += catalogueRecord(m, i) + "\r\n";
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly) || f.write(all) != all.size()) qFatal("file not written");
    f.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    std::printf("%d records, %.1f MB, %.0f bytes a record\n", kRecords, double(all.size()) / 1e6, double(all.size()) / kRecords);
    return path;
}

// The file of the stop: the file of 100,000 records four times over.
QString largeFile() {
    const QString path = kFolder + QStringLiteral("/books-400000.iso");
    if (QFile::exists(path)) return path;
    QFile in(marcFile());
    if (!in.open(QIODevice::ReadOnly)) qFatal("file not read");
    const QByteArray all = in.readAll();
    QFile f(path + QStringLiteral(".part"));
    if (!f.open(QIODevice::WriteOnly)) qFatal("file not written");
    for (int i = 0; i < 4; ++i)
        if (f.write(all) != all.size()) qFatal("file not written");
    f.close();
    QFile::rename(path + QStringLiteral(".part"), path);
    return path;
}

// Drops the pages of `path` from the system's cache, as after a restart or for a file not read lately.
void dropFromCache(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// A stopped opening in this (fresh) process: "reading" or "counting", "cold" or "warm"; with
// "floor" a worker that only asks. Prints "<ms from 是 to the end> <ms from the start to 是>
// <1 when stopped> <1 when the records were being counted at 是>".
int stopChild(const QStringList& args) {
    const QString path = args.value(1);
    const bool floor = args.value(3) == QStringLiteral("floor"), counting = args.value(3) == QStringLiteral("counting");
    if (args.value(4) == QStringLiteral("cold")) dropFromCache(path);
    RunStop stop;
    marcimport::MarcFile file;
    QElapsedTimer t;
    qint64 yes = -1;
    bool countingAtYes = false, countingSeen = false;
    const auto sayYes = [&] {
        if (yes >= 0 || !stop.asking()) return;
        stop.answer(true);
        yes = t.nsecsElapsed();
        countingAtYes = countingSeen;
    };
    const workerrun::Progress bar = [&](int, int) {
        countingSeen = true;
        if (counting) sayYes();
    };
    if (!counting) QTimer::singleShot(20, sayYes);
    t.start();
    const QString error = workerrun::run<QString>(
        [&](const workerrun::Progress& progress) -> QString {
            if (!floor) return file.open(path, progress, stop.asker());
            while (!stop.requested()) std::this_thread::yield();
            return QStringLiteral("stopped");
        },
        bar);
    const qint64 end = t.nsecsElapsed();
    std::printf("%.3f %.3f %d %d\n", double(end - yes) / 1e6, double(yes) / 1e6, !error.isEmpty() && yes >= 0, countingAtYes);
    std::fflush(stdout);
    return 0;
}

QString populatedMaster() { return kFolder + QStringLiteral("/populated/excel/excel.cab"); }

// 1,000,000 books of the same classes and words, written once by the bare insert.
void makePopulated() {
    const QStringList columns = {QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("出版社名"),
                                 QStringLiteral("出版地点"), QStringLiteral("标准ISBN"), QStringLiteral("书籍价格"), QStringLiteral("中图分类"),
                                 QStringLiteral("种次号"),   QStringLiteral("索书号"),   QStringLiteral("内容简介"), QStringLiteral("入库时间")};
    Maker m(11);
    childsteps::fillLibrary(
        kFolder + QStringLiteral("/populated"), columns, kExisting,
        [&](int i) -> QVariantList {
            const QString cls = m.cls();
            const QString ssh = QString::number(m.number(1, 400));
            return {QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0')), m.title(), m.author(), m.pick(kPublishers), m.pick(kPlaces),
                    QStringLiteral("978-7-%1-%2").arg(m.number(100, 999)).arg(m.number(10000, 99999)),
                    QVariant::fromValue(Money::fromCents(m.number(800, 19900))), cls, ssh, cls + QLatin1Char('/') + ssh, m.summary(),
                    QStringLiteral("2020-09-01")};
        },
        [](const Connection& c) { c.exec(QStringLiteral("update [系统信息] set [编号值]=?"), {kExisting + 1}); });
}

// The rows the import writes, as the bare insert gets them: the import's columns and values.
struct BareRows {
    QStringList columns;
    QVector<QVariantList> values;
};
BareRows bareRows(const marcimport::Map& map, const marcimport::Preview& p) {
    BareRows b;
    b.columns = {QStringLiteral("入库时间"), QStringLiteral("在馆状态"), QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("书籍编号")};
    QVector<int> mapped;
    for (const marcimport::MapRow& m : map) {
        if (m.target.isEmpty() || m.target == QStringLiteral("书籍编号") || m.target == QStringLiteral("书籍价格") || b.columns.contains(m.target)) {
            mapped << -1;
            continue;
        }
        mapped << int(b.columns.size());
        b.columns << m.target;
    }
    const int price = int(b.columns.size());
    b.columns << QStringLiteral("书籍价格") << QStringLiteral("种次号") << QStringLiteral("索书号");
    const int priceCell = marcimport::columnOf(map, QStringLiteral("书籍价格"));
    const int classCell = marcimport::columnOf(map, QStringLiteral("中图分类"));
    int n = 0;
    for (const marcimport::PreviewRow& r : p.rows) {
        QVariantList v(b.columns.size());
        v[0] = QStringLiteral("2024-03-15");
        v[1] = QStringLiteral("在馆");
        v[2] = v[3] = 1;
        v[4] = QStringLiteral("M%1").arg(++n, 7, 10, QLatin1Char('0'));
        for (int i = 0; i < mapped.size(); ++i)
            if (mapped[i] >= 0 && !r.cell(i).isEmpty()) v[mapped[i]] = r.cell(i);
        v[price] = QVariant::fromValue(Money::parseRounded(booknumbering::getJG(r.cell(priceCell))).value_or(Money()));
        v[price + 1] = QStringLiteral("1");
        v[price + 2] = r.cell(classCell) + QStringLiteral("/1");
        b.values << v;
    }
    return b;
}

double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One measured step in this (fresh) process: what, the file, "new" or "populated". Prints
// "<seconds> <processor seconds> <records> <longest unpainted ms> <longest still bar ms>
// <first search ms> <same search again ms>" (the searches after an import only).
int child(const QStringList& args) {
    const QString& what = args.value(0);
    if (what == QStringLiteral("stop")) return stopChild(args);
    const QString path = args.value(1);
    QTemporaryDir home;
    const Connection& c =
        childsteps::openLibrary(home.path(), args.value(2) == QStringLiteral("populated") ? populatedMaster() : QString());
    QElapsedTimer t;
    double cpu = 0;
    int records = 0;
    qint64 longestGap = 0;  // the calling thread's event loop
    qint64 longestBar = 0;  // the progress reports
    double wall = -1;
    childsteps::FirstSearch search;
    marcimport::MarcFile file;
    // As the window runs a step: on a worker, the calling thread's event loop turning (a timer
    // every 5 ms stands for the window's painting).
    QElapsedTimer gap, barGap;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, gap.restart()); });
    const auto startTicking = [&] {
        gap.start();
        barGap.start();
        tick.start(5);
    };
    const auto stopTicking = [&] {
        tick.stop();
        longestGap = std::max(longestGap, gap.elapsed());
        longestBar = std::max(longestBar, barGap.elapsed());
    };
    const workerrun::Progress bar = [&](int, int) { longestBar = std::max(longestBar, barGap.restart()); };
    if (what == QStringLiteral("open")) {
        t.start();
        cpu = processorSeconds();
        startTicking();
        const QString error = workerrun::run<QString>([&](const workerrun::Progress& progress) { return file.open(path, progress); }, bar);
        stopTicking();
        if (!error.isEmpty()) qFatal("not opened");
        records = file.records();
    } else {
        if (!file.open(path).isEmpty()) qFatal("not opened");
        const marcimport::Map map = marcimportstore::readMap(c, QStringLiteral("marc"));
        if (what == QStringLiteral("preview")) {
            t.start();
            cpu = processorSeconds();
            startTicking();
            records = int(workerrun::run<marcimport::Preview>(
                              [&](const workerrun::Progress& progress) { return marcimport::preview(file, map, progress); }, bar)
                              .rows.size());
            stopTicking();
        } else if (what == QStringLiteral("import")) {
            const marcimport::Preview p = marcimport::preview(file, map);
            marcimport::Options o;
            o.today = *Day::parse(QStringLiteral("2024-03-15"));
            o.titleColumns = kindcolumns::defaultText();
            t.start();
            cpu = processorSeconds();
            startTicking();
            const marcimport::Outcome out = workerrun::run<marcimport::Outcome>(
                c,
                [&](const Connection& own, const workerrun::Progress& progress) {
                    return marcimport::import(own, marcimport::Target::books(), map, p, o, progress);
                },
                bar);
            stopTicking();
            if (out.result != marcimport::Outcome::Result::Done || !out.skipped.isEmpty()) qFatal("%s", qPrintable(out.message));
            records = out.rows;
            wall = double(t.nsecsElapsed()) / 1e9;
            cpu = processorSeconds() - cpu;
            search = childsteps::firstSearch(c);
        } else {
            const BareRows rows = bareRows(map, marcimport::preview(file, map));
            t.start();
            cpu = processorSeconds();
            const std::unique_ptr<Connection> bulk = childsteps::bulkConnection(c);
            importstore::RowWriter writer(*bulk, QStringLiteral("书籍资料"), rows.columns);
            Transaction tx(*bulk);
            for (const QVariantList& v : rows.values) {
                writer.insert(v);
                ++records;
            }
            tx.commit();
        }
    }
    if (wall < 0) {
        wall = double(t.nsecsElapsed()) / 1e9;
        cpu = processorSeconds() - cpu;
    }
    std::printf("%.6f %.6f %d %lld %lld %.3f %.3f\n", wall, cpu, records, longestGap, longestBar, search.first, search.again);
    std::fflush(stdout);
    childsteps::closeLibrary();
    return 0;
}

struct Times {
    std::vector<double> wall, cpu;
};
std::map<std::string, Times> seconds;  // by figure, for the summary
std::map<std::string, childsteps::Searches> searches;  // by import figure: the first 模糊 search after it

void measured(benchmark::State& state, const std::string& figure, const QString& what, bool populated) {
    const QString path = marcFile();
    if (populated) childsteps::makeLibraryOnce(populatedMaster());
    for (auto _ : state) {
        const QStringList out = childsteps::runChild({what, path, populated ? QStringLiteral("populated") : QStringLiteral("new")});
        if (out.size() != 7 || out[2].toInt() != kRecords) {
            state.SkipWithError("step failed");
            break;
        }
        const double s = out[0].toDouble();
        seconds[figure].wall.push_back(s);
        seconds[figure].cpu.push_back(out[1].toDouble());
        state.SetIterationTime(s);
        state.counters["records_per_s"] = kRecords / s;
        state.counters["unpainted_ms"] = out[3].toDouble();
        state.counters["bar_still_ms"] = out[4].toDouble();
        if (what == QStringLiteral("import")) {
            searches[figure].first.push_back(out[5].toDouble());
            searches[figure].again.push_back(out[6].toDouble());
        }
    }
}

std::map<std::string, std::vector<double>> stops;  // by figure: ms from 是 to the end of the work

void measuredStop(benchmark::State& state, const std::string& figure, const QString& phase, const QString& cache) {
    const QString path = largeFile();
    for (auto _ : state) {
        const QStringList out = childsteps::runChild({QStringLiteral("stop"), path, QStringLiteral("new"), phase, cache});
        const bool inPhase = phase == QStringLiteral("floor") || (out.value(3) == QStringLiteral("1")) == (phase == QStringLiteral("counting"));
        if (out.size() != 4 || out[2] != QStringLiteral("1") || !inPhase) {
            state.SkipWithError("not stopped where it should have been");
            break;
        }
        stops[figure].push_back(out[0].toDouble());
        state.SetIterationTime(out[0].toDouble() / 1e3);
        state.counters["yes_at_ms"] = out[1].toDouble();
    }
}

void registerAll() {
    struct Stop {
        const char* name;
        const char* phase;
        const char* cache;
    };
    for (const Stop& s : {Stop{"Stop/open_400000_records/reading_cold", "reading", "cold"},
                          Stop{"Stop/open_400000_records/reading_warm", "reading", "warm"},
                          Stop{"Stop/open_400000_records/counting", "counting", "warm"}, Stop{"Stop/floor_worker_only_asking", "floor", "warm"}}) {
        const std::string figure = s.name;
        const QString phase = QString::fromLatin1(s.phase), cache = QString::fromLatin1(s.cache);
        childsteps::registerFiveRuns(s.name, [=](benchmark::State& st) { measuredStop(st, figure, phase, cache); });
    }
    struct Case {
        const char* name;
        const char* what;
        bool populated;
    };
    const Case cases[] = {
        {"Open/file", "open", false},
        {"Preview/file", "preview", false},
        {"Import/new_library", "import", false},
        {"Floor/bare_insert/new_library", "insert", false},
        {"Import/1M_books", "import", true},
        {"Floor/bare_insert/1M_books", "insert", true},
    };
    for (const Case& c : cases) {
        const std::string figure = c.name;
        const QString what = QString::fromLatin1(c.what);
        childsteps::registerFiveRuns(c.name, [=](benchmark::State& s) { measured(s, figure, what, c.populated); });
    }
}

void summary() {
    if (!stops.empty()) {
        std::printf("\nThe stop of an opening: ms from 是 until the work has ended, min / median / max\n");
        for (auto [figure, v] : stops) {
            std::sort(v.begin(), v.end());
            std::printf("  %-44s %8.1f %8.1f %8.1f  (%zu runs)\n", figure.c_str(), v.front(), v[v.size() / 2], v.back(), v.size());
        }
    }
    childsteps::printSearches("MARC", searches);
    std::printf("\nRecords a second (100,000 records), min / median / max over the runs, by processor time | by wall time;\n"
                "target for the import 20,000\n");
    auto rates = [](const std::vector<double>& s) {
        std::vector<double> r;
        for (double x : s) r.push_back(kRecords / x);
        std::sort(r.begin(), r.end());
        return r;
    };
    for (const auto& [figure, t] : seconds) {
        const std::vector<double> c = rates(t.cpu), w = rates(t.wall);
        if (c.empty()) continue;
        std::printf("  %-34s %9.0f %9.0f %9.0f | %9.0f %9.0f %9.0f\n", figure.c_str(), c.front(), c[c.size() / 2], c.back(), w.front(),
                    w[w.size() / 2], w.back());
    }
}

}  // namespace

int main(int argc, char** argv) {
    return childsteps::main(argc, argv, {.makeLibrary = makePopulated, .child = child, .registerAll = registerAll, .summary = summary});
}
