#pragma once
// The book-data service as a fetcher: books by ISBN (getbook) and by title (getbookname),
// periodicals by ISSN (getqk) and by title (getqkname), the price and cover of an ISBN
// (getBookPrice); as the English-book source, books by ISBN (getdou).
//
// An answer of one record gives one record with its fields as the service wrote them; an answer
// of several (each followed by "^") gives one record per entry holding a ";", its texts trimmed
// and marked `listed` (the picker's path). Outcomes: NotFound for "Not Found" ("未找到匹配记录！"
// for books, "未找到记录！" for periodicals, no text for the price), Failed with the transport's
// "服务器的回复太大（超过…KB），已放弃。" for a reply past the cap, and Failed or TimedOut with
// "无法连接到服务器，请检查网络，或者选用其他服务器！" for anything else the transport or the
// service did wrong.

#include "exchange/sources/BookService.h"
#include "exchange/sources/Fetcher.h"

namespace lookup {

// The records of a decoded reply. `isbn` is written into 标准ISBN by getbook and getdou;
// `fenleishu` shortens getbook's class numbers (the setting Fenleishu).
Records serviceBooks(const QString& decoded, Operation op, const QString& isbn, int fenleishu);
Records serviceEnglishBooks(const QString& decoded, const QString& isbn);
// `issn`: the number searched (written into 标准ISSN by a one-record answer), or empty for a
// title search.
Records servicePeriodicals(const QString& decoded, const QString& issn);
// The price (the field before the last ";") and the cover address (the last field).
Record servicePriceCover(const QString& decoded);

class ServiceFetcher : public Fetcher {
    Q_OBJECT
public:
    // `english`: the service's English-book source (ISBN only).
    explicit ServiceFetcher(bool english, QObject* parent = nullptr);
    ServiceFetcher(bool english, ServiceSettings settings, int fenleishu, QObject* parent = nullptr);

    Source source() const override { return english_ ? Source::EnglishBooks : Source::BookService; }
    bool canFetch(Request::Kind kind) const override;

    static QString connectionFailedText();

protected:
    void begin(const Request& r) override;
    void halt() override;
    QString timeoutMessage() const override { return connectionFailedText(); }

private:
    void answered(const Request& r, Operation op, const QByteArray& reply);

    bool english_;
    int fenleishu_;
    Service1Soap soap_;
};

}  // namespace lookup
