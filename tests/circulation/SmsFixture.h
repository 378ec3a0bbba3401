#pragma once
// What the SMS tests share: a gateway of their own and a program folder that uses it.
//
// GatewayServer: a small HTTP server on 127.0.0.1 standing in for the SMS gateway: it records every request
// and answers them in turn with the bodies queued in `replies` ("0" when the queue is empty),
// or never answers at all when `silent` is set. It runs on the test's thread, which keeps
// serving while the program waits for its worker thread.

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "circulation/rules/SmsAccount.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

class GatewayServer {
public:
    struct Request {
        QByteArray method, path;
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

    QList<QByteArray> replies;
    int status = 200;
    bool silent = false;
    QList<Request> requests;

    GatewayServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { read(s); });
        });
    }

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
        if (silent) return;
        const QByteArray body = replies.isEmpty() ? QByteArray("0") : replies.takeFirst();
        s->write("HTTP/1.1 " + QByteArray::number(status) + " Reply\r\nContent-Type: text/plain; charset=utf-8\r\n"
                 "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// A program folder whose settings name the test gateway (and a short time-out), with a
// database holding an SMS account.
struct SmsHome {
    TestHome home;
    GatewayServer gateway;

    explicit SmsHome(int timeoutSeconds = 10) {
        home.setIni("sms", "gateway", gateway.address());
        home.setIni("sms", "timeout", timeoutSeconds);
        home.createDm();
        app::session().logIn(QStringLiteral("admin"), Rights::all());
        sms::saveAccount(dm->ADOConnection1, QStringLiteral("corp1"), QStringLiteral("p&ss=1"));
    }
};
