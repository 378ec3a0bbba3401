/*
 * Keeps the SMS account's user name and password in the system info table, the password sealed
 * with AES-256-GCM under a 32-byte key kept in base64 under the settings file's [sms] section.
 * Saving first fetches that key, or makes and writes a new one, and stores nothing when the
 * settings file cannot take it. Reading opens the stored text with the current key and flags the
 * password lost when it does not decrypt. The sealed form is the prefix plus base64 of nonce,
 * cipher text and tag, so opening splits it by the fixed nonce and tag sizes.
 */
#include "circulation/rules/SmsAccount.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <memory>

#include "core/App.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "core/storage/SystemTableStore.h"

namespace sms {

namespace {

// Marks a sealed password; stored text without it is handed back as clear text.
const QString kPrefix = QStringLiteral("aes256gcm:");
constexpr int kKeyBytes = 32;
// A fresh random nonce is drawn on every seal, so sealing the same password twice gives different
// stored texts.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

unsigned char* bytes(QByteArray& a) { return reinterpret_cast<unsigned char*>(a.data()); }
const unsigned char* bytes(const QByteArray& a) { return reinterpret_cast<const unsigned char*>(a.constData()); }

// The key of the settings file, or an empty array when it holds none (or a malformed one).
QByteArray settingsKey() {
    const QByteArray key =
        QByteArray::fromBase64(app::settings().iniText(QStringLiteral("sms"), QStringLiteral("key")).trimmed().toLatin1());
    // A value that decodes to any other length counts as no key, so keyForSaving goes on to write
    // a new one.
    return key.size() == kKeyBytes ? key : QByteArray();
}

// The key to store a password with; a new one is written to the settings file when it has
// none. Empty when the file could not take it.
QByteArray keyForSaving() {
    QByteArray key = settingsKey();
    if (!key.isEmpty()) return key;
    key.resize(kKeyBytes);
    if (RAND_bytes(bytes(key), kKeyBytes) != 1) return {};
    // The new key is returned only once the settings file has taken it; a password sealed with a
    // key that was never kept could not be opened later.
    if (!app::settings().writeIni({{QStringLiteral("sms"), QStringLiteral("key"), QString::fromLatin1(key.toBase64())}}))
        return {};
    return key;
}

QString readText(const Connection& c, systemtablestore::InfoText which) {
    // A database error reads as empty text, so readAccount still returns the parts it could read.
    try {
        return systemtablestore::readInfo(c, which);
    } catch (const DbError&) {
        return {};
    }
}

}  // namespace

QString lostPasswordMessage() {
    return QStringLiteral("保存的短信密码无法解密（设置文件中的密钥已改变），请在【短信帐号设置】中重新保存帐号！");
}

QString sealPassword(const QString& password, const QByteArray& key) {
    // An empty password is stored as empty text, which readAccount then reports with hasPassword
    // false.
    if (password.isEmpty()) return {};
    const QByteArray plain = password.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    QByteArray out(plain.size(), '\0');
    QByteArray tag(kTagBytes, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    // A key that is not 32 bytes long, or any failed step, gives empty text.
    if (key.size() != kKeyBytes || !ctx || RAND_bytes(bytes(nonce), kNonceBytes) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), bytes(out), &n, bytes(plain), plain.size()) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), bytes(out) + n, &n) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
        return {};
    // For a 5-byte UTF-8 password the joined bytes are 12 + 5 + 16 = 33, which is 44 base64
    // characters after the prefix.
    return kPrefix + QString::fromLatin1((nonce + out + tag).toBase64());
}

std::optional<QString> openPassword(const QString& stored, const QByteArray& key) {
    // Empty text has no prefix, so it comes back as empty text rather than as nothing.
    if (!stored.startsWith(kPrefix)) return stored;
    const QByteArray all = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Fewer than 28 bytes cannot hold both the nonce and the tag.
    if (key.size() != kKeyBytes || all.size() < kNonceBytes + kTagBytes) return std::nullopt;
    const QByteArray nonce = all.left(kNonceBytes);
    QByteArray tag = all.right(kTagBytes);
    // With 33 bytes the nonce is bytes 0 to 11, the cipher text bytes 12 to 16 and the tag the
    // last 16.
    const QByteArray sealed = all.mid(kNonceBytes, all.size() - kNonceBytes - kTagBytes);
    QByteArray plain(sealed.size(), '\0');
    Cipher ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0;
    // The tag is set before the final call, which fails when the text, the tag or the key differs
    // from the sealing; that case gives nothing.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(ctx.get(), bytes(plain), &n, bytes(sealed), sealed.size()) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), bytes(plain) + n, &n) != 1)
        return std::nullopt;
    return QString::fromUtf8(plain);
}

Account readAccount(const Connection& c) {
    Account a;
    a.user = readText(c, systemtablestore::InfoText::SmsUser);
    const QString stored = readText(c, systemtablestore::InfoText::SmsPassword);
    a.hasPassword = !stored.isEmpty();
    // passwordLost is set only when a prefixed text fails to open; clear or empty text never sets
    // it.
    if (const auto password = openPassword(stored, settingsKey())) a.password = *password;
    else a.passwordLost = true;
    return a;
}

bool saveAccount(const Connection& c, const QString& user, const QString& password) {
    // The key comes first, so a settings file that cannot take a new key leaves the database
    // untouched.
    const QByteArray key = keyForSaving();
    if (key.isEmpty()) return false;
    // User name and password are written in one transaction, so they are stored together.
    Transaction tx(c);
    systemtablestore::writeInfo(c, systemtablestore::InfoText::SmsUser, user);
    systemtablestore::writeInfo(c, systemtablestore::InfoText::SmsPassword, sealPassword(password, key));
    tx.commit();
    return true;
}

bool savePassword(const Connection& c, const QString& password) {
    const QByteArray key = keyForSaving();
    if (key.isEmpty()) return false;
    systemtablestore::writeInfo(c, systemtablestore::InfoText::SmsPassword, sealPassword(password, key));
    return true;
}

}  // namespace sms
