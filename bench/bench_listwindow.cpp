// Speed of the list-window toolkit: a page of a large table, export of a large grid to .xlsx,
// and a sheet of barcode labels to PDF.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "shell/DataSet.h"
#include "shell/GridExport.h"
#include "shell/ListQuery.h"
#include "shell/PrintDocument.h"
#include "shell/ReportEngine.h"
#include "shell/dmdal.h"

namespace {

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

QTemporaryDir& home() {
    static QTemporaryDir d;
    return d;
}

// A database of 1,000,000 books, made once.
const Connection& bigDatabase() {
    if (!dm) {
        qputenv("LIBRARY_HOME", home().path().toUtf8());
        for (const char* f : {"set_ini", "excel", "database", "report"}) QDir(home().path()).mkpath(QString::fromLatin1(f));
        dm = new Tdm();
        const Connection& c = dm->ADOConnection1;
        c.exec("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000000) "
               "insert into [书籍资料] ([书籍编号],[书籍名称],[作者信息],[书籍价格],[藏书总量],[馆内剩余]) "
               "select printf('B%07d', i), '书名' || i, '作者' || (i % 997), i % 5000, 1, 1 from n");  // prices in cents
    }
    return dm->ADOConnection1;
}

void BM_ListPage(benchmark::State& state, bool lastPage) {
    const Connection& c = bigDatabase();
    DataSet ds(&c);
    ListQuery q(&c, &ds);
    q.setSource("书籍资料");
    q.setPageSize(100);
    q.open();  // counts once, as the window does when its condition changes
    for (auto _ : state) {
        if (lastPage) q.last();
        else q.first();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
    state.counters["pages"] = q.pageCount();
}
BENCHMARK_CAPTURE(BM_ListPage, first, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListPage, last, true)->Unit(benchmark::kMillisecond);

void BM_ListOpenWithCount(benchmark::State& state) {
    const Connection& c = bigDatabase();
    DataSet ds(&c);
    ListQuery q(&c, &ds);
    q.setSource("书籍资料");
    q.setPageSize(100);
    for (auto _ : state) q.open();
}
BENCHMARK(BM_ListOpenWithCount)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state) {
    const int rows = 100000, cols = 20;
    gridexport::Table t;
    for (int c = 0; c < cols; ++c) t.titles << QStringLiteral("列%1").arg(c + 1);
    t.rowCount = rows;
    t.value = [](int r, int c) -> QVariant {
        if (c % 4 == 0) return r * 1.25 + c;
        return QStringLiteral("图书馆%1-%2").arg(r).arg(c);
    };
    const QString path = home().filePath("export.xlsx");
    const long before = maxRssKb();
    for (auto _ : state) {
        const QString err = gridexport::write(path, gridexport::Format::Excel, t);
        if (!err.isEmpty()) state.SkipWithError(err.toUtf8().constData());
    }
    state.counters["peak_rss_growth_MB"] = double(maxRssKb() - before) / 1024.0;
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_LabelSheetPdf(benchmark::State& state) {
    report::Layout l;
    l.columns = 4;
    l.columnGap = 2;
    l.rowGap = 1;
    l.detailHeight = 10.5;
    report::Object bar;
    bar.kind = report::ObjectKind::Barcode;
    bar.symbology = report::Symbology::Code128;
    bar.field = "书籍编号";
    bar.x = 2;
    bar.y = 0.5;
    bar.w = 40;
    bar.h = 7;
    bar.fontSize = 6;
    report::Object name;
    name.kind = report::ObjectKind::Field;
    name.field = "书籍名称";
    name.x = 2;
    name.y = 7.5;
    name.w = 40;
    name.h = 3;
    name.fontSize = 6;
    l.objects = {bar, name};
    QVector<QVector<QVariant>> data;
    for (int i = 0; i < 100; ++i) data.push_back({QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0')), QStringLiteral("红楼梦%1").arg(i)});
    report::TableRows rows({"书籍编号", "书籍名称"}, data);
    report::Report r(l, &rows);
    const QString path = home().filePath("labels.pdf");
    for (auto _ : state) {
        const QString err = printing::toPdf(r, path);
        if (!err.isEmpty()) state.SkipWithError(err.toUtf8().constData());
    }
    state.counters["pages"] = r.pageCount();
}
BENCHMARK(BM_LabelSheetPdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete dm;
    return 0;
}
