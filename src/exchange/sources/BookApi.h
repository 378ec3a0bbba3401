#pragma once
// The outside book-information API as a fetcher. Requests are HTTP GETs of the API's address +
// "/v2/book/isbn/" + ISBN with the query "apikey=" + key and a field list; answers are JSON
// objects, read with a JSON parser (so a subtitle never takes the title's place and commas in
// a value stay in it).
//
//   Isbn     the main fields (title, image, publisher, pubdate, binding, price, pages, catalog),
//            then the authors and the summary (their failures leave them empty); one record:
//            标准ISBN, 书籍名称, 出版社名, 作者信息 (names joined by ","), 出版日期, 书籍价格,
//            书籍页码, 印刷版面 (binding), 内容简介, 备注信息 (price + " " + catalog), and the
//            cover address (image, "mpic" turned into "lpic").
//   Picture  the cover address alone.
//
// HTTP 404 is NotFound ("未找到匹配记录！请尝试连接其他服务器！"); other failures are Failed with
// a text naming what went wrong, never the address or the key. The client goes through the
// proxy of the settings when it is on.

#include <QJsonObject>
#include <QPointer>

#include "exchange/sources/Fetcher.h"
#include "exchange/sources/LookupSettings.h"

namespace lookup {

// The record of the main answer with the authors and summary answers (each may be empty).
Record apiBookRecord(const QString& isbn, const QJsonObject& main, const QJsonObject& authors,
                     const QJsonObject& summary);
// The picture address of an answer: image, "mpic" turned into "lpic".
QString apiPictureAddress(const QJsonObject& answer);

class BookApiFetcher : public Fetcher {
    Q_OBJECT
public:
    explicit BookApiFetcher(QObject* parent = nullptr);
    BookApiFetcher(ApiSettings settings, QObject* parent = nullptr);

    Source source() const override { return Source::BookApi; }
    bool canFetch(Request::Kind kind) const override {
        return kind == Request::Kind::Isbn || kind == Request::Kind::Picture;
    }

    static QString notFoundText();

protected:
    void begin(const Request& r) override;
    void halt() override;
    QString timeoutMessage() const override;

private:
    // GETs the fields of `isbn`; `then` gets the answer (an empty object when `optional` and
    // the request failed).
    void get(const QString& isbn, const QString& fields, bool optional, std::function<void(const QJsonObject&)> then);

    ApiSettings settings_;
    QPointer<net::HttpCall> call_;
};

}  // namespace lookup
