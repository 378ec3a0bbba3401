#include "core/Session.h"

#include "core/Db.h"
#include "core/Schema.h"

Rights Rights::all() {
    Rights r;
    for (const auto& f : schema::rightFlags()) r.grant(f);
    return r;
}

Connection& Session::connection() const {
    if (connection_) return *connection_;
    // Never destroyed: it may outlive Qt's own list of connections at the end of the run.
    static Connection* none = new Connection(QStringLiteral("none"));
    return *none;
}
