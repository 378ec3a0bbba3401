/*
 * Fetches catalogue pages through the program's HTTP calls, in two forms: the asynchronous
 * PageRequest and the blocking fetchPage. Both refuse an address that is not on the base's site
 * before any request is made. Both issue a GET capped at kMaxPage that uses the page time-out as
 * its idle time-out, and both turn the HTTP answer into a Page.
 */
#include "exchange/sources/PageClient.h"

#include "exchange/sources/Covers.h"
#include "shell/Http.h"

namespace catalogue {

namespace {

net::HttpRequest pageRequest(const QUrl& url, int timeoutMs) {
    net::HttpRequest request = net::HttpRequest::get(url, kMaxPage);
    // An idle time-out: the page fails when nothing arrives for timeoutMs, not when the whole
    // transfer takes longer than that.
    request.idleTimeoutMs = timeoutMs;
    return request;
}

Page pageOf(const net::HttpAnswer& a) {
    if (!a.ok) return {false, {}, a.url, a.error, a.tooLarge};
    return {true, a.body, a.url, {}};
}

Page otherSite() { return {false, {}, {}, net::redirectRefusedText()}; }

}  // namespace

QString Page::text() const { return lookup::pageText(body); }

PageRequest::PageRequest(const QUrl& url, const QUrl& base, int timeoutMs, QObject* parent) : QObject(parent) {
    qRegisterMetaType<catalogue::Page>();
    if (!net::sameSite(url, base)) {
        // The refusal is queued so that done is emitted only after the constructor returns and the
        // caller has had a chance to connect to it.
        QMetaObject::invokeMethod(this, [this] { answer(otherSite()); }, Qt::QueuedConnection);
        return;
    }
    // The call follows redirects on the site of `url`, which is the catalogue's.
    call_ = net::HttpCall::start(pageRequest(url, timeoutMs), this);
    connect(call_, &net::HttpCall::answered, this, [this](const net::HttpAnswer& a) { answer(pageOf(a)); });
}

PageRequest::~PageRequest() { abort(); }

void PageRequest::abort() {
    // Setting answered_ first makes answer() drop an answered signal that is already queued, so no
    // done follows an abort.
    answered_ = true;
    if (call_) {
        call_->abort();
        call_->deleteLater();
    }
}

void PageRequest::answer(Page p) {
    if (answered_) return;
    answered_ = true;
    emit done(p);
}

Page fetchPage(const QUrl& url, const QUrl& base, int timeoutMs, const std::function<bool()>& cancelled) {
    if (!net::sameSite(url, base)) return otherSite();
    return pageOf(net::getWaiting(pageRequest(url, timeoutMs), cancelled));
}

}  // namespace catalogue
