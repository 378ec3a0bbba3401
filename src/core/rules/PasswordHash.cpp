/*
 * Stores passwords as "scheme$iterations$salt$key" with a 16-byte random salt and a 32-byte
 * PBKDF2-HMAC-SHA256 key; verify() reads the iteration count and the salt back from the stored
 * text, so a hash made with another count still checks.
 */
#include "core/rules/PasswordHash.h"

#include <QByteArray>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace password {

namespace {

constexpr int kIterations = 120000;
constexpr int kKeyLength = 32;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

QByteArray derive(const QString& plain, const QByteArray& salt, int iterations) {
    const QByteArray pw = plain.toUtf8();
    QByteArray out(kKeyLength, '\0');
    // An OpenSSL failure gives an empty array, which verify() treats as no match because its size
    // differs from kKeyLength.
    if (PKCS5_PBKDF2_HMAC(pw.constData(), pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), iterations, EVP_sha256(), kKeyLength,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

}  // namespace

QString hash(const QString& plain) {
    QByteArray salt(16, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size());
    const QByteArray key = derive(plain, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool verify(const QString& plain, const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The count is bounded before deriving, so a stored value cannot demand an unbounded amount of
    // work.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength) return false;
    const QByteArray got = derive(plain, salt, iterations);
    // CRYPTO_memcmp takes the same time however many leading bytes agree.
    return got.size() == expected.size() && CRYPTO_memcmp(got.constData(), expected.constData(), got.size()) == 0;
}

}  // namespace password
