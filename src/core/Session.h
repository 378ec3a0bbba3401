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

class Connection;

struct Session {
    QString OperatorName;  // as typed at the login
    Rights OperatorRights;
    bool loggedIn = false;

    // The main database of the run, which windows hand to storage and datasets. Before the
    // data module made it (and after it ended) this is a connection that is not open: every
    // statement on it fails with DbError ("数据库没有连接").
    Connection& connection() const;
    bool hasConnection(const Connection* c = nullptr) const { return c ? connection_ == c : connection_ != nullptr; }
    // The data module sets its main connection here (nullptr when it ends).
    void setConnection(Connection* c) { connection_ = c; }
    // The reference catalogue's connection (nullptr without a data module); it is open only
    // with Lhb = 1. The data module sets it beside the main one.
    const Connection* referenceConnection() const { return reference_; }
    void setReferenceConnection(const Connection* c) { reference_ = c; }

    void logIn(const QString& name, const Rights& rights) {
        OperatorName = name;
        OperatorRights = rights;
        loggedIn = true;
    }

private:
    Connection* connection_ = nullptr;
    const Connection* reference_ = nullptr;
};
