/*
 * Fetches one web page for a catalogue look-up and refuses any address on another site than
 * `base`, whether it is the first address or a redirect target. PageRequest sends the request with
 * get(), and finished() either follows a redirect with a new get() or ends the request. Every end
 * goes through answer(), which emits done at most once, guarded by answered_. abort() sets the
 * same flag and drops the reply. fetchPage wraps a request in a local event loop, so the caller
 * blocks until the page arrives or its cancel callback returns true.
 */
#include "exchange/rules/PageClient.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "exchange/rules/CataloguePages.h"
#include "exchange/rules/Covers.h"
#include "exchange/rules/Http.h"

namespace catalogue {

namespace {

constexpr qint64 kMaxPage = 8 * 1024 * 1024;
constexpr int kMaxRedirects = 5;

QString otherSiteText() { return QStringLiteral("服务器转向了其他网站，已拒绝"); }

}  // namespace

PageRequest::PageRequest(QNetworkAccessManager& http, const QUrl& url, const QUrl& base, int timeoutMs, QObject* parent)
    : QObject(parent), http_(http), base_(base), timeoutMs_(timeoutMs) {
    // Page is carried by the done signal, so it must be a registered metatype for queued delivery.
    qRegisterMetaType<catalogue::Page>();
    if (!sameSite(url, base_)) {
        // The refusal is queued rather than emitted here: a caller such as fetchPage connects to
        // done only after the constructor returns, and an emit from inside it would reach nobody.
        QMetaObject::invokeMethod(
            this, [this] { answer({false, {}, {}, otherSiteText()}); }, Qt::QueuedConnection);
        return;
    }
    get(url);
}

// A reply still running must not call back into the destroyed object.
PageRequest::~PageRequest() { abort(); }

void PageRequest::abort() {
    // Setting the flag first means any later finished() or answer() returns without emitting.
    answered_ = true;
    if (reply_) {
        // QNetworkReply::abort() emits finished synchronously, so the reply is disconnected first
        // to keep finished() from running.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

void PageRequest::get(const QUrl& url) {
    QNetworkRequest request(url);
    // Redirects are followed by hand so that each hop can be checked with sameSite before it is
    // fetched.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    reply_ = http_.get(request);
    connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // `received` is the byte count so far, checked against 8 MiB (8,388,608 bytes).
        if (received > kMaxPage) {
            answer({false, {}, {}, QStringLiteral("网页太大，已放弃")});
            // answer() comes before abort(), because abort() sets answered_ and would silence the
            // refusal.
            abort();
        }
    });
    connect(reply_, &QNetworkReply::finished, this, &PageRequest::finished);
}

void PageRequest::finished() {
    // reply_ is cleared before anything else so that a later abort() never touches a reply already
    // passed to deleteLater. The local pointer stays readable until control returns to the event
    // loop.
    QNetworkReply* reply = reply_;
    reply->deleteLater();
    reply_.clear();
    if (answered_) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (status / 100 == 3 && target.isValid()) {
        // A relative Location is resolved against the address just fetched.
        const QUrl next = reply->url().resolved(target);
        if (!sameSite(next, base_)) return answer({false, {}, {}, otherSiteText()});
        // Hops are counted from 1, so five redirects are followed and the sixth is refused.
        if (++redirects_ > kMaxRedirects) return answer({false, {}, {}, QStringLiteral("网页转向次数太多")});
        get(next);
        return;
    }
    // A reply with no HTTP status gives 0, and 0 / 100 is not 2, so it fails here too.
    if (reply->error() != QNetworkReply::NoError || status / 100 != 2)
        return answer({false, {}, reply->url(), lookup::networkErrorText(reply->error(), status)});
    answer({true, lookup::pageText(reply->readAll()), reply->url(), {}});
}

void PageRequest::answer(Page p) {
    if (answered_) return;
    answered_ = true;
    emit done(p);
}

Page fetchPage(const QUrl& url, const QUrl& base, int timeoutMs, const std::function<bool()>& cancelled) {
    QNetworkAccessManager http;
    http.setProxy(QNetworkProxy::NoProxy);
    QEventLoop loop;
    // This default is what a cancelled run returns, because cancelling quits the loop without a
    // done signal.
    Page page{false, {}, {}, QStringLiteral("已取消")};
    PageRequest request(http, url, base, timeoutMs);
    QObject::connect(&request, &PageRequest::done, &loop, [&](const Page& p) {
        page = p;
        loop.quit();
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (cancelled && cancelled()) {
            // abort() sets answered_, so no late done overwrites the default page.
            request.abort();
            loop.quit();
        }
    });
    // The cancel callback is polled every 50 ms. The page itself is bounded only by the transfer
    // timeout.
    watch.start(50);
    loop.exec();
    return page;
}

}  // namespace catalogue
