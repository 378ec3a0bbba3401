#pragma once
// The page fetch of the national library's web catalogue for one ISBN or ISSN, on a worker
// thread: the search page, then each record page it names in the MARC display, each turned into
// an ISO 2709 record and then into a book record (the class number shortened by Fenleishu) or,
// for an ISSN, a periodical record (PeriodicalRules.h).
//
// The pages are fetched one after the other, each over a connection of its own, each within the
// page time-out of [nlcweb]; the whole look-up within twenty times that.
//
// The look-up counts as found only when every page served: a search page without a usable
// address, a page that fails or one that is no record ends it as NotFound with
// "未找到匹配记录！请尝试连接其他服务器！" and hands over no record at all (a failed page ends the
// fetching; a page that is no record lets the others be read first). Otherwise the records are
// handed over together and the look-up ends Found. Each page is read within the bounds of
// PageReader.h: one not read in time ends the look-up as Failed with
// "国家图书馆网上书目：网页太复杂，5秒内没有读完，已放弃。".

#include "exchange/sources/CataloguePages.h"
#include "exchange/sources/Fetcher.h"

namespace lookup {

class THtmlThreade : public ThreadedFetcher {
    Q_OBJECT
public:
    explicit THtmlThreade(QObject* parent = nullptr);
    THtmlThreade(catalogue::WebSettings settings, int fenleishu, QObject* parent = nullptr);

    Source source() const override { return Source::NationalLibraryWeb; }
    bool canFetch(Request::Kind kind) const override { return kind == Request::Kind::Isbn || kind == Request::Kind::Issn; }

    // The catalogue session of the searches (a frame's GT_Session); empty by default.
    void setSession(const QString& session) { session_ = session; }

    static QString notFoundText();
    static QString unavailableText();

protected:
    Job job(const Request& r) override;

private:
    catalogue::WebSettings settings_;
    int fenleishu_;
    QString session_;
};

}  // namespace lookup
