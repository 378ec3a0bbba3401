#pragma once
// The character set of a MARC record's text: GBK, as the catalogue's files are written, or
// UTF-8, as many other systems write them (and as a GBK file becomes once a text tool has
// converted it).
//
// A record's bytes are read both ways: how many of its bytes beyond ASCII fall outside valid
// UTF-8, and how many fall outside GB2312 (bytes that start no GBK character, or pairs of GBK's
// rare extension beyond GB2312: the text a Chinese catalogue writes holds few of them).
//   - Valid UTF-8 throughout is UTF-8 when its text holds Chinese, Japanese or Korean
//     characters (GBK text is practically never valid UTF-8 then), when read as GBK it is not
//     GB2312 text, or when the record or file says so: leader/09 "a" (MARC 21), 100$a/26-27
//     "50" (CNMARC, UNIMARC), or a byte-order mark at the start of the file.
//   - Valid UTF-8 that is GB2312 text too holds only two-byte characters such as accented
//     Latin letters ("é" is the bytes of "茅"). It is UTF-8 when a character sits inside a
//     word of ASCII letters (a Chinese character between two Latin letters, "mis茅rables", is
//     not what a cataloguer writes), or touches a Latin letter on one side ("Caf茅") unless the
//     file's other records are plainly GBK. Otherwise it stays GBK: "茅台" alone is the GBK of
//     a real name, and is kept so unless the record says otherwise.
//   - Bytes that are not UTF-8 throughout are UTF-8 all the same when most of them (three in
//     four of the bytes beyond ASCII) are valid UTF-8 and fewer bytes fall outside UTF-8 than
//     outside GB2312: one broken byte in a UTF-8 record does not turn it into GBK.
// What a record says is only heard when its bytes are valid UTF-8: 100$a is often wrong (a
// UTF-8 file whose records say "0120"). Bytes that fit neither are decoded with the
// replacement character U+FFFD.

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
    // True when one of the file's records is plainly GBK (not UTF-8, GBK text). Read once.
    bool holdsGbk() const;

private:
    QByteArrayView m_file;
    mutable std::optional<bool> m_holdsGbk;
};

// `fileSaysUtf8`: the file began with a UTF-8 byte-order mark; `file`: its other records.
Charset of(const marc::Record& record, bool fileSaysUtf8 = false, const FileEvidence* file = nullptr);

// The text of `bytes`; a byte that starts no character of `charset` becomes U+FFFD.
QString decode(QByteArrayView bytes, Charset charset);

}  // namespace marccharset
