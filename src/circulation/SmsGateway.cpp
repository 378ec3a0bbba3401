/*
 * Talks to the SMS gateway over blocking HTTP posts. gatewayConfig reads the [sms] settings. Each
 * GatewayClient operation builds a body and hands it to send, which appends the path to the base
 * address, waits up to the time limit, and turns every failure into GatewayError. The reply body
 * then goes through parseReply or parseChargeUpReply to give the gateway's integer.
 */
#include "circulation/SmsGateway.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <memory>

#include "core/App.h"
#include "core/Settings.h"
#include "shell/Http.h"

namespace sms {

namespace {

const QString kSection = QStringLiteral("sms");

// A reply is a number or a short SOAP envelope; anything longer is no reply of the gateway.
constexpr qint64 kMaxReplyBytes = 64 * 1024;

QString notNumberMessage() { return QStringLiteral("短信服务器的回复不是数字，无法识别！"); }

}  // namespace

QUrl parseGatewayAddress(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (!t.contains(QStringLiteral("://"))) t.prepend(QStringLiteral("https://"));
    QUrl url(t, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty() ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty())
        return {};
    // Trailing slashes are dropped ("/a//" becomes "/a"), so send can append a path starting with
    // "/" without doubling the slash.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path);
    return url;
}

QString noGatewayMessage() { return QStringLiteral("没有设置短信服务器地址！请在【短信帐号设置】中填写。"); }

GatewayConfig gatewayConfig() {
    const Settings& s = app::settings();
    GatewayConfig c;
    c.address = parseGatewayAddress(s.iniText(kSection, QStringLiteral("gateway")));
    const QString ns = s.iniText(kSection, QStringLiteral("namespace")).trimmed();
    if (!ns.isEmpty()) c.soapNamespace = ns;
    // The seconds are clamped before conversion: 0 becomes 1000 ms, 7200 becomes 3600000 ms, and a
    // missing value gives 30000 ms.
    c.timeoutMs = qBound(1, s.iniInt(kSection, QStringLiteral("timeout"), 30), 3600) * 1000;
    return c;
}

bool saveGatewayAddress(const QUrl& address) {
    return app::settings().writeIni({{kSection, QStringLiteral("gateway"), address.toString()}});
}

QByteArray formBody(const Fields& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        // Fields are joined by "&" in list order. For example, {CorpID,"a b"},{Pwd,"x&y"} gives
        // "CorpID=a%20b&Pwd=x%26y".
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

qint64 parseReply(const QByteArray& body) {
    QString text = QString::fromUtf8(body).trimmed();
    // If the decoded text still starts with a byte-order mark, the mark is dropped and the blanks
    // around the number are trimmed again.
    if (text.startsWith(QChar(0xFEFF))) text = text.mid(1).trimmed();
    // An optional sign and at most 18 digits keep every match within qint64, so toLongLong cannot
    // overflow. "-3" gives -3; "1.5", an empty reply and a 19-digit number all throw.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]{1,18}$"));
    if (!decimal.match(text).hasMatch()) throw GatewayError(notNumberMessage());
    return text.toLongLong();
}

QByteArray chargeUpEnvelope(const QString& ns, const QString& corpId, const QString& pwd, const QString& cardNo,
                            const QString& cardPwd) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString soap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    w.writeStartDocument();
    w.writeNamespace(soap, QStringLiteral("soap"));
    w.writeStartElement(soap, QStringLiteral("Envelope"));
    w.writeStartElement(soap, QStringLiteral("Body"));
    // The operation's element declares the service's namespace as the default one; its
    // parameters are in it too.
    w.writeStartElement(QStringLiteral("ChargeUp"));
    // The default namespace is declared on ChargeUp itself, so the unprefixed parameter elements
    // written after it fall in ns. writeEndDocument then closes all four open elements.
    w.writeDefaultNamespace(ns);
    w.writeTextElement(QStringLiteral("CorpID"), corpId);
    w.writeTextElement(QStringLiteral("Pwd"), pwd);
    w.writeTextElement(QStringLiteral("CardNo"), cardNo);
    w.writeTextElement(QStringLiteral("CardPwd"), cardPwd);
    w.writeEndDocument();
    return out;
}

qint64 parseChargeUpReply(const QByteArray& body) {
    QXmlStreamReader r(body);
    // The first ChargeUpResult or faultstring element found decides the outcome. XML that fails to
    // parse ends the loop and falls through to the unrecognised-reply error.
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == QLatin1String("ChargeUpResult")) return parseReply(r.readElementText().toUtf8());
        if (r.name() == QLatin1String("faultstring")) {
            // The fault text is whitespace-simplified and cut to 200 characters before it goes
            // into the message.
            const QString fault = r.readElementText().simplified().left(200);
            throw GatewayError(QStringLiteral("短信服务器拒绝了请求：%1").arg(fault));
        }
    }
    throw GatewayError(QStringLiteral("短信服务器的回复无法识别！"));
}

GatewayClient::GatewayClient(GatewayConfig config) : config_(std::move(config)) {}

QByteArray GatewayClient::send(const QString& path, const QByteArray& body,
                               const QList<QPair<QByteArray, QByteArray>>& headers, bool bodyOnError) const {
    if (!config_.address.isValid())
        throw GatewayError(noGatewayMessage());
    QUrl url = config_.address;
    url.setPath(url.path() + path);

    net::HttpRequest request;
    request.url = url;
    request.post = true;
    request.body = body;
    request.maxBytes = kMaxReplyBytes;
    request.headers = headers;
    request.headers.append(qMakePair(QByteArray("Accept-Language"), QByteArray("utf-8")));
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    // The predicate given to getWaiting compares the elapsed time with timeoutMs and stores the
    // result in timedOut. That flag is checked first below, so a slow request reports the time-out
    // rather than a connection failure.
    const net::HttpAnswer answer = net::getWaiting(request, [&] {
        timedOut = clock.elapsed() >= config_.timeoutMs;
        return timedOut;
    });

    if (timedOut)
        throw GatewayError(QStringLiteral("连接短信服务器超时（%1秒没有回复），请检查网络和短信服务器地址！")
                               .arg(config_.timeoutMs / 1000));
    if (answer.ok) return answer.body;
    // A real HTTP status on a reply not cut off for size is treated as an HTTP error. A missing
    // status or an oversized reply falls through to the transport's error text.
    if (answer.status > 0 && !answer.tooLarge) {
        // bodyOnError lets the caller read an error reply's body. chargeUp sets it because a SOAP
        // fault comes with an error status; the form posts throw on any error status.
        if (bodyOnError && !answer.body.isEmpty()) return answer.body;
        throw GatewayError(QStringLiteral("短信服务器返回错误：HTTP %1").arg(answer.status));
    }
    throw GatewayError(QStringLiteral("连接短信服务器失败：%1").arg(answer.error));
}

qint64 GatewayClient::post(const QString& path, const Fields& fields) const {
    return parseReply(send(path, formBody(fields),
                           {{"Content-Type", "application/x-www-form-urlencoded; charset=UTF-8"}}, false));
}

qint64 GatewayClient::selSum(const QString& user, const QString& password) const {
    return post(QStringLiteral("/WS/SelSum.aspx"), {{QStringLiteral("CorpID"), user}, {QStringLiteral("Pwd"), password}});
}

qint64 GatewayClient::batchSend(const QString& user, const QString& password, const QString& mobiles,
                                const QString& content) const {
    // Cell and SendTime are sent as empty fields.
    return post(QStringLiteral("/WS/BatchSend.aspx"), {{QStringLiteral("CorpID"), user},
                                                       {QStringLiteral("Pwd"), password},
                                                       {QStringLiteral("Mobile"), mobiles},
                                                       {QStringLiteral("Cell"), QString()},
                                                       {QStringLiteral("Content"), content},
                                                       {QStringLiteral("SendTime"), QString()}});
}

qint64 GatewayClient::updPwd(const QString& user, const QString& password, const QString& newPassword) const {
    return post(QStringLiteral("/WS/UpdPwd.aspx"), {{QStringLiteral("CorpID"), user},
                                                    {QStringLiteral("Pwd"), password},
                                                    {QStringLiteral("NewPwd"), newPassword}});
}

qint64 GatewayClient::chargeUp(const QString& user, const QString& password, const QString& cardNo,
                               const QString& cardPwd) const {
    const QString& ns = config_.soapNamespace;
    // The SOAPAction header is the namespace with "ChargeUp" appended, wrapped in double quotes.
    const QByteArray action = '"' + (ns + QStringLiteral("ChargeUp")).toUtf8() + '"';
    return parseChargeUpReply(send(QStringLiteral("/WS/LinkWS.asmx"),
                                   chargeUpEnvelope(ns, user, password, cardNo, cardPwd),
                                   {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", action}}, true));
}

}  // namespace sms
