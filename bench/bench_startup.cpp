// Start-up as the librarian waits for it: the real program started in a fresh process on a
// library of 1,000,000 books, timed from the process start until its login window has been
// painted; once with nothing to purge and once with expired reservations to purge. Also the
// speed of the pinyin routine.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <algorithm>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "core/rules/TextRoutines.h"
#include "shell/dmdal.h"

namespace {

QString folder() {
    static const QString dir = [] {
        const QString d = biglibrary::programFolder(QStringLiteral(LIBRARY_STAGE));
        biglibrary::openDataModule(QStringLiteral(LIBRARY_STAGE));  // upgrades an older file once, untimed
        delete dm;
        dm = nullptr;
        return d;
    }();
    return dir;
}

// Adds `n` reservations that ended yesterday, their books marked as reserved.
void addExpiredReservations(int n) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reserve"));
        db.setDatabaseName(folder() + QStringLiteral("/excel/excel.cab"));
        db.open();
        QSqlQuery q(db);
        db.transaction();
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        q.prepare(QStringLiteral("insert into [读者预定] ([读者编号],[书籍索引],[终止日期]) values (?,?,?)"));
        for (int i = 0; i < n; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(i % biglibrary::size().readers + 1, 7, 10, QLatin1Char('0')));
            q.bindValue(1, 1 + (i * 7919) % biglibrary::size().books);
            q.bindValue(2, yesterday);
            q.exec();
        }
        q.exec(QStringLiteral("update [书籍资料] set [在馆状态]='已被预定' where [ID] in (select [书籍索引] from [读者预定] where [终止日期]=?)"));
        q.bindValue(0, yesterday);
        q.exec();
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reserve"));
}

// One start of the program; returns the milliseconds until the login window was shown.
double startOnce() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LIBRARY_HOME"), folder());
    // The program paints where this benchmark does (offscreen unless QT_QPA_PLATFORM names another).
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    env.insert(QStringLiteral("LIBRARY_STARTUP_PROBE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(LIBRARY_EXE), {});
    QByteArray out;
    while (!out.contains("login window shown") && p.waitForReadyRead(60000)) out += p.readAllStandardOutput();
    const double ms = t.nsecsElapsed() / 1e6;
    if (!out.contains("login window shown")) return -1;
    p.waitForFinished(10000);
    return ms;
}

void BM_ProgramStart(benchmark::State& state, int expired) {
    folder();
    // The program's probe answers at the login window's paint, without waiting for an X server
    // to draw the frame: this figure ends at the paint on every platform.
    state.SetLabel("ends at the login window's paint event, no X server round trip");
    for (auto _ : state) {
        if (expired > 0) addExpiredReservations(expired);
        const double ms = startOnce();
        if (ms < 0) {
            state.SkipWithError("the login window was not shown");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

double minOf(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maxOf(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

BENCHMARK_CAPTURE(BM_ProgramStart, nothing_to_purge, 0)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ProgramStart, purge_1000_expired_reservations, 1000)
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

void BM_PinyinInitials(benchmark::State& state) {
    QString text;
    while (text.size() < 1 << 20) text += QStringLiteral("中华人民共和国图书馆管理系统 Library 2024（第3版）计算机网络");
    const qint64 bytes = toGbk(text).size();
    for (auto _ : state) benchmark::DoNotOptimize(PinyinInitials(text));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_PinyinInitials)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ComputeStatistics("min", minOf)->ComputeStatistics("max", maxOf)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return benchkit::runMain(argc, argv); }
