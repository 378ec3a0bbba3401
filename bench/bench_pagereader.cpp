// Outside pages as the catalogue frame reads them: html::PageReader on this thread's event loop,
// timed from the request to its answer, with the page reader's process parsing the page.
//
//   good page      a record page of the national library's web catalogue in the MARC display
//                  (about 36 KB: scripts, styles, navigation, a form, a record of 30 fields),
//                  read to its text lines; the floor, in the same repetition, is the same page
//                  parsed and walked in this process (what the program did before, less the
//                  start of a thread)
//   hostile pages  the three shapes that pass the nesting count and keep gumbo busy for minutes
//                  (one tag of many attributes; 500 spans, then "</q>" over and over; a div of
//                  100 formatting elements closed before a character, over and over), at 1 MB
//                  and 8 MB: the time to the answer (a refusal at the 5-second limit, unless
//                  gumbo is done sooner), the processor time this program spends in the two
//                  seconds after it and its resident memory then (a parse that ran on would show
//                  there), and the processor time of the ended page reader
//   after 20       the good page read right after 20 hostile pages in a row (the three shapes
//                  in turn, 1 MB, each refused at the 5-second limit)
//   8 MB in GBK    the catalogue frame (TFrame_GT) walking one number to a list of two records,
//                  the first a record page of 8 MB in GBK (the record, then paragraphs of 20 to
//                  120 Chinese characters), served from a thread of its own: the window's
//                  thread's longest time between two ticks of a 10 ms timer and its processor
//                  time, from the session request to the end of the walk; the floor, in the same
//                  repetition, is decoding that page alone on the window's thread (what the frame
//                  did there)
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <sys/resource.h>

#include "BenchKit.h"
#include "LibraryWords.h"
#include "exchange/CatalogueFixture.h"
#include "exchange/sources/CatalogueFrame.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/HtmlParse.h"
#include "exchange/sources/HtmlText.h"
#include "exchange/sources/PageReader.h"
#include "exchange/sources/PageTree.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double cpuMsOf(int who) {
    rusage u{};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(1).toDouble() * 4096 / (1024 * 1024);
}

QByteArray recordPage() {
    QByteArray page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html><head>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n<title>国家图书馆书目检索系统</title>\n";
    page += "<style>\n" + QByteArray(".td1 { font-size: 12px; color: #333; padding: 2px 4px; }\n").repeated(40) + "</style>\n";
    page += "<script type=\"text/javascript\">\n" +
            QByteArray("function f(a) { if (a < 10) { return '<tr><td>' + a + '</td></tr>'; } return a; }\n").repeated(60) +
            "</script>\n</head>\n<body bgcolor=\"#ffffff\">\n<table width=\"100%\" class=\"nav\"><tr>\n";
    for (int i = 0; i < 60; ++i)
        page += "<td><a href=\"/F/ABCDEF123456-0" + QByteArray::number(i) + "?func=option-" + QByteArray::number(i) +
                "\" title=\"导航\"><img src=\"/exlibris/aleph/u20_1/alephe/www_f_chi/icon/f-" + QByteArray::number(i) +
                ".gif\" border=\"0\" alt=\"选项\"></a></td>\n";
    page += "</tr></table>\n<form method=\"get\" action=\"/F/ABCDEF\" name=\"form1\"><input type=hidden name=func "
            "value=find-b><select name=find_code><option value=WRD>所有字段</option><option value=ISB>ISBN</option>"
            "</select><input name=request size=30></form>\n<table border=0 cellspacing=2 width=\"100%\">\n";
    const char* fields[][2] = {
        {"LDR", "-----nam0-22-----450-"}, {"001", "012345678"}, {"005", "20230101120000.0"},
        {"010", "|a978-7-117-12345-6|dCNY58.00"}, {"100", "|a20230101d2023    em y0chiy50      ea"},
        {"1010", "|achi"}, {"102", "|aCN|b110000"}, {"105", "|aa   z   000yy"}, {"106", "|ar"},
        {"2001", "|a内科学|b专著|e第9版|f主编王某某|g副主编李某某"}, {"205", "|a第9版"},
        {"210", "|a北京|c人民卫生出版社|d2023"}, {"215", "|a1023页|c图|d26cm"},
        {"225", "|a国家卫生健康委员会“十四五”规划教材"}, {"300", "|a全国高等学校教材"},
        {"314", "|a主编王某某，男，1960年生，教授。"},
        {"330", "|a本书分十篇，系统介绍了内科常见疾病的病因、发病机制、临床表现、诊断和治疗，适合医学院校学生使用。"},
        {"333", "|a高等院校医学专业学生"}, {"410", "|12001|a国家卫生健康委员会“十四五”规划教材"},
        {"6060", "|a内科学|x医学院校|j教材"}, {"690", "|aR5|v5"}, {"701", "|a王某某|4主编"},
        {"701", "|a李某某|4主编"}, {"702", "|a张某|4副主编"}, {"702", "|a赵某|4副主编"},
        {"801", "|aCN|bNLC|c20230101"}, {"905", "|aNLC|dR5|e2023"}, {"CAT", "|aBATCH|b00|c20230101"},
        {"OWN", "|aNLC01"}, {"SYS", "012345678"},
    };
    for (const auto& f : fields)
        page += QStringLiteral("<tr>\n  <td class=\"td1\" id=\"bold\" valign=\"top\" nowrap>%1</td>\n"
                               "  <td class=\"td1\">%2</td>\n</tr>\n")
                    .arg(QString::fromUtf8(f[0]), QString::fromUtf8(f[1]))
                    .toUtf8();
    page += "</table>\n<table class=\"footer\">" +
            QByteArray("<tr><td><a href=\"/F/ABCDEF?func=x\">链接</a> <span class=\"s\">说明文字</span></td></tr>\n").repeated(180) +
            "</table>\n</body></html>\n";
    return page;
}

enum Shape { Attributes, Spans, Reopened };
const char* const kShapeNames[] = {"many attributes", "500 spans + </q>", "reopened elements"};

QByteArray hostile(Shape shape, int bytes) {
    QByteArray page = "<html><body>";
    if (shape == Attributes) {
        page += "<div";
        for (int i = 0; page.size() < bytes; ++i) page += " a" + QByteArray::number(i);
        return page + ">x</div></body></html>";
    }
    if (shape == Spans) {
        page += QByteArray("<span>").repeated(500);
        return page + QByteArray("</q>").repeated((bytes - page.size()) / 4);
    }
    QByteArray unit = "<div>";
    for (int i = 0; i < 100; ++i) unit += "<b id=" + QByteArray::number(i) + ">";
    unit += "</div>x";
    return page + unit.repeated(bytes / unit.size());
}

// One reading as the frame makes it: the time to its answer; `read` tells whether it gave the
// page's lines.
double readOnce(const QByteArray& page, bool* read) {
    html::PageReader reader;
    QEventLoop loop;
    const Clock::time_point t0 = Clock::now();
    double ms = -1;
    reader.read<QStringList>([text = QString::fromUtf8(page)] { return html::textLines(text); },
                             [&](html::Read<QStringList> r) {
                                 ms = msSince(t0);
                                 *read = bool(r);
                                 loop.quit();
                             });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return ms;
}

// The good page read once per repetition into `figure`, its floor beside it.
void readGoodPage(benchmark::State& state, const QString& name) {
    const QByteArray page = recordPage();
    benchkit::Figure& f = benchkit::figure(name);
    f.floorIs = QStringLiteral("the same page parsed and walked in the program, no process");
    for (auto _ : state) {
        bool read = false;
        const double ms = readOnce(page, &read);
        const Clock::time_point t0 = Clock::now();
        const html::ParsedPage parsed(std::string_view(page.constData(), size_t(page.size())));
        const size_t lines = html::textLinesOf(parsed).size();
        const double floor = msSince(t0);
        if (!read || lines == 0) {
            state.SkipWithError("the good page was not read");
            break;
        }
        f.values.push_back(ms);
        f.floors.push_back(floor);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_GoodPage(benchmark::State& state) {
    readGoodPage(state, QStringLiteral("a record page of the catalogue (%1 KB) read to its lines").arg(recordPage().size() / 1024));
}

void BM_Hostile(benchmark::State& state) {
    const Shape shape = Shape(state.range(0));
    const int mb = int(state.range(1));
    const QByteArray page = hostile(shape, mb * 1024 * 1024);
    const QString name = QStringLiteral("%1, %2 MB").arg(QLatin1String(kShapeNames[shape])).arg(mb);
    benchkit::Figure& answered = benchkit::figure(name + QStringLiteral(": answered after"));
    benchkit::Figure& refusals = benchkit::figure(name + QStringLiteral(": refused (1) or read (0)"));
    benchkit::Figure& cpuAfter = benchkit::figure(name + QStringLiteral(": the program's processor time in the 2 s after"));
    benchkit::Figure& memory = benchkit::figure(name + QStringLiteral(": the program's resident memory then"));
    benchkit::Figure& readerCpu = benchkit::figure(name + QStringLiteral(": the page reader's processor time"));
    refusals.unit = QString();
    memory.unit = QStringLiteral("MB");
    for (auto _ : state) {
        const double children = cpuMsOf(RUSAGE_CHILDREN);
        bool read = false;
        const double ms = readOnce(page, &read);
        readerCpu.values.push_back(cpuMsOf(RUSAGE_CHILDREN) - children);
        const double cpu = cpuMsOf(RUSAGE_SELF);
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        cpuAfter.values.push_back(cpuMsOf(RUSAGE_SELF) - cpu);
        memory.values.push_back(residentMb());
        answered.values.push_back(ms);
        refusals.values.push_back(read ? 0 : 1);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_GoodAfterTwentyHostile(benchmark::State& state) {
    const QByteArray pages[] = {hostile(Attributes, 1 << 20), hostile(Spans, 1 << 20), hostile(Reopened, 1 << 20)};
    benchkit::Figure& refused = benchkit::figure(QStringLiteral("20 hostile pages of 1 MB in a row: refused"));
    refused.unit = QString();
    int n = 0;
    for (int i = 0; i < 20; ++i) {
        bool read = true;
        readOnce(pages[i % 3], &read);
        n += read ? 0 : 1;
    }
    refused.values.push_back(n);
    readGoodPage(state, QStringLiteral("the record page read right after them"));
}

// Paragraphs of a long note as a catalogue page shows them: 20 to 120 characters of title words
// and common characters, drawn with a fixed seed.
QStringList notes() {
    namespace w = biglibrary::words;
    QRandomGenerator random(20261216);
    QStringList out;
    for (int i = 0; i < 4000; ++i) {
        QString p;
        const int length = 20 + int(random.bounded(100));
        while (p.size() < length) {
            p += random.bounded(3) == 0 ? w::hanzi().at(int(random.bounded(w::kCommonHanzi)))
                                        : w::rankedTitleWords().at(int(random.bounded(qsizetype(w::rankedTitleWords().size()))));
            if (random.bounded(12) == 0) p += QStringLiteral("，");
        }
        out << p + QStringLiteral("。");
    }
    return out;
}

void BM_GbkPageInFrame(benchmark::State& state) {
    const QByteArray big = catalogue_test::gbkRecordPage(QStringLiteral("内科学"), 8'000'000, notes());
    // The catalogue on a thread of its own: the window's thread does the frame's work alone.
    const catalogue_test::CatalogueOnItsThread catalogue([&big](catalogue_test::CatalogueServer& server) {
        server.searches["9787111"] = catalogue_test::frameHitList(server.address(), server.session, 2, "000321");
        server.records["000321/000001"] = big;
        server.records["000321/000002"] = catalogue_test::recordPage(catalogue_test::periodicalRows(QStringLiteral("中华医学杂志")));
    });
    const catalogue::WebSettings settings = catalogue.settings(60000);

    const QString name = QStringLiteral("a record page of %1 MB in GBK through the catalogue frame").arg(double(big.size()) / 1e6, 0, 'f', 1);
    benchkit::Figure& gap = benchkit::figure(name + QStringLiteral(": the window's longest time between two ticks"));
    gap.floorIs = QStringLiteral("the page decoded alone on the window's thread");
    benchkit::Figure& cpuFigure = benchkit::figure(name + QStringLiteral(": the window's thread's processor time"));
    cpuFigure.floorIs = QStringLiteral("the page decoded alone on the window's thread, its processor time");
    benchkit::Figure& walk = benchkit::figure(name + QStringLiteral(": from the request to the end of the walk"));
    benchkit::Figure& records = benchkit::figure(name + QStringLiteral(": records read"));
    records.unit = QString();
    for (auto _ : state) {
        const double decodeCpu0 = benchkit::cpuMs();
        const Clock::time_point d0 = Clock::now();
        const bool decoded = lookup::pageText(big).contains(QStringLiteral("内科学"));
        const double decodeMs = msSince(d0);
        const double decodeCpu = benchkit::cpuMs() - decodeCpu0;

        lookup::TFrame_GT frame(settings);
        frame.setReadLimit(60000);
        int read = 0;
        QEventLoop loop;
        QObject::connect(&frame, &lookup::TFrame_GT::OnDownSuccess, &frame, [&read] { ++read; });
        QObject::connect(&frame, &lookup::TFrame_GT::OnDownComplete, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = qMax(longest, sinceTick.elapsed());
            sinceTick.start();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        const double cpu0 = benchkit::cpuMs();
        const Clock::time_point t0 = Clock::now();
        sinceTick.start();
        tick.start(10);
        frame.setIsbns({"9787111"});
        frame.GetSession();
        loop.exec();
        const double ms = msSince(t0);
        const double cpu = benchkit::cpuMs() - cpu0;
        longest = qMax(longest, sinceTick.elapsed());
        tick.stop();
        if (!decoded || read != 2) {
            state.SkipWithError("the page was not read");
            break;
        }
        gap.values.push_back(double(longest));
        gap.floors.push_back(decodeMs);
        cpuFigure.values.push_back(cpu);
        cpuFigure.floors.push_back(decodeCpu);
        walk.values.push_back(ms);
        records.values.push_back(read);
        state.SetIterationTime(ms / 1000);
    }
}

}  // namespace

BENCHKIT_REPEATED(BM_GoodPage, 20);
BENCHKIT_REPEATED(BM_GbkPageInFrame, 7);
BENCHKIT_REPEATED(BM_Hostile, 5)->ArgsProduct({{Attributes, Spans, Reopened}, {1, 8}});
BENCHMARK(BM_GoodAfterTwentyHostile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) { return benchkit::runMain(argc, argv); }
