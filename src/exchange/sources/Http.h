#pragma once
// One HTTP request of the look-ups over the fetcher's QNetworkAccessManager, with a size cap.
// It answers once (answered) unless aborted. Its error texts are built here from the kind of
// failure: Qt's own error strings carry the request address, and with it the access key of
// the book-information API, so they are never passed on.
//
// Bounds every request keeps:
//   - memory: the reply holds at most kReadBuffer unread bytes (Qt stops reading the socket
//     until they are taken), and the body at most the cap; the transfer is aborted the moment
//     the cap is passed, so an endless answer costs no more than the cap;
//   - redirects: followed only on the site of the request (scheme, host and port), at most
//     kMaxRedirects times; a redirect to another site ends the request as failed and nothing is
//     sent there (no POST body, no key).

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace lookup {

struct HttpAnswer {
    bool ok = false;        // a 2xx answer read completely
    int status = 0;         // the HTTP status; 0 when no answer came
    QByteArray body;        // also the body of an error answer (a SOAP fault)
    bool tooLarge = false;  // the answer passed the cap and was dropped
    QString error;          // when !ok: what went wrong, in Chinese, without address
    QUrl url;               // the address the answer came from (after redirects on the site)
};

// The most unread bytes a reply holds, and the most redirects followed.
constexpr qint64 kReadBuffer = 64 * 1024;
constexpr int kMaxRedirects = 5;

class HttpCall : public QObject {
    Q_OBJECT
public:
    // maxBytes: answers longer than this fail (0: no cap).
    static HttpCall* get(QNetworkAccessManager& http, const QNetworkRequest& request, qint64 maxBytes,
                         QObject* parent);
    static HttpCall* post(QNetworkAccessManager& http, const QNetworkRequest& request, const QByteArray& body,
                          qint64 maxBytes, QObject* parent);
    ~HttpCall() override;

    // Stops the transfer; no answer follows.
    void abort();

signals:
    void answered(const lookup::HttpAnswer& answer);

private:
    HttpCall(QNetworkReply* reply, const QUrl& site, qint64 maxBytes, QObject* parent);
    void read();
    void redirected(const QUrl& target);
    void finished();

    QNetworkReply* reply_;
    QUrl site_;
    qint64 maxBytes_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool otherSite_ = false;
    bool aborted_ = false;
};

// A GET of `request` on the calling thread (a worker's), over a network manager and an event
// loop of its own, with the bounds of HttpCall. `cancelled` is asked every 50 ms; when it says
// so the transfer stops and the answer fails ("已取消").
HttpAnswer getWaiting(const QNetworkRequest& request, qint64 maxBytes, const std::function<bool()>& cancelled);

// True when `url` lies on the site of `base`: the same scheme, host and port.
bool sameSite(const QUrl& url, const QUrl& base);
// The failure of a redirect to another site.
QString redirectRefusedText();

// The Chinese text of a transfer failure (no address in it).
QString networkErrorText(QNetworkReply::NetworkError e, int status);

// True for an http or https address with a host.
bool isWebAddress(const QUrl& url);

}  // namespace lookup

Q_DECLARE_METATYPE(lookup::HttpAnswer)
