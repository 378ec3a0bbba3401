/*
 * ExchangeLookups handles every book entry action and routes it through the window's
 * BookEntryHost, a QObject child that is created on first use. Cover, web session and reference
 * catalogue actions go straight to the host. Search actions go to the host's BookLookup, and only
 * when no search is already running. The host implements the LookupHost calls that a search makes
 * back: messages parented on the window, the book and record pickers, the progress window, covers,
 * status and the end of the search. The host is deleted with its window, and its destructor
 * cancels the search.
 */
#include "exchange/windows/BookEntryLookups.h"

#include "catalogue/windows/DaoChuDlg.h"
#include "catalogue/windows/SelBookDlg.h"
#include "catalogue/windows/addbookDlg.h"
#include "core/App.h"
#include "core/Session.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "exchange/sources/CatalogueFrame.h"
#include "exchange/sources/Covers.h"
#include "exchange/sources/NationalLibrary.h"
#include "exchange/sources/Z3950.h"
#include "exchange/windows/LookupWindows.h"
#include "exchange/windows/daochu1Dlg.h"
#include "exchange/windows/findlhbBookDlg.h"
#include "shell/Messages.h"
#include "shell/Windows.h"

using booklookup::Action;

// ---- The handlers ------------------------------------------------------------------------

ExchangeLookups::ExchangeLookups(ClientSource nationalLibrary)
    : nationalLibrary_(nationalLibrary ? std::move(nationalLibrary) : ClientSource(nlc::sharedClient)) {}

void ExchangeLookups::shown(TfrmAddBook& window) {
    (void)window;
    // The session is opened on each showing, with the client from the source given to the
    // constructor or, by default, nlc::sharedClient.
    lookup::openNationalLibrarySession(nationalLibrary_());
}

void ExchangeLookups::closing(TfrmAddBook& window) {
    // findChild is used instead of of(), so a window that never looked anything up does not get a
    // host made only to be closed.
    if (auto* host = window.findChild<BookEntryHost*>(QString(), Qt::FindDirectChildrenOnly)) host->search().cancel();
    window.setLookupStatus(lookup::z3950Waiting());
}

// Every action is accepted; an action that neither switch names does nothing.
bool ExchangeLookups::handles(Action) const { return true; }

void ExchangeLookups::run(Action a, TfrmAddBook& window) {
    // The first action on a window creates its host.
    BookEntryHost& host = BookEntryHost::of(window);
    lookup::BookLookup& search = host.search();
    switch (a) {
    case Action::LoadCover: host.loadCover(); return;
    case Action::NextCover: host.nextCover(); return;
    case Action::BackupChosen: host.openWebSession(); return;
    case Action::ReferenceCatalogue: {
        const Connection* reference = app::session().referenceConnection();
        windows::open<TfrmFindLhbBook>({}, [&](TfrmFindLhbBook* w) { w->setConnections(reference, window.dataSet()); });
        return;
    }
    // Every case above returns; only search actions go on to the check below.
    default: break;
    }
    // The searches: one at a time; the progress window shows the one that runs.
    if (search.isRunning()) return;
    const int ss = app::settings()->Ss;
    switch (a) {
    case Action::Isbn: search.searchIsbn(window.lookupIsbn(), host.options()); break;
    case Action::Title: search.searchTitle(window.lookupTitle(), host.options()); break;
    case Action::BookInfo1:
    case Action::BookInfo2: search.searchBookInfo(window.lookupIsbn()); break;
    // Unlike FindCover, this cover search passes 0 in place of the Ss setting.
    case Action::BookInfo3: search.searchCover(QString(), 0); break;
    case Action::CoverSearch:
    case Action::CoverAgain: search.searchCover(window.lookupIsbn(), ss); break;
    case Action::FindCover: search.searchCover(QString(), ss); break;
    default: break;
    }
}

// ---- One window's host -------------------------------------------------------------------

BookEntryHost::BookEntryHost(TfrmAddBook& window) : QObject(&window), window_(window), lookup_(*this) {
    setObjectName(QStringLiteral("bookEntryLookups"));
}

BookEntryHost::~BookEntryHost() {
    // Cancelled in the body, while the progress window and the other members still exist.
    lookup_.cancel();
}

BookEntryHost& BookEntryHost::of(TfrmAddBook& window) {
    if (auto* host = window.findChild<BookEntryHost*>(QString(), Qt::FindDirectChildrenOnly)) return *host;
    // The window becomes the parent and deletes the host, and later calls find this one, so a
    // window has at most one host.
    return *new BookEntryHost(window);
}

lookup::BookLookup::IsbnOptions BookEntryHost::options() const {
    lookup::BookLookup::IsbnOptions o;
    o.source = window_.lookupSource();
    o.precatalogue = window_.lookupPrecatalogue();
    o.covers = window_.coversShown();
    o.ss = app::settings()->Ss;
    o.isbnBox = window_.lookupIsbn();
    return o;
}

void BookEntryHost::nextCover() {
    // With no covers nothing changes; otherwise the index stops at the last one, e.g. CoverCount 3
    // keeps CoverIndex at 2.
    if (window_.CoverCount < 1) return;
    window_.CoverIndex = qMin(window_.CoverIndex + 1, window_.CoverCount - 1);
    try {
        window_.showCover(lookup::loadAlternativeCover(row(), window_.CoverIndex));
    } catch (const DbError& e) {
        error(e.message());
    }
}

void BookEntryHost::openWebSession() {
    // Nothing happens while the web catalogue's base address is not valid.
    if (!catalogue::webSettings().base.isValid()) return;
    // The frame is made once as a child of the host and reused; its refusals are shown as warnings
    // on the window.
    if (!frame_) {
        frame_ = new lookup::TFrame_GT(this);
        connect(frame_, &lookup::TFrame_GT::OnRefused, this, [this](const QString& text) { warn(text); });
    }
    frame_->GetSession();
}

DataSet& BookEntryHost::row() { return *window_.dataSet(); }

bool BookEntryHost::ask(const QString& text) { return msg::ask(text, &window_); }
void BookEntryHost::warn(const QString& text) { msg::warn(text, &window_); }
void BookEntryHost::plain(const QString& text) { msg::plain(text, &window_); }
void BookEntryHost::error(const QString& text) { msg::error(text, &window_); }

bool BookEntryHost::chooseBook(DataSet& candidates, bool underIsbnBox) {
    auto* picker = windows::instance<TfrmSelBook>();
    // The candidates are handed over before opening, and the answer is read from Ok once open
    // returns.
    picker->setDataSource(&candidates);
    windows::open<TfrmSelBook>({}, [this, underIsbnBox](TfrmSelBook* p) {
        if (underIsbnBox) p->move(window_.underIsbnBox());
    });
    return picker->Ok;
}

int BookEntryHost::chooseRecord(const lookup::Records& records) { return lookupwindows::chooseRecord(records); }

void BookEntryHost::progressOpen(const QString& text, lookup::ProgressStyle style) {
    // A cover search gets its own progress window type; closing first keeps only one progress
    // window at a time.
    if (style == lookup::ProgressStyle::Cover) {
        progress_.close();  // the old window goes before the new one starts
        auto* p = new TfrmDaochu1;
        progress_.open(p);
        p->start();
    } else {
        progress_.open(text);
    }
}

void BookEntryHost::progressStep(int percent, const QString& text) { progress_.step(percent, text); }
void BookEntryHost::progressClose() { progress_.close(); }

void BookEntryHost::loadCover() {
    try {
        // Database errors are shown on the window rather than passed to the search.
        window_.showCover(lookup::loadCover(row()));
    } catch (const DbError& e) {
        error(e.message());
    }
}

void BookEntryHost::clearCover() { window_.showCover({}); }
void BookEntryHost::status(const QString& text) { window_.setLookupStatus(text); }
void BookEntryHost::finished(lookup::Ending e) { window_.lookupEnded(e); }
