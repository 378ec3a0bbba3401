#include "exchange/rules/MarcCharset.h"

#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcReader.h"

namespace marccharset {
namespace {

struct Utf8Scan {
    bool valid = true;
    bool beyondAscii = false;
    bool cjk = false;
};

bool continuation(uchar b) { return (b & 0xC0) == 0x80; }

// Checks `bytes` as UTF-8 (no overlong forms, no surrogates, nothing beyond U+10FFFF).
Utf8Scan scanUtf8(QByteArrayView bytes) {
    Utf8Scan s;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int more;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) more = 1, cp = b & 0x1F;
        else if (b >= 0xE0 && b <= 0xEF) more = 2, cp = b & 0x0F;
        else if (b >= 0xF0 && b <= 0xF4) more = 3, cp = b & 0x07;
        else return {false, false, false};
        if (i + more >= n) return {false, false, false};
        for (int k = 1; k <= more; ++k) {
            if (!continuation(p[i + k])) return {false, false, false};
            cp = cp << 6 | (p[i + k] & 0x3F);
        }
        if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return {false, false, false};
        s.beyondAscii = true;
        // CJK radicals to ideographs (with kana and hangul), compatibility ideographs, full-width
        // forms, and the supplementary ideographs.
        if ((cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
            (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF))
            s.cjk = true;
        i += more + 1;
    }
    return s;
}

// True when every byte beyond ASCII belongs to a GB2312 pair (both bytes 0xA1-0xFE, the lead
// at most 0xF7): the text a GBK file of Chinese records holds.
bool gb2312Text(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 >= n || p[i] < 0xA1 || p[i] > 0xF7 || p[i + 1] < 0xA1 || p[i + 1] > 0xFE) return false;
        i += 2;
    }
    return true;
}

// What the record says of its character set.
bool saysUtf8(const marc::Record& record) {
    if (record.leader().size() > 9 && record.leader()[9] == 'a') return true;
    for (int f = record.indexOf("100"); f >= 0; f = record.indexOf("100", f + 1))
        for (const marc::Subfield s : marc::Record::subfields(record.field(f)))
            if (s.code == "a" && s.value.size() >= 28 && s.value.sliced(26, 2) == "50") return true;
    return false;
}

}  // namespace

Charset of(const marc::Record& record, bool fileSaysUtf8) {
    const QByteArrayView bytes = record.bytes();
    const Utf8Scan s = scanUtf8(bytes);
    if (!s.valid || !s.beyondAscii) return Charset::Gbk;
    if (s.cjk || !gb2312Text(bytes) || fileSaysUtf8 || saysUtf8(record)) return Charset::Utf8;
    return Charset::Gbk;
}

QString decode(QByteArrayView bytes, Charset charset) {
    return charset == Charset::Utf8 ? QString::fromUtf8(bytes) : gbk::decode(bytes);
}

}  // namespace marccharset
