#pragma once
// Operators (管理员) and their passwords, kept as salted hashes. A name may stand on several
// rows; a password then matches when it matches any of them, and a change applies to all.

#include <QString>

class Connection;

namespace operators {

// Passwords count without the blanks around them, as the login takes them: a password is
// stored as the hash of its trimmed text, so what was typed with blanks still logs in.
QString storedPassword(const QString& typed);

// True when `password` is the password of an operator named `name` (exactly as stored).
bool verify(const Connection& c, const QString& name, const QString& password);

enum class PasswordChange { Changed, WrongOldPassword, EmptyNewPassword, Mismatch };

// The password change of the logged-in operator, checked in this order: the old password,
// an empty new one (blanks only count as empty), the confirmation. Only Changed has written
// anything. Throws DbError.
PasswordChange changePassword(const Connection& c, const QString& name, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

}  // namespace operators
