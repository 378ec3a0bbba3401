// Reading MARC records, as the imports and the look-ups will: GBK CNMARC decoded to YAZ's line
// text, ISO 2709 parsed into records whose leader, directory, fields and subfields are all
// reached (the file reader), the same records read into the record model of the windows, and
// damaged input.
//
// The floor is YAZ's MARC reader, linked into this program and timed in the same process, in
// the same loop shape, over the same records in memory, in the same repetition. Neither side pays
// for a process start or for reading the file.
//   - "line text as YAZ writes it" is work of equal output. YAZ: yaz_marc_read_iso2709 +
//     yaz_marc_write_line with a GBK to UTF-8 converter set by yaz_marc_iconv, each record's
//     text into one reused buffer. Ours: the import's decoding (the record's character set
//     chosen by marccharset::of, then every control field, every data field's indicators, every
//     subfield code and value decoded by marccharset::decode into a text of its own) put
//     together as the same line text and converted to UTF-8 into one reused buffer. Before the
//     repetitions, the two texts of every record are compared byte for byte; a difference stops
//     the figure.
//   - "parse" is not the same work on both sides: ours indexes the record and reaches every
//     field's and subfield's bytes through views; yaz_marc_read_iso2709 copies every field and
//     subfield into YAZ's node tree. It is how fast each reads a record into what it reads it
//     into.
//
// The records are made from the MARC test files (tests/data/marc, see its README) and at random:
// the ten GBK CNMARC records repeated to 30,000 records with their own 001, varied titles,
// ISBNs, accession numbers and summaries (about 45 MB); 30,000 CNMARC records generated field by
// field (tags, indicators, subfield codes, lengths; Chinese of all of GB2312's hanzi and some of
// GBK's extension, punctuation, pinyin, digits, ASCII words); and the 383 MARC 21 records of a
// clean UTF-8 file repeated to 11,490 with their own 001 (about 11 MB).
//
// Each figure is seven repetitions; the summary gives milliseconds and records a second
// (min/median/max) by wall time and by processor time (the machine is shared with other work;
// processor time is what one core spends) and, per repetition, how many times as fast as YAZ
// this reader is (min/median/max of the repetitions' ratios).
#include <benchmark/benchmark.h>
#include <time.h>
#include <yaz/marcdisp.h>
#include <yaz/wrbuf.h>
#include <yaz/yaz-iconv.h>

#include <QCoreApplication>
#include <QStringEncoder>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <map>
#include <random>

#include "CnmarcRecords.h"
#include "exchange/MarcFuzz.h"
#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcCharset.h"
#include "exchange/rules/MarcReader.h"

namespace {

struct Sample {
    const char* name;
    QByteArray data;  // the records, in memory
    int records = 0;
};
// By the benchmarks' argument: 0 and 1 GBK CNMARC, 2 MARC 21.
Sample samples[3] = {{"CNMARC GBK, 10 records varied", {}}, {"CNMARC GBK, generated", {}}, {"MARC 21 UTF-8", {}}};
constexpr int kGbkSamples = 2;
// Per GBK sample: empty when the two line texts of every record are equal, else the first difference.
QString lineTextCheck[kGbkSamples];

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

void makeRecords() {
    if (samples[0].records) return;
    samples[0].data = variedCnmarc(30000);
    samples[1].data = cnmarcrecords::generatedCnmarc(30000);
    samples[2].data = repeated(marcfuzz::marcDir() + QStringLiteral("/marc4j/pride-and-prejudice-fixed.mrc"), 11490);
    for (Sample& s : samples) {
        s.records = int(s.data.count(marc::kRecordEnd));
        std::printf("%s: %d records, %.1f MB, %.0f bytes a record\n", s.name, s.records, double(s.data.size()) / 1e6,
                    double(s.data.size()) / s.records);
    }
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

// The record as YAZ's line text, from the import's decoding (see the top): the leader, then per
// field its tag and a control field's text, or a data field's indicators and " $code value" per
// subfield, a line each, then an empty line; in UTF-8 into `out`, reused.
qsizetype importLines(const marc::Record& r, QString& text, QByteArray& out) {
    const marccharset::Charset charset = marccharset::of(r);
    const auto decoded = [charset](QByteArrayView bytes) { return marccharset::decode(bytes, charset); };
    text.resize(0);
    text += QLatin1String(r.leader());
    text += QLatin1Char('\n');
    for (int i = 0; i < r.fieldCount(); ++i) {
        const QByteArrayView field = r.field(i);
        text += QLatin1String(r.tag(i));
        text += QLatin1Char(' ');
        if (controlTag(r.tag(i))) {
            text += decoded(field);
        } else {
            text += decoded(marc::Record::head(field));
            for (const marc::Subfield s : marc::Record::subfields(field)) {
                text += QLatin1String(" $");
                text += decoded(s.code);
                text += QLatin1Char(' ');
                text += decoded(s.value);
            }
        }
        text += QLatin1Char('\n');
    }
    text += QLatin1Char('\n');
    QStringEncoder utf8(QStringEncoder::Utf8);
    out.resize(utf8.requiredSpace(text.size()));
    out.resize(utf8.appendToBuffer(out.data(), text) - out.data());
    return out.size();
}

// This reader over the records in memory: `perRecord` on each good record; returns how many.
template <typename PerRecord>
int readEveryRecord(const Sample& s, qsizetype& reached, PerRecord perRecord) {
    int good = 0;
    marc::Reader reader(s.data);
    while (reader.next()) {
        if (!reader.ok()) continue;
        ++good;
        reached += perRecord(reader.record());
    }
    return good;
}

// YAZ's reader over the same records, record after record as the buffer holds them; with a
// buffer, each record is also written to it in the line form (through the converter `cd`, when
// given). Returns how many records YAZ read.
int yazEveryRecord(const Sample& s, qsizetype& reached, WRBUF text, yaz_iconv_t cd) {
    int good = 0;
    yaz_marc_t mt = yaz_marc_create();
    yaz_marc_xml(mt, YAZ_MARC_LINE);
    if (cd) yaz_marc_iconv(mt, cd);
    const char* p = s.data.constData();
    qsizetype left = s.data.size();
    while (left > 0) {
        const int n = yaz_marc_read_iso2709(mt, p, int(std::min<qsizetype>(left, INT_MAX)));
        if (n <= 0) break;
        ++good;
        if (text) {
            wrbuf_rewind(text);
            yaz_marc_write_line(mt, text);
            reached += qsizetype(wrbuf_len(text));
        }
        p += n;
        left -= n;
    }
    yaz_marc_destroy(mt);
    return good;
}

// Both line texts of every record of a GBK sample, compared byte for byte: empty when all are
// equal, else the first record that differs and its two texts.
QString compareLineTexts(const Sample& s) {
    yaz_iconv_t cd = yaz_iconv_open("UTF-8", "GBK");
    if (!cd) return QStringLiteral("YAZ has no GBK to UTF-8 converter");
    yaz_marc_t mt = yaz_marc_create();
    yaz_marc_xml(mt, YAZ_MARC_LINE);
    yaz_marc_iconv(mt, cd);
    WRBUF yaz = wrbuf_alloc();
    QString text, failure;
    QByteArray ours;
    marc::Reader reader(s.data);
    int compared = 0;
    while (failure.isEmpty() && reader.next()) {
        const qsizetype left = s.data.size() - reader.offset();
        if (!reader.ok() || yaz_marc_read_iso2709(mt, s.data.constData() + reader.offset(), int(std::min<qsizetype>(left, INT_MAX))) <= 0) {
            failure = QStringLiteral("record %1 not read").arg(reader.number());
            break;
        }
        wrbuf_rewind(yaz);
        yaz_marc_write_line(mt, yaz);
        importLines(reader.record(), text, ours);
        if (QByteArrayView(ours) != QByteArrayView(wrbuf_buf(yaz), qsizetype(wrbuf_len(yaz))))
            failure = QStringLiteral("record %1: the line texts differ\nours:\n%2\nYAZ:\n%3")
                          .arg(reader.number())
                          .arg(QString::fromUtf8(ours), QString::fromUtf8(wrbuf_buf(yaz), qsizetype(wrbuf_len(yaz))));
        ++compared;
    }
    wrbuf_destroy(yaz);
    yaz_marc_destroy(mt);
    yaz_iconv_close(cd);
    if (failure.isEmpty() && compared != s.records) failure = QStringLiteral("%1 of %2 records compared").arg(compared).arg(s.records);
    return failure;
}

// One repetition of a figure and its floor: this reader, then YAZ, over the same records.
template <typename PerRecord>
void againstYaz(benchmark::State& state, const char* figure, PerRecord perRecord, bool decode) {
    makeRecords();
    const Sample& s = samples[state.range(0)];
    const std::string name = std::string(figure) + " / " + s.name;
    yaz_iconv_t cd = decode ? yaz_iconv_open("UTF-8", "GBK") : nullptr;
    if (decode && !cd) state.SkipWithError("YAZ has no GBK to UTF-8 converter");
    WRBUF text = decode ? wrbuf_alloc() : nullptr;
    for (auto _ : state) {
        qsizetype reached = 0;
        int good = 0, yazGood = 0;
        const Run ours = timed([&] { good = readEveryRecord(s, reached, perRecord); });
        const Run yaz = timed([&] { yazGood = yazEveryRecord(s, reached, text, cd); });
        if (good != s.records) state.SkipWithError("a record was refused");
        if (yazGood != s.records) state.SkipWithError("YAZ refused a record");
        benchmark::DoNotOptimize(reached);
        runs[name].push_back(ours);
        runs[name + " (YAZ)"].push_back(yaz);
        state.SetIterationTime(ours.wall / 1000.0);
    }
    if (text) wrbuf_destroy(text);
    if (cd) yaz_iconv_close(cd);
    state.SetItemsProcessed(int64_t(state.iterations()) * s.records);
}

void BM_Parse(benchmark::State& state) {
    againstYaz(state, "parse", [](const marc::Record& r) { return walk(r); }, false);
}

void BM_LineText(benchmark::State& state) {
    makeRecords();
    if (!lineTextCheck[state.range(0)].isEmpty()) {
        state.SkipWithError(qPrintable(lineTextCheck[state.range(0)]));
        return;
    }
    QString text;
    QByteArray out;
    againstYaz(state, "line text as YAZ writes it", [&](const marc::Record& r) { return importLines(r, text, out); }, true);
}

void BM_RecordModel(benchmark::State& state) {
    makeRecords();
    const Sample& s = samples[state.range(0)];
    TMarc m;
    for (auto _ : state) {
        qsizetype reached = 0;
        int good = 0;
        const Run run = timed([&] {
            good = readEveryRecord(s, reached, [&m](const marc::Record& r) {
                m.setMarcBytes(r.bytes().toByteArray());
                return qsizetype(m.FieldCount());
            });
        });
        if (good != s.records) state.SkipWithError("a record was refused");
        benchmark::DoNotOptimize(reached);
        runs[std::string("record model / ") + s.name].push_back(run);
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

// One pass a run, seven runs. The argument is the sample (see samples).
void sevenRuns(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
        ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_LineText)->Apply(sevenRuns)->Arg(0)->Arg(1);
BENCHMARK(BM_Parse)->Apply(sevenRuns)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_RecordModel)->Apply(sevenRuns)->Arg(0)->Arg(2);
BENCHMARK(BM_DamagedRecords)->Apply(sevenRuns);

// Min, median and max of some values.
struct Spread {
    double min, median, max;
};
Spread spread(std::vector<double> v) {
    if (v.empty()) return {0, 0, 0};
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

std::vector<double> pick(const std::vector<Run>& rs, bool cpu) {
    std::vector<double> v;
    for (const Run& r : rs) v.push_back(cpu ? r.cpu : r.wall);
    return v;
}

void printLine(const std::string& figure, double items, const char* unit = "records/s") {
    const std::vector<Run>& rs = runs[figure];
    if (rs.empty()) return;  // not run (a filter)
    for (bool cpu : {false, true}) {
        const Spread ms = spread(pick(rs, cpu));
        std::printf("  %-60s %-9s %8.1f %8.1f %8.1f ms  = %9.0f %9.0f %9.0f %s\n", figure.c_str(), cpu ? "processor" : "wall",
                    ms.min, ms.median, ms.max, items / (ms.max / 1000.0), items / (ms.median / 1000.0), items / (ms.min / 1000.0), unit);
    }
}

// How many times as fast as YAZ, repetition by repetition (YAZ's time over ours).
void printRatio(const std::string& figure, double target) {
    const std::vector<Run>& ours = runs[figure];
    const std::vector<Run>& yaz = runs[figure + " (YAZ)"];
    if (ours.empty() || yaz.empty()) return;
    for (bool cpu : {false, true}) {
        std::vector<double> r;
        for (size_t i = 0; i < std::min(ours.size(), yaz.size()); ++i)
            r.push_back(cpu ? yaz[i].cpu / ours[i].cpu : yaz[i].wall / ours[i].wall);
        const Spread x = spread(r);
        std::printf("  %-60s %-9s %8.2f %8.2f %8.2f x as fast as YAZ in the same repetition; target %.0fx: %s\n", figure.c_str(),
                    cpu ? "processor" : "wall", x.min, x.median, x.max, target, x.median >= target ? "met" : "not met");
    }
}

void summary() {
    std::printf("\nMin / median / max over the repetitions (a second: from the max, median and min time)\n");
    for (int k = 0; k < kGbkSamples; ++k) {  // the work of equal output first
        const std::string n = std::string("line text as YAZ writes it / ") + samples[k].name;
        if (!lineTextCheck[k].isEmpty()) {
            std::printf("  %-60s not timed: %s\n", n.c_str(), qPrintable(lineTextCheck[k].section(QLatin1Char('\n'), 0, 0)));
            continue;
        }
        if (runs[n].empty()) continue;
        std::printf("  %-60s byte for byte as YAZ's on all %d records\n", n.c_str(), samples[k].records);
        printLine(n, samples[k].records);
        printLine(n + " (YAZ)", samples[k].records);
        printRatio(n, 3);
    }
    for (const Sample& s : samples) {
        const std::string n = s.name;
        printLine("parse / " + n, s.records);
        printLine("parse / " + n + " (YAZ)", s.records);
        printRatio("parse / " + n, 1);
        printLine("record model / " + n, s.records);
    }
    printLine("damaged records (cases)", 100000, "cases/s");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The test files of this source tree.
    if (qEnvironmentVariableIsEmpty("LIBRARY_TESTDATA")) qputenv("LIBRARY_TESTDATA", LIBRARY_TESTDATA_DIR);
    benchmark::Initialize(&argc, argv);
    makeRecords();
    for (int k = 0; k < kGbkSamples; ++k) {
        lineTextCheck[k] = compareLineTexts(samples[k]);
        std::printf("%s: line text %s\n", samples[k].name,
                    lineTextCheck[k].isEmpty() ? "equal to YAZ's, byte for byte, on every record" : qPrintable(lineTextCheck[k]));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
