/*
 * Loads the national library's client library with dlopen and wraps its three C calls in an
 * nlc::Client; sharedClient makes a single one for the run, at its first use.
 * NationalLibraryFetcher copies the client and its class-number setting into a job that runs on a
 * worker. The job asks the library for the MARC records of an ISBN, splits the reply at "|", reads
 * each record's subfields through GetSubField into a result row, and hands the rows over together.
 * One mutex per client serialises every library call, including the session call made on its own
 * detached thread.
 */
#include "exchange/sources/NationalLibrary.h"

#include <QMutex>
#include <QMutexLocker>
#include <dlfcn.h>
#include <thread>

#include "exchange/sources/LookupSettings.h"
#include "exchange/rules/ResultRow.h"
#include "core/rules/TextRoutines.h"

namespace nlc {

namespace {

using SessionFn = void (*)();
using MarcFn = void (*)(const char* isbn, char* reply);
using SubFieldFn = void (*)(const char* record, const char* tag, const char* code, char* value);

// The text a call left in its buffer; the last byte is kept as the terminator, whatever the
// library wrote.
QByteArray bufferText(QByteArray& buf) {
    // The last byte is forced to zero so qstrnlen stops inside the buffer even when the library
    // filled all of it. A 100000-byte reply buffer therefore yields at most 99999 bytes of text.
    buf[buf.size() - 1] = '\0';
    return QByteArray(buf.constData(), qstrnlen(buf.constData(), size_t(buf.size())));
}

class SharedClient final : public Client {
public:
    explicit SharedClient(const QString& library) {
        // An empty name skips dlopen and leaves every function pointer null. RTLD_NOW resolves the
        // library's symbols at load time, so a library that cannot be bound counts as not loaded
        // here instead of failing at its first call.
        if (!library.isEmpty()) handle_ = dlopen(library.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) return;
        session_ = reinterpret_cast<SessionFn>(dlsym(handle_, "GetGTSession"));
        marc_ = reinterpret_cast<MarcFn>(dlsym(handle_, "GetMarcFromNlc"));
        subField_ = reinterpret_cast<SubFieldFn>(dlsym(handle_, "GetSubField"));
    }
    // The library stays loaded for the whole run.
    bool isLoaded() const override { return marc_ && subField_; }
    void GetGTSession() override {
        // The session call is optional: a library without GetGTSession still counts as loaded, and
        // this call then does nothing.
        QMutexLocker l(&lock_);
        if (session_) session_();
    }
    QByteArray GetMarcFromNlc(const QByteArray& isbn) override {
        QMutexLocker l(&lock_);
        if (!marc_) return {};
        // The buffers are zero-filled and sized to the lengths the library's calls are given,
        // kReplyBuffer and kValueBuffer.
        QByteArray reply(kReplyBuffer, '\0');
        marc_(isbn.constData(), reply.data());
        return bufferText(reply);
    }
    QByteArray GetSubField(const QByteArray& record, const QByteArray& tag, const QByteArray& code) override {
        QMutexLocker l(&lock_);
        if (!subField_) return {};
        QByteArray value(kValueBuffer, '\0');
        subField_(record.constData(), tag.constData(), code.constData(), value.data());
        return bufferText(value);
    }

private:
    QMutex lock_;
    void* handle_ = nullptr;
    SessionFn session_ = nullptr;
    MarcFn marc_ = nullptr;
    SubFieldFn subField_ = nullptr;
};

}  // namespace

std::unique_ptr<Client> loadClientLibrary(const QString& library) { return std::make_unique<SharedClient>(library); }

std::shared_ptr<Client> sharedClient() {
    // The static mutex and pointer make the first caller load the library. A client whose library
    // failed to load is kept too, so later calls do not retry dlopen.
    static QMutex lock;
    static std::shared_ptr<Client> client;
    QMutexLocker l(&lock);
    if (!client) client = loadClientLibrary(lookup::nationalLibraryName());
    return client;
}

}  // namespace nlc

namespace lookup {

NationalLibraryFetcher::NationalLibraryFetcher(std::shared_ptr<nlc::Client> client, int fenleishu, QObject* parent)
    : ThreadedFetcher(parent), client_(std::move(client)), fenleishu_(fenleishu) {}

QString NationalLibraryFetcher::unavailableText() {
    return QStringLiteral("没有安装国家图书馆检索组件【%1】，无法检索国家图书馆！").arg(nationalLibraryName());
}

ThreadedFetcher::Job NationalLibraryFetcher::job(const Request& r) {
    // Everything the job needs is copied into its closure, so the worker never reads the fetcher's
    // members. Whether the library is missing is decided here, when the job is made.
    const std::shared_ptr<nlc::Client> client = client_;
    const int fenleishu = fenleishu_;
    const QString unavailable = client && client->isLoaded() ? QString() : unavailableText();
    // The library takes GBK text, so the ISBN is converted before the call and each subfield value
    // is converted back.
    const QByteArray isbn = toGbk(r.text.trimmed());
    return [client, fenleishu, unavailable, isbn](WorkerContext& context) -> Outcome {
        if (!unavailable.isEmpty()) return {Outcome::Status::Unavailable, unavailable};
        const QByteArray reply = client->GetMarcFromNlc(isbn);
        if (reply == "notf") return {Outcome::Status::NotFound, QString()};
        QList<QByteArray> records = reply.split('|');
        // Example: "A|B|" splits into "A", "B" and "", and dropping the last piece leaves two
        // records. A reply with no "|", an empty one included, is a single piece and ends as
        // Failed.
        if (records.size() < 2) return {Outcome::Status::Failed, QString()};
        records.removeLast();  // the text after the last "|" is no record
        Records found;
        for (const QByteArray& record : records) {
            // A cancellation stops reading further records, but the ones already read are still
            // handed over and the look-up reports Found.
            if (context.cancelled()) break;
            const ResultRow row = resultRow(
                [&](const QString& tag, QChar code) {
                    return fromGbk(client->GetSubField(record, tag.toLatin1(), QByteArray(1, code.toLatin1())));
                },
                false);
            found << resultFill(row, ClassRule::Shortened, fenleishu);
        }
        context.found(found);
        return {Outcome::Status::Found, QString()};
    };
}

void openNationalLibrarySession(std::shared_ptr<nlc::Client> client) {
    if (!client || !client->isLoaded()) return;
    // The call blocks, so it runs on a detached thread. The captured shared_ptr keeps the client
    // alive until the call returns.
    std::thread([client] { client->GetGTSession(); }).detach();
}

}  // namespace lookup
