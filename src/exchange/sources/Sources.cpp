/*
 * Builds the factory table of the built-in sources, one fetcher kind for each, and keeps a single
 * process-wide FetchManager filled from it. manager() hands out that instance. resetManager()
 * overwrites it with a freshly built table, which drops anything added to it since.
 */
#include "exchange/sources/BookApi.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/Fetcher.h"
#include "exchange/sources/NationalLibrary.h"
#include "exchange/sources/PageFetch.h"
#include "exchange/sources/ServiceFetcher.h"
#include "exchange/sources/Z3950.h"
#include "core/App.h"
#include "core/Settings.h"

namespace lookup {

namespace {

FetchManager builtIns() {
    FetchManager m;
    m.add(Source::BookService, [] { return std::make_unique<ServiceFetcher>(false); });
    m.add(Source::EnglishBooks, [] { return std::make_unique<ServiceFetcher>(true); });
    // The lambda reads the Fenleishu setting each time a fetcher is made, not when the table is
    // built.
    m.add(Source::NationalLibrary, [] {
        return std::make_unique<NationalLibraryFetcher>(nlc::sharedClient(), app::settings()->Fenleishu);
    });
    m.add(Source::NationalLibraryWeb, [] { return std::make_unique<THtmlThreade>(); });
    m.add(Source::BookApi, [] { return std::make_unique<BookApiFetcher>(); });
    m.add(Source::CoverSite, [] { return std::make_unique<CoverSiteFetcher>(); });
    m.add(Source::Z3950, [] { return std::make_unique<TQueryThread>(); });
    return m;
}

FetchManager& current() {
    // A function-local static, so the table is built the first time manager() or resetManager() is
    // called.
    static FetchManager m = builtIns();
    return m;
}

}  // namespace

FetchManager& manager() { return current(); }

void resetManager() { current() = builtIns(); }

}  // namespace lookup
