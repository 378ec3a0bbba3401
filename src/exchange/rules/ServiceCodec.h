#pragma once
// The texts of the book-data service: the string cipher of its stored texts (AES-128 in ECB
// mode over 16-byte blocks filled up with zero bytes, written as upper-case hexadecimal) and
// the decoding of its replies (Base64 of UTF-8, turned into GBK and descrambled byte by byte),
// with the split of a decoded reply into records (each followed by "^" when there are several)
// and fields (separated by ";").

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lookup {

// The descrambling of the service's decoded replies: each byte from..to (0-255) is moved by
// shift (mod 256); the default changes nothing.
struct Descrambling {
    int from = 128;
    int to = 255;
    int shift = 0;
};

// The key is the first 16 bytes of `keyText`, filled up with zero bytes. An empty text gives
// an empty result; otherwise 32 hexadecimal digits per started block of 16 bytes.
QString EncryptString(const QByteArray& text, const QByteArray& keyText);
// The blocks deciphered, padding included. Throws std::invalid_argument when the text is no
// hexadecimal or its bytes are no whole number of blocks.
QByteArray DecryptString(const QString& hex, const QByteArray& keyText);
// Two upper-case hexadecimal digits per byte.
QString StrToHex(const QByteArray& bytes);
// Pairs of hexadecimal digits to bytes; a last single digit is one byte of its own ("6162A"
// gives "ab\n"). Throws std::invalid_argument for a pair that is not hexadecimal.
QByteArray HexToStr(const QString& hex);

// A reply other than "Not Found" to GBK text: Base64 (characters outside its alphabet, such as
// line breaks, skipped), read as UTF-8 (invalid UTF-8 gives an empty result), GBK, then each
// byte within the descrambling range moved by its shift. The length stays that of the GBK text.
QByteArray DecodeServiceReply(const QByteArray& reply, const Descrambling& d);
// The same, read back from GBK into a text.
QString decodeServiceText(const QByteArray& reply, const Descrambling& d);

// True for the service's "no record" answer (exact, before any decoding).
bool isNotFound(const QByteArray& reply);

// The records of a decoded reply: the whole text when it holds no "^", else the text before
// each "^" (text after the last one is no record).
QStringList splitRecords(const QString& decoded);
// The fields of a record, cut at every ";" (the text after the last ";" is the last field).
QStringList splitFields(const QString& record);

}  // namespace lookup
