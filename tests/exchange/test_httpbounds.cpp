// The bounds every web transfer keeps, whoever calls: an answer that never ends costs no more
// memory than the caller's cap, also while the caller's thread stands still just after the
// request went out; a redirect is followed on the asked site only; a certificate is verified.
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "LookupFixture.h"
#include "exchange/sources/BookApi.h"
#include "exchange/sources/BookService.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/PageClient.h"
#include "shell/AutoUpgrade.h"
#include "shell/Http.h"
#include "support/EndlessServer.h"
#include "support/UntrustedTlsServer.h"

using lookup::Outcome;
using F = EndlessServer::Framing;
using K = lookup::Request::Kind;

namespace {

constexpr int kRounds = 20;
constexpr qint64 kCap = 1024 * 1024;  // of the callers that take one

// A field of /proc/self/status in KB.
qint64 statusKb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// What one request of a caller came to.
struct Result {
    bool done = false;
    bool ok = false;
    QString text;                                // the answer, or why it failed
    std::function<qint64()> sentNow;             // what the server has sent so far
    qint64 sentAtAnswer = -1;

    void answer(bool isOk, const QString& t) {
        done = true;
        ok = isOk;
        text = t;
        if (sentNow) sentAtAnswer = sentNow();
    }
};

// A caller of the web transfers, asking the site at `base`; what it makes lives until the end.
using Caller = std::function<std::shared_ptr<QObject>(const QString& base, Result& r)>;

std::shared_ptr<QObject> fetcher(std::unique_ptr<lookup::Fetcher> f, Result& r) {
    QObject::connect(f.get(), &lookup::Fetcher::found, f.get(),
                     [&r](const lookup::Records& records) { r.text = records.first().coverUrl; });
    QObject::connect(f.get(), &lookup::Fetcher::done, f.get(),
                     [&r](const Outcome& o) { r.answer(o.isFound(), o.isFound() ? r.text : o.message); });
    f->start({K::Picture, "9787111111115"});
    return std::shared_ptr<QObject>(std::move(f));
}

std::shared_ptr<QObject> call(const QString& base, Result& r) {
    auto* c = net::HttpCall::start(net::HttpRequest::get(QUrl(base + "/stream"), kCap), nullptr);
    QObject::connect(c, &net::HttpCall::answered, c, [&r](const net::HttpAnswer& a) { r.answer(a.ok, a.error); });
    return std::shared_ptr<QObject>(c);
}

std::shared_ptr<QObject> service(const QString& base, Result& r) {
    lookup::ServiceSettings s;
    s.address = QUrl(base + "/Service1.asmx");
    s.maxBytes = kCap;
    s.key = "k-3f9a-secret";
    auto soap = std::make_shared<lookup::Service1Soap>(s);
    QObject::connect(soap.get(), &lookup::Service1Soap::answered, soap.get(),
                     [&r](const QByteArray& reply) { r.answer(true, QString::fromLatin1(reply)); });
    QObject::connect(soap.get(), &lookup::Service1Soap::failed, soap.get(),
                     [&r](const QString& message) { r.answer(false, message); });
    soap->getbook("9787111111115");
    return soap;
}

std::shared_ptr<QObject> api(const QString& base, Result& r) {
    lookup::ApiSettings s;
    s.address = QUrl(base);
    s.key = "apikey-77c1-secret";
    return fetcher(std::make_unique<lookup::BookApiFetcher>(s), r);
}

std::shared_ptr<QObject> coverSite(const QString& base, Result& r) {
    return fetcher(std::make_unique<lookup::CoverSiteFetcher>(lookup::CoverSettings{QUrl(base)}), r);
}

std::shared_ptr<QObject> download(const QString& base, Result& r) {
    static const QTemporaryDir folder;
    auto d = std::make_shared<lookup::Download>(QUrl(base + "/pics/s2.png"), folder.filePath("9787111111115.jpg"),
                                                lookup::CoverSettings{{}, 30000, kCap});
    QObject::connect(d.get(), &lookup::Download::finished, d.get(),
                     [&r, d = d.get()](bool ok) { r.answer(ok, ok ? QString() : d->error()); });
    d->start();
    return d;
}

std::shared_ptr<QObject> cataloguePage(const QString& base, Result& r) {
    auto p = std::make_shared<catalogue::PageRequest>(QUrl(base + "/F/"), QUrl(base), 30000);
    QObject::connect(p.get(), &catalogue::PageRequest::done, p.get(),
                     [&r](const catalogue::Page& page) { r.answer(page.ok, page.ok ? page.text().left(20) : page.error); });
    return p;
}

// The program folder of a child's run.
TestHome* childHome = nullptr;

// The update check at start-up: it reads the address of its information file from the settings
// and, failing, goes on silently.
std::shared_ptr<QObject> updateCheck(const QString& base, Result& r) {
    childHome->setIni("upgrade", "url", base + "/update.txt");
    auto up = std::make_shared<AutoUpgrader>();
    QObject::connect(up.get(), &AutoUpgrader::done, up.get(), [&r] { r.answer(false, QString()); });
    up->CheckUpdate();
    return up;
}

// One row: a caller against a server of one framing, and what it is to say.
struct Stream {
    const char* name;
    Caller call;
    F framing;
    qint64 cap;
    QString failure;
};

QString tooLarge(qint64 cap) { return net::tooLargeText(cap); }

const QList<Stream>& rows() {
    static const QList<Stream> table = {
        {"a call, the body ends with the connection", call, F::Close, kCap, tooLarge(kCap)},
        {"a call, chunks", call, F::Chunked, kCap, tooLarge(kCap)},
        {"a call, a length past the cap", call, F::Length, kCap, tooLarge(kCap)},
        {"a call, a slow drip", call, F::Drip, kCap, tooLarge(kCap)},
        {"a call, redirected on the site", call, F::Redirect, kCap, tooLarge(kCap)},
        {"book-data service, chunks", service, F::Chunked, kCap, tooLarge(kCap)},
        {"book-data service, redirected (POST kept)", service, F::Redirect, kCap, tooLarge(kCap)},
        {"cover download", download, F::Close, kCap, tooLarge(kCap)},
        {"cover site's page", coverSite, F::Chunked, lookup::kMaxCoverPage, "封面图片网站：" + tooLarge(lookup::kMaxCoverPage)},
        {"book API", api, F::Length, 4 * kCap, "无法连接到图书信息服务器：" + tooLarge(4 * kCap)},
        {"catalogue page", cataloguePage, F::Close, 8 * kCap, tooLarge(8 * kCap)},
        {"update check", updateCheck, F::Chunked, AutoUpgrader::kMaxInfo, QString()},
    };
    return table;
}

// The child's run of one row: each round starts the request and holds the thread 10 to 50 ms
// (the window paints a large page), then waits for the answer. It writes one line per round
// (ok, bytes sent when the answer came, the text) and the growth of the peak memory in KB.
int runRow(int index) {
    TestHome home;
    home.createDm();  // the settings file is read from here on
    childHome = &home;
    const Stream& stream = rows().at(index);
    {
        // What the transport sets up once (its thread, the TLS library) is not counted.
        LocalHttpServer good;
        Result r;
        const std::shared_ptr<QObject> warm = call(good.address(), r);
        for (QDeadlineTimer t(20000); !r.done && !t.hasExpired();) QTest::qWait(5);
    }
    QFile peak("/proc/self/clear_refs");  // the peak starts again from what the process holds now
    if (!peak.open(QIODevice::WriteOnly) || peak.write("5") != 1) return 2;
    peak.close();
    const qint64 before = statusKb("VmHWM:");
    QTextStream out(stdout);
    for (int round = 0; round < kRounds; ++round) {
        EndlessServer server(stream.framing);
        Result r;
        r.sentNow = [&server] { return server.sent(); };
        const std::shared_ptr<QObject> running = stream.call(server.address(), r);
        QThread::msleep(10 + (round * 17) % 41);
        for (QDeadlineTimer t(30000); !r.done && !t.hasExpired();) QTest::qWait(5);
        out << "round\t" << (r.done ? (r.ok ? "ok" : "failed") : "no answer") << '\t' << r.sentAtAnswer << '\t'
            << r.text << '\n';
        out.flush();
    }
    out << "grown\t" << statusKb("VmHWM:") - before << '\n';
    return 0;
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
    // An answer that never ends (up to a closed connection, in chunks, under a length past the
    // cap, in a slow drip, behind a redirect) is cut at the cap with the memory of the program
    // bounded, for every caller, in every round, also when the caller's thread stands still just
    // after the request went out. Each row runs in a process of its own, so its peak memory is
    // its own; the server has sent little more than the cap when the answer is told (what the
    // sockets' buffers hold). The rows are cases of their own, run side by side as the test
    // runner allows.
    void endlessAnswers_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < rows().size(); ++i) QTest::newRow(rows().at(i).name) << i;
    }
    void endlessAnswers() {
        QFETCH(int, row);
        const Stream& stream = rows().at(row);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HTTPBOUNDS_ROW", QString::number(row));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // Twenty rounds of at most the callers' own limits; the child ends far sooner.
        QVERIFY2(child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(QStringLiteral("%1: %2").arg(stream.name, QString::fromLocal8Bit(child.readAllStandardError()))));
        int rounds = 0;
        std::optional<qint64> grown;
        qint64 mostSent = 0;
        for (const QByteArray& raw : child.readAllStandardOutput().split('\n')) {
            const QStringList f = QString::fromUtf8(raw).split('\t');
            if (f.first() == "grown") grown = f.value(1).toLongLong();
            if (f.first() != "round") continue;
            const QString at = QStringLiteral("%1, round %2").arg(stream.name).arg(++rounds);
            QVERIFY2(f.value(1) == "failed", qPrintable(at + ": " + f.value(1)));
            QVERIFY2(f.value(3) == stream.failure, qPrintable(at + ": " + f.value(3)));
            // Without the bound before the first byte, a stalled caller let the transfer take in
            // hundreds of MB of the 512 MB stream.
            QVERIFY2(f.value(2).toLongLong() < stream.cap + 16 * kCap, qPrintable(at + ": sent " + f.value(2)));
            mostSent = qMax(mostSent, f.value(2).toLongLong());
        }
        QVERIFY2(grown, stream.name);
        qInfo("%s: grew by %lld KB, at most %lld KB sent when the answer came", stream.name, *grown, mostSent / 1024);
        QCOMPARE(rounds, kRounds);
        // The cap and what libcurl and Qt need for a transfer (a few hundred KB).
        QVERIFY2(*grown < stream.cap / 1024 + 4 * 1024, qPrintable(QStringLiteral("%1: grew by %2 KB").arg(stream.name).arg(*grown)));
    }

    // Every web look-up follows a redirect on the site it asked (a POST stays a POST with its
    // body there), and refuses one to another site without sending anything there; a redirect
    // that goes round on the site ends after five.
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
                const std::shared_ptr<QObject> running = c.call(origin.address(), r);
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
        LocalHttpServer loop;
        loop.handler = [](const LocalHttpServer::Request& request) -> LocalHttpServer::Reply {
            return {302, {}, "text/plain", false, "Location: " + request.path + "x\r\n"};
        };
        Result r;
        const std::shared_ptr<QObject> running = call(loop.address(), r);
        QTRY_VERIFY_WITH_TIMEOUT(r.done, 10000);
        QCOMPARE(r.text, QString("服务器转向次数太多"));
        QCOMPARE(loop.requests.size(), net::kMaxRedirects + 1);
    }

    // A server whose certificate does not verify gets no request, and the failure says why.
    void certificateChecked() {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
        UntrustedTlsServer server;
        QVERIFY(server.isListening());
        Result r;
        const std::shared_ptr<QObject> running = call(QStringLiteral("https://127.0.0.1:%1").arg(server.port()), r);
        QTRY_VERIFY_WITH_TIMEOUT(r.done, 10000);
        QVERIFY(!r.ok);
        QCOMPARE(r.text, QString("安全连接（TLS）失败，服务器的证书无法验证，连接已中止"));
        QCOMPARE(server.received, QByteArray());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("HTTPBOUNDS_ROW")) return runRow(qEnvironmentVariableIntValue("HTTPBOUNDS_ROW"));
    TestHttpBounds t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_httpbounds.moc"
