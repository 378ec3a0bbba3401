#pragma once
// The national library's catalogue through its client library: an interface with an
// implementation over the shared library (loaded with dlopen, its name the setting
// [device] nlc) and, in the tests, a fake. A missing library means the source is not there: the
// fetcher answers Unavailable and the look-up chains pass over it.
//
// The library's three calls take and give zero-terminated GBK texts:
//   GetGTSession()                         opens a session; called when the book entry window shows
//   GetMarcFromNlc(isbn, reply)            "notf", or records each followed by "|" (100000 bytes)
//   GetSubField(record, tag, code, value)  one subfield's value, empty when absent (500 bytes)
// Its calls block, so the fetcher makes them on a worker thread, one call at a time.

#include <QByteArray>
#include <QString>
#include <memory>

#include "exchange/sources/Fetcher.h"

namespace nlc {

class Client {
public:
    virtual ~Client() = default;
    virtual bool isLoaded() const = 0;
    virtual void GetGTSession() = 0;
    virtual QByteArray GetMarcFromNlc(const QByteArray& isbn) = 0;
    virtual QByteArray GetSubField(const QByteArray& record, const QByteArray& tag, const QByteArray& code) = 0;
};

constexpr int kReplyBuffer = 100000;
constexpr int kValueBuffer = 500;

// The client over a shared library; `library` is a file name or path for dlopen.
std::unique_ptr<Client> loadClientLibrary(const QString& library);
// The run's client: the library of the settings, loaded at the first use.
std::shared_ptr<Client> sharedClient();

}  // namespace nlc

namespace lookup {

// The records of a reply: "notf" is none (NotFound); otherwise each text before a "|" is one
// record, whose 21 subfields the client reads into a result row (ResultRow.h). A reply without
// "|" holds no record and ends the look-up as failed, without a text of its own.
class NationalLibraryFetcher : public ThreadedFetcher {
    Q_OBJECT
public:
    NationalLibraryFetcher(std::shared_ptr<nlc::Client> client, int fenleishu, QObject* parent = nullptr);

    Source source() const override { return Source::NationalLibrary; }
    bool canFetch(Request::Kind kind) const override { return kind == Request::Kind::Isbn; }

    static QString unavailableText();

protected:
    Job job(const Request& r) override;

private:
    std::shared_ptr<nlc::Client> client_;
    int fenleishu_;
};

// Calls GetGTSession on a worker thread (the entry window's showing); nothing without library.
void openNationalLibrarySession(std::shared_ptr<nlc::Client> client);

}  // namespace lookup
