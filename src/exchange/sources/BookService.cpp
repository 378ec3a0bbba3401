/*
 * Turns a lookup into one SOAP 1.1 POST to the book-data service, and its reply into one signal.
 * operationName and parameterName give the element names that soapEnvelope writes, together with
 * the settings' namespace and key. soapResult reads the <op>Result text, or the faultstring, back
 * out of the reply. Service1Soap::call keeps at most one HttpCall in running_, dropping any
 * earlier one first. Its answer handler clears running_ before it emits answered or failed.
 */
#include "exchange/sources/BookService.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "shell/Http.h"

namespace lookup {

namespace {

const QString kSoap = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");

}  // namespace

// Each name is used three times: as the body element, as the tail of the SOAPAction, and, with
// "Result" appended, as the reply element that soapResult looks for. A value outside the enum
// gives an empty name.
QString operationName(Operation op) {
    switch (op) {
    case Operation::getbook: return QStringLiteral("getbook");
    case Operation::getbookname: return QStringLiteral("getbookname");
    case Operation::getqk: return QStringLiteral("getqk");
    case Operation::getqkname: return QStringLiteral("getqkname");
    case Operation::getBookPrice: return QStringLiteral("getBookPrice");
    case Operation::getdb: return QStringLiteral("getdb");
    case Operation::getdou: return QStringLiteral("getdou");
    }
    return {};
}

// Two pairs share a parameter name: getbook and getdb send isbn, and getBookPrice and getdou send
// isbn_s.
QString parameterName(Operation op) {
    switch (op) {
    case Operation::getbook:
    case Operation::getdb: return QStringLiteral("isbn");
    case Operation::getbookname: return QStringLiteral("bname");
    case Operation::getqk: return QStringLiteral("issn");
    case Operation::getqkname: return QStringLiteral("qkname");
    case Operation::getBookPrice:
    case Operation::getdou: return QStringLiteral("isbn_s");
    }
    return {};
}

QByteArray soapEnvelope(const QString& ns, Operation op, const QString& argument, const QString& key) {
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(kSoap, QStringLiteral("soap"));
    w.writeStartElement(kSoap, QStringLiteral("Envelope"));
    w.writeStartElement(kSoap, QStringLiteral("Body"));
    // The operation's element declares the service's namespace as the default one, so its
    // parameters are in it too.
    w.writeStartElement(operationName(op));
    w.writeDefaultNamespace(ns);
    w.writeTextElement(parameterName(op), argument);
    w.writeTextElement(QStringLiteral("keyvalue"), key);
    // writeEndDocument closes every element still open: the operation's element, Body and
    // Envelope.
    w.writeEndDocument();
    return out;
}

// Start elements are matched by local name, so a prefixed result element matches too. A
// faultstring seen before the result is kept with its whitespace collapsed and cut to 200
// characters.
bool soapResult(const QByteArray& body, Operation op, QString* result, QString* fault) {
    const QString wanted = operationName(op) + QStringLiteral("Result");
    QXmlStreamReader r(body);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        if (r.name() == wanted) {
            *result = r.readElementText(QXmlStreamReader::IncludeChildElements);
            // A result element that leaves the reader in error gives false, and whatever text was
            // read stays in result.
            return !r.hasError();
        }
        if (r.name() == QLatin1String("faultstring") && fault) *fault = r.readElementText().simplified().left(200);
    }
    return false;
}

Service1Soap::Service1Soap(ServiceSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {}

Service1Soap::~Service1Soap() { abort(); }

void Service1Soap::call(Operation op, const QString& argument) {
    abort();
    if (!settings_.address.isValid()) {
        // The signal is queued, so even this failure reaches the caller after call has returned,
        // as a network answer would.
        QMetaObject::invokeMethod(
            this, [this] { emit failed(QStringLiteral("没有设置书目数据服务的地址！"), false); }, Qt::QueuedConnection);
        return;
    }
    net::HttpRequest request;
    request.url = settings_.address;
    request.post = true;
    request.body = soapEnvelope(settings_.ns, op, argument, settings_.key);
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", '"' + (settings_.ns + operationName(op)).toUtf8() + '"'}};
    request.maxBytes = settings_.maxBytes;
    net::HttpCall* c = net::HttpCall::start(request, this);
    running_ = c;
    connect(c, &net::HttpCall::answered, this, [this, c, op](const net::HttpAnswer& a) {
        c->deleteLater();
        running_.clear();
        QString text, fault;
        // A fault comes with status 500; its text is the service's own.
        const bool hasResult = soapResult(a.body, op, &text, &fault);
        if (a.ok && hasResult) {
            // toLatin1 turns any character outside Latin-1 into '?'.
            emit answered(text.toLatin1());
            return;
        }
        if (!fault.isEmpty()) {
            // The service may quote the request; the key is never passed on.
            if (!settings_.key.isEmpty()) fault.replace(settings_.key, QStringLiteral("***"));
            emit failed(QStringLiteral("书目数据服务返回错误：%1").arg(fault), false);
        } else if (!a.ok) {
            // No fault was found and the transport failed, so its own error text and its size flag
            // are passed on.
            emit failed(a.error, a.tooLarge);
        } else {
            emit failed(QStringLiteral("书目数据服务的回复无法识别！"), false);
        }
    });
}

void Service1Soap::abort() {
    if (running_) {
        running_->abort();
        running_->deleteLater();
        // Cleared so that the next call, or the destructor, finds nothing running.
        running_.clear();
    }
}

std::unique_ptr<Service1Soap> GetService1Soap(const QString& address, QObject* parent) {
    ServiceSettings s = serviceSettings();
    // A blank or whitespace-only address keeps the settings' own end-point.
    if (!address.trimmed().isEmpty()) s.address = serviceAddress(address);
    return std::make_unique<Service1Soap>(std::move(s), parent);
}

}  // namespace lookup
