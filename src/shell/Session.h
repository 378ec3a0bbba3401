#pragma once
// The operator of the run: who logged in and the right flags of 管理员 they hold. Set by the
// login window; read by every window that records an operator or checks a right.

#include <QString>

#include "shell/OperatorLogin.h"

struct Session {
    QString OperatorName;  // as typed at the login
    Rights OperatorRights;
    bool loggedIn = false;

    void logIn(const QString& name, const Rights& rights) {
        OperatorName = name;
        OperatorRights = rights;
        loggedIn = true;
    }
};
