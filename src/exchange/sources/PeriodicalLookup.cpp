/*
 * Runs the periodical entry window's searches, one at a time, and reports each step to a
 * PeriodicalHost. search() checks the boxes and picks the source and request. fetch() opens the
 * progress window, asks the FetchManager for a Fetcher, collects its found records and waits for
 * done. done() closes the progress window, picks a record, fills the row and calls finished().
 * fetcher_ is set only while a fetch runs, and progressOpen_ makes sure the progress window is
 * closed once.
 */
#include "exchange/sources/PeriodicalLookup.h"

#include "exchange/sources/PageFetch.h"
#include "exchange/rules/PeriodicalRules.h"
#include "exchange/rules/RowFill.h"
#include "exchange/sources/ServiceFetcher.h"
#include "core/DataSet.h"
#include "shell/Messages.h"

namespace lookup {

namespace {

using S = Outcome::Status;

}  // namespace

void PeriodicalHost::info(const QString& text) { msg::info(text); }
void PeriodicalHost::warn(const QString& text) { msg::warn(text); }
void PeriodicalHost::error(const QString& text) { msg::error(text); }

PeriodicalLookup::PeriodicalLookup(PeriodicalHost& host, FetchManager& sources, QObject* parent)
    : QObject(parent), host_(host), sources_(sources) {}

PeriodicalLookup::~PeriodicalLookup() {
    if (fetcher_) {
        // Disconnecting first keeps the fetcher's signals from reaching this object while it is
        // being destroyed.
        fetcher_->disconnect(this);
        delete fetcher_;
    }
    if (progressOpen_) host_.progressClose();
}

bool PeriodicalLookup::search(const QString& issnBox, const QString& titleBox, const Options& options) {
    // Refused searches still return true, because they have been handled and reported; false means
    // only that a fetch is already running.
    if (fetcher_) return false;
    if (!options.byIssn) {
        const CheckedText title = checkPeriodicalTitle(titleBox);
        if (!title.ok()) {
            host_.warn(title.refusal);
            host_.finished(PeriodicalEnding::TitleRefused);
            return true;
        }
        fetch(Source::BookService, {Request::Kind::PeriodicalTitle, title.text},
              QStringLiteral("系统正在连接到服务器1搜索，请稍后......"), PeriodicalEnding::TitleFilled);
        return true;
    }
    const CheckedText issn = checkIssn(issnBox);
    if (!issn.ok()) {
        host_.warn(issn.refusal);
        host_.finished(PeriodicalEnding::IssnRefused);
        return true;
    }
    // The checked ISSN is written back only when it differs from the trimmed box text, so a box
    // that already holds the checked form is left alone.
    if (issn.text != issnBox.trimmed()) host_.setIssnBox(issn.text);
    if (options.mainServer)
        fetch(Source::BookService, {Request::Kind::Issn, issn.text}, QStringLiteral("系统正在连接到主服务器搜索，请稍后......"),
              PeriodicalEnding::IssnFilled);
    else
        fetch(Source::NationalLibraryWeb, {Request::Kind::Issn, issn.text},
              QStringLiteral("系统正在连接到备服务器搜索，请稍后......"), PeriodicalEnding::IssnFilled);
    return true;
}

void PeriodicalLookup::fetch(Source s, const Request& r, const QString& progressText, PeriodicalEnding filled) {
    // Clearing the records keeps a previous search's records out of this one, since the found
    // handler only appends.
    records_.clear();
    host_.progressOpen(progressText);
    progressOpen_ = true;
    host_.progressStep(10, QString());
    const bool catalogue = s == Source::NationalLibraryWeb;
    std::unique_ptr<Fetcher> made = sources_.make(s);
    // When no fetcher can be made, done() runs at once with Unavailable; because the progress
    // window is already open, that call also closes it.
    if (!made) {
        done({S::Unavailable, catalogue ? THtmlThreade::unavailableText() : ServiceFetcher::connectionFailedText()},
             catalogue, filled);
        return;
    }
    if (auto* pages = qobject_cast<THtmlThreade*>(made.get())) pages->setSession(session_);
    fetcher_ = made.release();
    fetcher_->setParent(this);
    connect(fetcher_, &Fetcher::found, this, [this](const Records& found) { records_ += found; });
    // fetcher_ is cleared before done() runs, so isRunning() is already false when the host's
    // finished() is called. deleteLater() is used because this code runs inside the fetcher's own
    // signal.
    connect(fetcher_, &Fetcher::done, this, [this, catalogue, filled](const Outcome& o) {
        Fetcher* f = fetcher_;
        fetcher_.clear();
        f->disconnect(this);
        f->deleteLater();
        done(o, catalogue, filled);
    });
    fetcher_->start(r);
}

void PeriodicalLookup::done(const Outcome& o, bool catalogue, PeriodicalEnding filled) {
    // A Found outcome with no collected records also counts as a failure.
    if (!o.isFound() || records_.isEmpty()) {
        closeProgress();
        // The national library's "nothing found" informs; every other failure warns.
        if (catalogue && o.status == S::NotFound && !o.message.isEmpty()) {
            host_.info(o.message);
        } else if (!o.message.isEmpty()) {
            host_.warn(o.message);
        } else if (!catalogue) {
            host_.warn(ServiceFetcher::connectionFailedText());
        }
        host_.finished(PeriodicalEnding::Untouched);
        return;
    }
    host_.progressStep(100, QStringLiteral("搜索完成......"));
    closeProgress();
    int chosen = 0;
    // The picker is asked only when there are two or more records; a single record is taken as
    // index 0, and the picker's -1 is refused by the bounds check.
    if (records_.size() > 1) chosen = host_.chooseRecord(records_);
    if (chosen < 0 || chosen >= records_.size()) {
        host_.finished(PeriodicalEnding::Untouched);
        return;
    }
    try {
        fillRow(host_.row(), records_[chosen]);
    } catch (const DbError& e) {
        host_.error(e.message());
        host_.finished(PeriodicalEnding::Untouched);
        return;
    }
    host_.finished(filled);
}

// Can be called any number of times; progressClose() runs only once for each progressOpen().
void PeriodicalLookup::closeProgress() {
    if (!progressOpen_) return;
    progressOpen_ = false;
    host_.progressClose();
}

}  // namespace lookup
