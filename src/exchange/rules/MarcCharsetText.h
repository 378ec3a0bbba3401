#pragma once
// The readings of a MARC record's bytes that MarcCharset.h weighs beside UTF-8, and how much a
// reading looks like the text of a catalogue record.
//
// GB18030 is the reading of GBK records: GBK's superset, whose two-byte characters are GBK's
// (with the euro sign at A2E3 and the few characters GBK keeps in private use given their own
// code points) and whose four-byte characters hold the rest of Unicode; the byte 0x80, which
// GB18030 leaves out, is the euro sign as Windows writes GBK (code page 936). Big5, the set of
// records from Taiwan and Hong Kong, is only weighed: such a record is named, never read so.
//
// The likeness of a reading adds up, in tenths, what each of its characters beyond ASCII says
// of it: a common hanzi, simplified or traditional, much, the more the commoner (some 2,650
// hanzi by how often written Chinese holds them, MarcCharsetCommon.cpp, 60 for the commonest
// down to 1); another hanzi of GB2312's or Big5's first level a little against (-5); a rarer
// hanzi more against (-20); a private-use character or a byte that starts no character much
// against (-40), box drawing -20. Letters weigh as letters where they stand as text writes
// them, and hardly otherwise: kana of Japanese words (the common hiragana 25, katakana 25 in
// a word of katakana, -10 alone, a small kana only after the kana it follows in words), Greek
// letters 15, a Cyrillic letter in a Cyrillic word
// 25 (5 alone), a pinyin letter with its tone mark 30 inside a Latin word (0 elsewhere); CJK
// punctuation and full-width forms 15. So bytes read in the set they were written in weigh
// more than read in another: Big5's "網際網路概論" weighs 115 as Big5, 48 as GBK ("呼悔呼隔阀
// 阶"), "紅樓夢" 42 against -5; GBK's "ドラえもん" 125 as GBK, 52 as Big5 ("玉仿尹手氏"),
// "统计年鉴" 97 against 6.

#include <QByteArrayView>
#include <QString>

namespace marccharset::text {

// The character at p[i] of `n` bytes and, in `length`, its bytes: 1 for ASCII (and 0x80), 0 when no
// character starts there.
char32_t gb18030At(const uchar* p, qsizetype i, qsizetype n, int& length);
char32_t big5At(const uchar* p, qsizetype i, qsizetype n, int& length);

// Appends the GB18030 text of `bytes`; a byte that starts no character becomes U+FFFD.
void appendGb18030(QString& out, QByteArrayView bytes);

// The likeness of one reading, its characters added in order (ASCII too: letters and blanks
// are what the letters beside them stand in).
class Likeness {
public:
    void add(char32_t cp);
    // Of the characters added so far.
    int total() const;

private:
    char32_t before_ = 0;   // the character before the one pending
    char32_t pending_ = 0;  // weighed once the one after it is known
    bool hasPending_ = false;
    int total_ = 0;
};

// The likeness of `bytes` read as GB18030 and as Big5 until the end, or until the GB18030
// reading leads by more than `giveUp`; `big5Whole` false when some byte starts no Big5
// character.
struct TwoReadings {
    int gb18030 = 0;
    int big5 = 0;
    bool big5Whole = true;
    int pairs = 0;  // the characters of two bytes read
};
TwoReadings gb18030AndBig5(QByteArrayView bytes, int giveUp);

// The likeness of `bytes` read as UTF-8 (a damaged character weighing as one) less that of
// their GB18030 reading.
int utf8OverGb18030(QByteArrayView bytes);

// The common hanzi (MarcCharsetCommon.cpp): UTF-8 texts of hanzi, the commonest first; the
// traditional forms in the order of the simplified; pairs of a simplified and another form.
const char* commonSimplified();
const char* commonTraditional();
const char* commonVariants();

}  // namespace marccharset::text
