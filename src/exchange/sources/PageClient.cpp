#include "exchange/sources/PageClient.h"

#include <QNetworkRequest>

#include "exchange/sources/Covers.h"
#include "exchange/sources/Http.h"

namespace catalogue {

namespace {

constexpr qint64 kMaxPage = 8 * 1024 * 1024;

QNetworkRequest pageRequest(const QUrl& url, int timeoutMs) {
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    return request;
}

Page pageOf(const lookup::HttpAnswer& a) {
    if (!a.ok) return {false, {}, a.url, a.error};
    return {true, lookup::pageText(a.body), a.url, {}};
}

Page otherSite() { return {false, {}, {}, lookup::redirectRefusedText()}; }

}  // namespace

PageRequest::PageRequest(QNetworkAccessManager& http, const QUrl& url, const QUrl& base, int timeoutMs, QObject* parent)
    : QObject(parent) {
    qRegisterMetaType<catalogue::Page>();
    if (!lookup::sameSite(url, base)) {
        QMetaObject::invokeMethod(this, [this] { answer(otherSite()); }, Qt::QueuedConnection);
        return;
    }
    // The call follows redirects on the site of `url`, which is the catalogue's.
    call_ = lookup::HttpCall::get(http, pageRequest(url, timeoutMs), kMaxPage, this);
    connect(call_, &lookup::HttpCall::answered, this, [this](const lookup::HttpAnswer& a) { answer(pageOf(a)); });
}

PageRequest::~PageRequest() { abort(); }

void PageRequest::abort() {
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
    if (!lookup::sameSite(url, base)) return otherSite();
    return pageOf(lookup::getWaiting(pageRequest(url, timeoutMs), kMaxPage, cancelled));
}

}  // namespace catalogue
