/*
 * Converts between QString and GBK bytes, and derives pinyin initials and EAN-13 numbers from
 * them. Encoding uses a table of every BMP code unit that iconv fills once, on first use, so toGbk
 * does one look-up per unit; decoding calls iconv directly. PinyinInitials chains toGbk,
 * PinyinInitialsGbk and fromGbk. The middle step maps each double-byte pair to a letter through a
 * second table, built once from the GB2312 ranges.
 */
#include "core/rules/TextRoutines.h"

#include <QStringDecoder>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// GBK encoding of every BMP character, built once through iconv: two bytes per code point,
// the second 0 for a single-byte character; "?" where GBK has no character.
struct GbkTable {
    // Indexed by UTF-16 code unit; a trail of 0 means the character takes a single byte.
    std::vector<unsigned char> lead;
    std::vector<unsigned char> trail;
    GbkTable() : lead(65536, '?'), trail(65536, 0) {
        iconv_t cd = iconv_open("GBK", "UTF-16LE");
        if (cd == reinterpret_cast<iconv_t>(-1)) return;
        for (int cp = 0; cp < 65536; ++cp) {
            // A lone surrogate half is no character, so it keeps "?"; toGbk treats pairs itself.
            if (cp >= 0xD800 && cp <= 0xDFFF) continue;
            if (cp < 0x80) {
                lead[cp] = static_cast<unsigned char>(cp);
                continue;
            }
            char in[2] = {static_cast<char>(cp & 0xFF), static_cast<char>(cp >> 8)};
            char out[4] = {};
            char* ip = in;
            char* op = out;
            size_t il = 2, ol = sizeof out;
            // Resets the converter's state so each code point converts on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            // A code point iconv cannot convert keeps "?", and so does one giving more than two
            // bytes.
            if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
            const size_t n = sizeof out - ol;
            if (n == 1) {
                lead[cp] = static_cast<unsigned char>(out[0]);
            } else if (n == 2) {
                lead[cp] = static_cast<unsigned char>(out[0]);
                trail[cp] = static_cast<unsigned char>(out[1]);
            }
        }
        iconv_close(cd);
    }
};

const GbkTable& gbk() {
    // Built on the first call only; every later call reuses it.
    static const GbkTable t;
    return t;
}

// The level-1 hanzi of GB2312 by initial: (lowest, highest) area-position codes, A to Z.
struct Range { int lo, hi; };
// An entry with lo above hi, {9999, 0}, holds no code, so those letters never come out.
constexpr Range kPinyin[26] = {
    {1601, 1636}, {1637, 1832}, {1833, 2077}, {2078, 2273}, {2274, 2301}, {2302, 2432}, {2433, 2593},
    {2594, 2786}, {9999, 0},    {2787, 3105}, {3106, 3211}, {3212, 3471}, {3472, 3634}, {3635, 3722},
    {3723, 3729}, {3730, 3857}, {3858, 4026}, {4027, 4085}, {4086, 4389}, {4390, 4557}, {9999, 0},
    {9999, 0},    {4558, 4683}, {4684, 4924}, {4925, 5248}, {5249, 5589},
};

// Letter for each area-position code 0..9999 (0 = none), so the byte loop does one look-up.
const std::vector<char>& initialsTable() {
    // Each code takes the first letter whose range holds it; a code in no range stays 0.
    static const std::vector<char> t = [] {
        std::vector<char> v(10000, 0);
        for (int code = 0; code < 10000; ++code)
            for (int l = 0; l < 26; ++l)
                if (kPinyin[l].lo <= code && code <= kPinyin[l].hi) {
                    v[code] = static_cast<char>('A' + l);
                    break;
                }
        return v;
    }();
    return t;
}

}  // namespace

QByteArray toGbk(const QString& s) {
    const GbkTable& t = gbk();
    QByteArray out;
    out.reserve(s.size() * 2);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t u = s[i].unicode();
        // A surrogate pair gives one "?", and so does a lone high half; a lone low half gets "?"
        // from the table.
        if (QChar::isHighSurrogate(u)) {
            // Outside the BMP: GBK has none of these characters.
            if (i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode())) ++i;
            out.append('?');
            continue;
        }
        out.append(static_cast<char>(t.lead[u]));
        // Only double-byte characters append a second byte.
        if (t.trail[u]) out.append(static_cast<char>(t.trail[u]));
    }
    return out;
}

QString fromGbk(const QByteArray& b) {
    bool ascii = true;
    for (char c : b)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // Bytes below 0x80 read the same in Latin-1 and GBK, so pure ASCII skips iconv.
    if (ascii) return QString::fromLatin1(b);
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Without a converter the bytes are read as Latin-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(b);
    QByteArray out;
    // Each GBK byte yields at most three UTF-8 bytes (a two-byte character gives three, ASCII one,
    // a replacement three), so the buffer holds the whole result.
    out.resize(b.size() * 3 + 4);
    char* ip = const_cast<char*>(b.constData());
    size_t il = b.size();
    char* op = out.data();
    size_t ol = out.size();
    while (il > 0) {
        if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) {
            // Out of room: stop with what was converted so far.
            if (errno == E2BIG) break;
            // A byte that starts no GBK character: keep a replacement and go on.
            ++ip;
            --il;
            if (ol >= 3) {
                const char rep[] = "\xEF\xBF\xBD";
                // rep carries its terminating NUL; the test keeps that byte out of the output.
                for (char c : rep) if (c) { *op++ = c; --ol; }
            }
        }
    }
    iconv_close(cd);
    // Drops the unused tail of the buffer.
    out.resize(out.size() - ol);
    return QString::fromUtf8(out);
}

// Counts the bytes of the full conversion, so a character GBK lacks, or one outside the BMP,
// counts one (its "?").
int gbkLength(const QString& s) { return toGbk(s).size(); }

QByteArray PinyinInitialsGbk(const QByteArray& s) {
    const std::vector<char>& table = initialsTable();
    const auto* b = reinterpret_cast<const unsigned char*>(s.constData());
    const qsizetype n = s.size();
    QByteArray r;
    r.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const unsigned b1 = b[i];
        const unsigned b2 = i + 1 < n ? b[i + 1] : 0;
        // Both bytes at 160 or above make a pair: 0xB0 0xA1 gives (176-160)*100 + (161-160) =
        // 1601, the lowest code of A.
        if (b1 >= 160 && b2 >= 160) {
            const int code = int(b1 - 160) * 100 + int(b2 - 160);
            // A pair whose code has no letter is dropped; the two bytes are consumed either way.
            if (code < 10000 && table[code]) r.append(table[code]);
            i += 2;
        } else {
            // Any other byte is copied alone, including a last byte with no partner.
            r.append(static_cast<char>(b1));
            i += 1;
        }
    }
    return r;
}

QString PinyinInitials(const QString& text) { return fromGbk(PinyinInitialsGbk(toGbk(text))); }

QString IsbnToEan13(const QString& isbn) {
    // Thirteen characters: either bare ISBN-13 digits or a hyphenated ISBN-10.
    if (isbn.size() == 13) {
        bool allDigits = true;
        for (QChar c : isbn)
            if (!c.isDigit() || c.unicode() > '9') {
                allDigits = false;
                break;
            }
        if (allDigits) return isbn;  // already an ISBN-13 without hyphens
        // Drops the ISBN-10's check character: "7-5600-1234-X" gives "978" + "7-5600-1234", which
        // becomes "978756001234" once the hyphens go.
        QString d = QStringLiteral("978") + isbn.left(11);
        d.remove(QLatin1Char('-'));
        int sum = 0;
        for (int i = 0; i < d.size(); ++i) {
            const QChar c = d[i];
            if (c.unicode() < '0' || c.unicode() > '9')
                throw std::invalid_argument("ISBN holds a character that is not a digit");
            // Weights alternate 1 and 3; for 978756001234 the sum is 104, so r = 4 and the check
            // digit is 10 - 4 = 6.
            sum += (c.unicode() - '0') * (i % 2 == 0 ? 1 : 3);
        }
        const int r = sum % 10;
        // A remainder of 0 gives check digit 0 rather than 10.
        return d + QString::number(r == 0 ? 0 : 10 - r);
    }
    if (isbn.size() == 17) {
        QString s = isbn;
        // Seventeen characters: the hyphens are only removed, and neither the digits nor the check
        // digit are verified.
        s.remove(QLatin1Char('-'));
        return s;
    }
    return isbn;
}
