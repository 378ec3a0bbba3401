#include "exchange/rules/MarcCharset.h"

#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcReader.h"

namespace marccharset {
namespace {

bool continuation(uchar b) { return (b & 0xC0) == 0x80; }
bool asciiLetter(uchar b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// An ASCII letter at `k` of the `n` bytes at `p` that is text (a letter after 0x1F is a subfield code).
bool textLetterAt(const uchar* p, qsizetype n, qsizetype k) {
    return k >= 0 && k < n && asciiLetter(p[k]) && (k < 1 || p[k - 1] != uchar(marc::kSubfieldMark));
}

// The length of the valid UTF-8 character at `i` (no overlong forms, no surrogates, nothing
// beyond U+10FFFF), or 0; its code point in `cp`.
int utf8Length(const uchar* p, qsizetype i, qsizetype n, char32_t& cp) {
    const uchar b = p[i];
    int more;
    if (b >= 0xC2 && b <= 0xDF) more = 1, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) more = 2, cp = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) more = 3, cp = b & 0x07;
    else return 0;
    if (i + more >= n) return 0;
    for (int k = 1; k <= more; ++k) {
        if (!continuation(p[i + k])) return 0;
        cp = cp << 6 | (p[i + k] & 0x3F);
    }
    if ((more == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
    return more + 1;
}

// CJK radicals to ideographs (with kana and hangul), compatibility ideographs and full-width
// forms: the basic plane only (see the header on characters beyond it).
bool cjk(char32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0xFF00 && cp <= 0xFFEF);
}

bool latinLetter(char32_t cp) { return cp >= 0xC0 && cp <= 0x24F && cp != 0xD7 && cp != 0xF7; }
bool combiningMark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// A record's bytes read both ways.
struct Scan {
    qsizetype beyondAscii = 0;
    qsizetype notUtf8 = 0;    // bytes beyond ASCII in no valid UTF-8 character
    qsizetype notGb2312 = 0;  // bytes beyond ASCII in no GB2312 pair
    bool cjk = false;         // a Chinese, Japanese or Korean character read as UTF-8
    int forUtf8 = 0;          // characters of two bytes that read as letters of a Latin word
    int againstUtf8 = 0;      // combining marks that mark no letter
    bool notMostlyUtf8 = false;  // too few bytes left to make three in four of them UTF-8: not read on
};

Scan scan(QByteArrayView bytes) {
    Scan s;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp = 0;
        if (const int length = utf8Length(p, i, n, cp)) {
            s.beyondAscii += length;
            s.cjk = s.cjk || cjk(cp);
            if (length == 2) {
                const bool before = textLetterAt(p, n, i - 1), after = textLetterAt(p, n, i + 2);
                if (latinLetter(cp) ? before || after : combiningMark(cp) && before && after) ++s.forUtf8;
                else if (combiningMark(cp) && !before) ++s.againstUtf8;
            }
            i += length;
        } else {
            ++s.beyondAscii;
            ++s.notUtf8;
            ++i;
            // GBK text: most of its bytes are no UTF-8, so this is known long before the end.
            if (3 * s.notUtf8 > s.beyondAscii - s.notUtf8 + (n - i)) {
                s.notMostlyUtf8 = true;
                return s;
            }
        }
    }
    if (s.beyondAscii == 0) return s;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const bool pair = i + 1 < n && p[i] >= 0xA1 && p[i] <= 0xF7 && p[i + 1] >= 0xA1 && p[i + 1] <= 0xFE;
        if (!pair) {
            // A pair of GBK's extension counts both its bytes, a byte that starts nothing one.
            const bool extension = i + 1 < n && p[i] >= 0x81 && p[i] <= 0xFE && p[i + 1] >= 0x40 && p[i + 1] != 0x7F && p[i + 1] != 0xFF;
            s.notGb2312 += extension ? 2 : 1;
            i += extension ? 2 : 1;
            continue;
        }
        i += 2;
    }
    return s;
}

// What the record says of its character set.
bool saysUtf8(const marc::Record& record) {
    if (record.leader().size() > 9 && record.leader()[9] == 'a') return true;
    for (int f = record.indexOf("100"); f >= 0; f = record.indexOf("100", f + 1))
        for (const marc::Subfield s : marc::Record::subfields(record.field(f)))
            if (s.code == "a" && s.value.size() >= 28 && s.value.sliced(26, 2) == "50") return true;
    return false;
}

// Bytes that are not UTF-8 throughout: UTF-8 when most of them are and GB2312 fits them worse.
bool mostlyUtf8(const Scan& s) { return !s.notMostlyUtf8 && s.notUtf8 * 4 <= s.beyondAscii && s.notUtf8 < s.notGb2312; }

// The record's bytes alone: UTF-8, GBK, or nothing when they leave it open.
std::optional<Charset> byBytes(const Scan& s) {
    if (s.beyondAscii == 0) return Charset::Gbk;
    if (s.notUtf8 > 0) return mostlyUtf8(s) ? Charset::Utf8 : Charset::Gbk;
    if (s.cjk || s.notGb2312 > 0 || s.forUtf8 > s.againstUtf8) return Charset::Utf8;
    if (s.againstUtf8 > s.forUtf8) return Charset::Gbk;
    return std::nullopt;
}

}  // namespace

bool FileEvidence::leansUtf8() const {
    if (!m_leansUtf8) {
        bool utf8 = false, gbk = false;
        marc::Reader r{QByteArray::fromRawData(m_file.data(), m_file.size())};
        while (!gbk && r.next()) {
            if (!r.ok()) continue;
            const Scan s = scan(r.record().bytes());
            if (s.beyondAscii == 0) continue;
            const std::optional<Charset> c = byBytes(s);
            utf8 = utf8 || c == Charset::Utf8;
            gbk = c == Charset::Gbk;
        }
        m_leansUtf8 = utf8 && !gbk;
    }
    return *m_leansUtf8;
}

Charset of(const marc::Record& record, bool fileSaysUtf8, const FileEvidence* file) {
    const Scan s = scan(record.bytes());
    if (s.beyondAscii == 0) return Charset::Gbk;
    // What a record says is heard only for bytes that are valid UTF-8.
    if (s.notUtf8 == 0 && (fileSaysUtf8 || saysUtf8(record))) return Charset::Utf8;
    if (const std::optional<Charset> c = byBytes(s)) return *c;
    return file && file->leansUtf8() ? Charset::Utf8 : Charset::Gbk;
}

QString decode(QByteArrayView bytes, Charset charset) {
    if (charset == Charset::Utf8) return QString::fromUtf8(bytes);
    QString text = gbk::decode(bytes);
    for (QChar& ch : text)
        if (gbk::isEscapedByte(ch)) ch = QChar::ReplacementCharacter;
    return text;
}

int foreignLetters(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    int found = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const int length = gbk::charLength(bytes.sliced(i));
        if (length == 2 && asciiLetter(p[i + 1])) {
            // Beyond GB2312 (whose second bytes are no ASCII), touching a letter on either side.
            found += textLetterAt(p, n, i - 1) || textLetterAt(p, n, i + 2);
        }
        i += length;
    }
    return found;
}

}  // namespace marccharset
