#pragma once
// Operators (管理员) and their passwords, kept as salted hashes. A name may stand on several
// rows; a password then matches when it matches any of them, and a change applies to all.
// Names count without the blanks around them, as the login takes them: "admin " is admin.

#include <QString>
#include <QVariant>

class Connection;

namespace operatorstore {

// Passwords count without the blanks around them, as the login takes them: a password is
// stored as the hash of its trimmed text, so what was typed with blanks still logs in.
QString storedPassword(const QString& typed);

// True when `password` is the password of an operator named `name`.
bool verify(const Connection& c, const QString& name, const QString& password);

enum class PasswordChange { Changed, WrongOldPassword, EmptyNewPassword, Mismatch };

// The password change of the logged-in operator, checked in this order: the old password,
// an empty new one (blanks only count as empty), the confirmation. Only Changed has written
// anything. Throws DbError.
PasswordChange changePassword(const Connection& c, const QString& name, const QString& oldPassword,
                              const QString& newPassword, const QString& confirmation);

// The name of an operator other than the row `exceptId` (invalid for a new row) that equals
// `name` but for the blanks around either; empty when there is none. Such a name would log
// in as that operator.
QString nameDifferingOnlyByBlanks(const Connection& c, const QString& name, const QVariant& exceptId);

// True when an operator other than the row `exceptId` holds the right flag `flag`.
bool othersHoldRight(const Connection& c, const QString& flag, const QVariant& exceptId);

}  // namespace operatorstore
