#pragma once
// A small HTTP server on 127.0.0.1 standing in for an outside service in the tests: it records
// every request and answers it with what `handler` returns for it (or never answers, for a
// reply marked silent). It runs on the test's thread, so it serves while the test waits in an
// event loop (QTRY_*, QSignalSpy::wait) or while the program waits for a worker thread.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class LocalHttpServer {
public:
    struct Request {
        QByteArray method, path;  // the path with its query
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;

        // The form fields of the body, in order, decoded.
        QList<QPair<QString, QString>> fields() const {
            QList<QPair<QString, QString>> out;
            for (const QByteArray& pair : body.split('&')) {
                const int eq = pair.indexOf('=');
                out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(pair.left(eq))),
                            QString::fromUtf8(QByteArray::fromPercentEncoding(pair.mid(eq + 1)))});
            }
            return out;
        }
        QString field(const QString& name) const {
            for (const auto& [n, v] : fields())
                if (n == name) return v;
            return {};
        }
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        bool silent = false;  // never answered
        QByteArray headers;   // further header lines, each ended by CR LF ("Location: ...\r\n")
    };
    using Handler = std::function<Reply(const Request&)>;

    Handler handler = [](const Request&) { return Reply{200, "0"}; };
    QList<Request> requests;

    LocalHttpServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
    }
    virtual ~LocalHttpServer() = default;
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void read(QTcpSocket* s) {
        QByteArray& buf = buffers_[s];
        buf += s->readAll();
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0) return;
        Request r;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0) r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const int length = r.headers.value("content-length").toInt();
        if (buf.size() < end + 4 + length) return;
        r.body = buf.mid(end + 4, length);
        buffers_.remove(s);
        requests.append(r);
        const Reply reply = handler(r);
        if (reply.silent) return;
        s->write("HTTP/1.1 " + QByteArray::number(reply.status) + " Reply\r\nContent-Type: " + reply.contentType +
                 "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n" + reply.headers +
                 "Connection: close\r\n\r\n" +
                 reply.body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
