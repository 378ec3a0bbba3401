/*
 * Wraps one QNetworkReply, gathering its body under a byte cap and reporting through a single
 * answered signal. That signal carries the status, the body and a Chinese error text. The call
 * owns the reply. read collects data as it arrives and finished builds the answer. abort and the
 * destructor set aborted_, so finished then stays silent.
 */
#include "exchange/rules/Http.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace lookup {

HttpCall* HttpCall::get(QNetworkAccessManager& http, const QNetworkRequest& request, qint64 maxBytes,
                        QObject* parent) {
    return new HttpCall(http.get(request), maxBytes, parent);
}

HttpCall* HttpCall::post(QNetworkAccessManager& http, const QNetworkRequest& request, const QByteArray& body,
                         qint64 maxBytes, QObject* parent) {
    return new HttpCall(http.post(request, body), maxBytes, parent);
}

HttpCall::HttpCall(QNetworkReply* reply, qint64 maxBytes, QObject* parent)
    : QObject(parent), reply_(reply), maxBytes_(maxBytes) {
    // Parenting the reply to the call deletes it together with the call.
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpCall::read);
    connect(reply_, &QNetworkReply::finished, this, &HttpCall::finished);
}

HttpCall::~HttpCall() {
    // aborted_ is set before abort, so a finished signal caused by the abort builds no answer.
    aborted_ = true;
    if (reply_ && !reply_->isFinished()) reply_->abort();
}

void HttpCall::abort() {
    aborted_ = true;
    if (!reply_->isFinished()) reply_->abort();
}

void HttpCall::read() {
    if (tooLarge_) return;
    body_ += reply_->readAll();
    // Checked after each append, with 0 meaning no cap. Once over the cap, the body is cleared and
    // later data ignored. The abort's finished then yields the too-large answer, because aborted_
    // is still false.
    if (maxBytes_ > 0 && body_.size() > maxBytes_) {
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }
}

void HttpCall::finished() {
    if (aborted_) return;
    // Picks up any bytes still unread before the answer is built.
    read();
    HttpAnswer a;
    a.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.tooLarge = tooLarge_;
    if (tooLarge_) {
        // The cap is shown in whole KB: 512000 bytes gives 500.
        a.error = QStringLiteral("服务器的回复太大（超过%1KB），已放弃。").arg(maxBytes_ / 1024);
    } else {
        a.body = body_;
        // status / 100 == 2 accepts 200 to 299; a missing status reads 0 and fails.
        a.ok = reply_->error() == QNetworkReply::NoError && a.status / 100 == 2;
        if (!a.ok) a.error = networkErrorText(reply_->error(), a.status);
    }
    emit answered(a);
}

QString networkErrorText(QNetworkReply::NetworkError e, int status) {
    // A status of 300 or more is named before the transfer error, so a 404 reads as HTTP 404
    // whatever error kind the reply gave.
    if (status >= 300) return QStringLiteral("服务器返回错误：HTTP %1").arg(status);
    switch (e) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器中断了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("连接超时");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("服务器的证书无法验证，连接已中止");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("无法通过代理服务器连接");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持的地址");
    default: break;
    }
    return QStringLiteral("网络错误（%1）").arg(int(e));
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace lookup
