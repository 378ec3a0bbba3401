#include "exchange/sources/CatalogueFrame.h"

#include "exchange/sources/HtmlText.h"
#include "exchange/sources/PageClient.h"

namespace lookup {

// What a page says, read off the frame's thread.
struct FramePage {
    QString refusal;    // not empty: the page could not be read
    QString session;    // of a session page
    QByteArray record;  // a record in the MARC display
    enum class Search { Nothing, NotFound, Addresses, MarcDisplay } search = Search::Nothing;
    QStringList addresses;  // of a hit list, or of a record of a set
    QUrl marc;              // the MARC display of a single record in the default display
};

namespace {

FramePage refused(const QString& why) {
    FramePage p;
    p.refusal = why;
    return p;
}

// The record of a page in the MARC display (none on another page); refused when the page nests
// too deeply to be parsed.
FramePage readRecord(const QString& text) {
    const std::optional<QStringList> lines = html::readLines(text);
    if (!lines) return refused(html::tooDeepText());
    FramePage p;
    p.record = catalogue::IsMarcPage(*lines);
    return p;
}

// A search page of `number`: refused when it is none of the pages the frame knows.
FramePage readSearch(const catalogue::Page& page, const QUrl& base, const QString& findCode, const QString& number) {
    const QString text = page.text();
    const QString address = page.url.toString();
    if (address.endsWith(QStringLiteral("format=001"))) {
        FramePage p = readRecord(text);
        if (!p.refusal.isEmpty() || !p.record.isEmpty()) return p;
    }
    FramePage p;
    const QString body = html::bodyHtml(text);
    const html::Folded marks(text);
    if (address.contains(QStringLiteral("find_code=") + findCode) &&
        (marks.contains(QStringLiteral("没有找到任何匹配记录")) || marks.contains(QStringLiteral("没有搜索到任何匹配的记录")))) {
        p.search = FramePage::Search::NotFound;
    } else if (marks.contains(QStringLiteral("f-next-page-dim.gif")) || marks.contains(QStringLiteral("f-next-page.gif"))) {
        p.search = FramePage::Search::Addresses;
        p.addresses = catalogue::CollectHitList(body.split(QLatin1Char('\n')), base);
    } else if (marks.contains(QStringLiteral("f-next-record.gif"))) {
        p.search = FramePage::Search::Addresses;
        p.addresses = catalogue::CollectFromRecordPage(body, base);
    } else if (marks.contains(QStringLiteral("选择显示格式：")) && marks.contains(QStringLiteral(">标准格式"))) {
        p.marc = catalogue::marcDisplayAddress(body, base);
        if (p.marc.isValid()) p.search = FramePage::Search::MarcDisplay;
    }
    // Asked again, the catalogue would most likely send the same page.
    if (p.search == FramePage::Search::Nothing)
        p.refusal = QStringLiteral("检索 %1 的结果网页无法识别，已放弃。").arg(number);
    return p;
}

}  // namespace

TFrame_GT::TFrame_GT(QObject* parent) : TFrame_GT(catalogue::webSettings(), parent) {}

TFrame_GT::TFrame_GT(catalogue::WebSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(21000);
    connect(&watchdog_, &QTimer::timeout, this, &TFrame_GT::watchdogFired);
}

TFrame_GT::~TFrame_GT() {
    if (request_) request_->abort();
    reader_.cancel();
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
    reader_.cancel();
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
    // Search pages are ignored without a session (the watchdog asks again).
    if (phase_ == Phase::Search && page.ok && session_.isEmpty()) return;
    // The page is here: its reading has bounds of its own.
    watchdog_.stop();
    // What reads the page (decoded there, off this thread), and what takes what it says.
    std::function<FramePage()> reading;
    std::function<void(const FramePage&)> then;
    const QUrl base = settings_.base;
    switch (phase_) {
    case Phase::Session:
        reading = [page, base] {
            FramePage p;
            if (page.ok) p.session = catalogue::ExtractSession(html::bodyHtml(page.text()), base);
            return p;
        };
        then = [this](const FramePage& p) { sessionRead(p); };
        break;
    case Phase::Search: {
        const QString number = isbns_.value(currentIndex_).trimmed().toUpper().left(255);
        reading = [page, base, code = findCode_, number] { return readSearch(page, base, code, number); };
        then = [this](const FramePage& p) { searchRead(p); };
        break;
    }
    case Phase::Records:
        reading = [page] { return readRecord(page.text()); };
        then = [this](const FramePage& p) { recordRead(p); };
        break;
    case Phase::Idle: return;
    }
    if (page.tooLarge) told(refused(page.error), then);  // asked again, it would come as large again
    else if (!page.ok && phase_ != Phase::Session) watchdogFired();  // the same page again, or the next after the last try
    else read(std::move(reading), std::move(then));
}

void TFrame_GT::read(std::function<FramePage()> reading, std::function<void(const FramePage&)> then) {
    reader_.read<FramePage>(std::move(reading), [this, then = std::move(then)](html::Read<FramePage> p) {
        told(p ? *p : refused(p.refusal), then);
    });
}

void TFrame_GT::told(const FramePage& page, const std::function<void(const FramePage&)>& then) {
    if (!page.refusal.isEmpty()) emit OnRefused(catalogue::pageRefusedText(page.refusal));
    then(page);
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

void TFrame_GT::sessionRead(const FramePage& page) {
    session_ = page.session;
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

void TFrame_GT::searchRead(const FramePage& page) {
    if (!page.refusal.isEmpty()) {
        notFound();
        return;
    }
    if (!page.record.isEmpty()) {
        emit OnDownSuccess(page.record);
        NextNumber();
        return;
    }
    switch (page.search) {
    case FramePage::Search::NotFound:
    case FramePage::Search::Nothing: notFound(); break;
    case FramePage::Search::Addresses:
        recordUrls_ += page.addresses;
        NextNumber();
        break;
    case FramePage::Search::MarcDisplay: load(page.marc); break;
    }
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

void TFrame_GT::recordRead(const FramePage& page) {
    // A page that was read is not asked again, whether it held a record or not.
    if (!page.record.isEmpty()) emit OnDownSuccess(page.record);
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
