#include "exchange/rules/MarcCharset.h"

#include <QChar>
#include <algorithm>
#include <optional>

#include "exchange/rules/MarcCharsetText.h"
#include "exchange/rules/MarcReader.h"

namespace marccharset {
namespace {

using Kind = Reading::Kind;

bool continuation(uchar b) { return (b & 0xC0) == 0x80; }
bool asciiLetter(uint b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
bool asciiUpper(uint b) { return b >= 'A' && b <= 'Z'; }

// The byte at `k` is a subfield's code (it follows 0x1F), not text.
bool subfieldCode(const uchar* p, qsizetype k) { return k > 0 && p[k - 1] == uchar(marc::kSubfieldMark); }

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

// The characters Chinese, Japanese and Korean text is written in: CJK punctuation and kana,
// the unified ideographs, hangul, compatibility ideographs and full-width forms. Not the rare
// ones (radicals, the first extension's ideographs: "錄學" is the bytes of "䛌" and "W"), nor
// those beyond the basic plane (four bytes two GB2312 hanzi may be).
bool cjk(char32_t cp) {
    return (cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}
// The blocks of those scripts, the rare characters too.
bool cjkBlock(char32_t cp) { return (cp >= 0x2E80 && cp <= 0x9FFF) || cjk(cp); }

// --- UTF-8 or GBK ----------------------------------------------------------------------------

// A record's bytes read as UTF-8, and as GB2312 and GB18030.
struct Scan {
    qsizetype beyondAscii = 0;
    qsizetype notUtf8 = 0;    // bytes beyond ASCII in no valid UTF-8 character
    qsizetype notGb2312 = 0;  // bytes beyond ASCII in no GB2312 pair
    qsizetype notGb = 0;      // bytes beyond ASCII in no GB18030 character
    bool cjk = false;         // a Chinese, Japanese or Korean character read as UTF-8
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
            i += length;
            continue;
        }
        ++s.beyondAscii;
        ++s.notUtf8;
        ++i;
        // GBK text: most of its bytes are no UTF-8, so this is known long before the end.
        if (3 * s.notUtf8 > s.beyondAscii - s.notUtf8 + (n - i)) {
            s.notMostlyUtf8 = true;
            break;
        }
    }
    if (s.beyondAscii == 0) return s;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        if (i + 1 < n && p[i] >= 0xA1 && p[i] <= 0xF7 && p[i + 1] >= 0xA1 && p[i + 1] <= 0xFE) {
            i += 2;
            continue;
        }
        // A character of GBK's extension or of four bytes counts all its bytes, a byte that
        // starts nothing one.
        int length = 0;
        text::gb18030At(p, i, n, length);
        s.notGb2312 += std::max(length, 1);
        s.notGb += length == 0;
        i += std::max(length, 1);
    }
    return s;
}

// Readings far apart: one reading's likeness (MarcCharsetText.h) above another's by this much
// says which of them the bytes were written in.
constexpr int kFarApart = 30;
// GBK that is valid UTF-8 holding common hanzi is rare: valid UTF-8 holding them is taken for
// GBK only when its UTF-8 reading is this far below (a title of uncommon hanzi, "烹饪", weighs
// little).
constexpr int kFarBelow = 80;
// What a few common hanzi weigh at least ("建築構造" weighs 76, one of the commonest 60).
constexpr int kFewCommonHanzi = 50;
// How far ahead the GBK reading of a record may go before it is taken for no Big5 (a Big5
// record's GBK reading falls behind from its first few hanzi on).
constexpr int kNoBig5 = 100;

// Bytes that neither set reads whole, or that only GB18030 reads whole: UTF-8 when most of
// them are UTF-8 and GB2312 fits them worse, and GB18030 breaks as often or its reading is less
// like text; when GB18030 reads them whole, far less (kFarBelow). UTF-8 whose one damaged byte
// breaks its character into three bytes of nothing is UTF-8, and so is UTF-8 with a damaged
// byte whose GB18030 reading is whole but no text ("Java编程思想" with 编's E7 as F7 reads as
// "Java骷栫▼鎬濇兂"); valid GBK with a few pieces of valid UTF-8 in it is GBK.
bool mostlyUtf8(const Scan& s, QByteArrayView bytes) {
    if (s.notMostlyUtf8 || s.notUtf8 * 4 > s.beyondAscii || s.notUtf8 >= s.notGb2312) return false;
    if (s.notGb == 0) return text::utf8OverGb18030(bytes) >= kFarBelow;
    return s.notUtf8 <= s.notGb || text::utf8OverGb18030(bytes) > 0;
}

// The case of the letters of one word: "abc", "Abc" and "ABC" are words, "aBc" and "éMoutai" not.
struct CaseShape {
    int upper = 0, lower = 0;
    bool firstUpper = false;
    void add(bool isUpper) {
        if (upper + lower == 0) firstUpper = isUpper;
        (isUpper ? upper : lower) += 1;
    }
    bool ok() const { return upper == 0 || lower == 0 || (upper == 1 && firstUpper); }
};

enum class Script { None, Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic };

// The full-width forms of ASCII's letters, as Chinese text writes Latin words now and then; a
// word of them and ASCII letters alone is not weighed (as a word of ASCII letters is not).
bool fullWidthLatin(char32_t cp) { return (cp >= 0xFF21 && cp <= 0xFF3A) || (cp >= 0xFF41 && cp <= 0xFF5A); }

// The script of a letter that languages write, or None for one hardly any text holds (a
// letter of archaic or phonetic use, a Coptic one, ...).
Script scriptOf(char32_t cp) {
    // Latin letters of a few speakers or of older spellings: Esperanto's ĉ ĝ ĥ ĵ ŝ ŭ, Maltese ġ ħ,
    // Sami ŋ ŧ, the ligatures ĳ and ŀ, ĩ ĭ ŏ ĕ ũ ŵ ŷ, the kra, the long s.
    static constexpr char32_t rare[] = {0x108, 0x109, 0x114, 0x115, 0x11C, 0x11D, 0x120, 0x121, 0x124, 0x125, 0x126, 0x127,
                                        0x128, 0x129, 0x12C, 0x12D, 0x132, 0x133, 0x134, 0x135, 0x138, 0x13F, 0x140, 0x149,
                                        0x14A, 0x14B, 0x14E, 0x14F, 0x15C, 0x15D, 0x166, 0x167, 0x168, 0x169, 0x16C, 0x16D,
                                        0x174, 0x175, 0x176, 0x177, 0x17F};
    if (cp < 0x80) return asciiLetter(cp) ? Script::Latin : Script::None;
    if (std::find(std::begin(rare), std::end(rare), cp) != std::end(rare)) return Script::None;
    if ((cp >= 0xC0 && cp <= 0x17F && cp != 0xD7 && cp != 0xF7) || cp == 0x1A0 ||
        cp == 0x1A1 || cp == 0x1AF || cp == 0x1B0 || (cp >= 0x1CD && cp <= 0x1DC) || (cp >= 0x218 && cp <= 0x21B) ||
        (cp >= 0x2B9 && cp <= 0x2BC) || (cp >= 0x1E00 && cp <= 0x1EFF))
        return Script::Latin;
    if (cp == 0x386 || (cp >= 0x388 && cp <= 0x38A) || cp == 0x38C || (cp >= 0x38E && cp <= 0x3CE && cp != 0x3A2)) return Script::Greek;
    if ((cp >= 0x400 && cp <= 0x45F) || (cp >= 0x490 && cp <= 0x4FF)) return Script::Cyrillic;
    if ((cp >= 0x531 && cp <= 0x556) || (cp >= 0x561 && cp <= 0x587)) return Script::Armenian;
    if (cp >= 0x5D0 && cp <= 0x5EA) return Script::Hebrew;
    if (fullWidthLatin(cp)) return Script::Latin;
    if ((cp >= 0x621 && cp <= 0x63A) || (cp >= 0x641 && cp <= 0x64A) || (cp >= 0x671 && cp <= 0x6D3)) return Script::Arabic;
    return Script::None;
}

bool combiningMark(char32_t cp) { return QChar::category(cp) == QChar::Mark_NonSpacing; }
// Letters and marks; the letters among ISO 8859-1's symbols (ª, º, µ) stand with digits, not in words.
// Chinese, Japanese and Korean stand between words: their texts are not weighed by words.
bool wordCharacter(char32_t cp) {
    return asciiLetter(cp) || (cp >= 0xC0 && !(cjkBlock(cp) && !fullWidthLatin(cp)) && (QChar::isLetter(cp) || combiningMark(cp)));
}

// Vietnamese written with the dot below after a precomposed vowel (ệ as ê and U+0323).
bool vietnameseDot(char32_t base, char32_t mark) {
    static constexpr char32_t vowels[] = {0xC2, 0xCA, 0xD4, 0xE2, 0xEA, 0xF4, 0x102, 0x103, 0x1A0, 0x1A1, 0x1AF, 0x1B0};
    return mark == 0x323 && std::find(std::begin(vowels), std::end(vowels), base) != std::end(vowels);
}

// A word's lean, read as UTF-8: +1 a word of a language, -1 one no text writes so, 0 a lone
// letter of a script other than Latin (see the header).
int wordLean(const std::vector<char32_t>& word) {
    Script script = Script::None;
    CaseShape shape;
    int letters = 0, ascii = 0, marks = 0;
    char32_t base = 0;
    for (const char32_t cp : word) {
        if (combiningMark(cp)) {
            const bool latinMark = cp >= 0x300 && cp <= 0x36F;
            const bool onLetter = (latinMark && asciiLetter(base) && marks < 2) || (marks == 0 && vietnameseDot(base, cp)) ||
                                  (!latinMark && (script == Script::Hebrew || script == Script::Arabic) && base && marks < 3);
            if (!onLetter) return -1;
            ++marks;
            continue;
        }
        const Script s = scriptOf(cp);
        if (s == Script::None || (script != Script::None && s != script)) return -1;
        script = s;
        if (QChar::isUpper(cp)) shape.add(true);
        else if (QChar::isLower(cp)) shape.add(false);
        ++letters;
        ascii += cp < 0x80 || fullWidthLatin(cp);
        base = cp;
        marks = 0;
    }
    if (!shape.ok()) return -1;
    if (script != Script::Latin) return letters >= 2 ? 1 : 0;
    if (ascii > 0) return 1;
    // A word of one letter: an accented vowel standing as a word ("è", "é", "à", "ó"), or
    // another that may stand alone ("Å").
    static const QString vowels = QStringLiteral("àáèéìíòóùú");
    if (letters == 1) return vowels.contains(QChar(char16_t(word[0]))) ? 1 : 0;
    return -1;
}

// The words of valid UTF-8 bytes that hold a letter or mark beyond ASCII (full-width forms
// aside), each leaning +1, 0 or -1.
int wordsLean(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    int lean = 0, rareCjk = 0;
    bool commonCjk = false;
    std::vector<char32_t> word;
    bool beyondAscii = false;
    const auto endWord = [&] {
        if (beyondAscii) lean += wordLean(word);
        word.clear();
        beyondAscii = false;
    };
    for (qsizetype i = 0; i < n;) {
        char32_t cp = p[i];
        const int length = cp < 0x80 ? 1 : utf8Length(p, i, n, cp);
        if (length == 0) return lean;  // not valid UTF-8: not weighed here
        const bool code = subfieldCode(p, i);
        i += length;
        if (cp >= 0x10000) {
            ++rareCjk;  // as likely two hanzi as a character of the other planes
            continue;
        }
        if (code || !wordCharacter(cp)) {
            endWord();
            commonCjk = commonCjk || cjk(cp);
            rareCjk += cjkBlock(cp) && !cjk(cp);
            // Spacing marks of phonetics (˥ ˵ ...), beside the accents written alone (ˆ ˇ ˘ ˙ ˚ ˛ ˜ ˝).
            if (cp >= 0x2C0 && cp <= 0x2FF && cp != 0x2C6 && cp != 0x2C7 && !(cp >= 0x2D8 && cp <= 0x2DD)) --lean;
            continue;
        }
        word.push_back(cp);
        beyondAscii = beyondAscii || (cp >= 0x80 && !fullWidthLatin(cp));
    }
    endWord();
    // Rare ideographs (or characters beyond the basic plane) with no common one beside them:
    // as likely pieces of GBK.
    return commonCjk ? lean : lean - rareCjk;
}

// --- A single-byte Latin set read as GBK -----------------------------------------------------

// ISO 8859-1, with the letters Windows-1252 puts at 0x80-0x9F.
bool latin1Letter(uchar b) {
    return (b >= 0xC0 && b != 0xD7 && b != 0xF7) || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9A || b == 0x9C || b == 0x9E || b == 0x9F;
}
bool latin1Upper(uchar b) { return (b >= 0xC0 && b <= 0xDE) || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9F; }

// MARC-8: a diacritic stands before its letter; the special letters (Ł, ø, đ, ơ, ß, ...) and
// the modifier letters (ʹ, ʼ, ʻ, ʺ) have bytes of their own.
bool marc8Diacritic(uchar b) { return (b >= 0xE0 && b <= 0xFB) || b == 0xFE; }
enum class Marc8Letter { None, Lower, Upper, Caseless };
Marc8Letter marc8Letter(uchar b) {
    if ((b >= 0xA1 && b <= 0xA6) || b == 0xAC || b == 0xAD) return Marc8Letter::Upper;
    if ((b >= 0xB1 && b <= 0xB6) || b == 0xB8 || b == 0xBA || b == 0xBC || b == 0xBD || b == 0xC7) return Marc8Letter::Lower;
    if (b == 0xA7 || b == 0xAE || b == 0xB0 || b == 0xB7) return Marc8Letter::Caseless;
    return Marc8Letter::None;
}
// Vietnamese writes two special letters together (đư, ươ); no other language does.
bool vietnameseLetter(uchar b) { return b == 0xA3 || b == 0xAC || b == 0xAD || b == 0xB3 || b == 0xBC || b == 0xBD; }
bool vowel(uchar b) { return QByteArrayView("aeiouyAEIOUY").contains(char(b)); }

// Letters of a single-byte Latin set among `bytes` read as GBK, and stretches read as Chinese.
struct Letters {
    int latin = 0;
    int chinese = 0;
};

// A word around a stretch of bytes beyond ASCII, as one way of reading bytes cuts them into
// words, and whether that way reads it as a word; the last one found is kept, for the next
// stretch of the same word.
struct Word {
    qsizetype from = -1, to = -1;
    bool plausible = false;
};

template <class InWord, class Plausible>
bool inPlausibleWord(qsizetype from, qsizetype to, qsizetype n, Word& last, InWord inWord, Plausible plausible) {
    for (qsizetype k = from; k < to; ++k)
        if (!inWord(k)) return false;
    if (from >= last.from && to <= last.to) return last.plausible;
    last.from = from;
    last.to = to;
    while (last.from > 0 && inWord(last.from - 1)) --last.from;
    while (last.to < n && inWord(last.to)) ++last.to;
    last.plausible = plausible(last.from, last.to);
    return last.plausible;
}

Letters singleByteLetters(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    const auto letterAt = [&](qsizetype k) { return k >= 0 && k < n && asciiLetter(p[k]) && !subfieldCode(p, k); };
    const auto digitAt = [&](qsizetype k) { return k >= 0 && k < n && p[k] >= '0' && p[k] <= '9'; };
    // Neither way: a lone symbol byte, or symbols and full-width forms of GBK (rows A1-A9).
    const auto symbols = [&](qsizetype from, qsizetype to) {
        if (to - from == 1) return p[from] <= 0xBF;
        if ((to - from) % 2 != 0) return false;
        for (qsizetype k = from; k < to; k += 2)
            if (p[k] < 0xA1 || p[k] > 0xA9 || p[k + 1] < 0xA1) return false;
        return true;
    };

    // A stretch that touches no ASCII letter is Chinese (or symbols): no Latin word holds it.
    // Only those that do are weighed, and only when they could outnumber the others.
    Letters out;
    std::vector<std::pair<qsizetype, qsizetype>> touching;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const qsizetype from = i;
        while (i < n && p[i] >= 0x80) ++i;
        if (i - from < 5 && (letterAt(from - 1) || letterAt(i))) touching.push_back({from, i});
        else if (!symbols(from, i)) ++out.chinese;
    }
    if (touching.empty() || out.chinese >= qsizetype(touching.size())) return out;

    // ISO 8859-1: at most two letters beyond ASCII together and inside the word, no more of them
    // than ASCII letters, and the word no two GBK characters in a row: a lone byte beyond ASCII
    // with the letter after it is one GBK character, whose letter counts for nothing, and one
    // before punctuation that GBK takes as its second byte (@ [ \ ] ^ _ ` { | } ~) is no letter
    // of a word.
    const auto latin1Word = [&](qsizetype from, qsizetype to) {
        CaseShape shape;
        int ascii = 0, high = 0;
        for (qsizetype k = from; k < to;) {
            if (p[k] < 0x80) {
                shape.add(asciiUpper(p[k]));
                ++ascii;
                ++k;
                continue;
            }
            const qsizetype start = k;
            for (; k < to && p[k] >= 0x80; ++k) shape.add(latin1Upper(p[k]));
            high += int(k - start);
            if (k - start > 2 || (k - start == 2 && (start == from || k == to))) return false;
            if (k - start == 1 && k < n && p[k] >= 0x40 && p[k] <= 0x7E) {  // GBK's second byte
                if (!letterAt(k) || (k + 1 < n && p[k + 1] >= 0x80)) return false;
                --ascii;
            }
        }
        // A word of a letter beyond ASCII and one after it ("øl", "år", "ça") stands between
        // blanks or alone in its subfield: a lone hanzi is glued to digits or punctuation too.
        const auto apart = [&](qsizetype k) {
            return k < 0 || k >= n || p[k] == ' ' || p[k] == uchar(marc::kFieldEnd) || p[k] == uchar(marc::kSubfieldMark) ||
                   p[k] == uchar(marc::kRecordEnd) || subfieldCode(p, k);
        };
        if (ascii == 0 && high == 1 && to - from == 2 && apart(from - 1) && apart(to)) return shape.ok();
        return ascii >= 1 && high <= ascii && shape.ok();
    };
    // MARC-8: one or two diacritics before each letter they mark, two special letters together
    // only in Vietnamese, a letter of ASCII in the word, and a word of one letter a vowel.
    const auto marc8Word = [&](qsizetype from, qsizetype to) {
        CaseShape shape;
        int ascii = 0, letters = 0, pending = 0;
        uchar before = 0;  // the special letter just before, if any
        for (qsizetype k = from; k < to; ++k) {
            if (marc8Diacritic(p[k])) {
                if (++pending > 2) return false;
                continue;
            }
            const Marc8Letter l = p[k] < 0x80 ? (asciiUpper(p[k]) ? Marc8Letter::Upper : Marc8Letter::Lower) : marc8Letter(p[k]);
            if (l == Marc8Letter::Caseless && pending > 0) return false;
            if (p[k] >= 0x80 && before && !(vietnameseLetter(before) && vietnameseLetter(p[k]))) return false;
            if (l != Marc8Letter::Caseless) shape.add(l == Marc8Letter::Upper);
            before = p[k] >= 0x80 && pending == 0 ? p[k] : 0;
            ascii += p[k] < 0x80;
            ++letters;
            pending = 0;
        }
        return pending == 0 && ascii >= 1 && shape.ok() && (letters > 1 || vowel(p[to - 1]));
    };
    Word latin1, marc8;
    for (const auto& [from, to] : touching) {
        const uchar b = p[from];
        const bool one = to - from == 1;
        // ISO 8859-1's marks before a word (¿ and ¡ before a capital, «), the degree of "20°C",
        // Windows-1252's apostrophe inside a word.
        const bool opening = (((b == 0xA1 || b == 0xBF) && to < n && asciiUpper(p[to])) || b == 0xAB) && letterAt(to) &&
                             letterAt(to + 1) && !letterAt(from - 1);
        const bool degree = b == 0xB0 && digitAt(from - 1) && to < n && (p[to] == 'C' || p[to] == 'F');
        const bool apostrophe = b == 0x92 && letterAt(from - 1) && letterAt(to);
        // MARC-8's modifier letters alone (ʻ, ʼ) count inside a word only: such bytes start many GBK characters.
        bool modifiers = true;
        for (qsizetype k = from; k < to; ++k) modifiers = modifiers && marc8Letter(p[k]) == Marc8Letter::Caseless;
        const bool word =
            inPlausibleWord(from, to, n, latin1, [&](qsizetype k) { return letterAt(k) || latin1Letter(p[k]); }, latin1Word) ||
            (inPlausibleWord(from, to, n, marc8,
                             [&](qsizetype k) { return letterAt(k) || marc8Diacritic(p[k]) || marc8Letter(p[k]) != Marc8Letter::None; },
                             marc8Word) &&
             (!modifiers || (letterAt(from - 1) && letterAt(to))));
        if (word || (one && (opening || degree || apostrophe))) ++out.latin;
        else if (!symbols(from, to)) ++out.chinese;
    }
    return out;
}

// Bytes read as GBK whole that read as Big5 whole, and more like text so. Records of a few
// characters differ by little: a GBK record's Big5 reading is made of rare characters,
// private-use ones and symbols, a Big5 record's GBK reading so too, and of common hanzi that
// hardly ever stand together.
bool readsAsBig5(QByteArrayView bytes) {
    const text::TwoReadings t = text::gb18030AndBig5(bytes, kNoBig5);
    return t.big5Whole && t.big5 > t.gb18030;
}

// Big5's second bytes are ASCII letters now and then ("築" is BF 76, "v"): bytes that read as
// Big5 whole and far more like text than as GBK, as a few common hanzi at least and most of
// its characters common ones, are no Latin letters. A Latin word's letter and the ASCII letter
// after it read as Big5 too, but as rare hanzi and symbols, now and then one common hanzi.
bool big5Text(QByteArrayView bytes) {
    const text::TwoReadings t = text::gb18030AndBig5(bytes, kNoBig5);
    return t.big5Whole && t.big5 >= std::max({t.gb18030 + kFarApart, 5 * t.pairs, kFewCommonHanzi});
}

// MARC-8's escape to another character set: ESC and one of ( , $ ) - . / b g p s.
bool marc8Escapes(QByteArrayView bytes) {
    for (qsizetype i = bytes.indexOf('\x1b'); i >= 0 && i + 1 < bytes.size(); i = bytes.indexOf('\x1b', i + 1))
        if (QByteArrayView("(,$)-./bgps").contains(bytes[i + 1])) return true;
    return false;
}

}  // namespace

Reading weigh(const marc::Record& record) {
    const QByteArrayView bytes = record.bytes();
    Reading r;
    r.escapes = marc8Escapes(bytes);
    const Scan s = scan(bytes);
    if (s.beyondAscii == 0) {
        r.kind = r.escapes ? Kind::SingleByte : Kind::Ascii;
    } else if (s.notUtf8 > 0) {
        // A reading that decodes whole beats one that breaks, unless it reads as no text.
        if (mostlyUtf8(s, bytes)) {
            r.kind = Kind::Utf8;
        } else {
            const Letters l = singleByteLetters(bytes);
            const bool latin = l.latin > 0 && l.latin > l.chinese && (r.escapes || s.notGb > 0 || !big5Text(bytes));
            r.kind = latin || r.escapes ? Kind::SingleByte : s.notGb == 0 ? Kind::Gbk : Kind::Neither;
            r.foreignLetters = quint16(latin ? std::min(l.latin, 0xFFFF) : 0);
        }
    } else if (s.notGb > 0) {
        // Valid UTF-8 that GB18030 breaks: UTF-8, whatever its words ("μm", "ΔG/ΔS", "[tʂʰ]").
        r.kind = Kind::Utf8;
    } else {
        // Valid UTF-8 read whole as GB18030 too: UTF-8 when it holds Chinese that reads far
        // more like text than its GB18030 reading, GBK when that reads far more so; else UTF-8
        // only when it holds Chinese or bytes no GB2312 text holds and its words do not lean to
        // GBK (a few traditional hanzi may be valid UTF-8 too: "童話" is a combining mark on
        // nothing and "Ԓ").
        const int saysUtf8 = record.leader().size() > 9 && record.leader()[9] == 'a';
        r.lean = qint8(std::clamp(wordsLean(bytes) + saysUtf8, -100, 100));
        const int utf8Over = s.cjk ? text::utf8OverGb18030(bytes) : 0;
        if (utf8Over >= kFarApart) r.kind = Kind::Utf8;
        else if (utf8Over <= -kFarBelow) r.kind = Kind::Gbk;
        else r.kind = (s.cjk || s.notGb2312 > 0) && r.lean >= 0 ? Kind::Utf8 : Kind::Either;
    }
    r.big5 = r.kind == Kind::Gbk && readsAsBig5(bytes);
    return r;
}

// --- The file --------------------------------------------------------------------------------

void FileCharsets::clear(bool byteOrderMark) {
    byteOrderMark_ = byteOrderMark;
    records_.clear();
    readOneWay_.clear();
    utf8_ = gbk_ = leaning_ = 0;
}

void FileCharsets::add(const Reading& r) {
    if (r.kind == Kind::Utf8 || r.kind == Kind::Gbk) {
        readOneWay_.push_back(qsizetype(records_.size()));
        (r.kind == Kind::Utf8 ? utf8_ : gbk_) += 1;
    }
    if (r.kind == Kind::Either) leaning_ += (r.lean > 0) - (r.lean < 0);
    records_.push_back(r);
}

Choice FileCharsets::choose(qsizetype index) const {
    Choice c;
    if (index < 0 || index >= size()) return c;
    const Reading& r = records_[size_t(index)];
    c.foreignLetters = r.foreignLetters;
    c.escapes = r.escapes;
    c.big5 = r.big5;
    if (r.kind == Kind::Utf8) c.charset = Charset::Utf8;
    if (r.kind != Kind::Either) return c;

    // What the rest of the file reads as: the file's set, or in a file of both sets the set of
    // the records around it (nothing when they disagree).
    std::optional<Charset> file;
    const bool mixed = !byteOrderMark_ && utf8_ > 0 && gbk_ > 0;
    const auto charsetAt = [this](qsizetype i) { return records_[size_t(i)].kind == Kind::Utf8 ? Charset::Utf8 : Charset::Gbk; };
    if (byteOrderMark_ || (utf8_ > 0 && gbk_ == 0)) file = Charset::Utf8;
    else if (gbk_ > 0 && utf8_ == 0) file = Charset::Gbk;
    else if (utf8_ == 0 && gbk_ == 0) file = leaning_ < 0 ? Charset::Gbk : Charset::Utf8;
    else {
        const auto after = std::lower_bound(readOneWay_.begin(), readOneWay_.end(), index);
        const std::optional<Charset> next = after == readOneWay_.end() ? std::nullopt : std::optional(charsetAt(*after));
        const std::optional<Charset> before = after == readOneWay_.begin() ? std::nullopt : std::optional(charsetAt(*(after - 1)));
        if (!before || !next || before == next) file = before ? before : next;
    }
    // Its words outweigh the rest of the file when two or more lean one way, and in a file of
    // both sets when any do.
    const int outweigh = mixed ? 1 : 2;
    if (!file || r.lean >= outweigh || r.lean <= -outweigh) c.charset = r.lean < 0 ? Charset::Gbk : Charset::Utf8;
    else c.charset = *file;
    // Named when its words lean against the reading; in a file of both sets also when they do
    // not lean to it (for UTF-8, with two words or more).
    c.eitherWay = c.charset == Charset::Gbk ? r.lean > 0 || (mixed && r.lean == 0) : r.lean < (mixed ? 2 : 0);
    return c;
}

Charset of(const marc::Record& record, bool fileSaysUtf8) {
    FileCharsets alone;
    alone.clear(fileSaysUtf8);
    alone.add(weigh(record));
    return alone.choose(0).charset;
}

QString decode(QByteArrayView bytes, Charset charset) {
    if (charset == Charset::Utf8) return QString::fromUtf8(bytes);
    QString out;
    text::appendGb18030(out, bytes);
    return out;
}

}  // namespace marccharset
