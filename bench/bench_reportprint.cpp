// 报表打印 of a long list: 书籍归还查询 over the large realistic library (BigLibrary.h) searched by
// a loan-date range that finds about 30,000 returns, read to its end, then 报表打印 (the grid
// print preview "预览"). Timed from the click until the preview has painted its first page (to
// the drawn frame); beside it the memory the preview holds once its first page shows and after
// 100 pages moved through with 下页; and the whole report printed to a PDF file through "打印",
// with the longest time the window went without handling an event meanwhile (a timer of 1 ms
// ticks through the print).
// Floors, measured in the same repetition: the print document made and its first page drawn
// alone at the preview's size; for the memory, one page's picture at that size; for the PDF,
// the same pages written by printing::toPdf without the window.
//
// Painting is timed on the platform QT_QPA_PLATFORM names (offscreen when unset;
// `scripts/bench.sh --xvfb` runs it on a virtual X server of 1024×768).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>

#include "BenchKit.h"
#include "BigLibrary.h"
#include "circulation/windows/bookreturnfindDlg.h"
#include "core/DataSet.h"
#include "core/Day.h"
#include "core/Registry.h"
#include "shell/ListGrid.h"
#include "shell/PrintDocument.h"
#include "shell/Windows.h"
#include "shell/dmdal.h"
#include "shell/windows/PrintPreview.h"
#include "shell/windows/yulan2Dlg.h"
#include "support/FindChild.h"

namespace {

constexpr int kReturns = 30000;
constexpr int kPagesMoved = 100;

const Connection& db() { return biglibrary::connection(QStringLiteral(LIBRARY_STAGE)); }

Tfrmbookreturnfind* returns = nullptr;

// 书籍归还查询 listing the returns lent from the first loan date on, up to the date that takes
// about kReturns of them, every row read.
Tfrmbookreturnfind& listed() {
    if (returns) return *returns;
    const Day first = Day::fromDb(db().scalar(QStringLiteral("select min([借阅日期]) from [书籍归还清单]")));
    const Day last = Day::fromDb(
        db().scalar(QStringLiteral("select [借阅日期] from [书籍归还清单] order by [借阅日期] limit 1 offset ?"), {kReturns - 1}));
    returns = new Tfrmbookreturnfind;
    returns->resize(1024, 768);
    returns->show();
    QApplication::processEvents();
    for (const char* b : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6"}) child<QLineEdit>(*returns, b)->clear();
    child<QCheckBox>(*returns, "CheckBox1")->setChecked(true);
    child<QDateEdit>(*returns, "DateTimePicker1")->setDate(first.date());
    child<QDateEdit>(*returns, "DateTimePicker2")->setDate(last.date());
    returns->search();
    child<DataSet>(*returns, "ADOQuery1")->readAll();
    QApplication::processEvents();
    return *returns;
}

double mb(long kb) { return double(kb) / 1024.0; }

long heldKb(long base) {
    malloc_trim(0);
    return biglibrary::residentKb() - base;
}

QString rowsAndPages(int rows, int pages) { return QStringLiteral("%1 returns, %2 pages").arg(rows).arg(pages); }

void BM_FirstPage(benchmark::State& state) {
    Tfrmbookreturnfind& w = listed();
    ListGrid* grid = child<ListGrid>(w, "DBGridEh1");
    const int rows = child<DataSet>(w, "ADOQuery1")->recordCount();
    for (auto _ : state) {
        malloc_trim(0);
        const long base = biglibrary::residentKb();
        QElapsedTimer clock;
        double firstPageMs = -1, pageBytes = 0, dpi = 96;
        long held = 0, paged = 0;
        int pages = 0, drawn = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmYulan2*>(d);
            if (!preview) std::abort();
            PageView* view = preview->view();
            const double shownAt = clock.nsecsElapsed() / 1e6;
            benchkit::PaintWatch watch(view->viewport());
            benchkit::waitPainted(watch);
            firstPageMs = shownAt + watch.drawnMs();
            pages = view->pageCount();
            dpi = view->zoomFactor() * view->logicalDpiX();
            const QSizeF mm = view->document()->pageLayout().fullRect(QPageLayout::Millimeter).size();
            pageBytes = (mm.width() * dpi / 25.4) * (mm.height() * dpi / 25.4) * 4;
            held = heldKb(base);
            for (int i = 0; i < kPagesMoved; ++i) {
                child<QToolButton>(*preview, "SpeedButton3")->click();  // 下页
                QApplication::processEvents();
            }
            paged = heldKb(base);
            drawn = view->pagesDrawn();
            preview->reject();
        }));
        clock.start();
        w.printReport();
        registry::set<windows::ModalRunner>(nullptr);
        state.SetIterationTime(firstPageMs / 1000.0);
        state.counters["pages"] = pages;
        state.counters["pages_drawn"] = drawn;

        benchkit::Figure& first = benchkit::figure(
            QStringLiteral("书籍归还查询 报表打印, %1: the preview's first page painted").arg(rowsAndPages(rows, pages)));
        first.floorIs = QStringLiteral("the print document made and its first page drawn alone at the preview's size");
        first.painted = true;
        first.values.push_back(firstPageMs);
        QElapsedTimer floor;
        floor.start();
        {
            GridPrintDocument doc(grid, QStringLiteral("书籍归还报表"));
            printing::pageImage(doc, 0, dpi);
        }
        first.floors.push_back(floor.nsecsElapsed() / 1e6);

        const QString pictures = QStringLiteral("one page's picture at the preview's size");
        benchkit::Figure& heldFig =
            benchkit::figure(QStringLiteral("书籍归还查询 报表打印, %1: memory held once the first page shows").arg(rowsAndPages(rows, pages)));
        heldFig.unit = QStringLiteral("MB");
        heldFig.floorIs = pictures;
        heldFig.values.push_back(mb(held));
        heldFig.floors.push_back(pageBytes / 1024 / 1024);
        benchkit::Figure& pagedFig = benchkit::figure(
            QStringLiteral("书籍归还查询 报表打印, %1: memory held after %2 pages moved through with 下页").arg(rowsAndPages(rows, pages)).arg(kPagesMoved));
        pagedFig.unit = QStringLiteral("MB");
        pagedFig.floorIs = pictures;
        pagedFig.values.push_back(mb(paged));
        pagedFig.floors.push_back(pageBytes / 1024 / 1024);
    }
}
BENCHKIT_REPEATED(BM_FirstPage, 5);

// The whole report printed to PDF through the preview's "打印", the window handling events
// between pages.
void BM_PrintToPdf(benchmark::State& state) {
    Tfrmbookreturnfind& w = listed();
    ListGrid* grid = child<ListGrid>(w, "DBGridEh1");
    const int rows = child<DataSet>(w, "ADOQuery1")->recordCount();
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("returns.pdf");
    for (auto _ : state) {
        double printMs = 0;
        qint64 longest = 0;
        int pages = 0;
        registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* d) {
            auto* preview = qobject_cast<TfrmYulan2*>(d);
            if (!preview) std::abort();
            pages = preview->pageCount();
            registry::set<windows::ModalRunner>(windows::modalRunner([&](QDialog* p) {
                auto* dlg = qobject_cast<QPrintDialog*>(p);
                if (!dlg) std::abort();
                dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
                dlg->printer()->setOutputFileName(pdf);
                p->done(QDialog::Accepted);
            }));
            QElapsedTimer sinceTick;
            QTimer tick;
            QObject::connect(&tick, &QTimer::timeout, [&] {
                longest = std::max(longest, sinceTick.elapsed());
                sinceTick.start();
            });
            QElapsedTimer clock;
            clock.start();
            tick.start(1);
            sinceTick.start();
            child<QToolButton>(*preview, "SpeedButton8")->click();  // 打印
            longest = std::max(longest, sinceTick.elapsed());
            printMs = clock.nsecsElapsed() / 1e6;
            preview->reject();
        }));
        w.printReport();
        registry::set<windows::ModalRunner>(nullptr);
        state.SetIterationTime(printMs / 1000.0);
        const QString what = QStringLiteral("书籍归还查询 报表打印, %1").arg(rowsAndPages(rows, pages));
        benchkit::Figure& whole = benchkit::figure(what + QStringLiteral(": every page printed to PDF through 打印"));
        whole.floorIs = QStringLiteral("the same pages written by printing::toPdf alone");
        whole.values.push_back(printMs);
        QElapsedTimer floor;
        floor.start();
        {
            GridPrintDocument doc(grid, QStringLiteral("书籍归还报表"));
            printing::toPdf(doc, tmp.filePath("alone.pdf"));
        }
        whole.floors.push_back(floor.nsecsElapsed() / 1e6);
        benchkit::figure(what + QStringLiteral(": longest time without an event while printing")).values.push_back(double(longest));
    }
}
BENCHKIT_REPEATED(BM_PrintToPdf, 5);

}  // namespace

int main(int argc, char** argv) {
    return benchkit::runMain(argc, argv, {.open = [] { db(); }, .onBigLibrary = true, .close = [] {
        delete returns;
        returns = nullptr;
    }});
}
