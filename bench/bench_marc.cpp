// Reading MARC files, as the imports and the look-ups will: ISO 2709 parsed into records whose
// leader, directory, fields and subfields are all reached (the file reader), the same records
// read into the record model of the windows, GBK CNMARC decoded to text, and damaged input.
// yaz-marcdump runs on the same files in the same run as the floor: "-n" (parse only) and
// "-f GBK -t UTF-8 -o line" (decode to text, written to /dev/null).
//
// The files are made from the MARC test files (tests/data/marc, see its README): the ten
// GBK CNMARC records repeated to 30,000 records with their own 001, varied titles, ISBNs,
// accession numbers and summaries (about 45 MB), and the 383 MARC 21 records of a clean UTF-8
// file repeated to 11,490 with their own 001 (about 11 MB).
//
// Each figure is five repetitions; the summary gives records per second (min/median/max) by
// wall time and by processor time (the machine is shared with other work; processor time is
// what one core spends) and the ratios to yaz-marcdump.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

#include "exchange/MarcFuzz.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcReader.h"

extern char** environ;

namespace {

struct Sample {
    const char* name;
    QString path;
    int records = 0;
    qint64 bytes = 0;
};
Sample samples[2] = {{"CNMARC GBK", {}}, {"MARC 21 UTF-8", {}}};
QTemporaryDir* folder = nullptr;

// One timed pass: wall and processor milliseconds.
struct Run {
    double wall, cpu;
};
std::map<std::string, std::vector<Run>> runs;  // by figure, for the summary

using Clock = std::chrono::steady_clock;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

template <typename F>
Run timed(F f) {
    const double c0 = threadCpuMs();
    const auto t0 = Clock::now();
    f();
    return {std::chrono::duration<double, std::milli>(Clock::now() - t0).count(), threadCpuMs() - c0};
}

// The ten GBK CNMARC records made into `count` records of their own.
QByteArray variedCnmarc(int count) {
    const QList<QByteArray> seeds = marcfuzz::readAll(marcfuzz::marcDir() + QStringLiteral("/dp2/cnmarc_sample.gbk.iso")).split(marc::kRecordEnd);
    const QStringList words = {QStringLiteral("图书馆学"), QStringLiteral("信息检索"), QStringLiteral("统计年鉴"), QStringLiteral("经济发展"),
                               QStringLiteral("中国近代史"), QStringLiteral("计算机网络"), QStringLiteral("数据结构"),
                               QStringLiteral("古典文学"), QStringLiteral("教育心理学"), QStringLiteral("城市规划")};
    QByteArray out;
    TMarc m;
    for (int k = 0; k < count; ++k) {
        m.setMarcBytes(seeds[k % 10] + marc::kRecordEnd);
        for (int i = 0; i < m.FieldCount(); ++i) {
            TField& f = m.Fields().Items(i);
            auto first = [&f](const char* code) -> QString* {
                for (TSubField& s : f.SubFields)
                    if (s.Code == QLatin1String(code)) return &s.Value;
                return nullptr;
            };
            if (f.Tag == QLatin1String("001")) f.Content = QStringLiteral("BM%1").arg(k, 9, 10, QLatin1Char('0'));
            if (f.Tag == QLatin1String("200"))
                if (QString* v = first("a")) *v += QStringLiteral("：") + words[(k * 7) % 10] + QString::number(k % 97);
            if (f.Tag == QLatin1String("010"))
                if (QString* v = first("a")) *v = QStringLiteral("978-7-%1-%2-%3").arg(5000 + k % 4000).arg(k % 10000, 4, 10, QLatin1Char('0')).arg(k % 10);
            if (f.Tag == QLatin1String("905"))
                if (QString* v = first("b")) *v = QStringLiteral("T%1").arg(k, 8, 10, QLatin1Char('0'));
        }
        if (k % 3 == 0) {
            QString summary;
            for (int w = 0; w < (k / 3) % 12; ++w) summary += words[(k + w) % 10] + QStringLiteral("，");
            m.AddFieldWithContent(QStringLiteral("330"), QStringLiteral("\x1f" "a本书介绍") + summary + QStringLiteral("等内容。"), ' ', ' ');
        }
        m.Rebuild(false, false);
        out += m.MarcBytes();
    }
    return out;
}

// A clean file's records repeated to `count`, each with its own 001.
QByteArray repeated(const QString& file, int count) {
    marc::Reader r(marcfuzz::readAll(file));
    std::vector<QByteArray> records;
    while (r.next())
        if (r.ok()) records.push_back(r.record().bytes().toByteArray());
    QByteArray out;
    TMarc m;
    for (int k = 0; k < count; ++k) {
        m.setMarcBytes(records[size_t(k) % records.size()]);
        for (int i = 0; i < m.FieldCount(); ++i)
            if (m.Fields().Items(i).Tag == QLatin1String("001")) m.Fields().Items(i).Content = QStringLiteral("PP%1").arg(k, 8, 10, QLatin1Char('0'));
        m.Rebuild(false, false);
        out += m.MarcBytes();
    }
    return out;
}

void makeFiles() {
    if (folder) return;
    folder = new QTemporaryDir;
    const QByteArray data[2] = {variedCnmarc(30000),
                                repeated(marcfuzz::marcDir() + QStringLiteral("/marc4j/pride-and-prejudice-fixed.mrc"), 11490)};
    for (int i = 0; i < 2; ++i) {
        Sample& s = samples[i];
        s.path = folder->filePath(QStringLiteral("sample%1.iso").arg(i));
        QFile f(s.path);
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(s.path));
        f.write(data[i]);
        s.bytes = data[i].size();
        s.records = int(data[i].count(marc::kRecordEnd));
        std::printf("%s: %d records, %.1f MB, %.0f bytes a record\n", s.name, s.records, double(s.bytes) / 1e6,
                    double(s.bytes) / s.records);
    }
}

// Runs yaz-marcdump on a file, its output to /dev/null: wall time and the processor time
// the child used.
Run runYaz(const QStringList& args, const QString& file) {
    QList<QByteArray> argv8{"yaz-marcdump"};
    for (const QString& a : args) argv8 << a.toLocal8Bit();
    argv8 << file.toLocal8Bit();
    std::vector<char*> argv;
    for (QByteArray& a : argv8) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "yaz-marcdump", &actions, nullptr, argv.data(), environ) != 0) qFatal("yaz-marcdump cannot be started");
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    posix_spawn_file_actions_destroy(&actions);
    const double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
    return {wall, cpu};
}

bool controlTag(QByteArrayView tag) { return tag[0] == '0' && tag[1] == '0'; }

// Leader, directory, every field's tag and bytes, every data field's indicators and subfields.
qsizetype walk(const marc::Record& r) {
    qsizetype n = r.leader().size() + r.directory().size();
    for (int i = 0; i < r.fieldCount(); ++i) {
        const QByteArrayView field = r.field(i);
        n += r.tag(i).size();
        if (controlTag(r.tag(i))) {
            n += field.size();
            continue;
        }
        n += marc::Record::head(field).size();
        for (const marc::Subfield s : marc::Record::subfields(field)) n += s.code.size() + s.value.size();
    }
    return n;
}

// The record as lines of text, as yaz-marcdump's line form: the leader, then per field its
// tag, indicators and "$code value" subfields; encoded to UTF-8 as yaz writes it.
QByteArray lines(const marc::Record& r) {
    QString text;
    text.reserve(r.bytes().size() + 16 * r.fieldCount());
    text += QLatin1String(r.leader()) + QLatin1Char('\n');
    for (int i = 0; i < r.fieldCount(); ++i) {
        const QByteArrayView field = r.field(i);
        text += QLatin1String(r.tag(i)) + QLatin1Char(' ');
        if (controlTag(r.tag(i))) {
            gbk::appendDecoded(text, field);
        } else {
            gbk::appendDecoded(text, marc::Record::head(field));
            for (const marc::Subfield s : marc::Record::subfields(field)) {
                text += QStringLiteral(" $");
                gbk::appendDecoded(text, s.code);
                text += QLatin1Char(' ');
                gbk::appendDecoded(text, s.value);
            }
        }
        text += QLatin1Char('\n');
    }
    return text.toUtf8();
}

template <typename PerRecord>
void readEveryRecord(benchmark::State& state, int sample, const char* figure, PerRecord perRecord) {
    makeFiles();
    const Sample& s = samples[sample];
    for (auto _ : state) {
        qsizetype reached = 0;
        int good = 0;
        const Run run = timed([&] {
            marc::Reader reader;
            reader.openFile(s.path);
            while (reader.next()) {
                if (!reader.ok()) continue;
                ++good;
                reached += perRecord(reader.record());
            }
        });
        if (good != s.records) state.SkipWithError("a record was refused");
        benchmark::DoNotOptimize(reached);
        runs[std::string(figure) + " / " + s.name].push_back(run);
        state.SetIterationTime(run.wall / 1000.0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * s.records);
}

void BM_Parse(benchmark::State& state) {
    readEveryRecord(state, int(state.range(0)), "parse", [](const marc::Record& r) { return walk(r); });
}

void BM_RecordModel(benchmark::State& state) {
    TMarc m;
    readEveryRecord(state, int(state.range(0)), "record model", [&m](const marc::Record& r) {
        m.setMarcBytes(r.bytes().toByteArray());
        return qsizetype(m.FieldCount());
    });
}

void BM_DecodeToText(benchmark::State& state) {
    readEveryRecord(state, int(state.range(0)), "decode to text", [](const marc::Record& r) { return lines(r).size(); });
}

void BM_Yaz(benchmark::State& state, const char* figure, QStringList args) {
    makeFiles();
    const Sample& s = samples[state.range(0)];
    for (auto _ : state) {
        const Run run = runYaz(args, s.path);
        runs[std::string(figure) + " / " + s.name].push_back(run);
        state.SetIterationTime(run.wall / 1000.0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * s.records);
}

void BM_DamagedRecords(benchmark::State& state) {
    static const std::vector<QByteArray> seeds = marcfuzz::seedRecords();
    constexpr int kCases = 100000;
    std::mt19937 rng(2025);
    for (auto _ : state) {
        QString failure;
        const Run run = timed([&] {
            for (int i = 0; i < kCases && failure.isEmpty(); ++i)
                failure = marcfuzz::exercise(marcfuzz::mutate(seeds[size_t(rng()) % seeds.size()], rng)).failure;
        });
        if (!failure.isEmpty()) state.SkipWithError(qPrintable(failure));
        runs["damaged records (cases)"].push_back(run);
        state.SetIterationTime(run.wall / 1000.0);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCases);
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// One pass a run, five runs. The argument is the sample: 0 the GBK CNMARC file, 1 MARC 21.
void fiveRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Parse)->Apply(fiveRuns)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(BM_Yaz, yaz_parse, "yaz-marcdump -n", QStringList{QStringLiteral("-n")})->Apply(fiveRuns)->Arg(0)->Arg(1);
BENCHMARK(BM_RecordModel)->Apply(fiveRuns)->Arg(0)->Arg(1);
BENCHMARK(BM_DecodeToText)->Apply(fiveRuns)->Arg(0);
BENCHMARK_CAPTURE(BM_Yaz, yaz_decode, "yaz-marcdump -f GBK -t UTF-8 -o line",
                  QStringList{QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), QStringLiteral("-o"),
                              QStringLiteral("line")})
    ->Apply(fiveRuns)->Arg(0);
BENCHMARK(BM_DamagedRecords)->Apply(fiveRuns);

// Records (or cases) a second over the runs of one figure: min/median/max.
struct Rates {
    double min, median, max;
};
Rates rates(const std::string& figure, double items, bool cpu) {
    std::vector<double> r;
    for (const Run& run : runs[figure]) r.push_back(items / ((cpu ? run.cpu : run.wall) / 1000.0));
    std::sort(r.begin(), r.end());
    if (r.empty()) return {0, 0, 0};
    return {r.front(), r[r.size() / 2], r.back()};
}

void summary() {
    std::printf("\nRecords a second, min / median / max over the runs (processor time | wall time)\n");
    auto line = [](const std::string& figure, double items) {
        const Rates c = rates(figure, items, true), w = rates(figure, items, false);
        std::printf("  %-52s %10.0f %10.0f %10.0f | %10.0f %10.0f %10.0f\n", figure.c_str(), c.min, c.median, c.max, w.min, w.median, w.max);
        return std::make_pair(c, w);
    };
    auto ratio = [](const char* what, std::pair<Rates, Rates> ours, std::pair<Rates, Rates> yaz, double target) {
        std::printf("  %-52s median %.1fx (processor) %.1fx (wall), slowest of ours to fastest of yaz %.1fx (processor); target %.0fx\n", what,
                    ours.first.median / yaz.first.median, ours.second.median / yaz.second.median, ours.first.min / yaz.first.max, target);
    };
    for (const Sample& s : samples) {
        const std::string n = s.name;
        const auto parse = line("parse / " + n, s.records);
        const auto yazParse = line("yaz-marcdump -n / " + n, s.records);
        line("record model / " + n, s.records);
        ratio(("parse against yaz-marcdump -n, " + n).c_str(), parse, yazParse, 1);
        if (&s != &samples[0]) continue;  // decoding GBK concerns the CNMARC file
        const auto decode = line("decode to text / " + n, s.records);
        const auto yazDecode = line("yaz-marcdump -f GBK -t UTF-8 -o line / " + n, s.records);
        ratio(("decode against yaz-marcdump -o line, " + n).c_str(), decode, yazDecode, 3);
    }
    line("damaged records (cases)", 100000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    makeFiles();
    for (const Sample& s : samples) {  // the floor must read the files cleanly
        QProcess yaz;
        yaz.start(QStringLiteral("yaz-marcdump"), {QStringLiteral("-n"), s.path});
        yaz.waitForFinished(-1);
        const QByteArray complaints = yaz.readAll();
        std::printf("yaz-marcdump -n on %s: %s\n", s.name, complaints.isEmpty() ? "no complaints" : complaints.left(200).constData());
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    delete folder;
    return 0;
}
