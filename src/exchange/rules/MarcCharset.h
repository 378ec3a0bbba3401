#pragma once
// The character set of a MARC record's text: GBK, as the catalogue's files are written, or
// UTF-8, as many other systems write them (and as a GBK file becomes once a text tool has
// converted it).
//
// A record's bytes are read both ways: how many of its bytes beyond ASCII fall outside valid
// UTF-8, and how many fall outside GB2312 (bytes that start no GBK character, or pairs of GBK's
// rare extension beyond GB2312: the text a Chinese catalogue writes holds few of them).
//   - Valid UTF-8 throughout is UTF-8 when its text holds Chinese, Japanese or Korean
//     characters of the basic plane (GBK text is practically never valid UTF-8 then), when
//     read as GBK it is not GB2312 text, or when the record or file says so: leader/09 "a"
//     (MARC 21), 100$a/26-27 "50" (CNMARC, UNIMARC), or a byte-order mark at the start of the
//     file. A character beyond the basic plane proves nothing: its four bytes are two GB2312
//     characters as often ("稹啊" is the bytes of U+21C21).
//   - Valid UTF-8 that is GB2312 text too holds only characters of two bytes, such as
//     lower-case accented Latin letters ("é" is the bytes of "茅"), or of four. Each such
//     character is weighed as UTF-8: a Latin letter touching an ASCII letter ("Café",
//     "José Martí"), or a combining mark between two ASCII letters, counts for UTF-8 (read as
//     GBK it is a Chinese character glued inside or onto a Latin word); a combining mark that
//     follows no ASCII letter counts against it (it marks nothing: "茅台" is "é" and a stray
//     ogonek). More for than against is UTF-8, more against is GBK. A tie (nothing weighed,
//     or as much each way) follows the file: UTF-8 when its other records are plainly UTF-8
//     and none is plainly GBK, else GBK, so "茅台Moutai" and "图" alone are the GBK they are.
//   - Bytes that are not UTF-8 throughout are UTF-8 all the same when most of them (three in
//     four of the bytes beyond ASCII) are valid UTF-8 and fewer bytes fall outside UTF-8 than
//     outside GB2312: one broken byte in a UTF-8 record does not turn it into GBK.
// What a record says is only heard when its bytes are valid UTF-8: 100$a is often wrong (a
// UTF-8 file whose records say "0120"). Bytes that fit neither are decoded with the
// replacement character U+FFFD.
//
// Text read as GBK may still be a single-byte Latin set (ISO 8859-1 "é" = E9, MARC-8's
// diacritic E2 before its letter): such a byte and the ASCII letter after it make a pair of
// GBK's extension, a rare character inside a Latin word ("Les mis閞ables"). foreignLetters()
// counts them so that the import can name the record.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace marc {
class Record;
}

namespace marccharset {

enum class Charset { Gbk, Utf8 };

// The other records of a file, looked at only when a record's own bytes leave the choice open.
class FileEvidence {
public:
    explicit FileEvidence(QByteArrayView file) : m_file(file) {}
    // True when some of the file's records are plainly UTF-8 and none is plainly GBK. Read once.
    bool leansUtf8() const;

private:
    QByteArrayView m_file;
    mutable std::optional<bool> m_leansUtf8;
};

// `fileSaysUtf8`: the file began with a UTF-8 byte-order mark; `file`: its other records.
Charset of(const marc::Record& record, bool fileSaysUtf8 = false, const FileEvidence* file = nullptr);

// The text of `bytes`; a byte that starts no character of `charset` becomes U+FFFD.
QString decode(QByteArrayView bytes, Charset charset);

// How many pairs of `bytes`, read as GBK, are a character beyond GB2312 whose second byte is
// an ASCII letter and that touches another ASCII letter: most likely a letter of a single-byte
// Latin character set.
int foreignLetters(QByteArrayView bytes);

}  // namespace marccharset
