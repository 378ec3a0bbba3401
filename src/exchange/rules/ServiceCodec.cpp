/*
 * Ciphers the book-data service's stored texts and decodes its replies. Encryption pads the text
 * with zero bytes to whole 16-byte blocks, runs aes() with OpenSSL padding turned off, and writes
 * the result as hex with StrToHex. Decryption reverses this through HexToStr and does not strip
 * the zero padding. A reply is Base64-decoded and read as UTF-8, then re-encoded as GBK and
 * descrambled byte by byte. splitRecords and splitFields then cut the decoded text at "^" and ";".
 */
#include "exchange/rules/ServiceCodec.h"

#include <QStringDecoder>
#include <openssl/evp.h>
#include <memory>
#include <stdexcept>

#include "core/rules/TextRoutines.h"

namespace lookup {

namespace {

// The key is always 16 bytes: a longer keyText is cut, and a shorter one is filled with zero
// bytes.
QByteArray aesKey(const QByteArray& keyText) {
    QByteArray key(16, '\0');
    for (int i = 0; i < qMin(16, int(keyText.size())); ++i) key[i] = keyText[i];
    return key;
}

// AES-128 in ECB mode over whole blocks, without padding of its own.
QByteArray aes(const QByteArray& in, const QByteArray& keyText, bool encrypt) {
    // An empty input never reaches OpenSSL.
    if (in.isEmpty()) return {};
    // The unique_ptr frees the context on both return paths and when an exception is thrown.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const QByteArray key = aesKey(keyText);
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, k, nullptr, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("AES");
    // With padding off, the input must be whole blocks. EncryptString pads first and DecryptString
    // checks the size before calling.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    // The 16 spare bytes give the final call room. The result is cut to the written length below.
    QByteArray out(in.size() + 16, '\0');
    int n = 0, tail = 0;
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    if (EVP_CipherUpdate(ctx.get(), o, &n, reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), o + n, &tail) != 1)
        throw std::runtime_error("AES");
    out.resize(n + tail);
    return out;
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

}  // namespace

QString EncryptString(const QByteArray& text, const QByteArray& keyText) {
    QByteArray blocks = text;
    // A 20-byte text gets 12 zero bytes, making 32 bytes and 64 hex digits.
    if (blocks.size() % 16) blocks.append(16 - blocks.size() % 16, '\0');
    return StrToHex(aes(blocks, keyText, true));
}

QByteArray DecryptString(const QString& hex, const QByteArray& keyText) {
    const QByteArray cipher = HexToStr(hex);
    if (cipher.size() % 16) throw std::invalid_argument("Invalid buffer size for decryption");
    return aes(cipher, keyText, false);
}

QString StrToHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex().toUpper()); }

QByteArray HexToStr(const QString& hex) {
    QByteArray out;
    out.reserve(hex.size() / 2 + 1);
    // The index moves in steps of two. An odd last digit becomes a byte of its own, so a final "A"
    // gives 10.
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        int value = 0;
        for (qsizetype j = i; j < qMin(i + 2, hex.size()); ++j) {
            const int d = hexDigit(hex[j]);
            if (d < 0) throw std::invalid_argument("not a hexadecimal text");
            value = value * 16 + d;
        }
        out.append(char(value));
    }
    return out;
}

QByteArray DecodeServiceReply(const QByteArray& reply, const Descrambling& d) {
    const QByteArray utf8 = QByteArray::fromBase64(reply);
    // Stateless decoding with hasError turns any invalid UTF-8 into an empty result instead of
    // replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(utf8);
    if (decoder.hasError()) return {};
    QByteArray gbk = toGbk(text);
    for (char& c : gbk) {
        const int b = static_cast<unsigned char>(c);
        // The mask wraps the shifted byte, so with shift 1 the byte 0xFF becomes 0x00.
        if (b >= d.from && b <= d.to) c = char((b + d.shift) & 0xFF);
    }
    return gbk;
}

QString decodeServiceText(const QByteArray& reply, const Descrambling& d) {
    return fromGbk(DecodeServiceReply(reply, d));
}

bool isNotFound(const QByteArray& reply) { return reply == "Not Found"; }

QStringList splitRecords(const QString& decoded) {
    // A text without "^" is one record, even when it is empty.
    if (!decoded.contains(QLatin1Char('^'))) return {decoded};
    QStringList records = decoded.split(QLatin1Char('^'));
    // The piece after the last "^" is dropped, so "a^b^" gives "a" and "b".
    records.removeLast();
    return records;
}

QStringList splitFields(const QString& record) { return record.split(QLatin1Char(';')); }

}  // namespace lookup
