#pragma once
// Fetching one page of the national library's web catalogue (HTTP GET, no proxy) through the
// program's HTTP transfers (shell/Http.h): a redirect is followed only on the catalogue's own
// site (at most five); one to another site ends the fetch as failed. Pages over 8 MB fail (the
// cap holds before their first byte), and so does a page that sends nothing for the page
// time-out.
//
// A page is handed over as it came; its text (UTF-8, GBK when it is not valid UTF-8) is decoded
// by whoever reads it, on the thread that reads it: an 8 MB page in GBK costs a quarter of a
// second, which a window's thread never spends.
//
// PageRequest answers asynchronously on its thread; fetchPage blocks a worker thread until the
// page is there.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

namespace net {
class HttpCall;
}

namespace catalogue {

constexpr qint64 kMaxPage = 8 * 1024 * 1024;

struct Page {
    bool ok = false;
    QByteArray body;        // the page's bytes as the server sent them
    QUrl url;               // the address the page came from (after redirects on the site)
    QString error;          // when !ok: what went wrong, without the address
    bool tooLarge = false;  // it passed kMaxPage and was dropped: asked again, it would be again

    // The page's text, decoded now (UTF-8, GBK when it is not valid UTF-8): on a reading thread.
    QString text() const;
};

class PageRequest : public QObject {
    Q_OBJECT
public:
    // Starts a GET of `url`, which must lie on the site of `base`; `timeoutMs` for the whole page.
    PageRequest(const QUrl& url, const QUrl& base, int timeoutMs, QObject* parent = nullptr);
    ~PageRequest() override;

    // Stops the transfer; no answer follows.
    void abort();

signals:
    void done(const catalogue::Page& page);

private:
    void answer(Page p);

    QPointer<net::HttpCall> call_;
    bool answered_ = false;
};

// The page, fetched on the calling thread (a worker's); `cancelled` is asked every 50 ms and
// ends the fetch, failed, when it says so.
Page fetchPage(const QUrl& url, const QUrl& base, int timeoutMs, const std::function<bool()>& cancelled);

}  // namespace catalogue

Q_DECLARE_METATYPE(catalogue::Page)
