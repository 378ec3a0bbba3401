#pragma once
// The national library's web catalogue frame: given numbers (ISBNs or ISSNs) it opens a
// catalogue session, searches each number, gathers the addresses of the records found, loads
// each record in the MARC display and reports every record as an ISO 2709 record (GBK).
// It has no screen of its own; an entry window holds one per window, and all its state is its
// own.
//
//   GetSession     loads the session page; its token becomes GT_Session (OnGetSession), then the
//                  search starts when numbers are set
//   search phase   one search page per number: a record, a "no match" page (the number goes to
//                  NotFoundIsbns, OnNotFound), a list of hits, a record of a set, or a single
//                  record in the default display (whose MARC display is loaded next)
//   record phase   each gathered address in turn; each record page gives OnDownSuccess
//   end            OnDownComplete; the numbers and addresses are cleared
//
// A page that was read is not fetched again: a record page that holds no record is passed over,
// and a search page that is none of the pages above is refused ("检索 " number " 的结果网页
// 无法识别，已放弃。"), its number counted as not found. A page over its cap (PageClient.h) is
// not fetched again either: it would come as large again. A page that failed otherwise (no
// connection, an error answer, a redirect to another site) is requested again at once, and so
// is one still coming when the watchdog fires (by default 21 s after it was asked for), at most
// three times in all; after the last try its number counts as not found, or its record's
// address is passed over. Once a page has come, the watchdog waits no more: its reading has
// bounds of its own. Only pages of the catalogue's own site are loaded.
//
// Pages are decoded and read (parsed) off the frame's thread, within the bounds of PageReader.h;
// the frame's thread gets what a page says, never its text. A page that cannot be read (its
// markup is too complex, or it is not read within a few seconds), one over its cap and a search
// page that is not recognised are refused with OnRefused ("国家图书馆网上书目：" and why) and not
// asked again: its number counts as not found, its record is passed over, a session page gives
// no session.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "exchange/sources/CataloguePages.h"
#include "exchange/sources/PageReader.h"

namespace catalogue {
struct Page;
class PageRequest;
}  // namespace catalogue

namespace lookup {

struct FramePage;

class TFrame_GT : public QObject {
    Q_OBJECT
public:
    enum class TWxlx { CnBook, CnMag, UsBook, UsMag, Auto };

    explicit TFrame_GT(QObject* parent = nullptr);
    explicit TFrame_GT(catalogue::WebSettings settings, QObject* parent = nullptr);
    ~TFrame_GT() override;

    const QStringList& Isbns() const { return isbns_; }
    // Starts over at the first number.
    void setIsbns(const QStringList& numbers);
    TWxlx Wxlx() const { return wxlx_; }
    // CnBook searches by ISBN ("ISB"), CnMag by ISSN ("ISS"); the others keep the search code.
    void setWxlx(TWxlx w);
    const QString& FindCode() const { return findCode_; }
    // The numbers without a hit, trimmed and in upper case.
    const QStringList& NotFoundIsbns() const { return notFound_; }
    const QString& GT_Session() const { return session_; }
    void setGT_Session(const QString& session) { session_ = session; }

    void GetSession();
    // The watchdog: a page still coming after `ms` is requested again; a page is requested again
    // at most `repeats` times.
    void setWatchdog(int ms, int repeats);
    // The time a page may take to be read (html::kReadLimitMs unless a test sets another).
    void setReadLimit(int ms) { reader_.setLimit(ms); }
    // True from GetSession until OnDownComplete (or until a search that cannot start).
    bool isBusy() const { return phase_ != Phase::Idle; }

signals:
    void OnGetSession();
    void OnDownSuccess(const QByteArray& record);
    void OnNotFound(const QString& number);
    void OnDownComplete();
    // A page was refused; the text says why, in Chinese.
    void OnRefused(const QString& text);

private:
    enum class Phase { Idle, Session, Search, Records };

    void load(const QUrl& url);
    void loaded(const catalogue::Page& page);
    // Reads a page off the frame's thread; `then` gets what it says, on this thread.
    void read(std::function<FramePage()> reading, std::function<void(const FramePage&)> then);
    // Tells a page's refusal (when it has one) and hands it to `then`.
    void told(const FramePage& page, const std::function<void(const FramePage&)>& then);
    void sessionRead(const FramePage& page);
    void searchRead(const FramePage& page);
    void recordRead(const FramePage& page);
    void StartSearch();
    void loadSearch();
    void NextNumber();
    void notFound();
    void StartRecordPages();
    void nextRecord();
    void complete();
    void watchdogFired();

    catalogue::WebSettings settings_;
    QPointer<catalogue::PageRequest> request_;
    html::PageReader reader_;
    QTimer watchdog_;
    int maxRepeats_ = 3;
    int repeats_ = 0;

    Phase phase_ = Phase::Idle;
    QStringList isbns_;
    TWxlx wxlx_ = TWxlx::CnBook;
    QString findCode_ = QStringLiteral("ISB");
    QStringList notFound_;
    QString session_;
    QStringList recordUrls_;
    int currentIndex_ = 0;
};

}  // namespace lookup
