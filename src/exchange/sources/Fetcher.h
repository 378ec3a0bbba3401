#pragma once
// The outside sources of the entry windows as asynchronous fetchers. A fetcher takes one
// request at a time and answers with signals on the thread it lives on (the window's):
//
//   status(text)    a progress text ("正在搜索:3 / 25"), any number of times
//   found(records)  records found, one or more times
//   done(outcome)   exactly once per request, last, on every path: found, nothing found,
//                   failure, time-out or cancel
//
// start() never answers inside the call. A request runs at most `timeout` ms; then the
// fetcher stops its transfers and says done with TimedOut and the source's time-out text,
// so a page or server that never answers still ends the look-up. Texts of outcomes are
// Chinese, ready for the librarian, and never hold an access key or a request address.
//
// A window drives a look-up like this:
//
//   auto f = lookup::manager().make(lookup::Source::BookService);
//   connect(f.get(), &lookup::Fetcher::found, this, [..](const lookup::Records& r) { .. });
//   connect(f.get(), &lookup::Fetcher::done, this, [..](const lookup::Outcome& o) { .. });
//   f->start({lookup::Request::Kind::Isbn, isbn});
//
// (BookLookup.h does exactly that for the book entry window's chains.)
//
// A source that blocks (a client library, the Z39.50 connection, page fetches in a row)
// derives from ThreadedFetcher and returns its work as a job: job() is called on the
// fetcher's thread and returns a function that runs on a worker thread of its own. The job
// holds copies of what it needs (settings, a shared client), never the fetcher, and touches no
// widget and no object of the window's thread; it hands records and texts over through its
// WorkerContext, which queues them to the fetcher's thread. A job that is still blocked when
// the request times out or is cancelled (or the fetcher is deleted) finishes in the
// background; what it hands over afterwards is dropped.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>

#include "exchange/rules/LookupRecord.h"

namespace lookup {

// The outside sources.
enum class Source {
    BookService,         // the book-data service: books and periodicals by number or title, price and cover
    EnglishBooks,        // the book-data service's English-book source
    NationalLibrary,     // the national library's catalogue through its client library
    NationalLibraryWeb,  // the national library's web catalogue (page fetches)
    Z3950,               // a Z39.50 server
    BookApi,             // the outside book-information API
    CoverSite,           // the book site's ISBN pages with their cover pictures
};

struct Request {
    enum class Kind {
        Isbn,             // books by ISBN
        Title,            // books by title
        Issn,             // periodicals by ISSN
        PeriodicalTitle,  // periodicals by title
        PriceCover,       // price and cover address of an ISBN
        Picture,          // cover address of an ISBN
    };
    Kind kind = Kind::Isbn;
    QString text;        // the number or title, as the source is to get it
    int maxRecords = 0;  // the most records wanted; 0: the source's own limit
};

struct Outcome {
    enum class Status {
        Found,        // records were delivered
        NotFound,     // the source holds nothing for the request
        Unavailable,  // the source is not there in this installation (no address, no library)
        Failed,       // transport or source failure
        TimedOut,     // no answer within the time-out
        Cancelled,    // cancel() was called
    };
    Status status = Status::Found;
    QString message;  // what the librarian may be told; empty for Found and Cancelled
    int records = 0;  // records delivered by found()
    bool isFound() const { return status == Status::Found; }
};

class Fetcher : public QObject {
    Q_OBJECT
public:
    explicit Fetcher(QObject* parent = nullptr);
    ~Fetcher() override;

    virtual Source source() const = 0;
    virtual bool canFetch(Request::Kind kind) const = 0;

    // Starts a request; a request still running is cancelled first. A kind the source does not
    // fetch ends with Failed.
    void start(const Request& r);
    // Ends the running request with Cancelled; nothing when none runs.
    void cancel();
    bool isRunning() const { return running_; }

    // Milliseconds a request may take (the source's setting when it is made).
    void setTimeout(int ms) { timeoutMs_ = ms; }
    int timeout() const { return timeoutMs_; }

signals:
    void status(const QString& text);
    void found(const lookup::Records& records);
    void done(const lookup::Outcome& outcome);

protected:
    // The source's work for the request; it ends with finish() (now or later).
    virtual void begin(const Request& r) = 0;
    // Stops what begin() set going (after a time-out or cancel); the fetcher has already ended
    // the request, so what the transfers report afterwards is to be ignored (isRunning()).
    virtual void halt() {}
    // The text of a time-out.
    virtual QString timeoutMessage() const;

    // Hands records over while running; ignored after the end.
    void deliver(const Records& records);
    void report(const QString& text);
    // Ends the request (once; later calls are ignored). Found with no record delivered
    // becomes NotFound.
    void finish(Outcome o);
    // A number that changes with every request: a callback of an earlier request compares it.
    quint64 requestNumber() const { return requestNumber_; }

private:
    void end(Outcome o, bool stop);

    QTimer timer_;
    int timeoutMs_ = 30000;
    bool running_ = false;
    int delivered_ = 0;
    quint64 requestNumber_ = 0;
};

// What the worker of a ThreadedFetcher may do. Every call may come from the worker thread.
class WorkerContext {
public:
    virtual ~WorkerContext() = default;
    // True once the request has ended (time-out, cancel, the fetcher gone): stop soon.
    virtual bool cancelled() const = 0;
    virtual void status(const QString& text) = 0;
    virtual void found(const Records& records) = 0;
};

class ThreadedFetcher : public Fetcher {
    Q_OBJECT
public:
    using Fetcher::Fetcher;
    ~ThreadedFetcher() override;

    using Job = std::function<Outcome(WorkerContext& context)>;

protected:
    // The work of a request, made on the fetcher's thread and run on a worker thread; its
    // outcome ends the request unless it has ended already. An exception out of the job counts
    // as Failed with failureMessage().
    virtual Job job(const Request& r) = 0;
    // The text of a failure that escaped the job.
    virtual QString failureMessage() const;

private:
    void begin(const Request& r) final;
    void halt() final;

    struct Run;
    std::shared_ptr<Run> run_;
};

// The sources of the run: a factory per source. The program's manager knows the built-in
// sources; tests (and later sources) put their own in place with add().
class FetchManager {
public:
    using Factory = std::function<std::unique_ptr<Fetcher>()>;

    void add(Source s, Factory f);
    bool has(Source s) const;
    // A new fetcher of the source (its timeout from its settings), or nullptr.
    std::unique_ptr<Fetcher> make(Source s) const;

private:
    std::map<Source, Factory> factories_;
};

// The run's manager, with the built-in sources in place.
FetchManager& manager();
// A fresh manager of the built-in sources for the run (tests, a new program folder).
void resetManager();

}  // namespace lookup

Q_DECLARE_METATYPE(lookup::Outcome)
