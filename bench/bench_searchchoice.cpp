// The quick search's choice between a substring index and the plain scan on files of other shapes
// than the benchmarks' library, each made once from its books (biglibrary::makeBooksFile, under
// /tmp/library-bench-upkeep-choice):
// - rows twice as wide: the first 200,000 books, each row holding the title, pinyin and summary
//   of its own book and of the book 200,000 further on; a part of the pinyin about a quarter of
//   the books hold (ZG), found as the quick search finds it (the choice, then the keys kept),
//   beside the same keys kept by the plain scan alone;
// - one far key: the first 200,000 books and one more of key 10^12; 计算机, and a letter of the
//   pinyin the first books hold far more often than the rest, found as the quick search finds
//   them, beside the same search with the far book taken out again, and the plain scan alone.
// Each search runs on one connection, as the window's does; its first searches also measure the
// costs of both ways (the first two repetitions, untimed, take them). What the list does next
// (marks, count, page) reads the kept keys and costs the same either way.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <map>
#include <memory>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "catalogue/storage/BookListStore.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"
#include "core/storage/TextSearchStore.h"

namespace {

constexpr int kBooks = 200000;
constexpr qint64 kFarKey = 1000000000000;

QString folder() { return QStringLiteral("/tmp/library-bench-upkeep-choice"); }

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

const Connection& opened(const QString& file, bool doubled) {
    static auto* open = new std::map<QString, std::unique_ptr<Connection>>;  // open until the process ends
    std::unique_ptr<Connection>& c = (*open)[file];
    if (!c) {
        QDir().mkpath(folder());
        biglibrary::makeBooksFile(file, kBooks, doubled);
        c = std::make_unique<Connection>(QStringLiteral("choice-") + QFileInfo(file).baseName());
        c->openSqlite(file);
    }
    return *c;
}

// The keys of `part` in `column` found and kept as the quick search does (ms), and whether the
// index found them.
std::pair<double, bool> searched(const Connection& c, bookliststore::SearchBy by, const QString& part) {
    QElapsedTimer t;
    t.start();
    const query::SqlCondition found = bookliststore::quickSearch(c, by, part, true);
    bookliststore::keepKeys(c, found);
    return {msSince(t), found.sql.contains(QStringLiteral(" match "))};
}

// The same keys kept by the plain scan alone.
double scanned(const Connection& c, const QString& column, const QString& part) {
    QElapsedTimer t;
    t.start();
    bookliststore::keepKeys(c, query::contains(QStringLiteral("[%1]").arg(column), part));
    return msSince(t);
}

qint64 holding(const Connection& c, const QString& column, const QString& part) {
    return c.scalar(QStringLiteral("select count(*) from [书籍资料] where %1").arg(query::contains(QStringLiteral("[%1]").arg(column), part).sql),
                    query::contains(QStringLiteral("[%1]").arg(column), part).params)
        .toLongLong();
}

void BM_PinyinPartWideRows(benchmark::State& state) {
    const Connection& c = opened(folder() + QStringLiteral("/doubled.cab"), true);
    const QString part = QStringLiteral("ZG");
    const qint64 hits = holding(c, QStringLiteral("拼音"), part);
    benchkit::Figure& f = benchkit::figure(QStringLiteral("200,000 books, rows doubled: 按书名拼音 模糊 %1 (%2 books, %3 %), keys found and kept")
                                               .arg(part)
                                               .arg(hits)
                                               .arg(100.0 * double(hits) / kBooks, 0, 'f', 1));
    f.floorIs = QStringLiteral("the same keys kept by the plain scan alone");
    f.target = QStringLiteral("≤ 1.1 × the floor");
    for (int i = 0; i < 2; ++i) searched(c, bookliststore::SearchBy::Pinyin, part);
    for (auto _ : state) {
        const auto [ms, viaIndex] = searched(c, bookliststore::SearchBy::Pinyin, part);
        f.values.push_back(ms);
        f.floors.push_back(scanned(c, QStringLiteral("拼音"), part));
        state.SetIterationTime(ms / 1000);
        state.counters["via_index"] = viaIndex ? 1 : 0;
    }
}

// `part` of `column` with the far book there, beside the same without it and the plain scan.
void farKey(benchmark::State& state, bookliststore::SearchBy by, const QString& column, const QString& part) {
    const Connection& c = opened(folder() + QStringLiteral("/books.cab"), false);
    const qint64 hits = holding(c, column, part);
    benchkit::Figure& f = benchkit::figure(QStringLiteral("200,000 books and one of key 10^12: %1 模糊 %2 (%3 books, %4 %), keys found and kept")
                                               .arg(by == bookliststore::SearchBy::Title ? QStringLiteral("按书籍名称") : QStringLiteral("按书名拼音"), part)
                                               .arg(hits)
                                               .arg(100.0 * double(hits) / kBooks, 0, 'f', 1));
    f.floorIs = QStringLiteral("the same search without the far book");
    benchkit::Figure& scan = benchkit::figure(QStringLiteral("%1: the same keys kept by the plain scan alone").arg(part));
    const auto far = [&](bool there) {
        Transaction tx(c);
        if (there)
            c.exec(QStringLiteral("insert into [书籍资料] ([ID],[书籍编号],[书籍名称],[拼音]) values (?,'FAR-1','最远的一本书','ZYDYBS')"), {kFarKey});
        else
            c.exec(QStringLiteral("delete from [书籍资料] where [ID]=?"), {kFarKey});
        tx.commit();
    };
    for (int i = 0; i < 2; ++i) searched(c, by, part);
    for (auto _ : state) {
        far(true);
        const auto [ms, viaIndex] = searched(c, by, part);
        far(false);
        const auto [without, withoutViaIndex] = searched(c, by, part);
        f.values.push_back(ms);
        f.floors.push_back(without);
        scan.values.push_back(scanned(c, column, part));
        state.SetIterationTime(ms / 1000);
        state.counters["via_index"] = viaIndex ? 1 : 0;
        state.counters["without_via_index"] = withoutViaIndex ? 1 : 0;
    }
}

// A word of the titles, and a letter of the pinyin that the first 32 books hold in 62 % of them
// against 25 % of all (a sample of those books alone would call it common).
void BM_TitleWordFarKey(benchmark::State& state) { farKey(state, bookliststore::SearchBy::Title, QStringLiteral("书籍名称"), QStringLiteral("计算机")); }
void BM_PinyinLetterFarKey(benchmark::State& state) { farKey(state, bookliststore::SearchBy::Pinyin, QStringLiteral("拼音"), QStringLiteral("F")); }

}  // namespace

BENCHMARK(BM_PinyinPartWideRows)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_TitleWordFarKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);
BENCHMARK(BM_PinyinLetterFarKey)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    benchkit::printTable();
    return 0;
}
