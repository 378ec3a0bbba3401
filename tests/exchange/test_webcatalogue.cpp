#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <ctime>

#include "CatalogueFixture.h"
#include "exchange/sources/CatalogueFrame.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/HtmlText.h"
#include "exchange/sources/PageClient.h"
#include "exchange/rules/Marc.h"
#include "exchange/sources/PageFetch.h"
#include "exchange/sources/PageReader.h"
#include "support/TickGaps.h"

using namespace catalogue_test;
using lookup::Outcome;
using K = lookup::Request::Kind;
using S = lookup::Outcome::Status;

namespace {

const QString kNotFound = QStringLiteral("未找到匹配记录！请尝试连接其他服务器！");

// The longest the frame's thread may stand: it serves the pages of these tests too (the test's
// server), which a loaded machine stretches; only a real freeze passes a second.
constexpr qint64 kFreezeMs = 1000;

// The limit of the hostile readings watched for the frame's thread: a reading held on that
// thread would stand it at least that long (and a parse without bounds, minutes), while the
// gaps a busy machine puts between the ticks of a turning loop stay well below it (1.8 s have
// been seen at a load of 120 on eight cores).
constexpr int kHostileLimitMs = 3000;

// A page the parser takes minutes over: one tag of many attributes (its time grows with their
// square), which the nesting count lets through.
QByteArray slowPage() {
    static const QByteArray page = [] {
        QByteArray p = "<html><body><div";
        for (int i = 0; p.size() < 600 * 1024; ++i) p += " a" + QByteArray::number(i);
        return p + ">x</div></body></html>";
    }();
    return page;
}

// The processes this one started that still run (or are not yet reaped), and its threads.
int childProcesses() {
    int n = 0;
    for (const QFileInfo& task : QDir("/proc/self/task").entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(task.filePath() + "/children");
        const QByteArray pids = f.open(QIODevice::ReadOnly) ? f.readAll().simplified() : QByteArray();
        if (!pids.isEmpty()) n += int(pids.count(' ')) + 1;
    }
    return n;
}
int threadCount() { return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()); }

// Processor time of the calling thread so far.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// A record as a TMarc.
struct Read {
    TMarc marc;
    explicit Read(const QByteArray& bytes) { marc.setMarcBytes(bytes); }
    QString value(const char* tag, const char* code) const {
        return marc.GetSubFieldValues(QString::fromLatin1(tag), QString::fromLatin1(code)).join('|');
    }
    const TField* field(const char* tag) const {
        for (int i = 0; i < marc.FieldCount(); ++i)
            if (marc.Fields().Items(i).Tag == QLatin1String(tag)) return &marc.Fields().Items(i);
        return nullptr;
    }
};

struct Fetched {
    lookup::Records records;
    QList<Outcome> done;
    explicit Fetched(lookup::Fetcher& f) {
        QObject::connect(&f, &lookup::Fetcher::found, &f, [this](const lookup::Records& r) { records += r; });
        QObject::connect(&f, &lookup::Fetcher::done, &f, [this](const Outcome& o) { done << o; });
    }
};

QStringList entries(const QString& func, const QString& set, int n) {
    QStringList out;
    for (int k = 1; k <= n; ++k) out << QStringLiteral("%1 %2/%3").arg(func, set).arg(k, 6, 10, QLatin1Char('0'));
    return out;
}

}  // namespace

class TestWebCatalogue : public QObject {
    Q_OBJECT
private slots:
    // A record page of the page fetch becomes a record: the leader, the indicators, an
    // apostrophe sent as "&#39;", no 200$b whatever its value, no 090 and 096, nothing from the
    // script or after the fields above 800.
    void recordPages() {
        QList<Row> rows = periodicalRows(QStringLiteral("Grey&#39;s 医学"));
        QList<Row> withLocal = rows;
        withLocal.insert(5, {"090", "|aR5/1"});
        withLocal.insert(5, {"096", "|aR5/2"});
        const QByteArray bytes = catalogue::PageToMarc(QString::fromUtf8(tableRows(withLocal)));
        QVERIFY(!bytes.isEmpty());
        const Read r(bytes);
        QCOMPARE(r.marc.LDR().mid(5, 7), QStringLiteral("nam0 22"));
        QCOMPARE(r.marc.LDR().mid(17), QStringLiteral("   450 "));
        QCOMPARE(r.value("200", "a"), QStringLiteral("Grey's 医学"));
        QCOMPARE(r.value("200", "b"), QString());
        QCOMPARE(r.value("200", "f"), QStringLiteral("中华医学会编"));
        QCOMPARE(r.field("200")->Ind1, '1');
        QCOMPARE(r.field("101")->Ind1, '0');
        QCOMPARE(r.value("011", "d"), QStringLiteral("CNY25"));
        QVERIFY(!r.field("090") && !r.field("096") && !r.field("801") && !r.field("999") && !r.field("LDR"));
        QCOMPARE(r.marc.FieldCount(), 16);

        // Another 200$b goes too.
        rows[8].content = "|a题名|b期刊|f编者";
        QCOMPARE(Read(catalogue::PageToMarc(QString::fromUtf8(tableRows(rows)))).value("200", "b"), QString());

        // No record: five lines or fewer, no leader line, under 400 bytes, fewer than 13 fields.
        QVERIFY(catalogue::PageToMarc(QString::fromUtf8(tableRows(rows.mid(0, 5)))).isEmpty());
        QVERIFY(catalogue::PageToMarc(QString::fromUtf8(tableRows(rows.mid(1)))).isEmpty());
        QList<Row> shortOnes = rows.mid(0, 14);
        for (Row& row : shortOnes)
            if (row.tag != "LDR") row.content = "|ax";
        QVERIFY(catalogue::PageToMarc(QString::fromUtf8(tableRows(shortOnes))).isEmpty());
        QList<Row> few = rows.mid(0, 9);
        few[8].content += QString(400, QChar(u'字'));
        QVERIFY(catalogue::PageToMarc(QString::fromUtf8(tableRows(few))).isEmpty());
    }

    // A page whose markup the nesting count misreads (end tags of elements never opened close
    // nothing for the parser) comes out as a tree far deeper than the bound: every reader of
    // pages gives nothing for it, and none walks it.
    void deepTrees() {
        const QString base = "http://opac.example";
        const QByteArray deep = QByteArray("<b></i>").repeated(20000);
        const auto inBody = [](QByteArray page, const QByteArray& markup) {
            return QString::fromUtf8(page.replace("<body>", "<body>" + markup));
        };
        const QByteArray rows = recordPage(periodicalRows(QStringLiteral("中华医学杂志")));
        const QByteArray cover = "<html><body>" + QByteArray("<p>line</p>\n").repeated(12) +
                                 R"(<div id="mainpic"><a href="/pics/lpic/s2.png"><img src="x"></a></div></body></html>)";
        struct Case {
            const char* reader;
            std::function<bool(const QByteArray& markup)> gives;  // true when it reads something
        };
        const Case cases[] = {
            {"cover site", [&](const QByteArray& m) { return !lookup::mainPictureAddress(inBody(cover, m)).isEmpty(); }},
            {"web catalogue's frame",
             [&](const QByteArray& m) { return !catalogue::IsMarcPage(html::textLines(inBody(rows, m))).isEmpty(); }},
            {"national library's record page",
             [&](const QByteArray& m) { return !catalogue::PageToMarc(inBody(rows, m)).isEmpty(); }},
            {"national library's hit list", [&](const QByteArray& m) {
                 return !catalogue::ParsePage(inBody(hitListPage(base, "S1", 3), m), QUrl(base), "S1").isEmpty();
             }},
        };
        for (const Case& c : cases) {
            QVERIFY2(c.gives("<div>"), c.reader);
            QVERIFY2(!c.gives(deep), c.reader);
        }
    }

    // The frame's lines: indicators by the place of the first "|", the subfields, 200$b "专著".
    void frameLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("indicators");
        QTest::addColumn<QString>("subfields");
        QTest::newRow("| at 5") << "2001|a题名|f著者" << "1 " << "a=题名;f=著者";
        QTest::newRow("| at 6") << "2001 |a题名|f著者" << "1 " << "a=题名;f=著者";
        QTest::newRow("| at 6, two") << "20010|a题名" << "10" << "a=题名";
        QTest::newRow("| at 8, _ blank") << "200 _1 |a题名" << " 1" << "a=题名";
        QTest::newRow("| elsewhere") << "200|a题名" << "  " << "a=题名";
        QTest::newRow("专著 dropped") << "2001|a题名|b专著|f著者" << "1 " << "a=题名;f=著者";
        QTest::newRow("other $b kept") << "2001|a题名|b论文集|f著者" << "1 " << "a=题名;b=论文集;f=著者";
        QTest::newRow("blank pieces, trimmed") << "200|a 题名 | |f 著者 " << "  " << "a=题名;f=著者";
    }
    void frameLines() {
        QFETCH(QString, line);
        QFETCH(QString, indicators);
        QFETCH(QString, subfields);
        const Read r(catalogue::LinesToMarc({line}));
        const TField* f = r.field("200");
        QVERIFY(f);
        QCOMPARE(QString(QChar(f->Ind1)) + QChar(f->Ind2), indicators);
        QStringList got;
        for (const TSubField& s : f->SubFields) got << s.Code + '=' + s.Value;
        QCOMPARE(got.join(';'), subfields);
    }

    // What the frame keeps of a record page's text, and the markers and texts it reads.
    void frameReading() {
        const QStringList kept = catalogue::marcPageLines(
            {"LDR-----nam0", "001012345", "005202301", "010|a978-7", "090|aR5", "2001|a题名", "801|aCN", "2001|a后面"});
        QCOMPARE(kept, QStringList({"010|a978-7", "090|aR5", "2001|a题名"}));
        const Read r(catalogue::LinesToMarc(kept));
        QVERIFY(r.field("010") && r.field("200") && !r.field("090"));
        QVERIFY(catalogue::LinesToMarc({}).isEmpty());

        // The session token, with and without "?".
        const QUrl base("http://opac.example");
        QCOMPARE(catalogue::ExtractSession("<a href=\"HTTP://opac.example:80/F/AB12?func=x\">", base), "AB12");
        QCOMPARE(catalogue::ExtractSession("x http://opac.example:80/F/AB12 rest", base), "AB12 rest");
        QCOMPARE(catalogue::ExtractSession("http://opac.example/F/AB12?x", base), QString());

        // The hit count, in the browser's and in the server's writing, from line 10 on.
        const QStringList counts = {
            "<TD class=nlctd1>记录 1 - 3 / 3 </TD>",
            "<td class=\"nlctd1\">记录 1 - 25 / 25</td>",
            "<DIV id=Layer1 style=\"Z-INDEX: 1; POSITION: absolute; TOP: 336px\">记录 1 - 7 / 7</DIV>",
            "<div style='z-index: 1; position: absolute; top: 336px' id='layer1'>记录 1 - 12 / 12</div>",
        };
        for (const QString& line : counts) {
            QStringList page(10, QString());
            page << line;
            QCOMPARE(catalogue::HitTotal(page), line.section('/', 1).section('<', 0, 0).trimmed().toInt());
            QCOMPARE(catalogue::HitTotal(page.mid(1)), 0);
        }

        // A list of three hits: three addresses that differ in the entry number only.
        const QStringList list = QString::fromUtf8(frameHitList("http://opac.example", "S1", 3, "000321")).split('\n');
        QCOMPARE(catalogue::CollectHitList(list, base),
                 QStringList({"http://opac.example/F/S1?func=full-set-set&set_number=000321&set_entry=000001&format=001",
                              "http://opac.example/F/S1?func=full-set-set&set_number=000321&set_entry=000002&format=001",
                              "http://opac.example/F/S1?func=full-set-set&set_number=000321&set_entry=000003&format=001"}));
        // One hit gives none; a link to another site gives none.
        QVERIFY(catalogue::CollectHitList(QString::fromUtf8(frameHitList("http://opac.example", "S1", 1, "1")).split('\n'), base)
                    .isEmpty());
        QVERIFY(catalogue::CollectHitList(QString::fromUtf8(frameHitList("http://evil.example", "S1", 3, "1")).split('\n'), base)
                    .isEmpty());

        // Text of a page: cells side by side, entities decoded, script left out, every kind of
        // blank one blank, lines of pre as they are.
        QCOMPARE(html::textLines("<html><head><script>x</script></head><body><p>A &amp; B&#39;s</p><table><tr>"
                                 "<td> 200 </td><td>1 </td><td>|a x  y</td></tr></table>a<br>b"
                                 "<p>题&nbsp;&nbsp;名\u3000\u00a0著者\u2003\u00e9</p><pre> 甲 \n  乙  丙</pre></body></html>"),
                 QStringList({"A & B's", "2001|a x y", "a", "b", "题 名 著者 \u00e9", "甲", "乙  丙"}));
    }

    // The page fetch against the catalogue: what it fetches and what it hands over.
    void pageFetch_data() {
        QTest::addColumn<QByteArray>("search");  // "none", "list3", "list1", "single", "fail"
        QTest::addColumn<QString>("broken");     // the entry that fails ("F") or is no record ("N")
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("fetched");
        const QString body = QStringLiteral("full-set-set_body");
        QTest::newRow("no record") << QByteArray("none") << QString() << int(S::NotFound) << 0 << QStringList();
        QTest::newRow("three hits") << QByteArray("list3") << QString() << int(S::Found) << 3 << entries(body, "000123", 3);
        QTest::newRow("one hit in a list") << QByteArray("list1") << QString() << int(S::NotFound) << 0 << QStringList();
        QTest::newRow("single record") << QByteArray("single") << QString() << int(S::Found) << 1 << entries(body, "000456", 1);
        QTest::newRow("search page fails") << QByteArray("fail") << QString() << int(S::NotFound) << 0 << QStringList();
        QTest::newRow("second page fails")
            << QByteArray("list3") << QString("F000002") << int(S::NotFound) << 0 << entries(body, "000123", 2);
        QTest::newRow("second page no record")
            << QByteArray("list3") << QString("N000002") << int(S::NotFound) << 0 << entries(body, "000123", 3);
    }
    void pageFetch() {
        QFETCH(QByteArray, search);
        QFETCH(QString, broken);
        QFETCH(int, status);
        QFETCH(int, records);
        QFETCH(QStringList, fetched);
        CatalogueServer server;
        const QString issn = QStringLiteral("1002-8439");
        if (search == "none") server.searches[issn] = noRecordPage();
        if (search == "list3") server.searches[issn] = hitListPage(server.address(), server.session, 3);
        if (search == "list1") server.searches[issn] = hitListPage(server.address(), server.session, 1);
        if (search == "single") server.searches[issn] = singleHitPage();
        if (search == "fail") server.failing[issn] = 500;
        for (int k = 1; k <= 3; ++k)
            server.records[QStringLiteral("000123/%1").arg(k, 6, 10, QLatin1Char('0'))] =
                tableRows(periodicalRows(QStringLiteral("中华医学杂志%1").arg(k)));
        server.records["000456/000001"] = tableRows(periodicalRows(QStringLiteral("Grey&#39;s 医学")));
        if (broken.startsWith('F')) server.failing["000123/" + broken.mid(1)] = 500;
        if (broken.startsWith('N')) server.records["000123/" + broken.mid(1)] = "<tr><td>LDR</td></tr>";

        lookup::THtmlThreade f(server.settings(), 0);
        f.setSession(server.session);
        Fetched got(f);
        f.start({K::Issn, " " + issn + " "});
        QTRY_COMPARE_WITH_TIMEOUT(got.done.size(), 1, 10000);
        const Outcome o = got.done.first();
        QCOMPARE(int(o.status), status);
        QCOMPARE(got.records.size(), records);
        QCOMPARE(server.recordRequests(), fetched);
        if (status == int(S::NotFound)) QCOMPARE(o.message, kNotFound);
        // The search: find code, session and request as the catalogue wants them.
        const QString path = QString::fromUtf8(server.requests.first().path);
        const QUrlQuery first(path.section('?', 1));
        QCOMPARE(path.section('?', 0, 0), "/F/" + server.session);
        QCOMPARE(first.queryItemValue("func"), QStringLiteral("find-b"));
        QCOMPARE(first.queryItemValue("find_code"), QStringLiteral("ISS"));
        QCOMPARE(first.queryItemValue("request"), issn);
        if (search != "single" || records == 0) return;
        // A periodical record: the ISSN as sent, the apostrophe kept.
        const lookup::Record& r = got.records.first();
        QCOMPARE(r.table, lookup::Table::Periodicals);
        QCOMPARE(r.value("期刊名称"), QStringLiteral("Grey's 医学"));
        QCOMPARE(r.value("标准ISSN"), issn);
        QCOMPARE(r.value("期刊刊期"), QStringLiteral("月刊"));
        QCOMPARE(r.value("出版社名"), QStringLiteral("人民卫生出版社"));
    }

    // Redirects are followed on the catalogue's site only; a book search gives book records.
    void redirects() {
        CatalogueServer server;
        LocalHttpServer elsewhere;
        elsewhere.handler = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, singleHitPage()}; };
        server.redirects["9787117000011"] = (server.address() + "/F/?func=find-b&request=9787117000022").toUtf8();
        server.searches["9787117000022"] = singleHitPage();
        server.records["000456/000001"] = tableRows(periodicalRows(QStringLiteral("医学")));
        server.redirects["9787117000033"] = (elsewhere.address() + "/F/?func=find-b&request=9787117000022").toUtf8();

        lookup::THtmlThreade f(server.settings(), 0);
        Fetched got(f);
        f.start({K::Isbn, "9787117000011"});
        QTRY_COMPARE_WITH_TIMEOUT(got.done.size(), 1, 10000);
        QCOMPARE(got.done.first().status, S::Found);
        QCOMPARE(got.records.first().table, lookup::Table::Books);
        QCOMPARE(got.records.first().value("书籍名称"), QStringLiteral("医学"));

        f.start({K::Isbn, "9787117000033"});
        QTRY_COMPARE_WITH_TIMEOUT(got.done.size(), 2, 10000);
        QCOMPARE(got.done.last().status, S::NotFound);
        QCOMPARE(got.done.last().message, kNotFound);
        QVERIFY(elsewhere.requests.isEmpty());

        // Without an address the source is not there.
        lookup::THtmlThreade none(catalogue::WebSettings{}, 0);
        Fetched nothing(none);
        none.start({K::Issn, "1002-8439"});
        QTRY_COMPARE(nothing.done.size(), 1);
        QCOMPARE(nothing.done.first().status, S::Unavailable);
    }

    // The frame walks its numbers: a list of two hits, no match, a single record in the default
    // display, a page it does not recognise; then the record pages, one of which is no record.
    void frame() {
        CatalogueServer server;
        const QString base = server.address();
        server.searches["9787111"] = frameHitList(base, server.session, 2, "000321");
        server.searches["978722X"] = frameNoMatch();
        server.searches["9787333"] = frameSingleRecord(base, server.session, "000777");
        server.searches["9787444"] = "<html><body>请稍候……</body></html>";
        server.records["000777/000001"] = recordPage(periodicalRows(QStringLiteral("单条记录")));
        server.records["000321/000001"] = recordPage(periodicalRows(QStringLiteral("第一条")));
        server.records["000321/000002"] = "<html><body>忙</body></html>";

        lookup::TFrame_GT frame(server.settings());
        frame.setWatchdog(2000, 3);  // only a page still coming after two seconds is asked again
        QSignalSpy session(&frame, &lookup::TFrame_GT::OnGetSession);
        QSignalSpy success(&frame, &lookup::TFrame_GT::OnDownSuccess);
        QSignalSpy notFound(&frame, &lookup::TFrame_GT::OnNotFound);
        QSignalSpy complete(&frame, &lookup::TFrame_GT::OnDownComplete);
        QSignalSpy refused(&frame, &lookup::TFrame_GT::OnRefused);
        frame.setIsbns({"9787111", " 978722x ", "9787333", "9787444"});
        frame.GetSession();
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 30000);
        QCOMPARE(session.size(), 1);
        QCOMPARE(frame.GT_Session(), server.session);
        QStringList titles;
        for (const auto& args : success) titles << Read(args.first().toByteArray()).value("200", "a");
        QCOMPARE(titles, QStringList({"单条记录", "第一条"}));
        QCOMPARE(notFound.size(), 2);
        QCOMPARE(notFound.first().first().toString(), QStringLiteral(" 978722x "));
        QCOMPARE(frame.NotFoundIsbns(), QStringList({"978722X", "9787444"}));
        QVERIFY(frame.Isbns().isEmpty());
        QVERIFY(!frame.isBusy());
        // Pages that were read were asked for once: the search page not recognised, refused
        // with a word, and the record page that is no record, passed over without one; every
        // search carried the book code.
        QCOMPARE(server.recordRequests().count("full-set-set 000321/000002"), 1);
        int searches444 = 0;
        for (const auto& r : server.requests) {
            const QUrlQuery q(QString::fromUtf8(r.path).section('?', 1));
            if (q.queryItemValue("func") != "find-m") continue;
            QCOMPARE(q.queryItemValue("find_code"), QStringLiteral("ISB"));
            searches444 += q.queryItemValue("request") == "9787444";
        }
        QCOMPARE(searches444, 1);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("国家图书馆网上书目：检索 9787444 的结果网页无法识别，已放弃。"));
        QTest::qWait(300);
        QCOMPARE(complete.size(), 1);
        QCOMPARE(server.requests.size(), 8);
        QCOMPARE(refused.size(), 1);
    }

    // A page over its cap is asked for once, in every phase (asked again, it would come as large
    // again), and the refusal is told: the session page gives no session; the search page's
    // number counts as not found; the record page is passed over for the next.
    void framePageOverItsCap_data() {
        QTest::addColumn<QString>("large");  // the page over the cap: "session", "search" or "record"
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("notFound");
        QTest::newRow("session page") << "session" << QStringList() << QStringList();
        QTest::newRow("search page") << "search" << QStringList({"单条记录"}) << QStringList({"9787111"});
        QTest::newRow("record page") << "record" << QStringList({"单条记录", "第二条"}) << QStringList();
    }
    void framePageOverItsCap() {
        QFETCH(QString, large);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, notFound);
        const QByteArray tooLarge = "<html><body>" + QByteArray(catalogue::kMaxPage, 'x') + "</body></html>";
        CatalogueServer server;
        server.searches["9787111"] = large == "search" ? tooLarge : frameHitList(server.address(), server.session, 2, "000321");
        server.searches["9787222"] = frameSingleRecord(server.address(), server.session, "000777");
        server.records["000777/000001"] = recordPage(periodicalRows(QStringLiteral("单条记录")));
        server.records["000321/000001"] = large == "record" ? tooLarge : recordPage(periodicalRows(QStringLiteral("第一条")));
        server.records["000321/000002"] = recordPage(periodicalRows(QStringLiteral("第二条")));
        const LocalHttpServer::Handler pages = server.handler;
        server.handler = [&](const LocalHttpServer::Request& r) {
            return large == "session" && r.path == "/F/" ? LocalHttpServer::Reply{200, tooLarge} : pages(r);
        };
        const auto asked = [&server](const QByteArray& part) {
            return int(std::count_if(server.requests.begin(), server.requests.end(),
                                     [&](const LocalHttpServer::Request& r) { return r.path.contains(part); }));
        };

        lookup::TFrame_GT frame(server.settings());
        QSignalSpy session(&frame, &lookup::TFrame_GT::OnGetSession);
        QSignalSpy success(&frame, &lookup::TFrame_GT::OnDownSuccess);
        QSignalSpy refused(&frame, &lookup::TFrame_GT::OnRefused);
        frame.setIsbns({"9787111", "9787222"});
        frame.GetSession();
        QTRY_VERIFY_WITH_TIMEOUT(session.size() == 1 && !frame.isBusy(), 20000);
        if (large == "session") QCOMPARE(asked("/F/"), 1);
        if (large == "search") QCOMPARE(asked("request=9787111"), 1);
        if (large == "record") QCOMPARE(server.recordRequests().count("full-set-set 000321/000001"), 1);
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("国家图书馆网上书目：服务器的回复太大（超过8192KB），已放弃。"));
        QCOMPARE(frame.GT_Session(), large == "session" ? QString() : server.session);
        QStringList got;
        for (const auto& args : success) got << Read(args.first().toByteArray()).value("200", "a");
        QCOMPARE(got, titles);
        QCOMPARE(frame.NotFoundIsbns(), notFound);
    }

    // An 8 MB record page in GBK is decoded off the frame's thread, which gets what the page
    // says: over the whole walk the frame's thread spends less processor time than half of what
    // decoding that page costs it (the catalogue serves from a thread of its own).
    void frameDecodesOffItsThread() {
        const QByteArray big = gbkRecordPage(QStringLiteral("大页"), 8'000'000,
                                             {QStringLiteral("本刊报道医学研究的新成果、新技术和新经验。"),
                                              QStringLiteral("设有论著、临床经验、综述等栏目，面向各级医务人员。")});
        QVERIFY(big.size() > 7'900'000 && big.size() < catalogue::kMaxPage);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
        QVERIFY(!QString(utf8(big)).isEmpty() && utf8.hasError());
        const double before = threadCpuMs();
        QVERIFY(lookup::pageText(big).contains(QStringLiteral("大页")));
        const double decodeMs = threadCpuMs() - before;

        const CatalogueOnItsThread catalogue([&big](CatalogueServer& server) {
            server.searches["9787111"] = frameHitList(server.address(), server.session, 2, "000321");
            server.records["000321/000001"] = big;
            server.records["000321/000002"] = recordPage(periodicalRows(QStringLiteral("第二条")));
        });
        lookup::TFrame_GT frame(catalogue.settings());
        frame.setReadLimit(60000);  // a page this long, on a busy machine
        QSignalSpy session(&frame, &lookup::TFrame_GT::OnGetSession);
        QSignalSpy success(&frame, &lookup::TFrame_GT::OnDownSuccess);
        QSignalSpy complete(&frame, &lookup::TFrame_GT::OnDownComplete);
        // What the transport sets up once (its thread, the TLS library) is not counted; the
        // waits sleep in the event loop rather than poll it.
        frame.GetSession();
        QVERIFY(session.wait(20000));
        const double start = threadCpuMs();
        frame.setIsbns({"9787111"});
        frame.GetSession();
        QVERIFY(complete.wait(60000));
        const double walkMs = threadCpuMs() - start;
        QStringList titles;
        for (const auto& args : success) titles << Read(args.first().toByteArray()).value("200", "a");
        QCOMPARE(titles, QStringList({"大页", "第二条"}));
        QVERIFY2(walkMs < decodeMs / 2, qPrintable(QString("the frame's thread %1 ms, the decode alone %2 ms").arg(walkMs).arg(decodeMs)));
    }

    // A record page of stray end tags (<div></span> over and over, 1 MB), which gumbo would take
    // minutes over, is refused within seconds with a message, and not asked again; the next
    // record is read, and the frame's thread keeps turning all the while.
    void frameRefusesAPageItCannotRead() {
        CatalogueServer server;
        server.searches["9787111"] = frameHitList(server.address(), server.session, 2, "000321");
        server.records["000321/000001"] = "<html><body>" + QByteArray("<div></span>").repeated(1024 * 1024 / 12);
        server.records["000321/000002"] = recordPage(periodicalRows(QStringLiteral("第二条")));
        lookup::TFrame_GT frame(server.settings());
        QSignalSpy success(&frame, &lookup::TFrame_GT::OnDownSuccess);
        QSignalSpy refused(&frame, &lookup::TFrame_GT::OnRefused);
        QSignalSpy complete(&frame, &lookup::TFrame_GT::OnDownComplete);
        TickGaps ticks;
        frame.setIsbns({"9787111"});
        frame.GetSession();
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 10000);
        QVERIFY2(ticks.longest() <= kFreezeMs, qPrintable(QString::number(ticks.longest())));
        QCOMPARE(refused.size(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("国家图书馆网上书目：网页结构太复杂，无法读取，已放弃。"));
        QCOMPARE(success.size(), 1);
        QCOMPARE(Read(success.first().first().toByteArray()).value("200", "a"), QStringLiteral("第二条"));
        QCOMPARE(server.recordRequests().count("full-set-set 000321/000001"), 1);
    }

    // A page not read within its limit is refused, and its parse ends with it: nothing of it
    // runs on (no process, no thread), so however many such pages came before, the next page is
    // read. So in the frame (its fourth record, the good one, is read after three that were
    // refused) and in the waiting form on a worker, whose cancelling ends the parse too. The
    // frame's thread is never held for a reading.
    void readingsBoundedInTime() {
        const QByteArray good = recordPage(periodicalRows(QStringLiteral("好页")));
        const auto lines = [](const QByteArray& page) {
            return std::function<QStringList()>([page] { return html::textLines(QString::fromUtf8(page)); });
        };
        TickGaps ticks;

        CatalogueServer server;
        server.searches["9787111"] = frameHitList(server.address(), server.session, 4, "000321");
        for (int k = 1; k <= 3; ++k) server.records[QStringLiteral("000321/%1").arg(k, 6, 10, QLatin1Char('0'))] = slowPage();
        server.records["000321/000004"] = good;
        lookup::TFrame_GT frame(server.settings());
        frame.setReadLimit(kHostileLimitMs);  // the good page too has to be read within it
        QSignalSpy success(&frame, &lookup::TFrame_GT::OnDownSuccess);
        QSignalSpy refused(&frame, &lookup::TFrame_GT::OnRefused);
        QSignalSpy complete(&frame, &lookup::TFrame_GT::OnDownComplete);
        frame.setIsbns({"9787111"});
        frame.GetSession();
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 60000);
        QCOMPARE(refused.size(), 3);
        for (const auto& args : refused)
            QCOMPARE(args.first().toString(), QStringLiteral("国家图书馆网上书目：网页太复杂，5秒内没有读完，已放弃。"));
        QCOMPARE(success.size(), 1);
        QCOMPARE(Read(success.first().first().toByteArray()).value("200", "a"), QStringLiteral("好页"));
        QTRY_COMPARE(childProcesses(), 0);

        const int threads = threadCount();
        const auto endedAll = [threads] { return childProcesses() == 0 && threadCount() <= threads; };
        html::PageReader reader;
        reader.setLimit(kHostileLimitMs);
        QList<html::Read<QStringList>> done;
        const auto collect = [&](html::Read<QStringList> r) { done << r; };
        for (int i = 0; i < 3; ++i) {
            reader.read<QStringList>(lines(slowPage()), collect);
            QTRY_COMPARE_WITH_TIMEOUT(done.size(), i + 1, 30000);
            QVERIFY(!done.last());
            QCOMPARE(done.last().refusal, html::tooSlowText());
            QTRY_VERIFY(endedAll());
        }
        reader.setLimit(html::kReadLimitMs);
        reader.read<QStringList>(lines(good), collect);
        QTRY_COMPARE(done.size(), 4);
        QVERIFY(done.last() && done.last()->contains(QStringLiteral("2001|a好页|b专著|f中华医学会编")));
        // A reading dropped for the next one ends at once; only the next one answers.
        reader.read<QStringList>(lines(slowPage()), collect);
        reader.read<QStringList>(lines(good), collect);
        QTRY_COMPARE(done.size(), 5);
        QVERIFY(done.last());
        QTRY_VERIFY(endedAll());
        QVERIFY2(ticks.longest() < kHostileLimitMs, qPrintable(QString::number(ticks.longest())));

        // The waiting form: the parse is over when it answers.
        const html::Read<QStringList> late = html::readWithin(lines(slowPage()), {}, 1000);
        QCOMPARE(late.refusal, html::tooSlowText());
        QCOMPARE(childProcesses(), 0);
        QVERIFY(html::readWithin(lines(good)));
        std::atomic<bool> stop{false};
        html::Read<QStringList> cancelled;
        QThread* worker = QThread::create(
            [&] { cancelled = html::readWithin(lines(slowPage()), [&] { return stop.load(); }, 20000); });
        worker->start();
        QTest::qWait(200);
        stop = true;
        worker->wait();
        delete worker;
        QVERIFY(!cancelled);
        QCOMPARE(cancelled.refusal, QString());  // cancelled, not refused for time
        QCOMPARE(childProcesses(), 0);
    }

    // Periodicals: the ISSN code, and their "no match" pages are recognised too. Without a
    // session token nothing is searched.
    void frameForPeriodicals() {
        CatalogueServer server;
        lookup::TFrame_GT frame(server.settings());
        frame.setWatchdog(5000, 1);
        frame.setWxlx(lookup::TFrame_GT::TWxlx::CnMag);
        QCOMPARE(frame.FindCode(), QStringLiteral("ISS"));
        frame.setWxlx(lookup::TFrame_GT::TWxlx::Auto);
        QCOMPARE(frame.FindCode(), QStringLiteral("ISS"));
        QSignalSpy notFound(&frame, &lookup::TFrame_GT::OnNotFound);
        QSignalSpy complete(&frame, &lookup::TFrame_GT::OnDownComplete);
        frame.setIsbns({"1002-8439"});
        frame.GetSession();
        QTRY_COMPARE_WITH_TIMEOUT(complete.size(), 1, 10000);
        QCOMPARE(notFound.size(), 1);
        QVERIFY(server.requests.last().path.contains("find_code=ISS"));

        server.session = QString();  // the session page without a token
        server.handler = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{200, "<html></html>"}; };
        QSignalSpy session(&frame, &lookup::TFrame_GT::OnGetSession);
        frame.setIsbns({"1002-8439"});
        frame.GetSession();
        QTRY_COMPARE(session.size(), 1);
        QCOMPARE(frame.GT_Session(), QString());
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 3);
        QVERIFY(!frame.isBusy());
    }
};

QTEST_MAIN(TestWebCatalogue)
#include "test_webcatalogue.moc"
