/*
 * Checks and changes operator passwords in 管理员. Typed text is trimmed, compared against each
 * stored hash through password::verify, and new passwords are written as hashes of trimmed text.
 */
#include "shell/storage/Operators.h"

#include "shell/Db.h"
#include "shell/PasswordHash.h"

namespace operators {

QString storedPassword(const QString& typed) { return password::hash(typed.trimmed()); }

bool verify(const Connection& c, const QString& name, const QString& password) {
    const auto rows = c.rows(QStringLiteral("select [密码] from [管理员] where [用户名]=?"), {name});
    // Any matching row admits the operator. A name with no rows gives false.
    for (const Row& r : rows)
        if (password::verify(password.trimmed(), asText(r[0]))) return true;
    return false;
}

PasswordChange changePassword(const Connection& c, const QString& name, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation) {
    // Checks return at the first failure, so the update runs only when all of them pass. It then
    // sets every row carrying the name.
    if (!verify(c, name, oldPassword)) return PasswordChange::WrongOldPassword;
    if (newPassword.trimmed().isEmpty()) return PasswordChange::EmptyNewPassword;
    if (newPassword.trimmed() != confirmation.trimmed()) return PasswordChange::Mismatch;
    c.exec(QStringLiteral("update [管理员] set [密码]=? where [用户名]=?"), {storedPassword(newPassword), name});
    return PasswordChange::Changed;
}

}  // namespace operators
