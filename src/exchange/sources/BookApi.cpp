/*
 * Turns an ISBN into one book record, or into a cover address alone, by asking the
 * book-information API over HTTP. An ISBN look-up chains three GETs (main fields, then author,
 * then summary), each continuation capturing the earlier answers, and only the last one builds and
 * delivers the record through apiBookRecord. Each GET keeps its call in call_ so halt can abort
 * it, and tags its reply with the request number so answers of a stopped or newer request are
 * dropped. member flattens JSON values into the strings the record fields take.
 */
#include "exchange/sources/BookApi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include "shell/Http.h"

namespace lookup {

namespace {

// Answer cap handed to each GET: 4 MiB.
constexpr qint64 kMaxAnswer = 4 * 1024 * 1024;

// Strings come back as they are, numbers through QVariant (320 gives "320"), arrays joined by
// commas (["A","B"] gives "A,B"); a missing key, null, bool or object gives an empty string.
QString member(const QJsonObject& o, const char* name) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return v.toVariant().toString();
    if (v.isArray()) {
        QStringList parts;
        for (const QJsonValue& e : v.toArray()) parts << (e.isString() ? e.toString() : e.toVariant().toString());
        return parts.join(QLatin1Char(','));
    }
    return {};
}

}  // namespace

Record apiBookRecord(const QString& isbn, const QJsonObject& main, const QJsonObject& authors,
                     const QJsonObject& summary) {
    Record r;
    // Read once because the price goes both into its own field and into the remarks.
    const QString price = member(main, "price");
    r.set(QStringLiteral("标准ISBN"), isbn);
    r.set(QStringLiteral("书籍名称"), member(main, "title"));
    r.set(QStringLiteral("出版社名"), member(main, "publisher"));
    r.set(QStringLiteral("作者信息"), member(authors, "author"));
    r.set(QStringLiteral("出版日期"), member(main, "pubdate"));
    r.set(QStringLiteral("书籍价格"), price);
    r.set(QStringLiteral("书籍页码"), member(main, "pages"));
    r.set(QStringLiteral("印刷版面"), member(main, "binding"));
    r.set(QStringLiteral("内容简介"), member(summary, "summary"));
    // With price and catalog both empty this is a single space, not an empty string.
    r.set(QStringLiteral("备注信息"), price + QLatin1Char(' ') + member(main, "catalog"));
    r.coverUrl = apiPictureAddress(main);
    return r;
}

QString apiPictureAddress(const QJsonObject& answer) {
    // Works on the returned copy and replaces every occurrence, so ".../mpic/x.jpg" becomes
    // ".../lpic/x.jpg"; an answer without image gives an empty address.
    return member(answer, "image").replace(QStringLiteral("mpic"), QStringLiteral("lpic"));
}

QString BookApiFetcher::notFoundText() { return QStringLiteral("未找到匹配记录！请尝试连接其他服务器！"); }

BookApiFetcher::BookApiFetcher(QObject* parent) : BookApiFetcher(apiSettings(), parent) {}

BookApiFetcher::BookApiFetcher(ApiSettings settings, QObject* parent) : Fetcher(parent), settings_(std::move(settings)) {
    // The base class keeps the time-out in milliseconds; timeoutMessage turns it into whole
    // seconds.
    setTimeout(settings_.timeoutMs);
}

QString BookApiFetcher::timeoutMessage() const {
    // Integer division: 15000 ms reads "15", 1500 ms reads "1".
    return QStringLiteral("连接图书信息服务器超时（%1秒没有回复），请检查网络！").arg(timeout() / 1000);
}

void BookApiFetcher::begin(const Request& r) {
    // Checked before any network use; an invalid address ends the run as Unavailable at once.
    if (!settings_.address.isValid()) {
        finish({Outcome::Status::Unavailable, QStringLiteral("没有设置图书信息服务器的地址！")});
        return;
    }
    const QString isbn = r.text.trimmed();
    if (r.kind == Request::Kind::Picture) {
        get(isbn, QStringLiteral("image"), false, [this](const QJsonObject& answer) {
            Record rec;
            rec.coverUrl = apiPictureAddress(answer);
            // An answer without an image delivers no record but still ends as Found.
            if (!rec.coverUrl.isEmpty()) deliver({rec});
            finish({Outcome::Status::Found, QString()});
        });
        return;
    }
    get(isbn, QStringLiteral("title,subtitle,image,publisher,pubdate,binding,price,pages,catalog"), false,
        [this, isbn](const QJsonObject& main) {
            get(isbn, QStringLiteral("author"), true, [this, isbn, main](const QJsonObject& authors) {
                get(isbn, QStringLiteral("summary"), true, [this, isbn, main, authors](const QJsonObject& summary) {
                    // Only this innermost continuation delivers. The main request is not optional,
                    // so its failure ends the run before the others are sent; author and summary
                    // are optional, so their failures reach here as empty objects and leave those
                    // fields empty.
                    deliver({apiBookRecord(isbn, main, authors, summary)});
                    finish({Outcome::Status::Found, QString()});
                });
            });
        });
}

void BookApiFetcher::get(const QString& isbn, const QString& fields, bool optional,
                         std::function<void(const QJsonObject&)> then) {
    // The ISBN path is appended to whatever path the configured address already has, and the ISBN
    // is percent-encoded so a character such as "/" cannot add a path segment.
    QUrl url = settings_.address;
    url.setPath(url.path() + QStringLiteral("/v2/book/isbn/") + QString::fromLatin1(QUrl::toPercentEncoding(isbn)),
                QUrl::TolerantMode);
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("apikey"), settings_.key);
    q.addQueryItem(QStringLiteral("fields"), fields);
    url.setQuery(q);
    net::HttpRequest request = net::HttpRequest::get(url, kMaxAnswer);
    request.proxy = settings_.proxy;
    // call_ always holds the latest call; in the chain the earlier one has already answered by
    // then.
    call_ = net::HttpCall::start(request, this);
    // Captured at send time and compared on the answer to tell a current reply from a stale one.
    const quint64 number = requestNumber();
    connect(call_, &net::HttpCall::answered, this, [this, number, optional, then](const net::HttpAnswer& a) {
        // The call object is scheduled for deletion on every answer, stale ones included.
        sender()->deleteLater();
        // Ignores answers after the fetcher stopped or after a newer request began.
        if (!isRunning() || number != requestNumber()) return;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(a.body, &error);
        // Readable means a transport success, valid JSON and a top-level object; a JSON array
        // counts as unreadable.
        const bool read = a.ok && error.error == QJsonParseError::NoError && doc.isObject();
        if (read || optional) {
            then(read ? doc.object() : QJsonObject());
            return;
        }
        // 404 is tested before a.ok, so it is the one failure reported as NotFound.
        if (a.status == 404) finish({Outcome::Status::NotFound, notFoundText()});
        else if (!a.ok) finish({Outcome::Status::Failed, QStringLiteral("无法连接到图书信息服务器：%1").arg(a.error)});
        else finish({Outcome::Status::Failed, QStringLiteral("图书信息服务器的回复无法识别！")});
    });
}

void BookApiFetcher::halt() {
    // call_ is a QPointer, so it is null once the call object has been deleted.
    if (call_) {
        call_->abort();
        call_->deleteLater();
    }
}

}  // namespace lookup
