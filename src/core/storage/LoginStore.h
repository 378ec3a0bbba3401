#pragma once
// The check of an operator's login against the operator table 管理员, and the rights the
// operator gets: the 25 right flags of the table (schema::rightFlags()).

#include <QString>

#include "core/Session.h"

class Connection;

namespace loginstore {

struct LoginResult {
    enum Outcome { Accepted, EmptyName, WrongPassword, NoDatabase };
    Outcome outcome = WrongPassword;
    Rights rights;
    // The message to show for a refusal (empty when accepted).
    QString message() const;
};

// Checks a login as typed: an empty name is refused first ("请选择用户名！"); the name must
// equal a 管理员.用户名 but for the blanks around either (letter case counts) and the trimmed
// password must match that operator's stored hash ("密码输入错误！" otherwise, also for an
// unknown name). Of several operators with the
// same name, the first whose password matches is taken. A database error refuses the login;
// without an open database nobody can be checked, and the refusal says so ("数据库连接错误！").
LoginResult checkLogin(const Connection& c, const QString& name, const QString& password);

}  // namespace loginstore
