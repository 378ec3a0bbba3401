// The bounds every web look-up keeps, whoever calls: an answer that never ends costs no more
// memory than the caller's cap, and a redirect is followed on the asked site only.
#include <QFile>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "LookupFixture.h"
#include "exchange/sources/BookApi.h"
#include "exchange/sources/BookService.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/Http.h"
#include "support/EndlessServer.h"

using lookup::Outcome;
using K = lookup::Request::Kind;

namespace {

// A field of /proc/self/status in KB.
qint64 statusKb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The peak of the program's resident memory starts again from what it holds now.
bool resetPeak() {
    QFile f("/proc/self/clear_refs");
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// What one request of a caller came to.
struct Result {
    bool done = false;
    bool ok = false;
    QString text;  // the answer, or why it failed
};

// A caller of the web look-ups, asking the site at `base`; what it makes lives until the end.
using Caller = std::function<std::shared_ptr<QObject>(const QString& base, qint64 cap, Result& r)>;

std::shared_ptr<QObject> fetcher(std::unique_ptr<lookup::Fetcher> f, Result& r) {
    QObject::connect(f.get(), &lookup::Fetcher::found, f.get(),
                     [&r](const lookup::Records& records) { r.text = records.first().coverUrl; });
    QObject::connect(f.get(), &lookup::Fetcher::done, f.get(), [&r](const Outcome& o) {
        r.done = true;
        r.ok = o.isFound();
        if (!r.ok) r.text = o.message;
    });
    f->start({K::Picture, "9787111111115"});
    return std::shared_ptr<QObject>(std::move(f));
}

std::shared_ptr<QObject> service(const QString& base, qint64 cap, Result& r) {
    lookup::ServiceSettings s;
    s.address = QUrl(base + "/Service1.asmx");
    s.maxBytes = cap;
    s.key = "k-3f9a-secret";
    auto soap = std::make_shared<lookup::Service1Soap>(s);
    QObject::connect(soap.get(), &lookup::Service1Soap::answered, soap.get(), [&r](const QByteArray& reply) {
        r = {true, true, QString::fromLatin1(reply)};
    });
    QObject::connect(soap.get(), &lookup::Service1Soap::failed, soap.get(),
                     [&r](const QString& message) { r = {true, false, message}; });
    soap->getbook("9787111111115");
    return soap;
}

std::shared_ptr<QObject> api(const QString& base, qint64, Result& r) {
    lookup::ApiSettings s;
    s.address = QUrl(base);
    s.key = "apikey-77c1-secret";
    return fetcher(std::make_unique<lookup::BookApiFetcher>(s), r);
}

std::shared_ptr<QObject> coverSite(const QString& base, qint64, Result& r) {
    return fetcher(std::make_unique<lookup::CoverSiteFetcher>(lookup::CoverSettings{QUrl(base)}), r);
}

std::shared_ptr<QObject> download(const QString& base, qint64 cap, Result& r) {
    static const QTemporaryDir folder;
    auto d = std::make_shared<lookup::Download>(QUrl(base + "/pics/s2.png"), folder.filePath("9787111111115.jpg"),
                                                lookup::CoverSettings{{}, 30000, cap});
    QObject::connect(d.get(), &lookup::Download::finished, d.get(),
                     [&r, d = d.get()](bool ok) { r = {true, ok, ok ? QString() : d->error()}; });
    d->start();
    return d;
}

// The window paints a large page while an answer streams in: its thread stands 400 ms at the
// first data of the reply that `owner` holds.
void busyAtFirstData(QObject* owner) {
    auto* reply = owner->findChild<QNetworkReply*>();
    QObject::connect(reply, &QNetworkReply::readyRead, owner, [reply] {
        if (reply->property("stalled").toBool()) return;
        reply->setProperty("stalled", true);
        QThread::msleep(400);
    });
}

// The good answer of each caller's request, wherever it lands.
LocalHttpServer::Reply goodAnswer(const LocalHttpServer::Request& request) {
    if (request.method == "POST") {
        SoapService soap;
        soap.answer("getbook", "计算机网络");
        return soap.handler(request);
    }
    if (request.path.contains("/v2/book/isbn/"))
        return {200, R"({"image":"http:\/\/pics.invalid\/mpic\/s2.jpg"})", "application/json"};
    if (request.path.contains("/isbn/")) {
        QByteArray page = "<html><body>";
        for (int i = 0; i < 12; ++i) page += "<p>line</p>\n";
        return {200, page + R"(<div id="mainpic"><a href="/pics/lpic/s2.jpg"><img src="x"></a></div></body></html>)"};
    }
    return {200, picture(), "image/png"};
}

}  // namespace

class TestHttpBounds : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(resetPeak(), "the peak memory of the process cannot be reset"); }

    // An answer that never ends (up to a closed connection, or in chunks) is cut at the cap with
    // the memory of the program bounded, for a GET and for the service's POST alike, also when
    // the window's thread is busy a moment while it streams in: the reply holds only a small
    // buffer, and the rest waits in the network.
    void endlessAnswers() {
        constexpr qint64 cap = 1024 * 1024;
        QNetworkAccessManager http;
        struct Case {
            const char* name;
            Caller call;
            QString failure;
        };
        const Case cases[] = {
            {"a call, the window busy",
             [&http](const QString& base, qint64 max, Result& r) {
                 auto* call = lookup::HttpCall::get(http, QNetworkRequest(QUrl(base + "/stream")), max, nullptr);
                 QObject::connect(call, &lookup::HttpCall::answered, call,
                                  [&r](const lookup::HttpAnswer& a) { r = {true, a.ok, a.error}; });
                 busyAtFirstData(call);
                 return std::shared_ptr<QObject>(call);
             },
             "服务器的回复太大（超过1024KB），已放弃。"},
            {"book-data service, the window busy",
             [](const QString& base, qint64 max, Result& r) {
                 std::shared_ptr<QObject> soap = service(base, max, r);
                 busyAtFirstData(soap.get());
                 return soap;
             },
             "服务器的回复太大（超过1024KB），已放弃。"},
            {"cover download", download, "服务器的回复太大（超过1024KB），已放弃。"},
            {"cover site's page", coverSite, "封面图片网站：服务器的回复太大（超过1024KB），已放弃。"},
        };
        for (const Case& c : cases) {
            for (const auto framing : {EndlessServer::Framing::Close, EndlessServer::Framing::Chunked}) {
                const QString name = QString::fromLatin1(c.name) +
                                     (framing == EndlessServer::Framing::Chunked ? " (chunked)" : "");
                EndlessServer server(framing);
                Result r;
                QVERIFY(resetPeak());
                const qint64 before = statusKb("VmRSS:");
                const std::shared_ptr<QObject> running = c.call(server.address(), cap, r);
                QTRY_VERIFY2_WITH_TIMEOUT(r.done, qPrintable(name), 20000);
                const qint64 grown = statusKb("VmHWM:") - before;
                QVERIFY2(!r.ok, qPrintable(name));
                QCOMPARE(r.text, c.failure);
                // The cap, the reply's buffer and what Qt needs for a transfer (about 2 MB in
                // all); without the reply's bound the window's pause alone let Qt take in 55 MB
                // (and hundreds of MB for the service's POST, whose bound Qt had dropped).
                QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("%1: grew by %2 KB").arg(name).arg(grown)));
                // The transfer was cut: what was sent stays in the sockets' buffers (a few MB),
                // where Qt went on taking the stream after the cap without the bound.
                QTRY_COMPARE(server.ended(), 1);
                QVERIFY2(server.sent() < 48 * cap,
                         qPrintable(QStringLiteral("%1: %2 bytes sent").arg(name).arg(server.sent())));
            }
        }
    }

    // Every web look-up follows a redirect on the site it asked (a POST stays a POST with its
    // body there), and refuses one to another site without sending anything there.
    void redirectsStayOnTheSite() {
        struct Case {
            const char* name;
            Caller call;
            int status;
            QString followed;  // what the good answer gives
            QString refused;
        };
        const QString refused = "服务器转向了其他网站，已拒绝";
        const Case cases[] = {
            {"book-data service", service, 307, QString::fromLatin1(SoapService::encoded("计算机网络")), refused},
            {"book API", api, 302, "http://pics.invalid/lpic/s2.jpg", "无法连接到图书信息服务器：" + refused},
            {"cover site", coverSite, 302, "", "封面图片网站：" + refused},
            {"cover download", download, 302, "", refused},
        };
        for (const Case& c : cases) {
            for (const bool sameSite : {true, false}) {
                LocalHttpServer origin;
                LocalHttpServer elsewhere;
                const QString target = sameSite ? origin.address() : elsewhere.address();
                origin.handler = [&](const LocalHttpServer::Request& request) -> LocalHttpServer::Reply {
                    if (request.path.startsWith("/moved")) return goodAnswer(request);
                    return {c.status, {}, "text/plain", false, "Location: " + target.toUtf8() + "/moved" + request.path + "\r\n"};
                };
                elsewhere.handler = goodAnswer;
                Result r;
                const std::shared_ptr<QObject> running = c.call(origin.address(), 1024 * 1024, r);
                QTRY_VERIFY2_WITH_TIMEOUT(r.done, c.name, 10000);
                QVERIFY2(elsewhere.requests.isEmpty(), c.name);
                if (!sameSite) {
                    QVERIFY2(!r.ok, c.name);
                    QCOMPARE(r.text, c.refused);
                    QCOMPARE(origin.requests.size(), 1);
                    continue;
                }
                QVERIFY2(r.ok, qPrintable(QStringLiteral("%1: %2").arg(c.name, r.text)));
                if (!c.followed.isEmpty()) QCOMPARE(r.text, c.followed);
                QCOMPARE(origin.requests.size(), 2);
                QCOMPARE(origin.requests.last().method, origin.requests.first().method);
                QCOMPARE(origin.requests.last().body, origin.requests.first().body);
            }
        }
    }
};

QTEST_MAIN(TestHttpBounds)
#include "test_httpbounds.moc"
