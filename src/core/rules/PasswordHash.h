#pragma once
// Operator passwords are kept as salted PBKDF2-SHA256 hashes, never as typed.

#include <QString>

namespace password {

// A new hash of `plain` with a fresh random salt: "pbkdf2-sha256$<iterations>$<salt>$<hash>".
QString hash(const QString& plain);
// True when `plain` matches the stored hash. A stored value that is not a hash never matches.
bool verify(const QString& plain, const QString& stored);

}  // namespace password
