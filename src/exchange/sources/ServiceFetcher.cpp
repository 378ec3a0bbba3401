/*
 * Fetches from the book-data web service through Service1Soap and turns its decoded replies into
 * Records. begin() maps the request kind to a service operation, replaces the previous answered
 * and failed connections, and calls the service. answered() decodes the reply, treats an empty
 * result as not found, and otherwise parses it with the free function for that operation, then
 * delivers the records and finishes as Found. The parse functions depend only on their arguments,
 * not on the fetcher's state.
 */
#include "exchange/sources/ServiceFetcher.h"

#include "catalogue/rules/BookNumbering.h"
#include "exchange/rules/ServiceCodec.h"
#include "core/App.h"
#include "core/Settings.h"

namespace lookup {

namespace {

// Field indexes in a reply record: 5 is the price and 10 is the class.
constexpr int kPrice = 5;
constexpr int kClass = 10;

// The records of a reply, field i into column i of the table's record columns. One record: the
// fields as they stand. Several: the entries holding a ";", texts trimmed except the price and
// the class (which `treat` settles).
template <typename Treat>
Records byMap(const QString& decoded, Table table, Treat treat) {
    const QStringList& map = recordColumns(table);
    Records out;
    // A reply that contains '^' counts as several records; then only entries containing ';' are
    // kept, and each record is marked as listed.
    const bool several = decoded.contains(QLatin1Char('^'));
    for (const QString& text : splitRecords(decoded)) {
        if (several && !text.contains(QLatin1Char(';'))) continue;
        const QStringList fields = splitFields(text);
        Record r;
        r.table = table;
        r.listed = several;
        // Field i goes into map column i. Fields beyond the map are dropped, and columns beyond
        // the fields are left unset.
        for (int i = 0; i < fields.size() && i < map.size(); ++i)
            r.set(map[i], several && i != kPrice && i != kClass ? fields[i].trimmed() : fields[i]);
        treat(r, fields);
        out << r;
    }
    return out;
}

}  // namespace

Records serviceBooks(const QString& decoded, Operation op, const QString& isbn, int fenleishu) {
    const bool byIsbn = op == Operation::getbook;
    return byMap(decoded, Table::Books, [&](Record& r, const QStringList& fields) {
        if (byIsbn) {
            // Only an ISBN look-up puts the searched ISBN first among the columns, and it
            // recomputes the class only when the reply has an eleventh field.
            r.columns.prepend({QStringLiteral("标准ISBN"), isbn});
            if (fields.size() > kClass)
                r.set(QStringLiteral("中图分类"), booknumbering::getFenleishu(fields[kClass], fenleishu));
        }
        r.callNumber = true;
    });
}

Records serviceEnglishBooks(const QString& decoded, const QString& isbn) {
    static const QStringList map = {
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("出版社名"), QStringLiteral("出版日期"),
        QStringLiteral("书籍价格"), QStringLiteral("书籍页码"), QStringLiteral("印刷版面"), QStringLiteral("备注信息"),
        QStringLiteral("内容简介"),
    };
    Records out;
    const bool several = decoded.contains(QLatin1Char('^'));
    for (const QString& text : splitRecords(decoded)) {
        const QStringList fields = splitFields(text);
        Record r;
        r.listed = several;
        // This map has nine columns, so field 9 is left out of the columns; it becomes the cover
        // address, or "" when the record has fewer than ten fields.
        for (int i = 0; i < fields.size() && i < map.size(); ++i) r.set(map[i], fields[i]);
        if (r.has(QStringLiteral("作者信息")))
            r.set(QStringLiteral("作者信息"), r.value(QStringLiteral("作者信息")).remove(QLatin1Char('"')));
        // Unlike byMap(), entries are kept whether or not they contain ';', and the ISBN column is
        // set rather than put first.
        r.set(QStringLiteral("标准ISBN"), isbn);
        r.coverUrl = fields.value(9).trimmed();
        out << r;
    }
    return out;
}

Records servicePeriodicals(const QString& decoded, const QString& issn) {
    return byMap(decoded, Table::Periodicals, [&](Record& r, const QStringList&) {
        // Only a single record found by ISSN gets the ISSN column put first. A title search passes
        // an empty ISSN, so it gets none. Listed records get their class trimmed here, because
        // byMap() keeps field 10 as it stands.
        if (!r.listed && !issn.isEmpty()) r.columns.prepend({QStringLiteral("标准ISSN"), issn});
        else if (r.listed && r.has(QStringLiteral("中图分类")))
            r.set(QStringLiteral("中图分类"), r.value(QStringLiteral("中图分类")).trimmed());
    });
}

Record servicePriceCover(const QString& decoded) {
    const QStringList fields = splitFields(decoded);
    Record r;
    // The last field is the cover address and the one before it is the price: for fields [a, b, c]
    // the price is b and the cover address is c, trimmed.
    r.coverUrl = fields.last().trimmed();
    if (fields.size() > 1) r.price = fields[fields.size() - 2];
    return r;
}

QString ServiceFetcher::connectionFailedText() {
    return QStringLiteral("无法连接到服务器，请检查网络，或者选用其他服务器！");
}

ServiceFetcher::ServiceFetcher(bool english, QObject* parent)
    : ServiceFetcher(english, serviceSettings(), app::settings()->Fenleishu, parent) {}

ServiceFetcher::ServiceFetcher(bool english, ServiceSettings settings, int fenleishu, QObject* parent)
    : Fetcher(parent), english_(english), fenleishu_(fenleishu), soap_(std::move(settings)) {
    // The fetcher's timeout is taken from the service settings.
    setTimeout(soap_.settings().timeoutMs);
}

bool ServiceFetcher::canFetch(Request::Kind kind) const {
    using K = Request::Kind;
    // An English fetcher answers only ISBN requests; they run as getdou instead of getbook.
    if (english_) return kind == K::Isbn;
    return kind == K::Isbn || kind == K::Title || kind == K::Issn || kind == K::PeriodicalTitle || kind == K::PriceCover;
}

void ServiceFetcher::begin(const Request& r) {
    using K = Request::Kind;
    Operation op = Operation::getbook;
    switch (r.kind) {
    case K::Isbn: op = english_ ? Operation::getdou : Operation::getbook; break;
    case K::Title: op = Operation::getbookname; break;
    case K::Issn: op = Operation::getqk; break;
    case K::PeriodicalTitle: op = Operation::getqkname; break;
    case K::PriceCover: op = Operation::getBookPrice; break;
    case K::Picture: break;
    }
    // Removing the previous request's connections stops one answer from being handled twice or
    // with the wrong request; the request and the operation are captured by value for this call.
    soap_.disconnect(this);
    connect(&soap_, &Service1Soap::answered, this, [this, r, op](const QByteArray& reply) { answered(r, op, reply); });
    // A reply past the cap is told as every look-up tells it; any other failure as the
    // connection's.
    connect(&soap_, &Service1Soap::failed, this, [this](const QString& message, bool tooLarge) {
        finish({Outcome::Status::Failed, tooLarge ? message : connectionFailedText()});
    });
    soap_.call(op, r.text);
}

void ServiceFetcher::halt() { soap_.abort(); }

void ServiceFetcher::answered(const Request& r, Operation op, const QByteArray& reply) {
    const bool periodical = op == Operation::getqk || op == Operation::getqkname;
    // A reply that the service marks as not found is never decoded.
    const QString decoded = isNotFound(reply) ? QString() : decodeServiceText(reply, soap_.settings().descrambling);
    // A reply that decodes to nothing (not UTF-8) holds no record either.
    if (decoded.trimmed().isEmpty()) {
        QString text;
        if (periodical) text = QStringLiteral("未找到记录！");
        else if (op != Operation::getBookPrice) text = QStringLiteral("未找到匹配记录！");
        finish({Outcome::Status::NotFound, text});
        return;
    }
    Records records;
    switch (op) {
    case Operation::getbook:
    case Operation::getbookname: records = serviceBooks(decoded, op, r.text, fenleishu_); break;
    case Operation::getdou: records = serviceEnglishBooks(decoded, r.text); break;
    // getqk is a look-up by ISSN, so the request text is passed on as the ISSN for a single
    // record.
    case Operation::getqk: records = servicePeriodicals(decoded, r.text); break;
    case Operation::getqkname: records = servicePeriodicals(decoded, QString()); break;
    case Operation::getBookPrice: records = {servicePriceCover(decoded)}; break;
    case Operation::getdb: break;
    }
    deliver(records);
    finish({Outcome::Status::Found, QString()});
}

}  // namespace lookup
