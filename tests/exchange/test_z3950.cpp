/*
 * Tests the Z39.50 look-up. They check how query texts are built, and how searches run against a
 * yaz-ztest server and against a local server that never answers. They also check that a window's
 * search allows one run at a time and can be cancelled or dropped. Run gathers what a Fetcher
 * signals, and at() gives settings for a port on this machine. TQueryThread is driven directly, or
 * through Z3950Search, which gets a fresh TQueryThread from a FetchManager factory for each
 * search.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "exchange/sources/Z3950.h"
#include "support/TickGaps.h"
#include "support/ZTestServer.h"

using lookup::Outcome;
using lookup::Request;
using K = lookup::Request::Kind;
using S = lookup::Outcome::Status;

namespace {

// A server that takes connections and never answers; it notices when a client goes away.
class SilentServer {
public:
    QTcpServer server;
    QList<QTcpSocket*> sockets;
    int closed = 0;
    SilentServer() {
        // Port 0 lets the system pick a free port; tests read it back through serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // Takes every queued connection in one pass, since one newConnection signal can stand
            // for several.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                sockets << s;
                // Counts hang-ups, so a test can wait until the worker has closed its connection.
                QObject::connect(s, &QTcpSocket::disconnected, [this] { ++closed; });
            }
        });
    }
};

// What one search said.
struct Run {
    QStringList statuses;
    lookup::Records records;
    QList<Outcome> done;
    // The fetcher is the context of each connection, so these handlers go when it is destroyed;
    // records add up over several found signals.
    explicit Run(lookup::Fetcher& f) {
        QObject::connect(&f, &lookup::Fetcher::status, &f, [this](const QString& s) { statuses << s; });
        QObject::connect(&f, &lookup::Fetcher::found, &f, [this](const lookup::Records& r) { records += r; });
        QObject::connect(&f, &lookup::Fetcher::done, &f, [this](const Outcome& o) { done << o; });
    }
};

// A user and password are always set, so searches() can check that the password never appears in a
// status line.
lookup::Z3950Settings at(int port, const QString& database = QStringLiteral("Default"), int timeoutMs = 10000) {
    lookup::Z3950Settings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = QString::number(port);
    s.database = database;
    s.user = QStringLiteral("librarian");
    s.password = QStringLiteral("secret-pass");
    s.timeoutMs = timeoutMs;
    return s;
}

// 乗 is 0x81 0x5C in GBK: its second byte is a backslash.
const QString kBackslashChar = QStringLiteral("\u4E57");

}  // namespace

// ztest starts one yaz-ztest server for every test in the class.
class TestZ3950 : public QObject {
    Q_OBJECT
    ZTestServer ztest;

private slots:
    // Without the server every search test would fail, so the whole class stops here with the
    // reason.
    void initTestCase() { QVERIFY2(ztest.isReady(), "yaz-ztest (package yaz) must be installed"); }

    void queries_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("query");
        // The ISBN text is trimmed before quoting; the rows show ISBN under attribute 1=7, title
        // under 1=4 and ISSN under 1=8.
        QTest::newRow("isbn") << int(K::Isbn) << " 9787 " << QByteArray("@attr 1=7 \"9787\"");
        QTest::newRow("title") << int(K::Title) << "红楼梦" << QByteArray("@attr 1=4 \"\xba\xec\xc2\xa5\xc3\xce\"");
        QTest::newRow("issn") << int(K::Issn) << "1002-8439" << QByteArray("@attr 1=8 \"1002-8439\"");
        // A quote and a backslash inside the term are each escaped with a backslash.
        QTest::newRow("quote and backslash") << int(K::Isbn) << "1\"2\\3" << QByteArray("@attr 1=7 \"1\\\"2\\\\3\"");
        // Escaping works on the encoded bytes: the character's second byte is a backslash, so it
        // gets a backslash of its own.
        QTest::newRow("backslash inside a character")
            << int(K::Title) << kBackslashChar << QByteArray("@attr 1=4 \"\x81\\\\\"");
    }
    void queries() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QByteArray, query);
        QCOMPARE(lookup::z3950Query(K(kind), text), query);
    }

    // Searches against yaz-ztest: rows, the status line and the outcome.
    void searches_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("database");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<int>("status");
        // The rows show how many records are fetched at most: 30 by ISBN, 5 by title and 3 by
        // ISSN, whatever the number of hits.
        QTest::newRow("45 hits, 30 fetched") << int(K::Isbn) << "45" << "Default" << 30 << "正在搜索:30 / 45" << int(S::Found);
        QTest::newRow("title, 3 hits") << int(K::Title) << "3" << "Default" << 3 << "正在搜索:3 / 3" << int(S::Found);
        QTest::newRow("title, at most 5") << int(K::Title) << "8" << "Default" << 5 << "正在搜索:5 / 8" << int(S::Found);
        QTest::newRow("issn, at most 3") << int(K::Issn) << "7" << "Default" << 3 << "正在搜索:3 / 7" << int(S::Found);
        QTest::newRow("quote escaped") << int(K::Isbn) << "1\"2" << "Default" << 1 << "正在搜索:1 / 1" << int(S::Found);
        QTest::newRow("backslash byte escaped")
            << int(K::Title) << "1" + kBackslashChar << "Default" << 1 << "正在搜索:1 / 1" << int(S::Found);
        // With no hits the last status is still the connect line, and the outcome is NotFound
        // rather than Failed.
        QTest::newRow("no hits") << int(K::Isbn) << "0" << "Default" << 0 << "正在搜索: 连接成功" << int(S::NotFound);
        QTest::newRow("unknown database") << int(K::Isbn) << "45" << "nosuch" << 0 << "正在搜索: 连接失败" << int(S::Failed);
    }
    void searches() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, database);
        QFETCH(int, rows);
        QFETCH(QString, lastStatus);
        QFETCH(int, status);
        lookup::TQueryThread f(at(ztest.port(), database));
        Run run(f);
        f.start({K(kind), text});
        // Waits until done has come exactly once.
        QTRY_COMPARE_WITH_TIMEOUT(run.done.size(), 1, 10000);
        const Outcome o = run.done.first();
        QCOMPARE(int(o.status), status);
        QCOMPARE(run.records.size(), rows);
        QCOMPARE(o.records, rows);
        QCOMPARE(run.statuses.value(0), QStringLiteral("正在搜索: :正在连接..."));
        QCOMPARE(run.statuses.last(), lastStatus);
        // In these rows fallsBack holds exactly when nothing was found, whatever the status.
        QCOMPARE(lookup::fallsBack(o), rows == 0);
        if (status == int(S::Failed)) QCOMPARE(o.message, QStringLiteral("正在搜索: 连接失败"));
        for (const QString& s : run.statuses) QVERIFY(!s.contains(QStringLiteral("secret-pass")));
        if (rows == 0) return;
        // The records were read: yaz-ztest's records carry 010$a.
        const lookup::Record& first = run.records.first();
        QCOMPARE(first.table, K(kind) == K::Issn ? lookup::Table::Periodicals : lookup::Table::Books);
        if (K(kind) == K::Issn) QCOMPARE(first.value("标准ISSN"), text);
        else QVERIFY(!first.value("标准ISBN").isEmpty());
    }

    // A server that never answers: the search ends with the time-out text, and the window's event
    // loop turns all the while.
    void timeOut() {
        SilentServer silent;
        // A 2-second time-out, well inside the 5 seconds the test waits for done.
        lookup::TQueryThread f(at(silent.server.serverPort(), QStringLiteral("Default"), 2000));
        Run run(f);
        // TickGaps measures the pauses of the event loop, so the check at the end shows the wait
        // never blocked it.
        TickGaps ticks;
        f.start({K::Isbn, "45"});
        QTRY_COMPARE_WITH_TIMEOUT(run.done.size(), 1, 5000);
        QCOMPARE(run.done.first().status, S::TimedOut);
        QCOMPARE(run.done.first().message, QStringLiteral("正在搜索: 连接超时"));
        QVERIFY(lookup::fallsBack(run.done.first()));
        QVERIFY2(ticks.longest() <= TickGaps::kLongestMs, qPrintable(QString::number(ticks.longest())));
        // The worker hangs up.
        QTRY_COMPARE_WITH_TIMEOUT(silent.closed, 1, 10000);
    }

    // One search at a time per window; closing the window during a search stops it: the
    // connection is closed and nothing arrives afterwards.
    void secondSearchAndClose() {
        SilentServer silent;
        lookup::FetchManager sources;
        // The factory makes a new fetcher for each search; every search here ends at the silent
        // server.
        sources.add(lookup::Source::Z3950, [&] {
            return std::make_unique<lookup::TQueryThread>(at(silent.server.serverPort()));
        });
        auto search = std::make_unique<lookup::Z3950Search>(sources);
        QSignalSpy statuses(search.get(), &lookup::Z3950Search::status);
        QVERIFY(search->start(K::Isbn, "45"));
        // Refused because the first search is still running.
        QVERIFY(!search->start(K::Title, "3"));
        // Waits for the connection, so the search is destroyed while it is in progress.
        QTRY_COMPARE_WITH_TIMEOUT(silent.sockets.size(), 1, 10000);
        search.reset();
        QTRY_COMPARE_WITH_TIMEOUT(silent.closed, 1, 10000);
        // A short wait, then the socket count shows that nothing connected again after the close.
        QTest::qWait(100);
        QCOMPARE(silent.sockets.size(), 1);

        // A cancelled search ends once, as cancelled, without handing over.
        lookup::Z3950Search again(sources);
        QSignalSpy finished(&again, &lookup::Z3950Search::finished);
        QVERIFY(again.start(K::Isbn, "45"));
        QTRY_COMPARE_WITH_TIMEOUT(silent.sockets.size(), 2, 10000);
        again.cancel();
        QTRY_COMPARE(finished.size(), 1);
        const auto o = finished.first().first().value<Outcome>();
        QCOMPARE(o.status, S::Cancelled);
        QVERIFY(!lookup::fallsBack(o));
        QVERIFY(!again.isRunning());
        QTRY_COMPARE_WITH_TIMEOUT(silent.closed, 2, 10000);
        // After the wait, finished must still have come only once.
        QTest::qWait(100);
        QCOMPARE(finished.size(), 1);
    }

    // The search collects its records; without a server set it ends as unavailable.
    void searchCollects() {
        lookup::FetchManager sources;
        lookup::Z3950Settings settings = at(ztest.port());
        // settings is captured by reference, so clearing the host below changes the fetcher the
        // next search gets.
        sources.add(lookup::Source::Z3950, [&] { return std::make_unique<lookup::TQueryThread>(settings); });
        lookup::Z3950Search search(sources);
        QSignalSpy finished(&search, &lookup::Z3950Search::finished);
        QVERIFY(search.start(K::Title, " 3 "));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QCOMPARE(search.records().size(), 3);

        settings.host.clear();
        // start accepts the search even without a host; it then ends as Unavailable.
        QVERIFY(search.start(K::Isbn, "45"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        const auto o = finished.last().first().value<Outcome>();
        QCOMPARE(o.status, S::Unavailable);
        QCOMPARE(o.message, QStringLiteral("没有设置Z39.50服务器，无法检索！"));
        // The new search clears the three records of the first one.
        QVERIFY(search.records().isEmpty());
    }
};

QTEST_MAIN(TestZ3950)
#include "test_z3950.moc"
