#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include "LookupFixture.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/HtmlParse.h"
#include "exchange/rules/IsbnText.h"
#include "support/TickGaps.h"

using lookup::Ending;
using lookup::Outcome;

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// A picture of noise: several KB, however it is compressed.
QByteArray largePicture() {
    QImage img(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, QRandomGenerator::global()->generate());
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return out;
}

// A book page of the cover site with the main picture's element on line `line` (0-based).
QByteArray bookPage(int line, const QString& picture) {
    QStringList lines;
    lines << "<html><head><title>book</title></head><body>";
    while (lines.size() < line) lines << QStringLiteral("<p>line %1</p>").arg(lines.size());
    lines << QStringLiteral("<div id=\"mainpic\" class=\"\"><a class=\"nbg\" href=\"%1\" title=\"b\"><img src=\"%2\"></a></div>")
                 .arg(picture, QString(picture).replace("lpic", "spic"));
    lines << "<p>end</p></body></html>";
    return lines.join("\n").toUtf8();
}

// Does `text` hold none of the secrets and addresses of the fixture?
bool clean(const QString& text) { return !text.contains("secret") && !text.contains("127.0.0.1"); }

// The levels of elements below `n` and `n` itself (test pages are small enough for recursion).
int levels(const GumboNode* n) {
    const GumboVector* children = n->type == GUMBO_NODE_DOCUMENT ? &n->v.document.children
                                  : n->type == GUMBO_NODE_ELEMENT ? &n->v.element.children
                                                                  : nullptr;
    if (!children) return 0;
    int deepest = 0;
    for (unsigned i = 0; i < children->length; ++i)
        deepest = qMax(deepest, levels(static_cast<const GumboNode*>(children->data[i])));
    return deepest + (n->type == GUMBO_NODE_ELEMENT ? 1 : 0);
}

}  // namespace

class TestCovers : public QObject {
    Q_OBJECT
private slots:
    // A download stores a picture, and only a picture, in one piece; everything else fails
    // and leaves the file that stood there. (A time-out of a second for the address that
    // never answers only: a busy machine may take longer over the others.)
    void downloads() {
        LookupHome h;
        h.home.setIni("covers", "maxsize", 2);  // KB
        PathServer& s = h.site;
        const QByteArray small = picture(Qt::blue);
        s.pages["/ok.png"] = {200, small, "image/png"};
        s.pages["/page.jpg"] = {200, "<html>not a picture</html>"};
        s.pages["/big.png"] = {200, largePicture(), "image/png"};
        s.pages["/never.png"] = {200, {}, {}, true};
        struct Case {
            QString address;
            bool ok;
        };
        const Case cases[] = {
            {s.address() + "/ok.png", true},       {s.address() + "/page.jpg", false},
            {s.address() + "/missing.png", false}, {s.address() + "/big.png", false},
            {s.address() + "/never.png", false},   {"ftp://127.0.0.1/ok.png", false},
            {"file:///etc/passwd", false},         {"", false},
        };
        const QString target = h.home.file("bookpic/9787111111115.jpg");
        for (const Case& c : cases) {
            h.home.setIni("covers", "timeout", c.address.endsWith("/never.png") ? 1 : 10);
            writeFile(target, "old");
            bool answered = false, result = !c.ok;
            lookup::DownloadUrlToFile(c.address, target, nullptr, [&](bool ok) {
                answered = true;
                result = ok;
            });
            QVERIFY2(!answered, qPrintable(c.address));  // never inside the call
            QTRY_VERIFY_WITH_TIMEOUT(answered, 30000);
            QVERIFY2(result == c.ok, qPrintable(c.address));
            QVERIFY2(readFile(target) == (c.ok ? small : QByteArray("old")), qPrintable(c.address));
        }
        // No temporary file stays behind.
        QCOMPARE(QDir(h.home.file("bookpic")).entryList(QDir::Files), QStringList({"9787111111115.jpg"}));
    }

    // Only an ISBN of digits, "X" and "-" names a cover file.
    void coverFileNames() {
        TestHome home;
        struct Case {
            QString isbn;
            bool ok;
        };
        for (const Case& c : {Case{"978-7-111-11111-5", true}, Case{"711111111X", true}, Case{"711111111x", true},
                              Case{"", false}, Case{"../../set_ini/init_ini", false}, Case{"9787111/11115", false},
                              Case{"9787111111115 ", false}, Case{"９７８", false}}) {
            QVERIFY2(lookup::isFileIsbn(c.isbn) == c.ok, qPrintable(c.isbn));
            QVERIFY2(lookup::coverFile(c.isbn).isEmpty() != c.ok, qPrintable(c.isbn));
        }
        QCOMPARE(lookup::coverFile("9787111111115"), home.file("bookpic/9787111111115.jpg"));
        QCOMPARE(lookup::secondCoverFile("9787111111115"), home.file("bookpic/x/9787111111115.jpg"));
    }

    // The load cover stores the picture of CurrentIsbn in the row; without one (or with a file
    // that is no picture) it leaves 图片 and bookimage as they were.
    void loadCover() {
        LookupHome h;
        DataSet& row = h.entry->ds;
        row.setValue("图片", "old.jpg");
        lookup::setCurrentIsbn("9787111111115");
        QVERIFY(lookup::loadCover(row).isEmpty());
        writeFile(h.home.file("bookpic/9787111111115.jpg"), "<html>");
        QVERIFY(lookup::loadCover(row).isEmpty());
        QCOMPARE(row.text("图片"), QString("old.jpg"));
        // A picture other than JPEG or BMP is stored as JPEG, the form the book rows hold.
        writeFile(h.home.file("bookpic/9787111111115.jpg"), picture());
        const QByteArray stored = lookup::loadCover(row);
        QVERIFY(stored.startsWith("\xFF\xD8\xFF"));
        QCOMPARE(QImage::fromData(stored).size(), QImage::fromData(picture()).size());
        QCOMPARE(row.text("图片"), QString("9787111111115.jpg"));
        QCOMPARE(row.value("bookimage").toByteArray(), stored);
        const QByteArray jpeg = imageBytes("JPG", Qt::blue, {5, 7});
        writeFile(h.home.file("bookpic/9787111111115.jpg"), jpeg);
        QCOMPARE(lookup::loadCover(row), jpeg);  // as it is
    }

    // The cover site (Ss = 1): the main picture of a book page, found from the page's eleventh
    // line on, is saved under the ISBN, its "mpic" form in bookpic/x; the progress window
    // closes on every path, also when the page never comes.
    void coverSite() {
        struct Case {
            const char* name;
            QByteArray page;
            bool silent;
            bool found;
        };
        const QString pic = "/pics/lpic/s2.png";
        const Case cases[] = {
            {"main picture on line 12", bookPage(12, pic), false, true},
            {"main picture on line 10", bookPage(10, pic), false, true},
            {"main picture on line 9", bookPage(9, pic), false, false},
            {"site has no such book", bookPage(12, pic) + "豆瓣评论暂时没有收录此书", false, false},
            {"placeholder picture", bookPage(12, "/pics/book-default-medium.gif"), false, false},
            {"no main picture", "<html><body>" + QByteArray(20, '\n') + "</body></html>", false, false},
            {"page never completes", {}, true, false},
        };
        for (const Case& c : cases) {
            LookupHome h(c.silent ? 1 : 10);  // (what answers may take longer on a busy machine)
            const QString isbn = "978-7-111-11111-5";
            h.site.pages["/isbn/" + isbn.toUtf8() + "/"] = {200, c.page, "text/html; charset=utf-8", c.silent};
            h.site.pages["/pics/lpic/s2.png"] = {200, picture(Qt::red), "image/png"};
            h.site.pages["/pics/mpic/s2.png"] = {200, picture(Qt::green), "image/png"};
            h.lookup->searchCover(" " + isbn + " ", 1);
            QVERIFY2(h.wait(), c.name);
            QCOMPARE(lookup::currentIsbn(), isbn);
            QVERIFY2(QFile::exists(h.home.file("bookpic/" + isbn + ".jpg")) == c.found, c.name);
            QVERIFY2(h.entry->coversLoaded == (c.found ? 1 : 0), c.name);
            QVERIFY2(h.entry->progressOpened == 1 && h.entry->progressClosed == 1, c.name);
            QCOMPARE(h.entry->progressTexts.first(), QString("系统正在搜索封面图片,请稍后......"));
            if (c.found) {
                QCOMPARE(readFile(h.home.file("bookpic/" + isbn + ".jpg")), picture(Qt::red));
                QCOMPARE(readFile(h.home.file("bookpic/x/" + isbn + ".jpg")), picture(Qt::green));
            }
            QVERIFY2(h.home.messages.shown.isEmpty(), c.name);
        }
        // Without an ISBN typed or kept, nothing is searched.
        lookup::setCurrentIsbn({});
        LookupHome h;
        h.lookup->searchCover("  ", 1);
        QVERIFY(h.wait());
        QVERIFY(h.site.requests.isEmpty());
    }

    // A page's nesting is counted over its tags before it is parsed: void elements, elements
    // the parser ends itself, comments, scripts and svg's own "/>" add nothing, and an end tag
    // closes what the parser closes with it.
    void pageNesting() {
        struct Case {
            QByteArray page;
            int depth;
        };
        const Case cases[] = {
            {"<html><body><div><div><span>a</span></div></div></body></html>", 3},
            {"<div><p>a<p>b<br><img src=x><ul><li>a<li>b</ul><table><tr><td>a<td>b</table></div>", 2},
            {"<div><!-- <div><div> --><script>var s = '<div><div><div>';</script><style>b{}</style></div>", 1},
            {"<noscript><div><div></noscript>", 3},  // parsed as elements
            {"<svg><path d=\"x\"/><path d='y'/><g><path/></g></svg>", 2},
            {"<svg><path d=x/><path d=y/></svg>", 3},  // an unquoted value takes the "/"
            {"<div/><div/><div/>", 3},  // outside svg a "/>" closes nothing
            {"<svg><div/><div/></svg>", 3},                        // a div ends the svg
            {"<svg><foreignObject><b/><i/></foreignObject></svg>", 4},  // HTML again inside
            {"</div></div><b>", 1},
            {"<div></span><div></span><div></span>", 3},  // a stray end tag closes nothing
            {"<span><div></span><b>", 3},                 // nor does one beyond a special element
            {"<div><section></div><div><div>", 2},        // a block's closes by scope, across them
            {"<span><b></span><i>", 2},                   // any other closes across the rest
            {QByteArray("<div>").repeated(200000), html::kMaxNesting + 1},
        };
        for (const Case& c : cases)
            QVERIFY2(html::nestingDepth(c.page.toStdString()) == c.depth, c.page.left(80).constData());
    }

    // However a page writes its markup, the count comes to at least the nesting the parser
    // builds from it: comments ended early, quoted ">", names the parser reads whole, ruby
    // annotations and optgroups outside their elements, end tags of elements not counted, end
    // tags that close nothing.
    void countFollowsTheParser() {
        struct Case {
            QByteArray before, unit;
        };
        const Case cases[] = {
            {"<!-->", "<div>"},
            {"<!--->", "<div>"},
            {"<!-- a --!>", "<div>"},
            {"", "<div title=\">\" lang=\"<!--\">"},
            {"", "<div title='x>y<script>'>"},
            {"", "<div =\">\">"},
            {"", "<br\"x>"},
            {"", "<? <!-- ><div>"},
            {"", "</ <!-- ><div>"},
            {"<script></scriptx><!--</script>", "<div>"},
            {"<svg>", "<path d=x/>"},
            {"", "<rt>"},
            {"", "<rb>"},
            {"", "<rtc>"},
            {"", "<rp>"},
            {"<ruby><table>", "<rt>"},
            {"", "<span><ruby>a<rt>b</rt></rt></ruby>"},
            {"", "<optgroup>"},
            {"", "<span><select><optgroup>a</optgroup></optgroup></select>"},
            {"", "<div></span>"},
            {"<span>", "<div></span>"},
        };
        for (const Case& c : cases) {
            const QByteArray page = c.before + c.unit.repeated(300);
            GumboOutput* out = gumbo_parse(page.constData());
            const int built = levels(out->document) - 2;  // html and body are not counted
            gumbo_destroy_output(&kGumboDefaultOptions, out);
            QVERIFY2(built >= 300, c.unit.constData());
            // The elements the parser ends itself (a table's body, row and cell) add a few levels
            // the count leaves out, at the innermost end only.
            QVERIFY2(html::nestingDepth(page.toStdString()) >= built - 3,
                     qPrintable(QStringLiteral("%1: counted %2, built %3")
                                    .arg(QString::fromUtf8(c.unit))
                                    .arg(html::nestingDepth(page.toStdString()))
                                    .arg(built)));
        }
        // Ruby and select written as they should be nest no deeper than their elements.
        const auto depth = [](const QByteArray& unit) { return html::nestingDepth(unit.repeated(300).toStdString()); };
        QCOMPARE(depth("<ruby>漢<rb>a<rt>b<rtc><rp>(<rt>c<rp>)</ruby>"), 1);
        QCOMPARE(depth("<select><optgroup><option>a<optgroup><option>b</select>"), 1);
    }

    // A page of unclosed elements is not parsed (gumbo would take minutes over it); the look-up
    // of such a page runs on a worker, so the window's event loop keeps turning all the while,
    // and a real page with much markup still gives its picture.
    void hostilePages() {
        const QString pic = "/pics/lpic/s2.png";
        QByteArray deep = bookPage(12, pic);
        deep.insert(deep.indexOf("<div id=\"mainpic\""), QByteArray("<div>").repeated(200000));
        QVERIFY(lookup::mainPictureAddress(QString::fromUtf8(deep)).isEmpty());
        QByteArray busy = bookPage(12, pic);
        QByteArray markup = "<svg>" + QByteArray("<path d=\"M0 0\"/>").repeated(2000) + "</svg><ul>";
        for (int i = 0; i < 2000; ++i) markup += "<li><p>item<br><img src=x></li>";
        busy.insert(busy.indexOf("<div id=\"mainpic\""), markup + "</ul>");
        QCOMPARE(lookup::mainPictureAddress(QString::fromUtf8(busy)), pic);

        LookupHome h;
        const QByteArray isbn = "9787111111115";
        QByteArray hostile = bookPage(12, pic);
        hostile.insert(hostile.indexOf("<div id=\"mainpic\""), QByteArray("<div>").repeated(50000));
        h.site.pages["/isbn/" + isbn + "/"] = {200, hostile};
        lookup::CoverSiteFetcher f(lookup::coverSettings());
        QList<Outcome> done;
        QObject::connect(&f, &lookup::Fetcher::done, &f, [&](const Outcome& o) { done << o; });
        TickGaps ticks(10);
        f.start({lookup::Request::Kind::Picture, QString::fromLatin1(isbn)});
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 10000);
        QVERIFY2(ticks.longest() <= TickGaps::kLongestMs,
                 qPrintable(QStringLiteral("the event loop stood %1 ms").arg(ticks.longest())));
        // Nested that deep, the main picture is not looked for.
        QCOMPARE(done.first().status, Outcome::Status::NotFound);
        QCOMPARE(h.site.requests.size(), 1);
    }

    // The book-information API: the answer read as JSON (the subtitle does not replace the
    // title, commas stay in their value), authors and summary asked apart, the picture fetched
    // in its "lpic" form.
    void apiBook() {
        LookupHome h;
        const QByteArray path = "/v2/book/isbn/9787111111115";
        const QString image = h.api.address() + "/pics/mpic/s3.png";
        h.api.handler = [&](const LocalHttpServer::Request& r) -> LocalHttpServer::Reply {
            const QString fields = PathServer::query(r).queryItemValue("fields");
            if (r.path.startsWith("/pics/lpic/")) return {200, picture(), "image/png"};
            if (!r.path.startsWith(path)) return {404, {}};
            if (fields == "author") return {200, R"({"author":["谢希仁","陈鸣"]})", "application/json"};
            if (fields == "summary") return {200, R"({"summary":"第一段,\n第二段"})", "application/json"};
            return {200,
                    QStringLiteral(R"({"title":"计算机网络","subtitle":"第五版","image":"%1","publisher":"电子工业出版社",)"
                                   R"("pubdate":"2008-1","binding":"平装","price":"39.00元","pages":400,)"
                                   R"("catalog":"第1章 概述, 第2章 物理层"})")
                        .arg(QString(image).replace("/", "\\/"))
                        .toUtf8(),
                    "application/json"};
        };
        lookup::setCurrentIsbn("9787111111115");
        h.lookup->searchBookInfo(" 9787111111115 ");
        QVERIFY(h.wait());
        FakeEntry& e = *h.entry;
        const QString d = e.differences({{"标准ISBN", "9787111111115"},
                                         {"书籍名称", "计算机网络"},
                                         {"作者信息", "谢希仁,陈鸣"},
                                         {"出版社名", "电子工业出版社"},
                                         {"书籍页码", "400"},
                                         {"印刷版面", "平装"},
                                         {"书籍价格", "39.00"},
                                         {"内容简介", "第一段,\n第二段"},
                                         {"备注信息", "39.00元 第1章 概述, 第2章 物理层"}});
        QVERIFY2(d.isEmpty(), qPrintable(d));
        QCOMPARE(readFile(h.home.file("bookpic/9787111111115.jpg")), picture());
        QCOMPARE(e.coversLoaded, 1);
        QCOMPARE(h.ending(), Ending::Filled);

        QCOMPARE(h.api.requests.size(), 4);  // main, authors, summary, picture
        const QUrlQuery q = PathServer::query(h.api.requests.first());
        QCOMPARE(q.queryItemValue("apikey"), QString("apikey-77c1-secret"));
        QCOMPARE(q.queryItemValue("fields"), QString("title,subtitle,image,publisher,pubdate,binding,price,pages,catalog"));
    }

    // The API's failures: 404 is "not found", others say what failed without address or key;
    // nothing is written. A failed picture request clears the cover.
    void apiFailures() {
        struct Case {
            int status;
            bool silent;
            msg::Kind kind;
            QString message;
        };
        const Case cases[] = {
            {404, false, msg::Kind::Warning, "未找到匹配记录！请尝试连接其他服务器！"},
            {500, false, msg::Kind::Plain, "无法连接到图书信息服务器：服务器返回错误：HTTP 500"},
            {200, false, msg::Kind::Plain, "图书信息服务器的回复无法识别！"},
            {200, true, msg::Kind::Plain, "连接图书信息服务器超时（1秒没有回复），请检查网络！"},
        };
        for (const Case& c : cases) {
            LookupHome h(c.silent ? 1 : 10);  // (what answers may take longer on a busy machine)
            h.api.handler = [&](const LocalHttpServer::Request&) {
                return LocalHttpServer::Reply{c.status, "<html>error</html>", "text/html", c.silent};
            };
            h.lookup->searchBookInfo("9787111111115");
            QVERIFY(h.wait());
            QCOMPARE(h.home.messages.shown.size(), 1);
            QCOMPARE(h.home.messages.shown.first().kind, c.kind);
            QCOMPARE(h.home.messages.last(), c.message);
            QVERIFY(clean(h.home.messages.last()));
            QVERIFY(h.entry->text("书籍名称").isEmpty());
            QCOMPARE(h.ending(), Ending::Untouched);

            h.lookup->searchCover("9787111111115", 0);  // Ss = 0: the API's picture
            QVERIFY(h.wait());
            QCOMPARE(h.entry->coversCleared, 1);
            QCOMPARE(h.entry->coversLoaded, 0);
            // The cover progress window stood while the API was asked; a time-out is said.
            QCOMPARE(h.entry->progressTexts, QStringList({"系统正在搜索封面图片,请稍后......"}));
            QVERIFY(h.entry->progressOpened == 1 && h.entry->progressClosed == 1);
            QCOMPARE(h.home.messages.shown.size(), c.silent ? 2 : 1);
            if (c.silent) {
                QCOMPARE(h.home.messages.shown.last().kind, msg::Kind::Warning);
                QCOMPARE(h.home.messages.last(), QString("连接图书信息服务器超时（1秒没有回复），请检查网络！"));
            }
        }
    }

    // With 代理服务器上网设置 on, the API is asked through the proxy.
    void apiThroughProxy() {
        LookupHome h;
        app::settings().valuesForTest().Dl = 1;
        app::settings().valuesForTest().DlIp = "127.0.0.1";
        app::settings().valuesForTest().DlSort = h.site.address().section(':', -1);
        h.home.setIni("bookapi", "address", "http://books.invalid");
        h.lookup->searchCover("9787111111115", 0);
        QVERIFY(h.wait());
        QCOMPARE(h.site.requests.size(), 1);
        QVERIFY(h.site.requests.first().path.startsWith("http://books.invalid/v2/book/isbn/9787111111115?apikey="));
        QVERIFY(h.api.requests.isEmpty());
    }
};

QTEST_MAIN(TestCovers)
#include "test_covers.moc"
