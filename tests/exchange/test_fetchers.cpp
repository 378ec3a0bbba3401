#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QXmlStreamReader>
#include <atomic>

#include "LookupFixture.h"
#include "exchange/sources/BookService.h"
#include "exchange/rules/RowFill.h"
#include "exchange/sources/ServiceFetcher.h"

using lookup::Outcome;
using lookup::Record;
using lookup::Records;
using lookup::Request;

namespace {

lookup::Record titled(const QString& title) {
    Record r;
    r.set("书籍名称", title);
    return r;
}

// A source on a worker thread whose job the test writes.
class WorkerSource : public lookup::ThreadedFetcher {
public:
    std::function<Outcome(lookup::WorkerContext&)> work;

    lookup::Source source() const override { return lookup::Source::Z3950; }
    bool canFetch(Request::Kind k) const override { return k == Request::Kind::Isbn; }

protected:
    Job job(const Request&) override { return work; }
};

// What a fetcher said, and on which thread.
struct Listener {
    QList<Records> found;
    QList<Outcome> done;
    bool otherThread = false;
    explicit Listener(lookup::Fetcher& f) {
        QObject::connect(&f, &lookup::Fetcher::found, &f, [this](const Records& r) {
            otherThread |= QThread::currentThread() != qApp->thread();
            found << r;
        });
        QObject::connect(&f, &lookup::Fetcher::done, &f, [this](const Outcome& o) {
            otherThread |= QThread::currentThread() != qApp->thread();
            done << o;
        });
    }
};

}  // namespace

class TestFetchers : public QObject {
    Q_OBJECT
private slots:
    // A worker's records and outcome reach the fetcher's thread, done last and once.
    void workerThread() {
        WorkerSource f;
        Listener l(f);
        QThread* worker = nullptr;
        f.work = [&](lookup::WorkerContext& c) {
            worker = QThread::currentThread();
            c.found({titled("甲")});
            c.found({titled("乙"), titled("丙")});
            return Outcome{Outcome::Status::Found, {}};
        };
        f.start({Request::Kind::Isbn, "1"});
        QVERIFY(l.done.isEmpty());
        QTRY_COMPARE(l.done.size(), 1);
        QVERIFY(worker && worker != qApp->thread());
        QVERIFY(!l.otherThread);
        QCOMPARE(l.found.size(), 2);
        QCOMPARE(l.done.first().records, 3);
        QCOMPARE(l.done.first().status, Outcome::Status::Found);

        // A kind the source does not fetch, and a worker that throws, still end the request.
        f.work = [](lookup::WorkerContext&) -> Outcome { throw std::runtime_error("library fault"); };
        f.start({Request::Kind::Title, "x"});
        QTRY_COMPARE(l.done.size(), 2);
        QCOMPARE(l.done.last().status, Outcome::Status::Failed);
        f.start({Request::Kind::Isbn, "x"});
        QTRY_COMPARE(l.done.size(), 3);
        QCOMPARE(l.done.last().status, Outcome::Status::Failed);
        QVERIFY(!l.done.last().message.isEmpty());
    }

    // A worker that blocks: the time-out ends the request at once; what the worker hands over
    // after that is dropped. Cancel and deleting the fetcher end it the same way.
    void blockedWorker() {
        for (const char* how : {"timeout", "cancel", "delete"}) {
            auto f = std::make_unique<WorkerSource>();
            Listener l(*f);
            QSemaphore release;
            auto finished = std::make_shared<std::atomic<bool>>(false);
            f->work = [&release, finished](lookup::WorkerContext& c) {
                release.acquire();
                c.found({titled("迟到")});
                *finished = true;
                return Outcome{Outcome::Status::Found, {}};
            };
            f->setTimeout(300);
            f->start({Request::Kind::Isbn, "1"});
            if (QByteArray(how) == "cancel") QTest::qWait(50), f->cancel();
            if (QByteArray(how) == "delete") QTest::qWait(50), f.reset();
            if (f) QTRY_COMPARE(l.done.size(), 1);
            release.release();
            QTRY_VERIFY(finished->load());
            QTest::qWait(100);
            if (!f) continue;  // nothing may arrive at a deleted fetcher (no crash)
            QCOMPARE(l.done.size(), 1);
            QCOMPARE(l.done.first().status, QByteArray(how) == "timeout" ? Outcome::Status::TimedOut
                                                                          : Outcome::Status::Cancelled);
            QVERIFY(l.found.isEmpty());
            QVERIFY(!f->isRunning());
        }
    }

    // The SOAP request: the operation's element in the service's namespace with its parameter
    // and the key, the SOAPAction; a fault's text never carries the key.
    void soapClient() {
        TestHome home;
        SoapService server;
        QByteArray faultBody;
        server.handler = [&](const LocalHttpServer::Request&) {
            return LocalHttpServer::Reply{500, faultBody, "text/xml; charset=utf-8"};
        };
        faultBody = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                    "<soap:Body><soap:Fault><faultcode>soap:Client</faultcode><faultstring>bad key k-3f9a-secret"
                    "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
        lookup::ServiceSettings s;
        s.address = QUrl(server.address() + "/Service1.asmx");
        s.ns = "http://books.example/";
        s.key = "k-3f9a-secret";
        lookup::Service1Soap soap(s);
        QSignalSpy failed(&soap, &lookup::Service1Soap::failed);
        soap.getqkname("读者 & <文摘>");
        QVERIFY(failed.wait());
        QCOMPARE(failed.first().first().toString(), QString("书目数据服务返回错误：bad key ***"));

        const auto& r = server.requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, QByteArray("/Service1.asmx"));
        QCOMPARE(r.headers.value("soapaction"), QByteArray("\"http://books.example/getqkname\""));
        QVERIFY(r.headers.value("content-type").startsWith("text/xml; charset=utf-8"));
        QXmlStreamReader x(r.body);
        QStringList seen;
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement)
                seen << x.namespaceUri().toString() + "|" + x.name().toString() +
                            (x.name() == QLatin1String("qkname") || x.name() == QLatin1String("keyvalue")
                                 ? "=" + x.readElementText()
                                 : QString());
        QCOMPARE(seen, QStringList({"http://schemas.xmlsoap.org/soap/envelope/|Envelope",
                                    "http://schemas.xmlsoap.org/soap/envelope/|Body", "http://books.example/|getqkname",
                                    "http://books.example/|qkname=读者 & <文摘>",
                                    "http://books.example/|keyvalue=k-3f9a-secret"}));

        // An error page without a SOAP answer, and no address at all.
        faultBody = "<html>Server Error</html>";
        soap.getbook("1");
        QVERIFY(failed.wait());
        QCOMPARE(failed.last().first().toString(), QString("服务器返回错误：HTTP 500"));
        lookup::Service1Soap nowhere(lookup::ServiceSettings{});
        QSignalSpy nowhereFailed(&nowhere, &lookup::Service1Soap::failed);
        nowhere.getbook("1");
        QVERIFY(nowhereFailed.wait());
    }

    // Records of the service's answers: one record as the service wrote it, several trimmed;
    // the class shortened only for getbook; the periodicals' 标准ISSN only for one record of an
    // ISSN search; getBookPrice's price and address.
    void serviceRecords() {
        using lookup::Operation;
        const QString one = " 书 ;作者; 社 ;地;2001; 28.00元 ;100;16开;中文;丛;TP312.8 ;计算机;简";
        Records r = lookup::serviceBooks(one, Operation::getbook, "9787111111115", 3);
        QCOMPARE(r.size(), 1);
        QCOMPARE(r[0].value("书籍名称"), QString(" 书 "));
        QCOMPARE(r[0].value("中图分类"), QString("TP312"));
        QCOMPARE(r[0].columns.first().first, QString("标准ISBN"));
        QVERIFY(!r[0].listed && r[0].callNumber);

        r = lookup::serviceBooks(one + "^" + one + "^", Operation::getbookname, "", 3);
        QCOMPARE(r.size(), 2);
        QCOMPARE(r[1].value("书籍名称"), QString("书"));
        QCOMPARE(r[1].value("出版社名"), QString("社"));
        QCOMPARE(r[1].value("中图分类"), QString("TP312.8 "));  // by title: as the service gave it
        QVERIFY(r[1].listed && !r[1].has("标准ISBN"));
        // An entry without ";" is no record of a list; a short record fills what it has.
        QCOMPARE(lookup::serviceBooks("没有分号^书;作者^", Operation::getbook, "1", 0).size(), 1);
        QCOMPARE(lookup::serviceBooks("书;作者", Operation::getbook, "1", 0)[0].columns.size(), 3);

        const QString qk = "读者;读者杂志社;甘肃人民出版社;兰州;半月刊;28.00元;CN62-1118/Z;16开;中文;54-17;Z;综合;备注";
        r = lookup::servicePeriodicals(qk, "1005-1805");
        QCOMPARE(r[0].table, lookup::Table::Periodicals);
        QCOMPARE(r[0].value("标准ISSN"), QString("1005-1805"));
        QCOMPARE(r[0].value("期刊刊期"), QString("半月刊"));
        QCOMPARE(lookup::pickerRow(r[0]).value(6), QString("CN62-1118/Z"));
        QVERIFY(!lookup::servicePeriodicals(qk, "").first().has("标准ISSN"));
        QVERIFY(!lookup::servicePeriodicals(qk + "^", "1005-1805").first().has("标准ISSN"));

        Record price = lookup::servicePriceCover("a;45.5;http://x/c.jpg");
        QCOMPARE(price.price, QString("45.5"));
        QCOMPARE(price.coverUrl, QString("http://x/c.jpg"));
        price = lookup::servicePriceCover("http://x/c.jpg");
        QVERIFY(price.price.isEmpty());
        QCOMPARE(price.coverUrl, QString("http://x/c.jpg"));
    }

    // Prices written into the row: the amount of their digits, 0 when there is none; the
    // separate price replaces the record's only when it is an amount other than 0.
    void prices() {
        TestHome home;
        home.createDm();
        DataSet ds(&dm->ADOConnection1);
        ds.openTable("期刊资料", "[ID]=?", {-1});
        ds.append();
        for (const auto& [text, stored] : QList<QPair<QString, QString>>{
                 {"28.00元", "28.00"}, {"CNY 12.5", "12.50"}, {"定价不详", "0.00"}, {"", "0.00"}, {"1.2.3", "0.00"}}) {
            Record r;
            r.table = lookup::Table::Periodicals;
            r.set("期刊价格", text);
            lookup::fillRow(ds, r);
            QVERIFY2(ds.text("期刊价格") == stored, qPrintable(text));
        }
        DataSet books(&dm->ADOConnection1);
        books.openTable("书籍资料", "[ID]=?", {-1});
        books.append();
        books.setValue("书籍价格", "39");
        QVERIFY(!lookup::applyPrice(books, ""));
        QVERIFY(!lookup::applyPrice(books, "0.00"));
        QVERIFY(!lookup::applyPrice(books, "无"));
        QCOMPARE(books.text("书籍价格"), QString("39.00"));
        QVERIFY(lookup::applyPrice(books, "45.00元"));
        QCOMPARE(books.text("书籍价格"), QString("45.00"));
    }
};

QTEST_MAIN(TestFetchers)
#include "test_fetchers.moc"
