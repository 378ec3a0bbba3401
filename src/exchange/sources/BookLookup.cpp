/*
 * Runs the book entry window's searches as chains of asynchronous fetchers: each step calls fetch
 * with a continuation that reads the Outcome and then fills the host's row, hands over to the next
 * source, or calls end. Only one fetcher lives at a time; its found records collect in records_,
 * which each fetch clears. run_ is bumped by begin, end and cancel, so download callbacks of a
 * finished or replaced search are dropped, and running_ makes a second end or cancel do nothing.
 * progressOpen_ tracks the progress window so it is closed at most once.
 */
#include "exchange/sources/BookLookup.h"

#include "exchange/sources/BookApi.h"
#include "exchange/sources/Covers.h"
#include "exchange/rules/IsbnText.h"
#include "exchange/rules/RowFill.h"
#include "exchange/sources/ServiceFetcher.h"
#include "exchange/sources/Z3950.h"
#include "exchange/storage/LookupStore.h"
#include "core/DataSet.h"
#include "shell/Messages.h"
#include "core/rules/TextRoutines.h"

namespace lookup {

namespace {

using S = Outcome::Status;

const QString kDone = QStringLiteral("搜索完成......");
const QString kSearchingCover = QStringLiteral("系统正在搜索封面图片,请稍后......");

// The message of this file, shorter than the one BookApiFetcher reports for its own 404.
QString notFoundText() { return QStringLiteral("未找到匹配记录！"); }

// What a look-up of the service that gave nothing tells: nothing found, the service's own text
// of the failure (a reply past the cap), or that the connection failed.
QString serviceMissText(const Outcome& o) {
    if (o.status == Outcome::Status::NotFound) return notFoundText();
    // An empty message falls back to the service's generic connection-failure text.
    return o.message.isEmpty() ? ServiceFetcher::connectionFailedText() : o.message;
}

}  // namespace

bool LookupHost::ask(const QString& text) { return msg::ask(text); }
void LookupHost::warn(const QString& text) { msg::warn(text); }
void LookupHost::plain(const QString& text) { msg::plain(text); }
void LookupHost::error(const QString& text) { msg::error(text); }
// Status texts are ignored unless a host overrides this.
void LookupHost::status(const QString& text) { (void)text; }

BookLookup::BookLookup(LookupHost& host, FetchManager& sources, QObject* parent)
    : QObject(parent), host_(host), sources_(sources) {}

BookLookup::~BookLookup() {
    // Disconnected first so the fetcher's later signals cannot reach this destroyed object;
    // progress is closed only if a search was still running with its window open.
    if (fetcher_) fetcher_->disconnect(this);
    if (running_ && progressOpen_) host_.progressClose();
}

// ---- The run of one search -------------------------------------------------------------

void BookLookup::begin() {
    // A new search cancels the running one, so the host gets no finished call for it.
    if (running_) cancel();
    running_ = true;
    // The new number invalidates download callbacks still pending from the previous search.
    ++run_;
}

void BookLookup::end(Ending e) {
    // A second end is ignored, which keeps it to one finished call per search.
    if (!running_) return;
    // The fetcher is stopped and progress closed before the host is told, so finished sees a quiet
    // state.
    retire();
    closeProgress(false);
    running_ = false;
    ++run_;
    host_.finished(e);
    emit done();
}

// Same teardown as end, without telling the host.
void BookLookup::cancel() {
    if (!running_) return;
    retire();
    closeProgress(false);
    running_ = false;
    ++run_;
    emit done();
}

void BookLookup::fetch(Source s, const Request& r, std::function<void(const Outcome&)> then) {
    // Only one fetcher at a time, and records_ holds only the new fetcher's results.
    retire();
    records_.clear();
    std::unique_ptr<Fetcher> f = sources_.make(s);
    if (!f) {
        // With no fetcher for the source the continuation runs synchronously, inside this call.
        then({S::Unavailable, QString()});
        return;
    }
    // Ownership moves to this object as Qt parent; retire frees it with deleteLater.
    Fetcher* fp = f.release();
    fp->setParent(this);
    fetcher_ = fp;
    connect(fp, &Fetcher::found, this, [this](const Records& found) { records_ += found; });
    connect(fp, &Fetcher::status, this, [this](const QString& text) { host_.status(text); });
    connect(fp, &Fetcher::done, this, [then = std::move(then)](const Outcome& o) { then(o); });
    fp->start(r);
}

void BookLookup::retire() {
    if (!fetcher_) return;
    Fetcher* f = fetcher_;
    // Cleared and disconnected before cancel, so any signal the cancel causes reaches no
    // continuation.
    fetcher_.clear();
    f->disconnect(this);
    f->cancel();
    f->deleteLater();
}

void BookLookup::openProgress(const QString& text, ProgressStyle style) {
    closeProgress(false);
    host_.progressOpen(text, style);
    progressOpen_ = true;
    // The bar starts at 10; closeProgress(true) takes it to 100.
    if (style == ProgressStyle::Bar) host_.progressStep(10, QString());
}

void BookLookup::closeProgress(bool complete) {
    if (!progressOpen_) return;
    if (complete) host_.progressStep(100, kDone);
    progressOpen_ = false;
    host_.progressClose();
}

int BookLookup::choose() {
    if (records_.isEmpty()) return -1;
    if (records_.size() == 1) return 0;
    const int chosen = host_.chooseRecord(records_);
    // An index outside the list counts as no choice: 5 with 3 records gives -1.
    return chosen >= 0 && chosen < records_.size() ? chosen : -1;
}

std::optional<Record> BookLookup::fillChosen(Ending none) {
    const int chosen = choose();
    if (chosen < 0) {
        end(none);
        return std::nullopt;
    }
    // Copied because a later fetch clears records_.
    const Record r = records_[chosen];
    // A failed row write ends as Kept whatever `none` is.
    if (!fill(r)) {
        end(Ending::Kept);
        return std::nullopt;
    }
    return r;
}

bool BookLookup::fill(const Record& r) {
    // Database errors are shown to the user and turned into false, not thrown on.
    try {
        fillRow(host_.row(), r);
        return true;
    } catch (const DbError& e) {
        host_.error(e.message());
        return false;
    }
}

void BookLookup::download(const QString& address, const QString& file, std::function<void(bool)> then) {
    // The search number at request time; the callback runs only if that same search is still
    // running.
    const quint64 run = run_;
    DownloadUrlToFile(address, file, this, [this, run, then = std::move(then)](bool ok) {
        if (running_ && run == run_) then(ok);
    });
}

// ---- The ISBN search -------------------------------------------------------------------

void BookLookup::searchIsbn(const QString& typed, const IsbnOptions& options) {
    begin();
    options_ = options;
    // The typed text becomes the ISBN box value when the caller gave none; the Z39.50 fallback
    // asks the API for it.
    if (options_.isbnBox.isEmpty()) options_.isbnBox = typed;
    const QString isbn = typed.trimmed();
    // Counted after trimming: "978711" (6) is refused, a 10- or 13-character ISBN passes.
    if (isbn.size() < 10) {
        host_.warn(QStringLiteral("请输入13位ISBN号，不需要横线！"));
        end(Ending::IsbnRefused);
        return;
    }
    // Set before the local checks; cover files and loadCover go by this ISBN.
    setCurrentIsbn(isbn);
    try {
        if (copyDuplicate(isbn)) return;
        bool stop = false;
        // stop separates a cancelled picker, which has already ended the search, from having no
        // pre-catalogued record.
        if (options.precatalogue && (copyPrecatalogued(typed, isbn, &stop) || stop)) return;
    } catch (const DbError& e) {
        host_.error(e.message());
        end(Ending::Untouched);
        return;
    }
    switch (options.source) {
    case IsbnSource::Main: mainService(isbn); break;
    case IsbnSource::Backup: nationalLibrary(isbn); break;
    case IsbnSource::English: englishBooks(isbn); break;
    case IsbnSource::Z3950: z3950(Request::Kind::Isbn, isbn); break;
    }
}

// True when the search ended here (copied, or the picker cancelled).
bool BookLookup::copyDuplicate(const QString& isbn) {
    DataSet same(host_.row().connection());
    lookupstore::openSameIsbnTitles(same, isbn);
    // No matching book, or a No answer, moves on to the next step.
    if (same.isEmpty() || !host_.ask(QStringLiteral("检测到系统中已经存在相同的ISBN,是否调出相应信息？"))) return false;
    // The picker is shown only for several matches; a single one is copied directly.
    if (same.recordCount() > 1 && !host_.chooseBook(same, false)) {
        end(Ending::Untouched);
        return true;
    }
    copyColumns(host_.row(), same, sameIsbnColumns());
    end(Ending::Filled);
    return true;
}

bool BookLookup::copyPrecatalogued(const QString& typed, const QString& isbn, bool* stop) {
    DataSet pre(host_.row().connection());
    lookupstore::openPrecatalogued(pre, isbn);
    if (pre.isEmpty()) return false;
    if (pre.recordCount() > 1 && !host_.chooseBook(pre, true)) {
        *stop = true;
        end(Ending::Untouched);
        return false;
    }
    DataSet& row = host_.row();
    // The ISBN column gets the text as typed, not trimmed.
    row.setValue(QStringLiteral("标准ISBN"), typed);
    copyColumns(row, pre, precatalogueColumns());
    // Runs after the copy, since the call number follows the copied class.
    setCallNumber(row);
    end(Ending::Filled);
    return true;
}

void BookLookup::mainService(const QString& typedIsbn) {
    // The service gets the converted ISBN; the typed one is kept for the national library
    // fallback.
    const QString isbn = ean13IfHyphenated(typedIsbn);
    openProgress(QStringLiteral("系统正在连接到服务器1搜索，请稍后......"));
    fetch(Source::BookService, {Request::Kind::Isbn, isbn}, [this, typedIsbn, isbn](const Outcome& o) {
        closeProgress(o.isFound());
        // Any result other than Found hands over to the national library.
        if (!o.isFound()) {
            nationalLibrary(typedIsbn);
            return;
        }
        const std::optional<Record> r = fillChosen(Ending::Kept);
        if (!r) return;
        // The price is applied only to a record that came alone, not one picked from a list.
        if (options_.covers) priceAndCover(isbn, !r->listed);
        else end(Ending::Filled);
    });
}

void BookLookup::priceAndCover(const QString& isbn, bool alone) {
    // A second request to the same service; fetch clears records_, so first() below is this
    // request's record.
    fetch(Source::BookService, {Request::Kind::PriceCover, isbn}, [this, alone](const Outcome& o) {
        // Nothing found keeps the already filled row as Filled; another failure is reported and
        // ends Untouched.
        if (o.status == S::NotFound) {
            end(Ending::Filled);
            return;
        }
        if (!o.isFound()) {
            host_.error(o.message);
            end(Ending::Untouched);
            return;
        }
        const Record r = records_.first();
        if (alone) {
            try {
                applyPrice(host_.row(), r.price);
            } catch (const DbError&) {
                // The price stays as the record gave it.
            }
        }
        // The download result is ignored; loadCover clears the picture when no file was written.
        download(r.coverUrl, coverFile(currentIsbn()), [this](bool) {
            host_.loadCover();
            end(Ending::Filled);
        });
    });
}

void BookLookup::nationalLibrary(const QString& isbn) {
    openProgress(QStringLiteral("系统正在连接到备用服务器搜索，请稍后......"));
    fetch(Source::NationalLibrary, {Request::Kind::Isbn, isbn}, [this, isbn](const Outcome& o) {
        closeProgress(o.isFound());
        switch (o.status) {
        case S::NotFound:
        // Only these two hand over; a time-out warns and then ends like a failure, as Kept.
        case S::Unavailable: englishBooks(isbn); return;
        case S::TimedOut: host_.warn(o.message); [[fallthrough]];
        case S::Failed:
        case S::Cancelled: end(Ending::Kept); return;
        case S::Found: break;
        }
        // fillChosen has already ended the search on every path where it returns nothing.
        if (fillChosen(Ending::Kept)) end(Ending::Filled);
    });
}

void BookLookup::englishBooks(const QString& typedIsbn) {
    openProgress(QStringLiteral("系统正在连接到英文服务器搜索，请稍后......"));
    fetch(Source::EnglishBooks, {Request::Kind::Isbn, ean13IfHyphenated(typedIsbn)}, [this](const Outcome& o) {
        if (!o.isFound()) {
            closeProgress(false);
            host_.warn(serviceMissText(o));
            end(Ending::Kept);
            return;
        }
        // Several records of this source fill nothing.
        if (records_.size() != 1 || records_.first().listed) {
            end(Ending::Filled);
            return;
        }
        const Record r = records_.first();
        if (!fill(r)) {
            end(Ending::Kept);
            return;
        }
        if (!options_.covers) {
            // Completing first shows the bar at 100 before end closes the window.
            closeProgress(true);
            end(Ending::Filled);
            return;
        }
        download(r.coverUrl, coverFile(currentIsbn()), [this](bool) {
            host_.loadCover();
            closeProgress(true);
            end(Ending::Filled);
        });
    });
}

// ---- The title search ----------------------------------------------------------------

void BookLookup::searchTitle(const QString& typed) { searchTitle(typed, IsbnOptions()); }

void BookLookup::searchTitle(const QString& typed, const IsbnOptions& options) {
    begin();
    options_ = options;
    const QString title = typed.trimmed();
    // Empty and short titles are refused with different warnings; the header counts the length in
    // bytes.
    if (title.isEmpty() || gbkLength(title) < 4) {
        host_.warn(title.isEmpty() ? QStringLiteral("请输入书名！") : QStringLiteral("书名太短！"));
        end(Ending::TitleRefused);
        return;
    }
    if (options.source == IsbnSource::Z3950) {
        z3950(Request::Kind::Title, title);
        return;
    }
    openProgress(QStringLiteral("系统正在按书名搜索......"));
    fetch(Source::BookService, {Request::Kind::Title, typed}, [this](const Outcome& o) {
        closeProgress(o.isFound());
        if (!o.isFound()) {
            host_.warn(serviceMissText(o));
            end(Ending::Untouched);
            return;
        }
        const int chosen = choose();
        // Whether the row was written or not, the title search ends Untouched.
        if (chosen >= 0) fill(records_[chosen]);
        end(Ending::Untouched);
    });
}

// ---- The outside API -------------------------------------------------------------------

// ---- Z39.50 ------------------------------------------------------------------------

void BookLookup::z3950(Request::Kind kind, const QString& text) {
    openProgress(kind == Request::Kind::Isbn ? QStringLiteral("系统正在连接到服务器2搜索，请稍后......")
                                             : QStringLiteral("系统正在按书名搜索，请稍后......"));
    fetch(Source::Z3950, {kind, text}, [this, kind](const Outcome& o) {
        // A cancelled Z39.50 search ends quietly, with no status text and no fallback.
        if (o.status == S::Cancelled) {
            end(Ending::Untouched);
            return;
        }
        // Closed as complete even when the search falls back.
        closeProgress(true);
        if (fallsBack(o)) {
            // A failure stays on the status line; a search that was answered without a record
            // is over, and the line waits for the next one.
            const bool failed = o.status == S::TimedOut || o.status == S::Failed;
            host_.status(failed ? o.message : z3950Waiting());
            // The API is asked for the ISBN box text, not the searched text; an empty box leads
            // bookInfo to warn and end.
            bookInfo(options_.isbnBox.trimmed());
            return;
        }
        host_.status(z3950Waiting());
        const std::optional<Record> chosen = fillChosen(Ending::Untouched);
        if (!chosen) return;
        const Record& r = *chosen;
        // The cover is the record's: a title search names it after the record's ISBN, and
        // without one there is no cover to look for.
        if (kind == Request::Kind::Title) {
            // A title search has no ISBN of its own, so the cover search needs the record's ISBN.
            const QString isbn = r.value(QStringLiteral("标准ISBN")).trimmed();
            if (!isFileIsbn(isbn)) {
                end(Ending::Filled);
                return;
            }
            setCurrentIsbn(isbn);
        }
        // ss 1 uses the cover site, ss 0 the API's picture; any other value skips the cover.
        if (!options_.covers || (options_.ss != 0 && options_.ss != 1)) end(Ending::Filled);
        else if (options_.ss == 1) coverSite(Ending::Filled);
        else apiPicture(Ending::Filled);
    });
}

// ---- The outside API -------------------------------------------------------------------

void BookLookup::searchBookInfo(const QString& typed) {
    begin();
    // CurrentIsbn is not changed here, so the cover is saved under the one already set.
    bookInfo(typed.trimmed());
}

void BookLookup::bookInfo(const QString& isbn) {
    // Without an ISBN (a title search) or without the API there is nobody left to ask.
    if (isbn.isEmpty()) {
        host_.warn(notFoundText());
        end(Ending::Untouched);
        return;
    }
    fetch(Source::BookApi, {Request::Kind::Isbn, isbn}, [this](const Outcome& o) {
        if (!o.isFound()) {
            if (o.status == S::NotFound) host_.warn(BookApiFetcher::notFoundText());
            else if (o.status == S::Unavailable) host_.warn(notFoundText());
            else host_.plain(o.message);
            end(Ending::Untouched);
            return;
        }
        const Record r = records_.first();
        // The download result is ignored, and the search ends Filled after the row write whatever
        // fill returns.
        download(r.coverUrl, coverFile(currentIsbn()), [this, r](bool) {
            host_.loadCover();
            fill(r);
            end(Ending::Filled);
        });
    });
}

// ---- The cover search ------------------------------------------------------------------

void BookLookup::searchCover(const QString& typed, int ss) {
    begin();
    if (!typed.trimmed().isEmpty()) setCurrentIsbn(typed);
    // No ISBN to search, or an ss other than 0 or 1, ends at once Untouched.
    if (currentIsbn().isEmpty() || (ss != 0 && ss != 1)) {
        end(Ending::Untouched);
        return;
    }
    if (ss == 1) coverSite(Ending::Untouched);
    else apiPicture(Ending::Untouched);
}

void BookLookup::coverSite(Ending e) {
    openProgress(kSearchingCover, ProgressStyle::Cover);
    const QString isbn = currentIsbn();
    // The ISBN is captured so both cover files keep this name for the whole chain.
    fetch(Source::CoverSite, {Request::Kind::Picture, isbn}, [this, isbn, e](const Outcome& o) {
        if (!o.isFound()) {
            end(e);
            return;
        }
        const QString address = records_.first().coverUrl;
        download(address, coverFile(isbn), [this, isbn, address, e](bool ok) {
            // The second picture is fetched whatever the first download did; the cover is shown
            // only if the first one worked.
            download(secondPictureAddress(address), secondCoverFile(isbn), [this, ok, e](bool) {
                if (ok) host_.loadCover();
                end(e);
            });
        });
    });
}

void BookLookup::apiPicture(Ending e) {
    openProgress(kSearchingCover, ProgressStyle::Cover);
    fetch(Source::BookApi, {Request::Kind::Picture, currentIsbn()}, [this, e](const Outcome& o) {
        if (!o.isFound()) {
            // A miss clears the shown cover; only a time-out is warned about, after the progress
            // window is closed.
            host_.clearCover();
            if (o.status == S::TimedOut) {
                closeProgress(false);
                host_.warn(o.message);
            }
            end(e);
            return;
        }
        // The download result is ignored; loadCover shows whatever file exists.
        download(records_.first().coverUrl, coverFile(currentIsbn()), [this, e](bool) {
            host_.loadCover();
            end(e);
        });
    });
}

}  // namespace lookup
