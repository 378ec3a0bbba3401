// The program's transfers where a proxy or a server will not serve: a proxy that refuses to open
// the way to an https site is told as the proxy's refusal, not as a server that hung up; a
// server that sends a byte now and then, never idle for long, is ended by the limit in all,
// also under the update check at start-up.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "shell/AutoUpgrade.h"
#include "shell/Http.h"
#include "support/EndlessServer.h"
#include "support/LocalHttpServer.h"
#include "support/TestHome.h"

namespace {

// Far beyond the limits below: only a transfer that never ends reaches it.
constexpr int kNeverMs = 20000;

net::HttpAnswer answerOf(const net::HttpRequest& request) {
    net::HttpAnswer answer;
    bool done = false;
    auto* call = net::HttpCall::start(request, nullptr);
    QObject::connect(call, &net::HttpCall::answered, call, [&](const net::HttpAnswer& a) {
        answer = a;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kNeverMs)) answer.error = QStringLiteral("no answer");
    delete call;
    return answer;
}

}  // namespace

class TestHttpLimits : public QObject {
    Q_OBJECT

private slots:
    // The proxy answers the request for a way to the site with a refusal: the failure names
    // the proxy and its answer. A site refused by the proxy never sees the request.
    void proxyRefusingTheWay() {
        LocalHttpServer proxy;
        proxy.handler = [](const LocalHttpServer::Request&) { return LocalHttpServer::Reply{403, "Forbidden"}; };
        net::HttpRequest r = net::HttpRequest::get(QUrl("https://update.example.invalid/version.txt"), 1024);
        r.proxy = {QStringLiteral("127.0.0.1"), quint16(QUrl(proxy.address()).port())};
        const net::HttpAnswer a = answerOf(r);
        QVERIFY(!a.ok);
        QCOMPARE(a.error, QString("代理服务器拒绝了连接（HTTP 403）"));
        QCOMPARE(proxy.requests.size(), 1);
        QCOMPARE(proxy.requests.first().method, QByteArray("CONNECT"));
    }

    // A byte every 100 ms keeps an idle limit of 1 s from ever ending the transfer; the limit
    // in all ends it as a time-out.
    void tricklingServerMeetsTheLimitInAll() {
        EndlessServer server(EndlessServer::Framing::Trickle);
        net::HttpRequest r = net::HttpRequest::get(QUrl(server.address() + "/slow"), 1024 * 1024);
        r.idleTimeoutMs = 1000;
        r.totalTimeoutMs = 1500;
        const net::HttpAnswer a = answerOf(r);
        QVERIFY(!a.ok);
        QCOMPARE(a.error, QString("连接超时"));
        QVERIFY(server.sent() > 0);
    }

    // The update check against such a server ends too, and the program goes on.
    void updateCheckEndsAgainstATricklingServer() {
        TestHome home;
        home.createDm();  // the settings file is read from here on
        EndlessServer server(EndlessServer::Framing::Trickle);
        home.setIni("upgrade", "url", server.address() + "/update.txt");
        AutoUpgrader up;
        up.setLimits({30000, 1500, 1500});
        QSignalSpy done(&up, &AutoUpgrader::done);
        up.CheckUpdate();
        QVERIFY(done.wait(kNeverMs));
        QVERIFY(server.sent() > 0);
        QVERIFY(home.messages.shown.isEmpty());
    }
};

QTEST_MAIN(TestHttpLimits)
#include "test_httplimits.moc"
