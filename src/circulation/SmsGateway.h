#pragma once
// The SMS provider's gateway. Three form posts ("/WS/SelSum.aspx", "/WS/BatchSend.aspx",
// "/WS/UpdPwd.aspx") are answered with a decimal integer, ≥ 0 for success and negative for a
// refusal; the top-up goes through the provider's SOAP service ("/WS/LinkWS.asmx",
// operation ChargeUp), whose result is such an integer too.
//
// Where the gateway is comes from the settings file, section [sms]:
//   gateway    the provider's address; an address typed without a scheme is reached over
//              HTTPS, whose certificate is checked (no exception is ever made)
//   namespace  the namespace the provider's SOAP service declares (default http://tempuri.org/)
//   timeout    seconds one request may take before it counts as failed (default 30, 1 to 3600)
//
// The client blocks until the reply is in, so it runs on a worker thread (SmsJob.h); each
// request goes through the program's HTTP transport (shell/Http.h: no proxy, the certificate
// checked, redirects only on the site, a reply past 64 KB dropped unread), with the header
// Accept-Language "utf-8".
// Failures (no address set, the network, an HTTP error, the time-out, a reply that is not a
// number) throw GatewayError with a Chinese message that never holds the account's password.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <stdexcept>

namespace sms {

struct GatewayConfig {
    QUrl address;  // without a trailing "/"; invalid when none is set
    QString soapNamespace = QStringLiteral("http://tempuri.org/");
    int timeoutMs = 30000;
};

// The typed address as the gateway's base address: blanks trimmed, "https://" put before an
// address without a scheme. Invalid unless it is an http or https address with a host and
// nothing after its path.
QUrl parseGatewayAddress(const QString& text);

// The configuration of the settings file.
GatewayConfig gatewayConfig();
// The refusal when no gateway address is set.
QString noGatewayMessage();
// Writes [sms] gateway; false when the settings file could not be written.
bool saveGatewayAddress(const QUrl& address);

class GatewayError : public std::runtime_error {
public:
    explicit GatewayError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

using Fields = QList<QPair<QString, QString>>;

// An application/x-www-form-urlencoded body: the fields in their order, names and values as
// UTF-8 with every byte outside A–Z a–z 0–9 "-._~" percent-encoded, so a value holding "&",
// "=" or "+" stays one value.
QByteArray formBody(const Fields& fields);
// A reply body read as a decimal integer (blanks around it allowed). Throws GatewayError.
qint64 parseReply(const QByteArray& body);

// The SOAP request of ChargeUp (document style, the operation's element in `ns`).
QByteArray chargeUpEnvelope(const QString& ns, const QString& corpId, const QString& pwd, const QString& cardNo,
                            const QString& cardPwd);
// The integer in ChargeUpResult; a SOAP fault or a reply without the result throws.
qint64 parseChargeUpReply(const QByteArray& body);

// Blocking requests to the gateway of a configuration.
class GatewayClient {
public:
    explicit GatewayClient(GatewayConfig config);

    // Posts the form to the gateway's address plus `path`; the reply's integer.
    qint64 post(const QString& path, const Fields& fields) const;

    qint64 selSum(const QString& user, const QString& password) const;
    qint64 batchSend(const QString& user, const QString& password, const QString& mobiles, const QString& content) const;
    qint64 updPwd(const QString& user, const QString& password, const QString& newPassword) const;
    qint64 chargeUp(const QString& user, const QString& password, const QString& cardNo, const QString& cardPwd) const;

private:
    QByteArray send(const QString& path, const QByteArray& body, const QList<QPair<QByteArray, QByteArray>>& headers,
                    bool bodyOnError) const;

    GatewayConfig config_;
};

}  // namespace sms
