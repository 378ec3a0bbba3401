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
    static Connection none(QStringLiteral("none"));
    return none;
}
