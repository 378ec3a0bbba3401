#pragma once
// Searching a Z39.50 server (the settings [z3950]) through YAZ's ZOOM C API on a worker thread.
//
// A search connects, sets the options in this order
//   databaseName = database, preferredRecordSyntax = USmarc, elementSetName = F,
//   then user (only when set) and after it the password (only when the user and the password
//   are both set),
// sends a Bib-1 prefix query, and fetches at most the request's maximum of the hits as USMARC
// records (ISO 2709, GBK), which are parsed into result rows (ResultRow.h) and then into the
// book record (class number whole) or, for an ISSN search, the periodical record.
//
// The status texts are those of the status line Label43 of the entry windows:
//   "正在搜索: :正在连接..."   before connecting
//   "正在搜索: 连接失败"       no connection, a refused search, an unknown database
//   "正在搜索: 连接成功"       the search was answered
//   "正在搜索:3 / 25"          before each record handed over (its number and the hits)
// A search that finds nothing, fails or times out ends without records: the window then hands
// over to the outside book-information API (fallsBack). The password is never part of a text.
//
// The worker waits on the connection's socket in steps of 50 ms, so a cancelled request (or a
// fetcher deleted with its window) closes the connection at once and hands nothing over.

#include <QByteArray>
#include <QString>

#include "exchange/sources/Fetcher.h"

namespace lookup {

struct Z3950Settings {
    QString host;  // empty: no server
    QString port;  // empty: the host's own or 210
    QString database;
    QString user;
    QString password;
    int timeoutMs = 30000;  // [z3950] timeout, seconds (default 30)
};

Z3950Settings z3950Settings();

// A prefix query's term: the text between double quotes, every "\" and """ escaped. Works on the
// GBK bytes, so that a "\" inside a double-byte character is escaped too.
QByteArray pqfTerm(const QByteArray& text);
// The query of a request: ISBN (use attribute 7), title (4), ISSN (8), the text trimmed, in GBK.
QByteArray z3950Query(Request::Kind kind, const QString& text);
// The most records fetched: ISBN 30, title 5, ISSN 3 (a request's own maximum first).
int z3950Maximum(const Request& r);

// The prefix of every status text, and the status line's text between searches.
QString z3950Caption();
QString z3950Waiting();

class TQueryThread : public ThreadedFetcher {
    Q_OBJECT
public:
    explicit TQueryThread(QObject* parent = nullptr);
    TQueryThread(Z3950Settings settings, QObject* parent = nullptr);

    Source source() const override { return Source::Z3950; }
    bool canFetch(Request::Kind kind) const override;

    static QString failedText();
    static QString unavailableText();

protected:
    Job job(const Request& r) override;
    QString timeoutMessage() const override;
    QString failureMessage() const override { return failedText(); }

private:
    Z3950Settings settings_;
};

// True when a finished search leaves the window to try the outside book-information API: no
// record came, and the search was not cancelled.
bool fallsBack(const Outcome& o);

// One entry window's Z39.50 searches: a second search while one runs is refused. The records of
// the search are collected; finished() comes once per search that was started, after the last
// status text.
class Z3950Search : public QObject {
    Q_OBJECT
public:
    explicit Z3950Search(FetchManager& sources = manager(), QObject* parent = nullptr);
    ~Z3950Search() override;

    // Starts a search of `kind` (ISBN, title, ISSN) for the text as typed; false, and nothing
    // started, while a search runs.
    bool start(Request::Kind kind, const QString& typed);
    bool isRunning() const { return fetcher_ != nullptr; }
    // Stops the running search; finished() follows with Cancelled.
    void cancel();
    // The records of the last search.
    const Records& records() const { return records_; }

signals:
    void status(const QString& text);
    void finished(const lookup::Outcome& outcome);

private:
    FetchManager& sources_;
    Fetcher* fetcher_ = nullptr;
    Records records_;
};

}  // namespace lookup
