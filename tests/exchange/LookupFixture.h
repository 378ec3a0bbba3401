#pragma once
// What the look-up tests share: the book-data service, the book-information API and the cover
// site as local servers, a national-library client of our own, and an entry window without a
// screen (LookupHost) over a new book row of a fresh database.

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrlQuery>

#include "exchange/sources/BookLookup.h"
#include "exchange/sources/NationalLibrary.h"
#include "core/App.h"
#include "core/DataSet.h"
#include "core/Settings.h"
#include "core/rules/TextRoutines.h"
#include "shell/dmdal.h"
#include "support/ImageBytes.h"
#include "support/LocalHttpServer.h"
#include "support/TestHome.h"

// The book-data service: SOAP requests answered per operation with the queued replies
// (Base64 of the UTF-8 text, or "Not Found" as it is); an operation without replies is never
// answered.
class SoapService : public LocalHttpServer {
public:
    QHash<QString, QList<QByteArray>> replies;

    static QByteArray encoded(const QString& text) { return text.toUtf8().toBase64(); }
    void answer(const QString& op, const QString& text) { replies[op] << encoded(text); }
    void notFound(const QString& op) { replies[op] << "Not Found"; }

    // The operation of a request (from its SOAPAction) and its first argument.
    static QString operation(const Request& r) {
        QString action = QString::fromUtf8(r.headers.value("soapaction"));
        action.remove(QLatin1Char('"'));
        return action.mid(action.lastIndexOf(QLatin1Char('/')) + 1);
    }
    static QString argument(const Request& r) {
        static const QRegularExpression first(QStringLiteral("<(isbn|bname|issn|qkname|isbn_s)>([^<]*)<"));
        return first.match(QString::fromUtf8(r.body)).captured(2);
    }

    SoapService() {
        handler = [this](const Request& r) {
            const QString op = operation(r);
            if (replies.value(op).isEmpty()) return Reply{200, {}, {}, true};
            const QByteArray text = replies[op].takeFirst();
            const QByteArray body =
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                op.toUtf8() + "Response xmlns=\"http://tempuri.org/\"><" + op.toUtf8() + "Result>" + text + "</" +
                op.toUtf8() + "Result></" + op.toUtf8() + "Response></soap:Body></soap:Envelope>";
            return Reply{200, body, "text/xml; charset=utf-8"};
        };
    }
};

// Small servers answering by path: a body per path (status 200), else 404.
class PathServer : public LocalHttpServer {
public:
    struct Page {
        int status = 200;
        QByteArray body;
        QByteArray type = "text/html; charset=utf-8";
        bool silent = false;
    };
    QHash<QByteArray, Page> pages;  // by path without query

    PathServer() {
        handler = [this](const Request& r) {
            const QByteArray path = r.path.left(r.path.indexOf('?') < 0 ? r.path.size() : r.path.indexOf('?'));
            if (!pages.contains(path)) return Reply{404, "no such page"};
            const Page& p = pages[path];
            return Reply{p.status, p.body, p.type, p.silent};
        };
    }
    // The query items of a recorded request.
    static QUrlQuery query(const Request& r) {
        const int q = r.path.indexOf('?');
        return QUrlQuery(q < 0 ? QString() : QString::fromUtf8(r.path.mid(q + 1)));
    }
};

// A picture (PNG) as a server would send it.
inline QByteArray picture(const QColor& colour = Qt::red) { return imageBytes("PNG", colour, {4, 6}); }

// The national library's client library: replies by ISBN, subfields by record, tag and code.
class FakeNlc : public nlc::Client {
public:
    QHash<QByteArray, QByteArray> replies;                  // by ISBN (GBK)
    QHash<QByteArray, QHash<QByteArray, QString>> fields;   // record -> "200a" -> value
    QList<QByteArray> calls;                                // "tag+code" of every GetSubField, in order
    bool loaded = true;

    bool isLoaded() const override { return loaded; }
    void GetGTSession() override {}
    QByteArray GetMarcFromNlc(const QByteArray& isbn) override { return replies.value(isbn, "notf"); }
    QByteArray GetSubField(const QByteArray& record, const QByteArray& tag, const QByteArray& code) override {
        calls << tag + code;
        return toGbk(fields.value(record).value(tag + code));
    }
};

// The entry window without its screen: a new row of 书籍资料, the pickers answered from queues,
// what it was asked to do recorded.
class FakeEntry : public lookup::LookupHost {
public:
    DataSet ds;
    QList<bool> bookChoices;   // answers of the book picker (true: the current row)
    QList<int> recordChoices;  // answers of the result picker
    QList<lookup::Records> pickerShown;
    int bookPickerShown = 0;
    int progressOpened = 0, progressClosed = 0, coversLoaded = 0, coversCleared = 0;
    QStringList progressTexts;
    QList<lookup::Ending> endings;

    FakeEntry() : ds(&dm->ADOConnection1) {
        ds.openTable(QStringLiteral("书籍资料"), QStringLiteral("[ID]=?"), {-1});
        ds.append();
    }

    DataSet& row() override { return ds; }
    bool chooseBook(DataSet&, bool) override {
        ++bookPickerShown;
        return bookChoices.isEmpty() ? true : bookChoices.takeFirst();
    }
    int chooseRecord(const lookup::Records& records) override {
        pickerShown << records;
        return recordChoices.isEmpty() ? 0 : recordChoices.takeFirst();
    }
    void progressOpen(const QString& text, lookup::ProgressStyle) override {
        ++progressOpened;
        progressTexts << text;
    }
    void progressStep(int, const QString& text) override {
        if (!text.isEmpty()) progressTexts << text;
    }
    void progressClose() override { ++progressClosed; }
    void loadCover() override { ++coversLoaded; }
    void clearCover() override { ++coversCleared; }
    void finished(lookup::Ending e) override { endings << e; }

    QString text(const char* column) const { return ds.text(QString::fromUtf8(column)); }
    // The columns of the row that differ from `expected`, one line each; empty when none.
    QString differences(const QList<QPair<const char*, QString>>& expected) const {
        QStringList out;
        for (const auto& [column, value] : expected)
            if (text(column) != value)
                out << QStringLiteral("%1: \"%2\", expected \"%3\"").arg(QString::fromUtf8(column), text(column), value);
        return out.join(QLatin1Char('\n'));
    }
};

// The settings of the periodical searches: the book-data service and the national library's
// web catalogue at local servers' addresses.
inline void periodicalServers(TestHome& home, const QString& service, const QString& catalogue) {
    home.setIni("bookservice", "address", service + "/Service1.asmx");
    home.setIni("bookservice", "timeout", 10);
    home.setIni("nlcweb", "address", catalogue);
    home.setIni("nlcweb", "timeout", 5);
}

// A program folder whose settings name the local servers (time-outs of `timeout` seconds),
// with its database, a new book row and a look-up over it.
struct LookupHome {
    TestHome home;
    SoapService service;
    PathServer api;
    PathServer site;
    std::shared_ptr<FakeNlc> nlc = std::make_shared<FakeNlc>();
    std::unique_ptr<FakeEntry> entry;
    std::unique_ptr<lookup::BookLookup> lookup;

    explicit LookupHome(int timeout = 10) {
        home.setIni("bookservice", "address", service.address() + "/Service1.asmx");
        home.setIni("bookservice", "keyvalue", "k-3f9a-secret");
        home.setIni("bookapi", "address", api.address());
        home.setIni("bookapi", "apikey", "apikey-77c1-secret");
        home.setIni("covers", "site", site.address());
        for (const char* s : {"bookservice", "bookapi", "covers", "z3950"}) home.setIni(s, "timeout", timeout);
        home.createDm();
        lookup::resetManager();
        auto client = nlc;
        lookup::manager().add(lookup::Source::NationalLibrary, [client] {
            return std::make_unique<lookup::NationalLibraryFetcher>(client, app::settings()->Fenleishu);
        });
        entry = std::make_unique<FakeEntry>();
        lookup = std::make_unique<lookup::BookLookup>(*entry);
    }
    ~LookupHome() {
        lookup.reset();
        entry.reset();
        lookup::resetManager();
    }

    // Waits for the running search to end; false when it did not within `ms` (far past what a
    // search takes on a busy machine: only a search that never ends fails).
    bool wait(int ms = 30000) {
        if (!lookup->isRunning()) return true;
        QSignalSpy done(lookup.get(), &lookup::BookLookup::done);
        return done.wait(ms);
    }
    lookup::Ending ending() const { return entry->endings.isEmpty() ? lookup::Ending::Untouched : entry->endings.last(); }
};
