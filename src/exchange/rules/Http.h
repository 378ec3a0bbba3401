#pragma once
// One HTTP request of the look-ups over the fetcher's QNetworkAccessManager, with a size cap.
// It answers once (answered) unless aborted. Its error texts are built here from the kind of
// failure: Qt's own error strings carry the request address, and with it the access key of
// the book-information API, so they are never passed on.

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkRequest;

namespace lookup {

struct HttpAnswer {
    bool ok = false;        // a 2xx answer read completely
    int status = 0;         // the HTTP status; 0 when no answer came
    QByteArray body;        // also the body of an error answer (a SOAP fault)
    bool tooLarge = false;  // the answer passed the cap and was dropped
    QString error;          // when !ok: what went wrong, in Chinese, without address
};

class HttpCall : public QObject {
    Q_OBJECT
public:
    // maxBytes: answers longer than this fail (0: no cap).
    static HttpCall* get(QNetworkAccessManager& http, const QNetworkRequest& request, qint64 maxBytes,
                         QObject* parent);
    static HttpCall* post(QNetworkAccessManager& http, const QNetworkRequest& request, const QByteArray& body,
                          qint64 maxBytes, QObject* parent);
    ~HttpCall() override;

    // Stops the transfer; no answer follows.
    void abort();

signals:
    void answered(const lookup::HttpAnswer& answer);

private:
    HttpCall(QNetworkReply* reply, qint64 maxBytes, QObject* parent);
    void read();
    void finished();

    QNetworkReply* reply_;
    qint64 maxBytes_;
    QByteArray body_;
    bool tooLarge_ = false;
    bool aborted_ = false;
};

// The Chinese text of a transfer failure (no address in it).
QString networkErrorText(QNetworkReply::NetworkError e, int status);

// True for an http or https address with a host.
bool isWebAddress(const QUrl& url);

}  // namespace lookup

Q_DECLARE_METATYPE(lookup::HttpAnswer)
