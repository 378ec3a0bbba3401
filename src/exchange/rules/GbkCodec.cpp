/*
 * Converts between GBK bytes and Qt strings through two lookup tables, built once from Qt's GBK
 * converter and shared by every routine below. Decoding takes a two-byte pair only when the decode
 * table holds it. Any other byte becomes the code point 0xDC00 | byte, and encoding turns those
 * code points back into bytes. The length, lacking-character and charLength routines read the same
 * tables, so their counts agree with what the encoder and decoder do.
 */
#include "exchange/rules/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <memory>
#include <stdexcept>

namespace gbk {
namespace {

constexpr unsigned char kFirstLead = 0x81, kLastLead = 0xFE, kFirstTrail = 0x40, kLastTrail = 0xFE;

bool isLead(unsigned char b) { return b >= kFirstLead && b <= kLastLead; }
bool isTrail(unsigned char b) { return b >= kFirstTrail && b <= kLastTrail && b != 0x7F; }

// The two arrays take 192 KiB together (0x8000 and 0x10000 two-byte entries); buildTables
// allocates them on the heap.
struct Tables {
    // decode[(lead - 0x80) << 8 | trail]: the character of a double-byte pair, 0 when the pair
    // is no character or does not encode back to itself (it is then read byte by byte).
    char16_t decode[0x8000] = {};
    // encode[ch]: the pair (lead << 8 | trail) of a BMP character, 0 when GBK lacks it.
    quint16 encode[0x10000] = {};
};

std::unique_ptr<Tables> buildTables() {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    if (!decoder.isValid() || !encoder.isValid())
        throw std::runtime_error("GBK converter missing: Qt must be built with ICU");
    auto t = std::make_unique<Tables>();
    char pair[2];
    for (int lead = kFirstLead; lead <= kLastLead; ++lead) {
        for (int trail = kFirstTrail; trail <= kLastTrail; ++trail) {
            if (!isTrail(static_cast<unsigned char>(trail))) continue;
            pair[0] = char(lead);
            pair[1] = char(trail);
            const QString s = decoder.decode(QByteArrayView(pair, 2));
            // A pair stays 0, and is later read byte by byte, when it decodes to anything but one
            // UTF-16 unit, or to ASCII, the replacement character or a surrogate.
            if (s.size() != 1) continue;
            const char16_t ch = s.at(0).unicode();
            if (ch < 0x80 || ch == 0xFFFD || QChar::isSurrogate(ch)) continue;
            // Index example: lead 0xB0 with trail 0xA1 gives (0x30 << 8) | 0xA1 = 0x30A1; the
            // largest, 0x7EFE, stays below 0x8000.
            t->decode[(lead - 0x80) << 8 | trail] = ch;
        }
    }
    // Each character decoded from some pair: the pair the encoder gives it. A pair is kept for
    // decoding only when its character encodes back to it, so decoding stays reversible.
    for (int i = 0; i < 0x8000; ++i) {
        const char16_t ch = t->decode[i];
        if (!ch || t->encode[ch]) continue;
        const QByteArray b = encoder.encode(QStringView(&ch, 1));
        if (b.size() == 2 && isLead(uchar(b[0])) && isTrail(uchar(b[1])))
            t->encode[ch] = quint16(uchar(b[0]) << 8 | uchar(b[1]));
    }
    for (int i = 0; i < 0x8000; ++i) {
        const char16_t ch = t->decode[i];
        // Here i + 0x8000 is the pair itself (index 0x30A1 stands for 0xB0A1). A pair whose
        // character the encoder writes as another pair is cleared, so its bytes are read one by
        // one and re-encode unchanged.
        if (ch && t->encode[ch] != quint16((i + 0x8000))) t->decode[i] = 0;
    }
    return t;
}

const Tables& tables() {
    // The function-local static is initialised on the first call only, and the language guards
    // that across threads; if buildTables throws, the next call tries again.
    static const std::unique_ptr<Tables> t = buildTables();
    return *t;
}

}  // namespace

void appendDecoded(QString& out, QByteArrayView bytes) {
    const Tables& t = tables();
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    const qsizetype start = out.size();
    out.resize(start + n);  // at most one character per byte
    char16_t* dst = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* const first = dst;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            *dst++ = b;
            ++i;
            continue;
        }
        // The table is 0 for leads 0x80 and 0xFF and for trail bytes out of range, so those fall
        // through to the single-byte case.
        if (i + 1 < n) {
            const char16_t ch = t.decode[(b - 0x80) << 8 | s[i + 1]];
            if (ch) {
                *dst++ = ch;
                i += 2;
                continue;
            }
        }
        *dst++ = char16_t(0xDC00 | b);
        ++i;
    }
    // Shrinks to the units written; each pair wrote one unit for two bytes.
    out.resize(start + (dst - first));
}

QString decode(QByteArrayView bytes) {
    QString out;
    appendDecoded(out, bytes);
    return out;
}

void appendEncoded(QByteArray& out, QStringView text) {
    const Tables& t = tables();
    const qsizetype start = out.size();
    out.resize(start + 2 * text.size());  // at most two bytes per code unit
    char* dst = out.data() + start;
    char* const first = dst;
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = s[i];
        if (ch < 0x80) {
            *dst++ = char(ch);
        } else if (ch >= 0xDC80 && ch <= 0xDCFF) {
            *dst++ = char(ch & 0xFF);
        } else if (const quint16 pair = t.encode[ch]) {
            *dst++ = char(pair >> 8);
            *dst++ = char(pair & 0xFF);
        } else {
            // A lacking surrogate pair is taken as one character and gives a single '?'.
            if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) ++i;
            *dst++ = '?';
        }
    }
    out.resize(start + (dst - first));
}

QByteArray encode(QStringView text) {
    QByteArray out;
    appendEncoded(out, text);
    return out;
}

qsizetype encodedLength(QStringView text) {
    const Tables& t = tables();
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    qsizetype len = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = s[i];
        // Counts as appendEncoded writes: 2 for a table character; 1 for ASCII, an escaped byte, a
        // lacking character or a lacking surrogate pair.
        if (ch >= 0x80 && t.encode[ch]) {
            len += 2;
        } else {
            if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) ++i;
            len += 1;
        }
    }
    return len;
}

void collectLacking(QString& found, QStringView text) {
    const Tables& t = tables();
    const char16_t* s = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ch = s[i];
        // ASCII and escaped bytes encode as themselves, so only characters missing from the table
        // count. A surrogate pair is taken whole, and i skips its second unit.
        if (ch < 0x80 || (ch >= 0xDC80 && ch <= 0xDCFF) || t.encode[ch]) continue;
        const qsizetype length = QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(s[i + 1]) ? 2 : 1;
        const QStringView character = text.sliced(i, length);
        if (!found.contains(character)) found += character;
        i += length - 1;
    }
}

int charLength(QByteArrayView bytes) {
    if (bytes.isEmpty()) return 0;
    const auto b = uchar(bytes[0]);
    if (b < 0x80 || bytes.size() < 2) return 1;
    // Agrees with appendDecoded: 2 only for a kept pair, so a pair cleared as irreversible counts
    // 1.
    return tables().decode[(b - 0x80) << 8 | uchar(bytes[1])] ? 2 : 1;
}

}  // namespace gbk
