#pragma once
// GBK (code page 936), the character set of MARC files and of records from outside sources.
//
// Decoding is lossless: a byte that starts no GBK character becomes the code point
// U+DC00 + byte (a lone surrogate), and encoding turns such a code point back into that byte.
// So encode(decode(b)) == b for any bytes b, and a record read in another character set
// (UTF-8, MARC-8, Windows-1251) is written back unchanged. A character GBK lacks is encoded
// as "?". Lengths of record parts count the bytes of this encoding.
//
// The tables are built once, on first use, from the GBK converter of Qt's ICU back end.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace gbk {

QString decode(QByteArrayView bytes);
// Appends the decoded bytes to `out` (no allocation when `out` has room).
void appendDecoded(QString& out, QByteArrayView bytes);

QByteArray encode(QStringView text);
void appendEncoded(QByteArray& out, QStringView text);

// The number of bytes encode(text) gives.
qsizetype encodedLength(QStringView text);

// Adds to `found` the characters of `text` that GBK lacks (each encoded as "?") and `found`
// does not hold yet, in order.
void collectLacking(QString& found, QStringView text);

// The number of bytes (1 or 2) of the character that starts `bytes`; 0 for no bytes.
int charLength(QByteArrayView bytes);

// True when `ch` stands for a byte that was no GBK character (see above).
inline bool isEscapedByte(QChar ch) { return ch.unicode() >= 0xDC80 && ch.unicode() <= 0xDCFF; }

}  // namespace gbk
