#pragma once
// The institution's account at the SMS provider, kept in 系统信息 (短信用户名, 短信密码). The
// password is stored encrypted (AES-256-GCM) with the key of the settings file ([sms] key,
// base64 of 32 bytes, created at the first save), so a copy of the database alone does not
// give it away. A password stored in the clear by an older version is still read.

#include <QByteArray>
#include <QString>
#include <optional>

class Connection;

namespace sms {

struct Account {
    QString user;
    QString password;
    bool hasPassword = false;   // a password is stored
    bool passwordLost = false;  // one is stored but cannot be decrypted with the key of the settings
};

// What the librarian is told when the stored password cannot be decrypted.
QString lostPasswordMessage();

// The stored account; what cannot be read stays empty.
Account readAccount(const Connection& c);
// Stores user name and password (both already trimmed) together. False when the settings
// file could not take a new key (nothing stored then); database errors throw DbError.
bool saveAccount(const Connection& c, const QString& user, const QString& password);
// Stores only the password.
bool savePassword(const Connection& c, const QString& password);

// The stored form of a password: "aes256gcm:" + base64(nonce | cipher text | tag).
QString sealPassword(const QString& password, const QByteArray& key);
// The password of a stored form; a text without the prefix is a password stored in the
// clear. Nothing when it does not decrypt with `key`.
std::optional<QString> openPassword(const QString& stored, const QByteArray& key);

}  // namespace sms
