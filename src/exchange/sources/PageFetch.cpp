/*
 * Runs the web catalogue look-up as a ThreadedFetcher job. It fetches the search page, parses the
 * record addresses out of it, then fetches each record page and turns it into MARC, building a
 * book or periodical record from each. Both parsing steps go through html::readWithin, so a parse
 * that runs too long is refused and cancellation is checked during it. The settings, class-number
 * rule and session are copied into the job when it is made.
 */
#include "exchange/sources/PageFetch.h"

#include "exchange/rules/Marc.h"
#include "exchange/sources/PageClient.h"
#include "exchange/sources/PageReader.h"
#include "exchange/rules/PeriodicalRules.h"
#include "exchange/rules/ResultRow.h"
#include "core/App.h"
#include "core/Settings.h"

namespace lookup {

namespace {

using S = Outcome::Status;

constexpr int kPagesPerLookup = 20;

Record recordOf(const QByteArray& marcBytes, const QString& issn, int fenleishu) {
    TMarc marc;
    marc.setMarcBytes(marcBytes);
    const ResultRow row = resultRow(
        [&marc](const QString& tag, QChar code) { return marc.GetSubFieldValues(tag, QString(code)).value(0); }, true);
    // A null issn makes a book record with the shortened class number; otherwise a periodical
    // record is made, carrying the requested ISSN.
    return issn.isNull() ? resultFill(row, ClassRule::Shortened, fenleishu) : periodicalFromCatalogue(row, issn);
}

}  // namespace

THtmlThreade::THtmlThreade(QObject* parent)
    : THtmlThreade(catalogue::webSettings(), app::settings()->Fenleishu, parent) {}

THtmlThreade::THtmlThreade(catalogue::WebSettings settings, int fenleishu, QObject* parent)
    : ThreadedFetcher(parent), settings_(std::move(settings)), fenleishu_(fenleishu) {
    // The whole look-up may take twenty page time-outs; with 30000 ms per page, that is 600000 ms.
    setTimeout(settings_.pageTimeoutMs * kPagesPerLookup);
}

QString THtmlThreade::notFoundText() { return QStringLiteral("未找到匹配记录！请尝试连接其他服务器！"); }

QString THtmlThreade::unavailableText() { return QStringLiteral("没有设置国家图书馆网上书目的地址，无法检索！"); }

ThreadedFetcher::Job THtmlThreade::job(const Request& r) {
    // These copies mean a later setSession or change to the fetcher affects only jobs made after
    // it.
    const catalogue::WebSettings settings = settings_;
    const int fenleishu = fenleishu_;
    const QString session = session_;
    const QString request = r.text.trimmed();
    const bool periodical = r.kind == Request::Kind::Issn;
    return [settings, fenleishu, session, request, periodical](WorkerContext& context) -> Outcome {
        if (!settings.base.isValid()) return {S::Unavailable, unavailableText()};
        const auto cancelled = [&context] { return context.cancelled(); };
        // The search field is "ISS" for an ISSN request and "ISB" for an ISBN request.
        const QUrl search = catalogue::fetchSearchAddress(settings.base, session, periodical ? QStringLiteral("ISS") : QStringLiteral("ISB"), request);
        const catalogue::Page page = catalogue::fetchPage(search, settings.base, settings.pageTimeoutMs, cancelled);
        // fetchPage returns a failed page when it is cancelled, so cancellation is checked first;
        // otherwise a cancelled look-up would report NotFound.
        if (context.cancelled()) return {S::Cancelled, QString()};
        // A search page that fails is reported as NotFound with the advice to try another server,
        // not as Failed.
        if (!page.ok) return {S::NotFound, notFoundText()};
        const auto refused = [](const QString& why) { return Outcome{S::Failed, catalogue::pageRefusedText(why)}; };
        const html::Read<QStringList> addresses = html::readWithin<QStringList>(
            [page, base = settings.base, session] { return catalogue::ParsePage(page.text(), base, session); },
            cancelled);
        if (context.cancelled()) return {S::Cancelled, QString()};
        if (!addresses) return refused(addresses.refusal);
        if (addresses->isEmpty()) return {S::NotFound, notFoundText()};
        Records found;
        bool missed = false;
        for (const QString& address : *addresses) {
            const catalogue::Page record =
                catalogue::fetchPage(QUrl(address), settings.base, settings.pageTimeoutMs, cancelled);
            if (context.cancelled()) return {S::Cancelled, QString()};
            // A record page that fails stops the fetching at once; the records already built are
            // discarded by the missed check below.
            if (!record.ok) {
                missed = true;
                break;
            }
            const html::Read<QByteArray> marc =
                html::readWithin<QByteArray>([record] { return catalogue::PageToMarc(record.text()); }, cancelled);
            if (context.cancelled()) return {S::Cancelled, QString()};
            if (!marc) return refused(marc.refusal);
            // A record page that yields no MARC marks the look-up missed, but the loop goes on
            // reading the remaining pages.
            if (marc->isEmpty()) missed = true;
            else found << recordOf(*marc, periodical ? request : QString(), fenleishu);
        }
        // One missed page discards every record found, so the look-up ends as NotFound with no
        // record handed over.
        if (missed) return {S::NotFound, notFoundText()};
        context.found(found);
        return {S::Found, QString()};
    };
}

}  // namespace lookup
