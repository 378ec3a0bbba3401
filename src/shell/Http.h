#pragma once
// The program's HTTP transfers (the look-ups of the entry windows, the update check) over
// libcurl, run by one network thread of the run: no transfer ever reads on the thread that
// asked for it, so a busy window neither holds a transfer nor lets one run past its bounds.
//
// Bounds every transfer keeps, fixed before the request goes out:
//   - memory: the answer is taken into memory only up to the request's cap; an answer that
//     announces a longer body is refused before its body is read, and one that passes the cap
//     while it streams in (an answer ended by closing, chunks, a server that lies about the
//     length) is cut at the byte that passes it, so an endless answer costs no more than the
//     cap and libcurl's buffer of a few KB;
//   - redirects: followed only on the site of the request (scheme, host and port), at most
//     kMaxRedirects times; a redirect to another site ends the transfer as failed and nothing
//     is sent there (no POST body, no key). 307 and 308 repeat a POST with its body; 301, 302
//     and 303 go on with a GET, as browsers do;
//   - time: with an idle time-out, a transfer that receives nothing for that long fails
//     ("连接超时"); with a limit in all, one that has not ended after that long fails alike,
//     also while bytes trickle in; the callers' own time-outs end the rest by aborting;
//   - TLS: the server's certificate and name are verified; a proxy is used only when the
//     request names one (never one of the environment); a proxy that refuses to open the way
//     to an https site is told as such (proxyRefusedText).
//
// An answer is told once, on the thread that started the call (HttpCall), or to the waiting
// caller (getWaiting). Its error texts are built here from the kind of failure and never hold
// the request's address, and with it the access key a look-up may carry.

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace net {

// An HTTP proxy (host and port), or none.
struct Proxy {
    QString host;
    quint16 port = 0;
    bool isSet() const { return !host.isEmpty() && port > 0; }
};

struct HttpRequest {
    QUrl url;
    bool post = false;
    QByteArray body;                                // the body of a POST
    QList<QPair<QByteArray, QByteArray>> headers;   // further header lines (name, value)
    qint64 maxBytes = 0;                            // the longest answer taken (> 0)
    int idleTimeoutMs = 0;                          // 0: none
    int totalTimeoutMs = 0;                         // redirects included; 0: none
    Proxy proxy;

    // A GET of `url` taking at most `maxBytes`.
    static HttpRequest get(const QUrl& url, qint64 maxBytes) {
        HttpRequest r;
        r.url = url;
        r.maxBytes = maxBytes;
        return r;
    }
};

struct HttpAnswer {
    bool ok = false;        // a 2xx answer read completely
    int status = 0;         // the HTTP status; 0 when no answer came
    QByteArray body;        // also the body of an error answer (a SOAP fault)
    bool tooLarge = false;  // the answer passed the cap and was dropped
    QString error;          // when !ok: what went wrong, in Chinese, without address
    QUrl url;               // the address the answer came from (after redirects on the site)
};

constexpr int kMaxRedirects = 5;

// One transfer whose answer is told on the thread that started it (which runs an event loop).
class HttpCall : public QObject {
    Q_OBJECT
public:
    // Starts `request`; answered follows once, later, unless the call is aborted or deleted
    // first. The call belongs to `parent`.
    static HttpCall* start(const HttpRequest& request, QObject* parent);
    ~HttpCall() override;

    // Stops the transfer; no answer follows.
    void abort();

signals:
    void answered(const net::HttpAnswer& answer);

private:
    struct Link;
    explicit HttpCall(QObject* parent);
    void answer(const HttpAnswer& a);

    std::shared_ptr<Link> link_;
    bool aborted_ = false;
};

// `request` on the calling thread (a worker's), which waits for the answer; `cancelled` is asked
// every 50 ms, and when it says so the transfer stops and the answer fails ("已取消").
HttpAnswer getWaiting(const HttpRequest& request, const std::function<bool()>& cancelled);

// True when `url` lies on the site of `base`: the same scheme, host and port.
bool sameSite(const QUrl& url, const QUrl& base);
// True for an http or https address with a host.
bool isWebAddress(const QUrl& url);

// The failure of a redirect to another site, and of an answer past its cap.
QString redirectRefusedText();
QString tooLargeText(qint64 maxBytes);
// The failure of a proxy that answered the request to open the way to the site with `status`.
QString proxyRefusedText(int status);

}  // namespace net

Q_DECLARE_METATYPE(net::HttpAnswer)
