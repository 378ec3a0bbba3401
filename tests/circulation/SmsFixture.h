#pragma once
// What the SMS tests share: a gateway of their own and a program folder that uses it.
//
// GatewayServer: the test server (LocalHttpServer) standing in for the SMS gateway: it answers
// the requests in turn with the bodies queued in `replies` ("0" when the queue is empty), or
// never answers at all when `silent` is set.

#include <QByteArray>
#include <QList>

#include "circulation/rules/SmsAccount.h"
#include "core/App.h"
#include "core/Session.h"
#include "support/LocalHttpServer.h"
#include "support/TestHome.h"

class GatewayServer : public LocalHttpServer {
public:
    QList<QByteArray> replies;
    int status = 200;
    bool silent = false;

    GatewayServer() {
        handler = [this](const Request&) {
            if (silent) return Reply{200, {}, "text/plain; charset=utf-8", true};
            return Reply{status, replies.isEmpty() ? QByteArray("0") : replies.takeFirst()};
        };
    }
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
        sms::saveAccount(app::session().connection(), QStringLiteral("corp1"), QStringLiteral("p&ss=1"));
    }
};
