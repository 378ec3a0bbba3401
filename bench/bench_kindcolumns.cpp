// 系统参数设置 saving other title columns (种类条件) in the large library (1,000,000 books by
// default, BigLibrary.h), driven through the real window: the row is written and the kept titles
// of every book are counted anew in one transaction, on a worker behind a window asking to
// wait. Timed: the click on 保存 to the end of the save ("保存成功！" told), and the window's
// longest time between two turns of its event loop meanwhile (a timer of 1 ms on its thread:
// the longest it can have gone unpainted). Floors, in the same repetition: the titles counted
// anew by the same columns alone (bookfiguresstore::followTitleColumns in its transaction, on
// a connection of its own), and the same loop as long with nothing saved. Each repetition goes
// from the default title columns to "书籍名称,作者信息" and back (untimed); 5 repetitions.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/BookFiguresStore.h"
#include "shell/Messages.h"
#include "shell/windows/sysSetDlg.h"

namespace {

const QString kOther = QStringLiteral("书籍名称,作者信息");

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The longest time between two ticks of a timer of 1 ms on this thread while it lives.
class LoopGaps {
public:
    LoopGaps() {
        tick_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            longest_ = std::max(longest_, msSince(clock_));
            clock_.start();
        });
        clock_.start();
        tick_.start(1);
    }
    double longest() const { return std::max(longest_, msSince(clock_)); }

private:
    QTimer tick_;
    QElapsedTimer clock_;
    double longest_ = 0;
};

// The library's row and kept titles by `columns` again (untimed).
void titleColumnsBack(const Connection& c, const QString& columns) {
    Transaction tx(c);
    c.exec(QStringLiteral("update [参数设置] set [种类条件]=?"), {columns});
    bookfiguresstore::followTitleColumns(c, columns);
    tx.commit();
}

void BM_OtherTitleColumnsSaved(benchmark::State& state) {
    const Connection& c = biglibrary::connection(QStringLiteral(LIBRARY_STAGE));
    const QString books = QLocale(QLocale::English).toString(biglibrary::size().books);
    benchkit::Figure& total = benchkit::figure(
        QStringLiteral("%1 books: 系统参数设置 saving the title columns \"%2\", 保存 to 保存成功！").arg(books, kOther));
    total.floorIs = QStringLiteral("the titles counted anew by the same columns alone, in a transaction of their own");
    benchkit::Figure& held = benchkit::figure(QStringLiteral("the same: the window's longest time between two turns of its event loop"));
    held.target = QStringLiteral("≤ 300 ms");
    held.targetValue = 300;
    held.floorIs = QStringLiteral("the same loop as long, nothing saved");
    QStringList told;
    msg::setHandler([&told](const msg::Shown& s) {
        told << s.text;
        return true;
    });
    Connection alone(QStringLiteral("alone"));
    alone.openSqlite(biglibrary::databaseFile());
    const QString defaults = kindcolumns::defaultText();
    for (auto _ : state) {
        titleColumnsBack(alone, defaults);
        told.clear();
        TfrmsysSet w;
        w.show();
        w.findChild<QLineEdit*>(QStringLiteral("Edit5"))->setText(kOther);
        double ms = 0, longest = 0;
        {
            const LoopGaps gaps;
            QElapsedTimer t;
            t.start();
            w.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            ms = msSince(t);
            longest = gaps.longest();
        }
        if (told != QStringList{QStringLiteral("保存成功！")} || !bookfiguresstore::read(c) ||
            bookfiguresstore::read(c)->titleColumns != kOther.split(QLatin1Char(','))) {
            state.SkipWithError(qPrintable(QStringLiteral("the save did not count the titles anew: ") + told.join(QLatin1Char('|'))));
            return;
        }
        total.values.push_back(ms);
        held.values.push_back(longest);
        state.SetIterationTime(ms / 1000);
        {
            const LoopGaps gaps;
            QEventLoop loop;
            QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
            loop.exec();
            held.floors.push_back(gaps.longest());
        }
        titleColumnsBack(alone, defaults);
        QElapsedTimer t;
        t.start();
        {
            Transaction tx(alone);
            bookfiguresstore::followTitleColumns(alone, kOther);
            tx.commit();
        }
        total.floors.push_back(msSince(t));
        std::fprintf(stderr, "saved in %.0f ms (the window held %.1f ms at most), the titles alone %.0f ms\n", ms, longest, total.floors.back());
    }
    titleColumnsBack(alone, defaults);
}

}  // namespace

BENCHMARK(BM_OtherTitleColumnsSaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);

int main(int argc, char** argv) { return benchkit::runMain(argc, argv, {.onBigLibrary = true}); }
