#include "exchange/sources/CatalogueFrame.h"

#include "exchange/sources/HtmlText.h"
#include "exchange/sources/PageClient.h"

namespace lookup {

TFrame_GT::TFrame_GT(QObject* parent) : TFrame_GT(catalogue::webSettings(), parent) {}

TFrame_GT::TFrame_GT(catalogue::WebSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(21000);
    connect(&watchdog_, &QTimer::timeout, this, &TFrame_GT::watchdogFired);
}

TFrame_GT::~TFrame_GT() {
    if (request_) request_->abort();
}

void TFrame_GT::setIsbns(const QStringList& numbers) {
    currentIndex_ = 0;
    isbns_ = numbers;
}

void TFrame_GT::setWxlx(TWxlx w) {
    wxlx_ = w;
    if (w == TWxlx::CnBook) findCode_ = QStringLiteral("ISB");
    if (w == TWxlx::CnMag) findCode_ = QStringLiteral("ISS");
}

void TFrame_GT::setWatchdog(int ms, int repeats) {
    watchdog_.setInterval(ms);
    maxRepeats_ = repeats;
}

// ---- Pages ---------------------------------------------------------------------------------

void TFrame_GT::load(const QUrl& url) {
    if (request_) {
        request_->abort();
        request_->deleteLater();
    }
    request_ = new catalogue::PageRequest(url, settings_.base, settings_.pageTimeoutMs, this);
    connect(request_, &catalogue::PageRequest::done, this, &TFrame_GT::loaded);
    if (phase_ == Phase::Search || phase_ == Phase::Records) watchdog_.start();
}

void TFrame_GT::loaded(const catalogue::Page& page) {
    if (auto* r = qobject_cast<catalogue::PageRequest*>(sender()); r && r == request_) {
        request_.clear();
        r->deleteLater();
    } else {
        return;
    }
    switch (phase_) {
    case Phase::Session: sessionLoaded(page); break;
    case Phase::Search: searchLoaded(page); break;
    case Phase::Records: recordLoaded(page); break;
    case Phase::Idle: break;
    }
}

void TFrame_GT::watchdogFired() {
    if (++repeats_ > maxRepeats_) {
        repeats_ = 0;
        if (phase_ == Phase::Search) notFound();
        else if (phase_ == Phase::Records) nextRecord();
        return;
    }
    if (phase_ == Phase::Search) loadSearch();
    else if (phase_ == Phase::Records) load(QUrl(recordUrls_.value(currentIndex_).trimmed().left(255)));
}

// ---- Session -------------------------------------------------------------------------------

void TFrame_GT::GetSession() {
    phase_ = Phase::Session;
    watchdog_.stop();
    load(catalogue::sessionAddress(settings_.base));
}

void TFrame_GT::sessionLoaded(const catalogue::Page& page) {
    session_ = page.ok ? catalogue::ExtractSession(html::bodyHtml(page.text), settings_.base) : QString();
    phase_ = Phase::Idle;
    emit OnGetSession();
    StartSearch();
}

// ---- Search phase --------------------------------------------------------------------------

void TFrame_GT::StartSearch() {
    if (isbns_.isEmpty() || session_.isEmpty()) return;
    notFound_.clear();
    recordUrls_.clear();
    phase_ = Phase::Search;
    repeats_ = 0;
    loadSearch();
}

void TFrame_GT::loadSearch() {
    load(catalogue::frameSearchAddress(settings_.base, session_, isbns_.value(currentIndex_), findCode_));
}

void TFrame_GT::searchLoaded(const catalogue::Page& page) {
    if (!page.ok) {
        watchdogFired();
        return;
    }
    if (session_.isEmpty()) return;
    const QString address = page.url.toString();
    if (address.endsWith(QStringLiteral("format=001"))) {
        const QByteArray record = catalogue::IsMarcPage(html::textLines(page.text));
        if (!record.isEmpty()) {
            emit OnDownSuccess(record);
            NextNumber();
            return;
        }
    }
    const QString body = html::bodyHtml(page.text);
    const html::Folded marks(page.text);
    if (address.contains(QStringLiteral("find_code=") + findCode_) &&
        (marks.contains(QStringLiteral("没有找到任何匹配记录")) || marks.contains(QStringLiteral("没有搜索到任何匹配的记录")))) {
        notFound();
    } else if (marks.contains(QStringLiteral("f-next-page-dim.gif")) || marks.contains(QStringLiteral("f-next-page.gif"))) {
        recordUrls_ += catalogue::CollectHitList(body.split(QLatin1Char('\n')), settings_.base);
        NextNumber();
    } else if (marks.contains(QStringLiteral("f-next-record.gif"))) {
        recordUrls_ += catalogue::CollectFromRecordPage(body, settings_.base);
        NextNumber();
    } else if (marks.contains(QStringLiteral("选择显示格式：")) && marks.contains(QStringLiteral(">标准格式"))) {
        const QUrl marc = catalogue::marcDisplayAddress(body, settings_.base);
        if (marc.isValid()) load(marc);
    }
    // Anything else waits for the watchdog.
}

void TFrame_GT::notFound() {
    const QString number = isbns_.value(currentIndex_);
    notFound_ << number.trimmed().toUpper();
    emit OnNotFound(number.left(255));
    NextNumber();
}

void TFrame_GT::NextNumber() {
    repeats_ = 0;
    if (++currentIndex_ >= isbns_.size()) {
        StartRecordPages();
        return;
    }
    loadSearch();
}

// ---- Record phase --------------------------------------------------------------------------

void TFrame_GT::StartRecordPages() {
    isbns_.clear();
    currentIndex_ = 0;
    watchdog_.stop();
    if (recordUrls_.isEmpty()) {
        phase_ = Phase::Idle;
        emit OnDownComplete();
        return;
    }
    phase_ = Phase::Records;
    repeats_ = 0;
    load(QUrl(recordUrls_.first()));
}

void TFrame_GT::recordLoaded(const catalogue::Page& page) {
    const QByteArray record = page.ok ? catalogue::IsMarcPage(html::textLines(page.text)) : QByteArray();
    if (record.isEmpty()) {
        watchdogFired();  // the same page again, or the next after the last try
        return;
    }
    emit OnDownSuccess(record);
    nextRecord();
}

void TFrame_GT::nextRecord() {
    repeats_ = 0;
    if (++currentIndex_ >= recordUrls_.size()) {
        complete();
        return;
    }
    load(QUrl(recordUrls_.value(currentIndex_).trimmed().left(255)));
}

void TFrame_GT::complete() {
    recordUrls_.clear();
    currentIndex_ = 0;
    watchdog_.stop();
    phase_ = Phase::Idle;
    emit OnDownComplete();
}

}  // namespace lookup
