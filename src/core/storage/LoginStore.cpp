/*
 * Checks a login by reading every operator row, each with its right flags, and taking the first
 * row whose trimmed name and password match. message() maps each refusal to the text the window
 * shows.
 */
#include "core/storage/LoginStore.h"

#include "core/Db.h"
#include "core/Schema.h"
#include "core/rules/PasswordHash.h"

namespace loginstore {

QString LoginResult::message() const {
    switch (outcome) {
    case EmptyName: return QStringLiteral("请选择用户名！");
    case WrongPassword: return QStringLiteral("密码输入错误！");
    case NoDatabase: return QStringLiteral("数据库连接错误！");
    case Accepted: break;
    }
    return {};
}

LoginResult checkLogin(const Connection& c, const QString& name, const QString& password) {
    LoginResult r;
    if (name.isEmpty()) {
        r.outcome = LoginResult::EmptyName;
        return r;
    }
    if (!c.isOpen()) {
        r.outcome = LoginResult::NoDatabase;
        return r;
    }
    const QStringList& flags = schema::rightFlags();
    QStringList cols{QStringLiteral("[用户名]"), QStringLiteral("[密码]")};
    // The selected columns are name, password, then one column per right flag in rightFlags()
    // order, so row[i + 2] below belongs to flags[i].
    for (const auto& f : flags) cols << Dialect::ident(f);
    const QString typed = password.trimmed();
    try {
        // Names count without the blanks around them ("admin " is admin), in ID order.
        const auto rows = c.rows(QStringLiteral("select %1 from [管理员] order by [ID]").arg(cols.join(QLatin1Char(','))));
        for (const auto& row : rows) {
            if (asText(row[0]).trimmed() != name.trimmed() || !password::verify(typed, asText(row[1]))) continue;
            r.outcome = LoginResult::Accepted;
            for (int i = 0; i < flags.size(); ++i)
                if (row[i + 2].toInt() != 0) r.rights.grant(flags[i]);
            return r;
        }
    } catch (const DbError&) {
        // An unreadable operator table admits nobody.
    }
    r.outcome = LoginResult::WrongPassword;
    return r;
}

}  // namespace loginstore
