#pragma once
// The character set of a MARC record's text: GBK, as the catalogue's files are written, or
// UTF-8, as many other systems write them (and as a GBK file becomes once a text tool has
// converted it).
//
// A record is UTF-8 when its bytes are UTF-8 with at least one character beyond ASCII, and
//   - that text holds Chinese, Japanese or Korean characters (GBK text is practically never
//     valid UTF-8 then), or
//   - read as GBK its bytes are not GB2312 text (a pair outside GB2312, or no pair at all), or
//   - the record or file says so: leader/09 "a" (MARC 21), 100$a/26-27 "50" (CNMARC, UNIMARC),
//     or a byte-order mark at the start of the file.
// Otherwise it is GBK. What a record says is only heard when its bytes are valid UTF-8:
// 100$a is often wrong (a UTF-8 file whose records say "0120"), and text is never read in a
// character set its bytes do not fit.

#include <QByteArrayView>
#include <QString>

namespace marc {
class Record;
}

namespace marccharset {

enum class Charset { Gbk, Utf8 };

// `fileSaysUtf8`: the file began with a UTF-8 byte-order mark.
Charset of(const marc::Record& record, bool fileSaysUtf8 = false);

QString decode(QByteArrayView bytes, Charset charset);

}  // namespace marccharset
