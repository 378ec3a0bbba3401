// What the MARC import makes of the character sets of a file's records, at scale, and what
// weighing them costs the opening of a file.
//
//   - Clean GBK: 1,000,000 catalogue records (Chinese titles, authors, publishers, summaries,
//     as bench_marcimport's file) and 1,000,000 records generated field by field (all of
//     GB2312's hanzi, some of GBK's extension, punctuation, pinyin, digits, ASCII words), each
//     in files of 100,000 opened and previewed as the window does: how many records the
//     preview names as possibly decoded wrong (there should be none) or reads otherwise than
//     GBK.
//   - The corpus of tests/exchange/CharsetCorpus.h (correct Chinese records, simplified and
//     traditional with Latin words, some valid UTF-8 too; foreign records in UTF-8, ISO 8859-1
//     and MARC-8) in files of one kind and mixed, from 20 seeds: per kind, records named and
//     records garbled without a word.
//   - A held-out corpus (CharsetHeldOut.h: other titles and the kinds a library meets besides,
//     GBK's own letters, GB18030, UTF-8 with units and IPA, a byte-order mark, Big5, the Latin
//     sets) in files of one kind and mixed, from 10 seeds of its own (7001 on, or from
//     LIBRARY_BENCH_HELDOUT_SEED): correct records imported
//     wrong, records garbled without a word, correct records named.
//   - The opening of a file of 100,000 catalogue records (read, records counted and weighed),
//     five times, beside its floor in the same repetition: the same bytes cut into records by
//     the bare reader, nothing weighed.
//   - The start of that opening in 导入图书marc数据 (offscreen), seven times: from the file
//     dialog's answer to the first turn of the window's event loop under the progress window,
//     beside what the end of a file dialog made for the one choice costs in the same run (the
//     window paid it there before it kept its dialog), the dialog's folder holding 2,000 files.
//
// The files are written to /dev/shm when there is one (the machine's disk is shared), else to
// a temporary folder.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <map>

#include "CharsetHeldOut.h"
#include "CharsetLibraryRecords.h"
#include "CnmarcRecords.h"
#include "core/Registry.h"
#include "core/rules/TitleColumns.h"
#include "shell/dmdal.h"
#include "exchange/windows/DrMarcdlg.h"
#include "exchange/windows/FileChoice.h"
#include "shell/Windows.h"
#include "support/TestHome.h"
#include "exchange/CharsetCorpus.h"
#include "exchange/rules/MarcImport.h"

namespace {

QString folder() {
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/marc-charsets-XXXXXX") : QDir::tempPath() + "/marc-charsets-XXXXXX");
    return dir.path();
}

QString write(const QByteArray& bytes, const QString& name) {
    const QString path = folder() + QLatin1Char('/') + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("not written: %s", qPrintable(path));
    return path;
}

QByteArray catalogueFile(unsigned seed, int count) {
    cnmarcrecords::Maker m(seed);
    QByteArray all;
    for (int i = 0; i < count; ++i) all += cnmarcrecords::catalogueRecord(m, i) + "\r\n";
    return all;
}

// The map of the window's default [marc] table: the fields a preview reads.
const marcimport::Map& defaultMap() {
    static const marcimport::Map map = {
        {1, "200", "a", "书籍名称", 80, "书籍名称"}, {2, "200", "f", "作者信息", 80, "作者信息"}, {3, "210", "c", "出版社名", 80, "出版社名"},
        {4, "210", "a", "出版地点", 80, "出版地点"}, {5, "010", "a", "标准ISBN", 80, "标准ISBN"}, {6, "010", "d", "书籍价格", 80, "书籍价格"},
        {7, "690", "a", "中图分类", 80, "中图分类"}, {8, "330", "a", "内容简介", 80, "内容简介"}, {9, "606", "a", "主题词", 80, "主题词"}};
    return map;
}

struct Clean {
    qint64 records = 0, named = 0, notGbk = 0;
    double seconds = 0;
};

// Opens and previews `bytes` as the window does; adds what became of its records.
void judgeClean(const QByteArray& bytes, Clean& c) {
    const QString path = write(bytes, QStringLiteral("clean.iso"));
    QElapsedTimer t;
    t.start();
    marcimport::MarcFile file;
    if (!file.open(path).isEmpty()) qFatal("not opened");
    const marcimport::Preview p = marcimport::preview(file, defaultMap());
    c.seconds += double(t.nsecsElapsed()) / 1e9;
    c.records += p.rows.size();
    c.named += p.undecoded.size();
    for (qsizetype i = 0; i < file.charsets().size(); ++i)
        c.notGbk += file.charsets().choose(i).charset != marccharset::Charset::Gbk;
    for (const marcimport::Skip& s : p.undecoded.mid(0, 3)) std::printf("    named: record %d: %s\n", s.record, qPrintable(s.why));
    QFile::remove(path);
}

void cleanGbk(benchmark::State& state) {
    Clean catalogue, generated;
    for (auto _ : state)
        for (int k = 0; k < 10; ++k) {
            judgeClean(catalogueFile(100 + unsigned(k), 100000), catalogue);
            judgeClean(cnmarcrecords::generatedCnmarc(100000, 200 + unsigned(k)), generated);
        }
    std::printf("\nClean GBK, opened and previewed in files of 100,000 records:\n");
    for (const auto& [name, c] : {std::pair<const char*, const Clean&>{"catalogue records", catalogue}, {"records generated field by field", generated}})
        std::printf("  %-34s %9lld records, %lld named as possibly decoded wrong, %lld read otherwise than GBK (%.1f s)\n", name,
                    c.records, c.named, c.notGbk, c.seconds);
}

void corpus(benchmark::State& state) {
    using charsetcorpus::Kind;
    std::map<QByteArray, std::map<Kind, charsetcorpus::Tally>> groups;
    std::map<Kind, charsetcorpus::Tally> all;
    for (auto _ : state)
        for (unsigned seed = 1; seed <= 20; ++seed)
            for (const charsetcorpus::File& f : charsetcorpus::files(seed, 1000)) charsetcorpus::judge(f.records, groups[f.group]);
    for (const auto& [group, tallies] : groups)
        for (const auto& [kind, t] : tallies) all[kind] += t;
    std::printf("\nThe corpus, 20 seeds, files of 1,000 records (named: in the closing message's list of records whose text may not\n"
                "have been decoded right; garbled: a text not as written):\n");
    const auto line = [](const char* group, Kind kind, const charsetcorpus::Tally& t) {
        std::printf("  %-9s %-20s %7d records %6d named (%5.2f%%) %6d garbled %4d garbled without a word\n", group, charsetcorpus::name(kind),
                    t.records, t.listed, 100.0 * t.listed / std::max(t.records, 1), t.garbled, t.garbledUnnamed);
    };
    for (const auto& [group, tallies] : groups)
        for (const auto& [kind, t] : tallies) line(group.constData(), kind, t);
    charsetcorpus::Tally chinese, withLatin, foreign;
    for (const auto& [kind, t] : all) {
        line("all", kind, t);
        charsetcorpus::Tally& sum = charsetcorpus::chinese(kind) ? chinese : foreign;
        sum.records += t.records;
        sum.listed += t.listed;
        sum.garbledUnnamed += t.garbledUnnamed;
        if (kind == Kind::Simplified || kind == Kind::Traditional || kind == Kind::ChineseAsUtf8) {
            withLatin.records += t.records;
            withLatin.listed += t.listed;
        }
    }
    std::printf("  correct Chinese records named: %d of %d (%.2f%%); those in GBK with Latin words: %d of %d (%.2f%%)\n", chinese.listed,
                chinese.records, 100.0 * chinese.listed / chinese.records, withLatin.listed, withLatin.records,
                100.0 * withLatin.listed / withLatin.records);
    std::printf("  foreign records garbled without a word: %d of %d\n", foreign.garbledUnnamed, foreign.records);
}

// Previews a held-out file as the window does; adds what became of each record.
struct HeldOutTally {
    int records = 0, listed = 0, wrong = 0, garbledUnnamed = 0;
};
void judgeHeldOut(const heldout::File& f, std::map<heldout::Kind, HeldOutTally>& tallies, QStringList& examples) {
    const QString path = write(f.bytes, QStringLiteral("heldout.iso"));
    marcimport::MarcFile file;
    if (!file.open(path).isEmpty()) qFatal("not opened");
    const marcimport::Preview p = marcimport::preview(file, charsetcorpus::textMap());
    if (p.rows.size() != qsizetype(f.records.size())) qFatal("held-out file not read whole");
    QSet<int> named;
    for (const marcimport::Skip& s : p.undecoded) named.insert(s.record);
    for (size_t i = 0; i < f.records.size(); ++i) {
        HeldOutTally& t = tallies[f.kinds[i]];
        const bool listed = named.contains(int(i) + 1), garbled = p.rows[qsizetype(i)].cells() != f.records[i].texts;
        ++t.records;
        t.listed += listed;
        t.wrong += garbled;
        t.garbledUnnamed += garbled && !listed;
        // Examples of what went wrong: a correct record garbled, any record garbled without a word.
        if (garbled && (heldout::correct(f.kinds[i]) || !listed) && examples.size() < 12)
            examples << QStringLiteral("%1%2: %3 → %4").arg(QString::fromLatin1(heldout::name(f.kinds[i])), listed ? QStringLiteral(" (named)") : QString(),
                                                           f.records[i].texts.join(QLatin1Char('|')), p.rows[qsizetype(i)].cells().join(QLatin1Char('|')));
    }
    QFile::remove(path);
}

void heldOutCorpus(benchmark::State& state) {
    std::map<heldout::Kind, HeldOutTally> tallies;
    QStringList examples;
    // LIBRARY_BENCH_HELDOUT_SEED: the first of the ten seeds (7001 unless set).
    const unsigned first = qEnvironmentVariableIsEmpty("LIBRARY_BENCH_HELDOUT_SEED") ? 7001u : qEnvironmentVariable("LIBRARY_BENCH_HELDOUT_SEED").toUInt();
    for (auto _ : state)
        for (unsigned seed = first; seed < first + 10; ++seed)
            for (const heldout::File& f : heldout::files(seed, 500)) judgeHeldOut(f, tallies, examples);
    std::printf("\nThe held-out corpus, seeds %u to %u, files of 500 records (correct: text of a set the import reads):\n", first, first + 9);
    HeldOutTally correct, all;
    for (const auto& [kind, t] : tallies) {
        std::printf("  %-22s %6d records %5d named (%5.2f%%) %5d garbled %4d garbled without a word\n", heldout::name(kind), t.records, t.listed,
                    100.0 * t.listed / std::max(t.records, 1), t.wrong, t.garbledUnnamed);
        HeldOutTally& sum = heldout::correct(kind) ? correct : all;
        sum.records += t.records;
        sum.listed += t.listed;
        sum.wrong += t.wrong;
        sum.garbledUnnamed += t.garbledUnnamed;
    }
    std::printf("  correct records imported wrong: %d of %d; garbled without a word: %d of %d; correct records named: %d (%.2f%%)\n",
                correct.wrong, correct.records, correct.garbledUnnamed + all.garbledUnnamed, correct.records + all.records, correct.listed,
                100.0 * correct.listed / std::max(correct.records, 1));
    for (const QString& e : examples) std::printf("    %s\n", qPrintable(e));
}

// The second held-out set (CharsetLibraryRecords.h): what became of each kind of record in
// the preview, and for the first seed in the database of an import as the window does it.
struct LibraryTally {
    int records = 0, listed = 0, wrong = 0, wrongUnnamed = 0, big5Named = 0, stored = 0, storedWrong = 0;
};

void judgeLibraryFile(const libraryrecords::File& f, std::map<libraryrecords::Kind, LibraryTally>& tallies, std::map<QByteArray, LibraryTally>& shapes,
                      std::map<libraryrecords::Kind, QStringList>& examples, bool import) {
    using libraryrecords::Kind;
    const QString path = write(f.bytes, QStringLiteral("library.iso"));
    marcimport::MarcFile file;
    if (!file.open(path).isEmpty()) qFatal("not opened");
    const marcimport::Preview p = marcimport::preview(file, libraryrecords::textMap());
    QFile::remove(path);
    if (p.rows.size() != qsizetype(f.records.size())) qFatal("library file not read whole: %s", f.shape);
    QHash<int, QString> why;
    for (const marcimport::Skip& s : p.undecoded) why[s.record] = s.why;
    // The import into a fresh database: the rows as stored, in record order.
    QVector<QStringList> stored;
    if (import) {
        TestHome home;
        home.createDm();
        marcimport::Options o;
        o.today = *Day::parse("2024-03-15");
        o.titleColumns = kindcolumns::defaultText();
        o.price = false;
        o.callNumbers = false;
        const marcimport::Outcome out = marcimport::import(dm->ADOConnection1, marcimport::Target::preCatalogue(), libraryrecords::textMap(), p, o);
        if (out.result != marcimport::Outcome::Result::Done || out.records != int(f.records.size())) qFatal("not imported: %s", qPrintable(out.message));
        QStringList columns;
        for (const auto& c : libraryrecords::storedColumns()) columns << QLatin1Char('[') + c.second + QLatin1Char(']');
        for (const Row& row : dm->ADOConnection1.rows(QStringLiteral("select %1 from [书籍预编] order by ID").arg(columns.join(QLatin1Char(','))))) {
            QStringList cells;
            for (const QVariant& v : row) cells << v.toString();
            stored << cells;
        }
        if (stored.size() != qsizetype(f.records.size())) qFatal("rows lost in the import: %s", f.shape);
        home.destroyDm();
    }
    for (size_t i = 0; i < f.records.size(); ++i) {
        const libraryrecords::Record& r = f.records[i];
        const QStringList cells = p.rows[qsizetype(i)].cells();
        const bool listed = why.contains(int(i) + 1), wrong = cells != r.texts;
        for (LibraryTally* t : {&tallies[r.kind], &shapes[f.shape]}) {
            ++t->records;
            t->listed += listed;
            t->wrong += wrong;
            t->wrongUnnamed += wrong && !listed;
            t->big5Named += listed && why[int(i) + 1].contains(QLatin1String("Big5"));
        }
        if (import) {
            QStringList expected;
            for (const auto& c : libraryrecords::storedColumns()) expected << r.texts[c.first];
            const bool storedWrong = stored[qsizetype(i)] != expected;
            ++tallies[r.kind].stored;
            tallies[r.kind].storedWrong += storedWrong;
            if (storedWrong && libraryrecords::correct(r.kind) && examples[r.kind].size() < 3)
                examples[r.kind] << QStringLiteral("stored %1: %2 → %3").arg(QString::fromLatin1(libraryrecords::name(r.kind)), expected.join(QLatin1Char('|')),
                                                                      stored[qsizetype(i)].join(QLatin1Char('|')));
        }
        if (wrong && (libraryrecords::correct(r.kind) || !listed) && examples[r.kind].size() < 3)
            examples[r.kind] << QStringLiteral("%1 in %2%3: %4 → %5").arg(QString::fromLatin1(libraryrecords::name(r.kind)), QString::fromLatin1(f.shape),
                                                                  listed ? QStringLiteral(" (named: ") + why[int(i) + 1] + ')' : QString(),
                                                                  r.texts.join(QLatin1Char('|')), cells.join(QLatin1Char('|')));
        else if (listed && (libraryrecords::correct(r.kind) || (r.kind == Kind::Big5) != why[int(i) + 1].contains(QLatin1String("Big5"))) &&
                 examples[r.kind].size() < 3)
            examples[r.kind] << QStringLiteral("named %1 in %2: %3 (%4)").arg(QString::fromLatin1(libraryrecords::name(r.kind)), QString::fromLatin1(f.shape),
                                                                     r.texts.join(QLatin1Char('|')), why[int(i) + 1]);
    }
}

void libraryRecords(benchmark::State& state) {
    using libraryrecords::Kind;
    std::map<Kind, LibraryTally> tallies;
    std::map<QByteArray, LibraryTally> shapes;
    std::map<Kind, QStringList> examples;
    // LIBRARY_BENCH_LIBRARY_SEED: the first of the ten seeds (9001 unless set).
    const unsigned first = qEnvironmentVariableIsEmpty("LIBRARY_BENCH_LIBRARY_SEED") ? 9001u : qEnvironmentVariable("LIBRARY_BENCH_LIBRARY_SEED").toUInt();
    for (auto _ : state)
        for (unsigned seed = first; seed < first + 10; ++seed)
            for (const libraryrecords::File& f : libraryrecords::files(seed, 400)) judgeLibraryFile(f, tallies, shapes, examples, seed == first);
    std::printf("\nThe library records, seeds %u to %u, files of 400 records (correct: text of a set the import reads, written whole;\n"
                "stored: the first seed imported into a fresh database as the window does, rows as the records hold them):\n", first, first + 9);
    LibraryTally correct, damaged, foreign;
    for (const auto& [kind, t] : tallies) {
        std::printf("  %-16s %6d records %5d named (%5.2f%%) %5d garbled %4d garbled without a word; stored %4d, %d wrong%s\n",
                    libraryrecords::name(kind), t.records, t.listed, 100.0 * t.listed / std::max(t.records, 1), t.wrong, t.wrongUnnamed, t.stored,
                    t.storedWrong, t.big5Named ? qPrintable(QStringLiteral("; named as Big5: %1").arg(t.big5Named)) : "");
        LibraryTally& sum = libraryrecords::correct(kind) ? correct : libraryrecords::foreign(kind) ? foreign : damaged;
        sum.records += t.records;
        sum.listed += t.listed;
        sum.wrong += t.wrong;
        sum.wrongUnnamed += t.wrongUnnamed;
        sum.storedWrong += libraryrecords::correct(kind) ? t.storedWrong : 0;
    }
    std::printf("  by file:\n");
    for (const auto& [shape, t] : shapes)
        std::printf("    %-20s %6d records %5d named %5d garbled %4d garbled without a word\n", shape.constData(), t.records, t.listed, t.wrong, t.wrongUnnamed);
    std::printf("  correct records imported wrong: %d of %d (stored wrong in the first seed's import: %d); garbled without a word: %d of %d;\n"
                "  correct records named: %d (%.2f%%); damaged UTF-8 read otherwise than one character replaced: %d of %d\n",
                correct.wrong, correct.records, correct.storedWrong, correct.wrongUnnamed + damaged.wrongUnnamed + foreign.wrongUnnamed,
                correct.records + damaged.records + foreign.records, correct.listed, 100.0 * correct.listed / std::max(correct.records, 1),
                damaged.wrong, damaged.records);
    for (const auto& [kind, list] : examples)
        for (const QString& e : list) std::printf("    %s\n", qPrintable(e));
}

BENCHMARK(cleanGbk)->Name("Counts/clean_gbk_2000000_records")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(corpus)->Name("Counts/corpus_20_seeds")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(heldOutCorpus)->Name("Counts/held_out_10_seeds")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(libraryRecords)->Name("Counts/library_records_10_seeds")->Unit(benchmark::kSecond)->Iterations(1);

std::vector<double> opened, floors;

void BM_Open(benchmark::State& state) {
    static const QString path = write(catalogueFile(7, 100000), QStringLiteral("open.iso"));
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        marcimport::MarcFile file;
        if (!file.open(path).isEmpty() || file.records() != 100000) qFatal("not opened");
        const double s = double(t.nsecsElapsed()) / 1e9;
        // The floor: the same bytes cut into records by the bare reader.
        t.restart();
        marc::Reader r(file.bytes());
        int n = 0;
        while (r.next()) n += r.ok();
        benchmark::DoNotOptimize(n);
        floors.push_back(double(t.nsecsElapsed()) / 1e9);
        opened.push_back(s);
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_Open)->Name("Open/100000_catalogue_records")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)
    ->ReportAggregatesOnly(false);

std::vector<double> started, dialogEnds;

// 导入图书marc数据's opening, its dialog answered at once with the file of 100,000 records.
void BM_OpenStart(benchmark::State& state) {
    static const QString path = write(catalogueFile(7, 100000), QStringLiteral("open.iso"));
    for (int k = 0; k < 2000; ++k) write(QByteArray::number(k), QStringLiteral("other-%1.iso").arg(k));
    MessageRecorder messages;  // "Marc数据打开成功！..." recorded, not shown
    TfrmDrMarc window;
    window.show();
    QElapsedTimer sinceAnswer;
    qint64 held = -1;
    registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->selectFile(path);
        d->accept();
        sinceAnswer.start();
        held = -1;
        QTimer::singleShot(0, [&] {
            if (held < 0) held = sinceAnswer.nsecsElapsed();
        });
    }));
    for (auto _ : state) {
        window.Button1Click();
        if (held < 0) qFatal("the event loop never turned");
        started.push_back(double(held) / 1e9);
        state.SetIterationTime(double(held) / 1e9);
        // The floor: a dialog made for the one choice, and its end.
        QElapsedTimer t;
        {
            QFileDialog dlg(&window);
            dlg.setDirectory(folder());
            filechoice::run(dlg, "OP1");
            t.start();
        }
        dialogEnds.push_back(double(t.nsecsElapsed()) / 1e9);
    }
    registry::set<windows::ModalRunner>(nullptr);
}
BENCHMARK(BM_OpenStart)->Name("Open/start_in_the_window")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)
    ->ReportAggregatesOnly(false);

void summary() {
    const auto sorted = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    if (!opened.empty()) {
        const std::vector<double> o = sorted(opened), f = sorted(floors);
        std::printf("\nThe opening of 100,000 catalogue records (read from memory, records counted and weighed), min / median / max:\n"
                    "  %.0f / %.0f / %.0f ms; floor (the bare reader cutting the same bytes into records) %.0f / %.0f / %.0f ms\n",
                    o.front() * 1e3, o[o.size() / 2] * 1e3, o.back() * 1e3, f.front() * 1e3, f[f.size() / 2] * 1e3, f.back() * 1e3);
    }
    if (!started.empty()) {
        const std::vector<double> s = sorted(started), d = sorted(dialogEnds);
        std::printf("\nThe start of that opening in 导入图书marc数据, from the dialog's answer to the first turn of the window's event loop\n"
                    "under the progress window, min / median / max:\n  %.1f / %.1f / %.1f ms; the end of a file dialog made for one choice\n"
                    "  (which the window paid there before) %.1f / %.1f / %.1f ms\n",
                    s.front() * 1e3, s[s.size() / 2] * 1e3, s.back() * 1e3, d.front() * 1e3, d[d.size() / 2] * 1e3, d.back() * 1e3);
        std::printf("  in the order taken:");
        for (size_t k = 0; k < started.size(); ++k) std::printf(" %.1f (%.1f)", started[k] * 1e3, dialogEnds[k] * 1e3);
        std::printf(" ms\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("files under %s\n", qPrintable(folder()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    summary();
    return 0;
}
