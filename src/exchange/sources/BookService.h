#pragma once
// The client of the book-data web service: SOAP 1.1 in the document/literal wrapped form over
// HTTP. A request's body holds one element named after the operation, in the service's
// namespace, with one child per parameter in order; the last parameter is always the access
// key `keyvalue`. The SOAPAction is the namespace followed by the operation's name; the reply
// carries one string, <operation>Result.
//
// The operations, in the service's slot order: getbook(isbn), getbookname(bname), getqk(issn),
// getqkname(qkname), getBookPrice(isbn_s), getdb(isbn), getdou(isbn_s).
//
// Calls are asynchronous: a call answers once with answered (the reply text, "Not Found" or
// an encoded text for DecodeServiceReply) or failed (a Chinese text without key or address;
// `tooLarge` when the reply passed the cap of the settings and was dropped).

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "exchange/sources/LookupSettings.h"

namespace lookup {

enum class Operation { getbook, getbookname, getqk, getqkname, getBookPrice, getdb, getdou };

// The operation's name and the name of its first parameter.
QString operationName(Operation op);
QString parameterName(Operation op);

// The request envelope of `op` with its argument and the access key.
QByteArray soapEnvelope(const QString& ns, Operation op, const QString& argument, const QString& key);
// The string of <op>Result in a reply; false when the reply holds none. A SOAP fault gives its
// faultstring in `fault`.
bool soapResult(const QByteArray& body, Operation op, QString* result, QString* fault = nullptr);

class Service1Soap : public QObject {
    Q_OBJECT
public:
    explicit Service1Soap(ServiceSettings settings, QObject* parent = nullptr);
    ~Service1Soap() override;

    void getbook(const QString& isbn) { call(Operation::getbook, isbn); }
    void getbookname(const QString& bname) { call(Operation::getbookname, bname); }
    void getqk(const QString& issn) { call(Operation::getqk, issn); }
    void getqkname(const QString& qkname) { call(Operation::getqkname, qkname); }
    void getBookPrice(const QString& isbn) { call(Operation::getBookPrice, isbn); }
    void getdb(const QString& isbn) { call(Operation::getdb, isbn); }
    void getdou(const QString& isbn) { call(Operation::getdou, isbn); }

    // One call at a time: a call still running is dropped without an answer.
    void call(Operation op, const QString& argument);
    // Drops the running call; no answer follows.
    void abort();

    const ServiceSettings& settings() const { return settings_; }

signals:
    void answered(const QByteArray& reply);
    void failed(const QString& message, bool tooLarge);

private:
    ServiceSettings settings_;
    QPointer<net::HttpCall> running_;
};

// A client of the settings' end-point, or of `address` when one is given (an enciphered one
// is deciphered).
std::unique_ptr<Service1Soap> GetService1Soap(const QString& address = {}, QObject* parent = nullptr);

}  // namespace lookup
