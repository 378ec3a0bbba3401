// The SMS gateway client against a gateway of the test's own: the form posts, the SOAP
// top-up, the notices of the overdue list with their tally, failures and the stored account.

#include <QFile>
#include <QSslSocket>
#include <QSettings>
#include <QTest>
#include <QXmlStreamReader>

#include "SmsFixture.h"
#include "circulation/SmsGateway.h"
#include "circulation/SmsJob.h"
#include "circulation/rules/SmsAccount.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/Settings.h"
#include "core/storage/SystemTableStore.h"
#include "support/FilePermissions.h"
#include "support/UntrustedTlsServer.h"

namespace {

// Drives the SMS gateway client against the test's own gateway and checks both what reaches that
// gateway and what the librarian is told. Each test first builds a home, either SmsHome with a
// gateway or TestHome with createDm. The sms functions then read that home's settings and database
// through app::session(). The gateway records every request and answers from the replies, status
// and silent values the test sets. The two helpers read the stored password straight from the
// system table and collect the parameters of a posted SOAP envelope, so the tests can check the
// encrypted account store and the escaping of the top-up parameters.
QString storedPassword() { return systemtablestore::readInfo(app::session().connection(), systemtablestore::InfoText::SmsPassword); }

// The text of each element of a SOAP request in namespace `ns` below the operation's element
// (which is in `ns` too), by local name.
QHash<QString, QString> soapValues(const QByteArray& xml, const QString& ns) {
    // Keyed by local name, so a repeated element keeps only the text of its last occurrence.
    QHash<QString, QString> out;
    QXmlStreamReader r(xml);
    // Stays false until the ChargeUp element is met, so the envelope, the body and the operation
    // element itself are never recorded; only elements after it in ns are.
    bool inOperation = false;
    while (!r.atEnd()) {
        // Elements outside ns, such as the SOAP envelope and body, are skipped here, as is every
        // non-start token.
        if (r.readNext() != QXmlStreamReader::StartElement || r.namespaceUri() != ns) continue;
        // readElementText reads on to the element's end tag, so the loop resumes after the
        // recorded element.
        if (inOperation) out.insert(r.name().toString(), r.readElementText());
        else inOperation = r.name() == QLatin1String("ChargeUp");
    }
    // For a body with no ChargeUp element, or with nothing after it in ns, the hash comes back
    // empty.
    return out;
}

}  // namespace

class TestSms : public QObject {
    Q_OBJECT

private slots:
    // Three notices with replies 1, 1 and -2: the first two count as sent and the third as failed,
    // giving the tally 2 and 1. The third notice has an empty number and is still posted.
    void noticesTallySentAndFailed() {
        SmsHome s;
        s.gateway.replies = {"1", "1", "-2"};
        // Carries &, =, + and % and a space, to show that form encoding keeps each of them inside
        // the Content value.
        const QString title = QStringLiteral("猫&狗=朋友+100% 书");
        const QVector<sms::Notice> notices = {{"13800000001", sms::overdueNotice(QStringLiteral("红楼梦"))},
                                              {"13800000002", sms::overdueNotice(title)},
                                              {"", sms::overdueNotice(QStringLiteral("水浒传"))}};
        // A null parent widget; the result converts to true when the sending ran to its end and
        // the tally was shown.
        const auto tally = sms::sendNotices(nullptr, app::session().connection(), notices);
        QVERIFY(tally);
        QCOMPARE(s.home.messages.texts(), QStringList{"发送成功：2条，发送失败：1条。"});
        QCOMPARE(s.home.messages.shown.first().kind, msg::Kind::Plain);

        // One POST per notice, in the order of the vector, so requests[1] is the notice with the
        // awkward title.
        QCOMPARE(s.gateway.requests.size(), 3);
        const auto& r = s.gateway.requests[1];
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/WS/BatchSend.aspx"));
        // The header names the charset the gateway is sent, UTF-8, so the Chinese content reaches
        // it as text.
        QCOMPARE(r.headers.value("accept-language"), QByteArray("utf-8"));
        QVERIFY(r.headers.value("content-type").startsWith("application/x-www-form-urlencoded"));
        // The fields in their order; "&", "=", "+" and "%" in a value stay inside it.
        const QList<QPair<QString, QString>> expected = {{"CorpID", "corp1"},        {"Pwd", "p&ss=1"},
                                                         {"Mobile", "13800000002"},  {"Cell", ""},
                                                         {"Content", sms::overdueNotice(title)}, {"SendTime", ""}};
        // fields() keeps the posted order, so this also checks that all six fields are present,
        // including the empty Cell and SendTime.
        QCOMPARE(r.fields(), expected);
        QCOMPARE(sms::overdueNotice(title), QStringLiteral("尊敬的用户，您所借阅的书籍《猫&狗=朋友+100% 书》已经超期，请尽快归还！"));
        QCOMPARE(s.gateway.requests[2].field("Mobile"), QString());  // an empty number is posted too

        // No notice to send: nothing posted, the tally of nothing.
        s.home.messages.clear();
        // An empty vector still returns true and shows a zero tally, and the request count stays
        // at 3.
        QVERIFY(sms::sendNotices(nullptr, app::session().connection(), {}));
        QCOMPARE(s.home.messages.texts(), QStringList{"发送成功：0条，发送失败：0条。"});
        QCOMPARE(s.gateway.requests.size(), 3);

        // An operator without the right 短信发送 sends nothing.
        Rights others;
        others.grant("系统查询");
        // Logging in as a clerk with only 系统查询 replaces the session's rights. The refusal comes
        // before any post, so the count below stays at 3.
        app::session().logIn("clerk", others);
        s.home.messages.clear();
        QVERIFY(!sms::sendNotices(nullptr, app::session().connection(), notices));
        QCOMPARE(s.home.messages.texts(), QStringList{"您没有发送短信的权限！"});
        QCOMPARE(s.gateway.requests.size(), 3);
    }

    // A failure ends the sending at once with its message instead of the tally.
    void failuresStopTheSending_data() {
        // replies feeds the gateway's queue, status its HTTP code, silent makes it never answer,
        // and posted is how many requests must have arrived before the stop.
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("posted");
        QTest::addColumn<QString>("message");
        // The second reply is HTML: the first notice is sent, the second is posted and its reply
        // is refused, and the third is never posted, so posted is 2.
        QTest::newRow("reply not a number") << QList<QByteArray>{"1", "<html>Server Error</html>", "1"} << 200 << false
                                            << 2 << "短信服务器的回复不是数字，无法识别！";
        QTest::newRow("empty reply") << QList<QByteArray>{""} << 200 << false << 1 << "短信服务器的回复不是数字，无法识别！";
        QTest::newRow("HTTP error") << QList<QByteArray>{"1"} << 500 << false << 1 << "短信服务器返回错误：HTTP 500";
        // 200 KiB of digits, past the 64KB the message names. The size fails the reply even though
        // its content is a number.
        QTest::newRow("reply past its cap") << QList<QByteArray>{QByteArray(200 * 1024, '1')} << 200 << false << 1
                                            << "连接短信服务器失败：服务器的回复太大（超过64KB），已放弃。";
        // No replies and a silent gateway. The message names a one-second wait, the same value the
        // fixture below is built with.
        QTest::newRow("no answer") << QList<QByteArray>{} << 200 << true << 1
                                   << "连接短信服务器超时（1秒没有回复），请检查网络和短信服务器地址！";
    }
    void failuresStopTheSending() {
        QFETCH(QList<QByteArray>, replies);
        QFETCH(int, status);
        QFETCH(bool, silent);
        QFETCH(int, posted);
        QFETCH(QString, message);
        SmsHome s(1);
        s.gateway.replies = replies;
        s.gateway.status = status;
        s.gateway.silent = silent;
        // Three identical notices, so posted shows how far the sending got before the failure.
        const QVector<sms::Notice> notices(3, {"13800000001", sms::overdueNotice(QStringLiteral("书"))});
        QVERIFY(!sms::sendNotices(nullptr, app::session().connection(), notices));
        QCOMPARE(s.home.messages.texts(), QStringList{message});
        // Failures from sendNotices are shown as plain messages, unlike the refusals below.
        QCOMPARE(s.home.messages.shown.first().kind, msg::Kind::Plain);
        QCOMPARE(s.gateway.requests.size(), posted);
    }

    // Refused before anything is posted, under the warning icon: no gateway address, or a
    // stored password that cannot be read.
    void noticesRefusedBeforeSending_data() {
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("no gateway") << "" << "" << sms::noGatewayMessage();
        // '*' leaves the fixture's gateway as it is, and the key becomes 32 'k' bytes in base64.
        // The password stored under the fixture's own key can then no longer be opened.
        QTest::newRow("password lost") << "*" << QString::fromLatin1(QByteArray(32, 'k').toBase64()) << sms::lostPasswordMessage();
    }
    void noticesRefusedBeforeSending() {
        QFETCH(QString, gateway);
        QFETCH(QString, key);
        QFETCH(QString, message);
        SmsHome s;
        // An empty string here writes an empty gateway address into the settings.
        if (gateway != "*") s.home.setIni("sms", "gateway", gateway);
        if (!key.isEmpty()) s.home.setIni("sms", "key", key);
        QVERIFY(!sms::sendNotices(nullptr, app::session().connection(), {{"13800000001", sms::overdueNotice("书")}}));
        QCOMPARE(s.home.messages.texts(), QStringList{message});
        // Refusals before sending carry the warning icon, not the plain one used for failures
        // during sending.
        QCOMPARE(s.home.messages.shown.first().kind, msg::Kind::Warning);
        QVERIFY(s.gateway.requests.isEmpty());
    }

    void gatewayNotReachable() {
        TestHome home;
        // A time-out of 5, so the refused connection below fails on its own and not by waiting.
        home.setIni("sms", "timeout", 5);
        home.createDm();
        // Only the address matters to these failures; user and password are arbitrary.
        auto selSum = [](const sms::GatewayClient& g) { return g.selSum("u", "p"); };
        // No address set.
        QVERIFY_THROWS_EXCEPTION(sms::GatewayError, sms::request(nullptr, selSum));
        // Nothing listening on the port.
        quint16 port = 0;
        {
            // The listener is closed at the end of the block, leaving a localhost port that was
            // free a moment ago, so a connection to it is expected to be refused.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        home.setIni("sms", "gateway", QStringLiteral("http://127.0.0.1:%1").arg(port));
        try {
            sms::request(nullptr, selSum);
            // Reached only if request returns normally.
            QFAIL("no error");
        } catch (const sms::GatewayError& e) {
            // The cause in Chinese.
            QCOMPARE(e.message(), QStringLiteral("连接短信服务器失败：服务器拒绝连接"));
        }
    }

    // HTTPS: a gateway whose certificate does not verify gets no request at all.
    void certificateChecked() {
        if (!QSslSocket::supportsSsl()) QSKIP("no TLS backend");
        // A TLS server with a certificate the client cannot verify. received must stay empty,
        // showing that no request bytes went through.
        UntrustedTlsServer server;
        QVERIFY(server.isListening());
        TestHome home;
        home.setIni("sms", "gateway", QStringLiteral("127.0.0.1:%1").arg(server.port()));  // https by default
        home.setIni("sms", "timeout", 10);
        home.createDm();
        try {
            // The password "secret" is checked below to be absent from the error text.
            sms::request(nullptr, [](const sms::GatewayClient& g) { return g.selSum("corp1", "secret"); });
            QFAIL("no error");
        } catch (const sms::GatewayError& e) {
            // startsWith, because the message may add detail after the fixed part; QVERIFY2 prints
            // the whole text on failure.
            QVERIFY2(e.message().startsWith(QStringLiteral("连接短信服务器失败：安全连接（TLS）失败，服务器的证书无法验证，连接已中止")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains("secret"));
        }
        QCOMPARE(server.received, QByteArray());
    }

    void formPostsAndReplies() {
        SmsHome s;
        // " 120\r\n" shows that blanks and line ends around the number are trimmed before it is
        // parsed. The -1 is returned as a value, not thrown.
        s.gateway.replies = {" 120\r\n", "-1"};
        QCOMPARE(sms::request(nullptr, [](const sms::GatewayClient& g) { return g.selSum("corp1", "pw"); }), 120);
        QCOMPARE(sms::request(nullptr, [](const sms::GatewayClient& g) { return g.updPwd("corp1", "pw", "new pw"); }), -1);
        QCOMPARE(s.gateway.requests[0].path, QByteArray("/WS/SelSum.aspx"));
        // Fields joined in order, with no trailing separator.
        QCOMPARE(s.gateway.requests[0].body, QByteArray("CorpID=corp1&Pwd=pw"));
        QCOMPARE(s.gateway.requests[1].path, QByteArray("/WS/UpdPwd.aspx"));
        // The space in the new password is percent-encoded as %20, not as +.
        QCOMPARE(s.gateway.requests[1].body, QByteArray("CorpID=corp1&Pwd=pw&NewPwd=new%20pw"));
    }

    void chargeUpThroughSoap() {
        SmsHome s;
        // The namespace setting feeds both the SOAPAction header and the namespace of the
        // parameter elements.
        s.home.setIni("sms", "namespace", "urn:provider/");
        // The first reply carries ChargeUpResult 5, which request returns. The second is a SOAP
        // fault, used after the status is set to 500.
        s.gateway.replies = {
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
            "<soap:Body><ChargeUpResponse xmlns=\"urn:provider/\"><ChargeUpResult>5</ChargeUpResult></ChargeUpResponse>"
            "</soap:Body></soap:Envelope>",
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
            "<faultcode>soap:Server</faultcode><faultstring>卡号无效</faultstring></soap:Fault></soap:Body></soap:Envelope>"};
        // Values with <, >, &, both quote marks and a closing tag, to show that each is escaped
        // and cannot break out of its element.
        auto charge = [](const sms::GatewayClient& g) { return g.chargeUp("corp<1>", "a&b", "card\"7'", "</CardPwd>x"); };
        QCOMPARE(sms::request(nullptr, charge), 5);
        const auto& r = s.gateway.requests[0];
        QCOMPARE(r.path, QByteArray("/WS/LinkWS.asmx"));
        // The namespace followed by the operation name, in double quotes.
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"urn:provider/ChargeUp\""));
        QVERIFY(r.headers.value("content-type").startsWith("text/xml; charset=utf-8"));
        // The values arrive as they were, each in its own element of the provider's namespace.
        const QHash<QString, QString> values = soapValues(r.body, "urn:provider/");
        QCOMPARE(values.value("CorpID"), QString("corp<1>"));
        QCOMPARE(values.value("Pwd"), QString("a&b"));
        QCOMPARE(values.value("CardNo"), QString("card\"7'"));
        QCOMPARE(values.value("CardPwd"), QString("</CardPwd>x"));
        // Exactly the four parameters, with nothing injected into the namespace by the values
        // above.
        QCOMPARE(values.size(), 4);

        // A SOAP fault (HTTP 500) is the provider's refusal in words.
        s.gateway.status = 500;
        try {
            sms::request(nullptr, charge);
            QFAIL("no error");
        } catch (const sms::GatewayError& e) {
            // The faultstring of the envelope becomes the text after the fixed prefix.
            QCOMPARE(e.message(), QStringLiteral("短信服务器拒绝了请求：卡号无效"));
        }
    }

    void gatewayAddresses_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");  // empty: refused
        QTest::newRow("host only: https") << " sms.provider.cn " << "https://sms.provider.cn";
        QTest::newRow("http kept, slash dropped") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080";
        QTest::newRow("with a path") << "https://gw.provider.cn/api/" << "https://gw.provider.cn/api";
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("other scheme") << "ftp://sms.provider.cn" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("words") << "短信 服务器" << "";
        QTest::newRow("with a query") << "https://gw.provider.cn/?a=1" << "";
        QTest::newRow("with a user") << "https://user:pw@gw.provider.cn" << "";
    }
    void gatewayAddresses() {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        const QUrl url = sms::parseGatewayAddress(typed);
        // A refused address comes back as an invalid QUrl, compared as the empty string. An
        // accepted one is compared through toString, with blanks trimmed, https added when no
        // scheme was typed, and any trailing slash gone.
        QCOMPARE(url.isValid() ? url.toString() : QString(), address);
    }

    void passwordStoredEncrypted() {
        TestHome home;
        home.createDm();
        // Returns true only when both the user and the sealed password were stored.
        QVERIFY(sms::saveAccount(app::session().connection(), "corp1", "秘密-pw"));
        const QString stored = storedPassword();
        const QString prefix = "aes256gcm:";
        // The prefix marks the sealed form; what follows it is base64.
        QVERIFY(stored.startsWith(prefix));
        // Neither the text nor the bytes it encodes hold the password (a piece of it, "pw", the
        // random base64 text spells now and then).
        QVERIFY(!stored.contains("秘密-pw"));
        // The bytes after the prefix are decoded, so the password's UTF-8 bytes are searched for,
        // not only its text.
        QVERIFY(!QByteArray::fromBase64(stored.sliced(prefix.size()).toLatin1()).contains(QString("秘密-pw").toUtf8()));
        const sms::Account a = sms::readAccount(app::session().connection());
        QCOMPARE(a.user, QString("corp1"));
        QCOMPARE(a.password, QString("秘密-pw"));
        // hasPassword and passwordLost are read alongside the text so the window can tell an empty
        // password from one it cannot open.
        QVERIFY(a.hasPassword && !a.passwordLost);
        // Saving again keeps the key: one key in the settings file.
        const QString key = app::settings().iniText("sms", "key");
        // The key in the settings is base64 of 32 bytes.
        QCOMPARE(QByteArray::fromBase64(key.toLatin1()).size(), 32);
        QVERIFY(sms::savePassword(app::session().connection(), "new"));
        // A second save reuses the key instead of making a new one, so passwords sealed earlier
        // stay readable.
        QCOMPARE(app::settings().iniText("sms", "key"), key);
        QCOMPARE(sms::readAccount(app::session().connection()).password, QString("new"));

        // Another key (a copied database): the password is lost, not garbled.
        home.setIni("sms", "key", QString::fromLatin1(QByteArray(32, 'k').toBase64()));
        const sms::Account other = sms::readAccount(app::session().connection());
        QVERIFY(other.passwordLost);
        // A password that cannot be opened is reported as lost with empty text, never as bytes
        // decoded with the wrong key.
        QCOMPARE(other.password, QString());
        // A password an older version stored in the clear is read as it is.
        systemtablestore::writeInfo(app::session().connection(), systemtablestore::InfoText::SmsPassword, "plain1");
        QCOMPARE(sms::readAccount(app::session().connection()).password, QString("plain1"));
    }

    // Without a key that stays, nothing is stored: a password sealed with a lost key could
    // never be read again.
    void keyNotWritable() {
        TestHome home;
        home.setIni("setnet", "net", 0);
        home.createDm();
        // active() tells whether file modes take effect on this system; if they do not, the test
        // is skipped.
        PermissionsApply apply;
        if (!apply.active()) QSKIP("file modes are not honoured here");
        const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
        // The settings file and its folder are made read-only, so no key can be written.
        QFile::setPermissions(home.file("set_ini/init_ini.ini"), QFile::ReadOwner);
        QFile::setPermissions(home.file("set_ini"), readOnly);
        const bool saved = sms::saveAccount(app::session().connection(), "corp1", "pw");
        // Write permission comes back before the checks, so the folder is writable again even if
        // one of them fails.
        QFile::setPermissions(home.file("set_ini"), readOnly | QFile::WriteOwner);
        QVERIFY(!saved);
        // Neither the user nor the password is stored when the key cannot be kept.
        QCOMPARE(sms::readAccount(app::session().connection()).user, QString());
        QCOMPARE(storedPassword(), QString());
    }
};

QTEST_MAIN(TestSms)
#include "test_sms.moc"
