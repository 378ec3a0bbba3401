#pragma once
// The operator of the run: who logged in and the right flags of 管理员 they hold. Set by the
// login window; read by every window that records an operator or checks a right.

#include <QSet>
#include <QString>

// The right flags an operator holds.
class Rights {
public:
    Rights() = default;
    static Rights all();
    void grant(const QString& flag) { flags_.insert(flag); }
    // An empty flag means "open to every operator".
    bool has(const QString& flag) const { return flag.isEmpty() || flags_.contains(flag); }
    int count() const { return static_cast<int>(flags_.size()); }

private:
    QSet<QString> flags_;
};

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
