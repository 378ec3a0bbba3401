#include "exchange/rules/MarcCharsetText.h"

#include <QList>
#include <QStringDecoder>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace marccharset::text {
namespace {

// GB18030's four-byte characters of the basic plane: 81308130 to 8431A439, in order.
constexpr int kFourBmp = 39420;
// GB18030's four-byte characters beyond it: 90308130 on, U+10000 on.
constexpr int kFourBeyond = 189000;
// A weight that depends on the characters beside it.
constexpr qint8 kBesides = -128;

bool leadByte(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool gbTrail(uchar b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }
bool big5Trail(uchar b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE); }
bool digitByte(uchar b) { return b >= 0x30 && b <= 0x39; }
int pairIndex(uchar lead, uchar trail) { return (lead - 0x80) << 8 | trail; }

bool hanzi(char32_t cp) { return (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF); }
bool asciiLetter(char32_t cp) { return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z'; }
bool cyrillic(char32_t cp) { return cp >= 0x400 && cp <= 0x45F; }
bool katakana(char32_t cp) { return cp >= 0x30A1 && cp <= 0x30FA; }
bool kana(char32_t cp) { return cp >= 0x3041 && cp <= 0x30FC; }
// The letters pinyin writes with its tone marks (GBK's row A8: ā á ǎ à ... ü ê ɑ ḿ ń ň ǹ ɡ).
bool pinyin(char32_t cp) {
    static constexpr char32_t letters[] = {0x101, 0xE1, 0x1CE, 0xE0, 0x113, 0xE9, 0x11B, 0xE8, 0x12B, 0xED, 0x1D0, 0xEC,
                                           0x14D, 0xF3, 0x1D2, 0xF2, 0x16B, 0xFA, 0x1D4, 0xF9, 0x1D6, 0x1D8, 0x1DA, 0x1DC,
                                           0xFC, 0xEA, 0x251, 0x1E3F, 0x144, 0x148, 0x1F9, 0x261};
    return std::find(std::begin(letters), std::end(letters), cp) != std::end(letters);
}

struct Tables {
    char32_t gb[0x8000] = {};  // two-byte GB18030 by pairIndex; 0: no character
    char16_t gbFour[kFourBmp] = {};
    char16_t big5[0x8000] = {};  // by pairIndex; 0: no character
    qint8 weight[0x10000] = {};  // of a character of the basic plane
};

// Decodes `count` characters of `width` bytes each (unit(k, bytes) writes the k-th) in one
// call, each followed by a line feed; put(k, code point) for each that is one character.
template <class Unit, class Put>
void decodeEach(const char* codec, int count, int width, Unit unit, Put put) {
    QStringDecoder decoder(codec, QStringConverter::Flag::Stateless);
    if (!decoder.isValid()) throw std::runtime_error(std::string(codec) + " converter missing: Qt must be built with ICU");
    QByteArray all(qsizetype(count) * (width + 1), '\n');
    for (int k = 0; k < count; ++k) unit(k, all.data() + qsizetype(k) * (width + 1));
    const QString text = decoder.decode(all);
    const QList<QStringView> pieces = QStringView(text).split(u'\n');
    const bool aligned = pieces.size() == count + 1;
    for (int k = 0; k < count; ++k) {
        QString one;
        if (!aligned) one = QStringDecoder(codec, QStringConverter::Flag::Stateless).decode(QByteArrayView(all.data() + qsizetype(k) * (width + 1), width));
        const QList<uint> cps = (aligned ? pieces[k] : QStringView(one)).toUcs4();
        if (cps.size() == 1 && cps[0] != 0xFFFD) put(k, char32_t(cps[0]));
    }
}

void fillWeights(Tables& t) {
    qint8* w = t.weight;
    for (char32_t cp = 0x3400; cp <= 0xFAFF; ++cp)
        if (hanzi(cp)) w[cp] = -20;
    // The first levels of GB2312 (B0A1-D7F9) and Big5 (A440-C67E): the hanzi their makers took
    // for the common ones.
    for (int lead = 0xB0; lead <= 0xD7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            if (const char32_t cp = t.gb[pairIndex(uchar(lead), uchar(trail))]; cp < 0x10000 && hanzi(cp)) w[cp] = -5;
    for (int code = 0xA440; code <= 0xC67E; ++code)
        if (const char16_t cp = t.big5[pairIndex(uchar(code >> 8), uchar(code & 0xFF))]; hanzi(cp)) w[cp] = -5;
    // The commonest, by rank: 10 ln(3000 / rank), at most 60.
    const QList<uint> simplified = QString::fromUtf8(commonSimplified()).toUcs4();
    const QList<uint> traditional = QString::fromUtf8(commonTraditional()).toUcs4();
    const auto rate = [w](uint cp, qint8 weight) {
        if (cp < 0x10000 && w[cp] < weight) w[cp] = weight;
    };
    for (qsizetype r = 0; r < simplified.size(); ++r) {
        const auto weight = qint8(std::min(60L, std::lround(10 * std::log(3000.0 / double(r + 1)))));
        rate(simplified[r], weight);
        if (r < traditional.size()) rate(traditional[r], weight);
    }
    const QList<uint> variants = QString::fromUtf8(commonVariants()).toUcs4();
    for (qsizetype k = 0; k + 1 < variants.size(); k += 2)
        if (variants[k] < 0x10000) rate(variants[k + 1], w[variants[k]]);
    for (char32_t cp = 0xE000; cp <= 0xF8FF; ++cp) w[cp] = -40;
    w[0xFFFD] = -40;
    for (char32_t cp = 0x2500; cp <= 0x257F; ++cp) w[cp] = -20;
    for (char32_t cp = 0x3000; cp <= 0x303F; ++cp) w[cp] = 15;
    for (char32_t cp = 0xFF01; cp <= 0xFF5E; ++cp) w[cp] = 15;
    for (const char32_t cp : {0x201C, 0x201D, 0x2018, 0x2019, 0x2026, 0x2014, 0xB7}) w[cp] = 15;
    for (char32_t cp = 0xC0; cp <= 0x24F; ++cp) w[cp] = cp == 0xD7 || cp == 0xF7 ? 0 : 10;
    for (char32_t cp = 0x391; cp <= 0x3C9; ++cp) w[cp] = cp == 0x3A2 || (cp > 0x3A9 && cp < 0x3B1) ? 0 : 15;
    for (char32_t cp = 0x400; cp <= 0x45F; ++cp) w[cp] = kBesides;
    for (char32_t cp = 0x3041; cp <= 0x30FC; ++cp) w[cp] = kBesides;
    for (char32_t cp = 0; cp < 0x10000; ++cp)
        if (pinyin(cp)) w[cp] = kBesides;
}

std::unique_ptr<Tables> buildTables() {
    auto t = std::make_unique<Tables>();
    // Every pair of a lead byte and a trail byte of the set.
    const auto pairsOf = [](bool (*trail)(uchar)) {
        std::vector<std::pair<uchar, uchar>> pairs;
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int b = 0x40; b <= 0xFE; ++b)
                if (trail(uchar(b))) pairs.push_back({uchar(lead), uchar(b)});
        return pairs;
    };
    const auto gbPairs = pairsOf(gbTrail);
    decodeEach("GB18030", int(gbPairs.size()), 2, [&](int k, char* out) { out[0] = char(gbPairs[k].first), out[1] = char(gbPairs[k].second); },
               [&](int k, char32_t cp) { t->gb[pairIndex(gbPairs[k].first, gbPairs[k].second)] = cp; });
    decodeEach(
        "GB18030", kFourBmp, 4,
        [](int k, char* out) {
            out[0] = char(0x81 + k / 12600), out[1] = char(0x30 + k / 1260 % 10), out[2] = char(0x81 + k / 10 % 126), out[3] = char(0x30 + k % 10);
        },
        [&](int k, char32_t cp) { t->gbFour[k] = cp < 0x10000 ? char16_t(cp) : 0; });
    const auto big5Pairs = pairsOf(big5Trail);
    decodeEach("Big5", int(big5Pairs.size()), 2, [&](int k, char* out) { out[0] = char(big5Pairs[k].first), out[1] = char(big5Pairs[k].second); },
               [&](int k, char32_t cp) { t->big5[pairIndex(big5Pairs[k].first, big5Pairs[k].second)] = cp < 0x10000 ? char16_t(cp) : 0; });
    fillWeights(*t);
    return t;
}

const Tables& tables() {
    static const std::unique_ptr<Tables> t = buildTables();
    return *t;
}

int weightOf(char32_t before, char32_t cp, char32_t after) {
    if (cp < 0x80) return 0;
    if (cp >= 0x10000) return -20;  // rare ideographs, and what no catalogue record writes
    const int w = tables().weight[cp];
    if (w != kBesides) return w;
    if (cyrillic(cp)) return cyrillic(before) || cyrillic(after) ? 25 : 5;
    if (kana(cp)) {
        switch (cp) {
        case 0x3083: case 0x3085: case 0x3087: case 0x30E3: case 0x30E5: case 0x30E7:  // ゃゅょャュョ after an i-kana
            return QStringView(u"きしちにひみりぎじぢびぴキシチニヒミリギジヂビピ").contains(QChar(char16_t(before))) ? 15 : -10;
        case 0x3063: case 0x30C3:  // っッ between kana
            return kana(before) && kana(after) ? 15 : -10;
        case 0x30FC:  // ー after katakana
            return katakana(before) ? 25 : -10;
        case 0x30FB:  // ・ between katakana words
            return katakana(before) && katakana(after) ? 15 : -10;
        case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049:
        case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9:  // ぁ... ァ... after katakana
            return katakana(before) ? 10 : -10;
        default:
            // Katakana write words of their own (a lone one between hanzi is none); hiragana
            // stand alone between kanji, as particles and endings.
            if (katakana(cp)) return katakana(before) || katakana(after) || before == 0x30FC || after == 0x30FC ? 25 : -10;
            return QStringView(u"のにはをがとでたしてるいうなかもまことすんれらりくきさよそあおわだじけつやみせめねえどばべぶびぼぱ")
                           .contains(QChar(char16_t(cp)))
                       ? 25
                       : 0;
        }
    }
    // A pinyin letter: inside a Latin word.
    return asciiLetter(before) || asciiLetter(after) || pinyin(before) || pinyin(after) ? 30 : 0;
}

}  // namespace

char32_t gb18030At(const uchar* p, qsizetype i, qsizetype n, int& length) {
    const uchar b = p[i];
    length = b <= 0x80 ? 1 : 0;
    if (b < 0x80) return b;
    if (b == 0x80) return 0x20AC;  // the euro sign, as Windows writes GBK
    if (!leadByte(b) || i + 1 >= n) return 0;
    const uchar t = p[i + 1];
    if (gbTrail(t)) {
        const char32_t cp = tables().gb[pairIndex(b, t)];
        length = cp ? 2 : 0;
        return cp;
    }
    if (!digitByte(t) || i + 3 >= n || !leadByte(p[i + 2]) || !digitByte(p[i + 3])) return 0;
    const int linear = (((b - 0x81) * 10 + (t - 0x30)) * 126 + (p[i + 2] - 0x81)) * 10 + (p[i + 3] - 0x30);
    char32_t cp = 0;
    if (linear < kFourBmp) cp = tables().gbFour[linear];
    else if (linear >= kFourBeyond && linear - kFourBeyond < 0x100000) cp = char32_t(0x10000 + linear - kFourBeyond);
    length = cp ? 4 : 0;
    return cp;
}

char32_t big5At(const uchar* p, qsizetype i, qsizetype n, int& length) {
    const uchar b = p[i];
    length = b < 0x80 ? 1 : 0;
    if (b < 0x80) return b;
    if (!leadByte(b) || i + 1 >= n || !big5Trail(p[i + 1])) return 0;
    const char32_t cp = tables().big5[pairIndex(b, p[i + 1])];
    length = cp ? 2 : 0;
    return cp;
}

void appendGb18030(QString& out, QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    const qsizetype start = out.size();
    out.resize(start + n);  // at most one code unit a byte (two for four bytes)
    char16_t* const first = reinterpret_cast<char16_t*>(out.data()) + start;
    char16_t* dst = first;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            *dst++ = p[i++];
            continue;
        }
        int length = 0;
        const char32_t cp = gb18030At(p, i, n, length);
        if (length == 0) {
            *dst++ = QChar::ReplacementCharacter;
            ++i;
        } else if (cp < 0x10000) {
            *dst++ = char16_t(cp);
            i += length;
        } else {
            *dst++ = QChar::highSurrogate(cp);
            *dst++ = QChar::lowSurrogate(cp);
            i += length;
        }
    }
    out.resize(start + (dst - first));
}

void Likeness::add(char32_t cp) {
    if (hasPending_) total_ += weightOf(before_, pending_, cp);
    before_ = hasPending_ ? pending_ : 0;
    pending_ = cp;
    hasPending_ = true;
}

int Likeness::total() const { return total_ + (hasPending_ ? weightOf(before_, pending_, 0) : 0); }

TwoReadings gb18030AndBig5(QByteArrayView bytes, int giveUp) {
    TwoReadings out;
    Likeness gb, big5;
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            // A run of ASCII weighs nothing; the characters beside it see only its ends.
            qsizetype end = i + 1;
            while (end < n && p[end] < 0x80) ++end;
            for (const qsizetype k : {i, end - 1}) {
                gb.add(p[k]);
                big5.add(p[k]);
                if (end - i == 1) break;
            }
            i = end;
            continue;
        }
        int big5Length = 0, gbLength = 0;
        const char32_t b = big5At(p, i, n, big5Length);
        const char32_t g = gb18030At(p, i, n, gbLength);
        // Big5's pairs are GB18030's too: each reading cuts the bytes alike.
        if (big5Length == 0 || gbLength != big5Length) {
            out.big5Whole = false;
            break;
        }
        gb.add(g);
        big5.add(b);
        i += big5Length;
        ++out.pairs;
        if (gb.total() - big5.total() > giveUp) break;
    }
    out.gb18030 = gb.total();
    out.big5 = big5.total();
    return out;
}

int utf8OverGb18030(QByteArrayView bytes) {
    Likeness utf8, gb;
    // A damaged character of UTF-8 reads as a run of up to four replacement characters: it
    // weighs as the one character it was.
    char32_t before = 0;
    for (const uint cp : QString::fromUtf8(bytes).toUcs4()) {
        if (cp != 0xFFFD || before != 0xFFFD) utf8.add(cp);
        before = cp;
    }
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        int length = 0;
        const char32_t cp = gb18030At(p, i, n, length);
        gb.add(length ? cp : char32_t(0xFFFD));
        i += std::max(length, 1);
    }
    return utf8.total() - gb.total();
}

}  // namespace marccharset::text
