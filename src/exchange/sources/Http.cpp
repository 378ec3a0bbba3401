#include "exchange/sources/Http.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "shell/IoErrors.h"

namespace lookup {

namespace {

// Every redirect goes through HttpCall::redirected, which allows it on the request's site only.
QNetworkRequest verified(QNetworkRequest request) {
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    return request;
}

}  // namespace

HttpCall* HttpCall::get(QNetworkAccessManager& http, const QNetworkRequest& request, qint64 maxBytes,
                        QObject* parent) {
    return new HttpCall(http.get(verified(request)), request.url(), maxBytes, parent);
}

HttpCall* HttpCall::post(QNetworkAccessManager& http, const QNetworkRequest& request, const QByteArray& body,
                         qint64 maxBytes, QObject* parent) {
    return new HttpCall(http.post(verified(request), body), request.url(), maxBytes, parent);
}

HttpCall::HttpCall(QNetworkReply* reply, const QUrl& site, qint64 maxBytes, QObject* parent)
    : QObject(parent), reply_(reply), site_(site), maxBytes_(maxBytes) {
    reply_->setParent(this);
    // Set before the request goes out (it starts from the event loop): Qt then reads the socket
    // only as far as the unread data leave room.
    reply_->setReadBufferSize(kReadBuffer);
    // A request with a body (the service's POST) starts only at the next turn of the event loop,
    // and Qt hands the bound on to its network thread only when it is set after the start;
    // without it the network thread takes in all the server sends while this thread is busy.
    // So it is set again then, queued behind the start.
    QMetaObject::invokeMethod(
        this, [this] { if (!reply_->isFinished()) reply_->setReadBufferSize(kReadBuffer); }, Qt::QueuedConnection);
    connect(reply_, &QNetworkReply::readyRead, this, &HttpCall::read);
    connect(reply_, &QNetworkReply::redirected, this, &HttpCall::redirected);
    connect(reply_, &QNetworkReply::finished, this, &HttpCall::finished);
}

HttpCall::~HttpCall() {
    aborted_ = true;
    if (reply_ && !reply_->isFinished()) reply_->abort();
}

void HttpCall::abort() {
    aborted_ = true;
    if (!reply_->isFinished()) reply_->abort();
}

void HttpCall::read() {
    if (tooLarge_ || otherSite_) return;
    if (maxBytes_ > 0 && body_.size() + reply_->bytesAvailable() > maxBytes_) {
        tooLarge_ = true;
        body_.clear();
        body_.squeeze();
        reply_->abort();
        return;
    }
    body_ += reply_->readAll();
}

void HttpCall::redirected(const QUrl& target) {
    if (sameSite(reply_->url().resolved(target), site_)) {
        emit reply_->redirectAllowed();
        return;
    }
    otherSite_ = true;
    reply_->abort();
}

void HttpCall::finished() {
    if (aborted_) return;
    read();
    HttpAnswer a;
    a.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    a.tooLarge = tooLarge_;
    a.url = reply_->url();
    if (otherSite_) {
        a.status = 0;
        a.error = redirectRefusedText();
    } else if (tooLarge_) {
        a.error = QStringLiteral("服务器的回复太大（超过%1KB），已放弃。").arg(maxBytes_ / 1024);
    } else {
        a.body = body_;
        a.ok = reply_->error() == QNetworkReply::NoError && a.status / 100 == 2;
        if (!a.ok) a.error = networkErrorText(reply_->error(), a.status);
    }
    emit answered(a);
}

QString networkErrorText(QNetworkReply::NetworkError e, int status) {
    if (status >= 300) return QStringLiteral("服务器返回错误：HTTP %1").arg(status);
    if (const QString common = ioerrors::networkCause(e); !common.isEmpty()) return common;
    switch (e) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("无法通过代理服务器连接");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("不支持的地址");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("服务器转向次数太多");
    case QNetworkReply::InsecureRedirectError: return redirectRefusedText();
    default: break;
    }
    return QStringLiteral("网络错误（%1）").arg(int(e));
}

HttpAnswer getWaiting(const QNetworkRequest& request, qint64 maxBytes, const std::function<bool()>& cancelled) {
    QNetworkAccessManager http;
    http.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    HttpAnswer answer;
    answer.error = QStringLiteral("已取消");
    HttpCall* call = HttpCall::get(http, request, maxBytes, nullptr);
    QObject::connect(call, &HttpCall::answered, &loop, [&](const HttpAnswer& a) {
        answer = a;
        loop.quit();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancelled && cancelled()) {
            call->abort();
            loop.quit();
        }
    });
    watch.start(50);
    loop.exec();
    delete call;
    return answer;
}

QString redirectRefusedText() { return QStringLiteral("服务器转向了其他网站，已拒绝"); }

bool sameSite(const QUrl& url, const QUrl& base) {
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    };
    return url.isValid() && !url.host().isEmpty() && url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && port(url) == port(base);
}

bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

}  // namespace lookup
