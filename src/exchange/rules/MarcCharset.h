#pragma once
// The character set of a MARC record's text: GBK, as the catalogue's files are written, or
// UTF-8, as many other systems write them (and as a GBK file becomes once a text tool has
// converted it). GBK is read as GB18030, its superset (MarcCharsetText.h). Records of a
// single-byte Latin set (ISO 8859-1, MARC-8) and of Big5 are read as GBK and named, never
// decoded as what they may be.
//
// Each record is weighed on its own bytes first (weigh()). A reading that decodes whole beats
// one that breaks:
//   - UTF-8 only: valid UTF-8 whose GB18030 reading breaks, whatever its words ("μm", "ΔG/ΔS",
//     "[tʂʰ]" beside Chinese); valid UTF-8 read whole as GB18030 too holding Chinese, Japanese
//     or Korean (the common ideographs, kana, hangul, CJK punctuation and full-width forms)
//     whose UTF-8 reading is far more like text (its likeness, MarcCharsetText.h, 3 points
//     above), or that is not far less so (8 points below) and holds such characters or bytes
//     that are no GB2312 text, its words not leaning to GBK (see Either: a few traditional
//     hanzi are valid UTF-8 too, "童話" being a combining mark on nothing and "Ԓ", "錄學" a rare
//     ideograph and "W"); or bytes that neither set reads whole but UTF-8 mostly (three in four
//     of the bytes beyond ASCII), that fit GB2312 worse and that GB18030 breaks as often or
//     reads less like text (one damaged byte of UTF-8 damages its character, not the record,
//     and a few pieces of valid UTF-8 do not turn traditional GBK into UTF-8).
//   - GBK only: bytes that are no UTF-8, every one of them in a GB18030 character; and valid
//     UTF-8 holding such characters whose GB18030 reading is far more like text (8 points
//     above: "烹饪" in UTF-8, two uncommon hanzi, reads as "鐑归オ" in GBK). Named when
//     its Big5 reading is whole and more like text than its GBK one (a Big5 record's GBK
//     reading is made of rare hanzi, private-use characters and symbols, or of common hanzi
//     that hardly ever stand together: "呼悔呼隔阀阶" for "網際網路概論").
//   - A single-byte Latin set: bytes that are no UTF-8 whose stretches beyond ASCII sit in Latin
//     words as letters of ISO 8859-1 (with Windows-1252's letters) or MARC-8 more often than
//     they read as Chinese: "Größe" in ISO 8859-1 is "Gr鲞e" read as GBK, MARC-8's acute and
//     circumflex before their e in "Tiếng" are "Ti忏eng". Such a word is one that could be
//     written so: in ISO 8859-1 at most two letters beyond ASCII together and inside the word,
//     no more of them than ASCII letters (a lone byte and the letter after it are one GBK
//     character, whose letter counts for nothing, unless the two stand apart between blanks as
//     "øl" does), no two GBK characters in a row; in MARC-8 one or two diacritics before each
//     letter, two special letters together only as Vietnamese writes them; in both, a word's
//     case ("abc", "Abc", "ABC"). So "DNA與RNA" ("DNAÅcRNA"), "C語言" and "Linux學習手冊" are
//     Chinese. A record holding MARC-8's escapes to another character set (ESC) counts as such
//     a record too.
//   - Either: valid UTF-8 that is GB2312 text as well (only characters of two bytes such as
//     lower-case accented letters, "é" being the bytes of "茅", or Greek and Cyrillic letters,
//     "водка" the bytes of five hanzi), or valid UTF-8 otherwise UTF-8 only whose words lean to
//     GBK. Its words, read as UTF-8, lean it one way: a word of one script (accented Latin with
//     ASCII letters, or one accented vowel; Greek, Cyrillic, ... of two letters or more) of the
//     letters a language uses, cased as words are ("è", "Café", "μέλι", "водка"), leans to
//     UTF-8; a word mixing scripts, cased against words ("éMoutai"), of letters hardly any text
//     holds ("ĸ", "ͼ"), with a combining mark on no ASCII letter, or a phonetic spacing mark
//     leans to GBK, and so do rare ideographs and characters beyond the basic plane with no
//     common ideograph beside them; another lone letter ("Å", a Greek or Cyrillic one), words
//     of ASCII and full-width letters, Chinese itself and symbols ("20°C") weigh nothing.
//     MARC 21's leader/09 "a" leans to UTF-8.
//   - Neither: bytes that are no UTF-8 and that GB18030 breaks too: read as GBK.
// Then the file decides what a record's own bytes leave open (FileCharsets): an Either record
// is read as the records read one way only around it: their set, when they are all of one in
// the file; in a file of both sets, the set of the nearest before and after it, when they
// agree. A file without such records reads as its Either records lean together (UTF-8 on a
// tie: it is valid UTF-8 throughout); a byte-order mark at its start makes it UTF-8. Two words
// or more leaning one way outweigh the file, and in a file of both sets one does. An Either
// record is named when its words lean against the way read, and in a file of both sets also
// when they do not back it (for UTF-8, two words or more). Bytes that fit neither set are
// decoded with the replacement character U+FFFD.

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace marc {
class Record;
}

namespace marccharset {

enum class Charset { Gbk, Utf8 };

// What one record's bytes say of their character set.
struct Reading {
    // Neither: no UTF-8, nor GB18030 throughout (a byte that starts no character), nor a
    // single-byte Latin set: read as GBK, and no guide to its file's other records.
    enum class Kind : quint8 { Ascii, Utf8, Gbk, Either, SingleByte, Neither };
    Kind kind = Kind::Ascii;
    qint8 lean = 0;               // Either: its words lean to UTF-8 (above 0) or to GBK (below)
    quint16 foreignLetters = 0;   // SingleByte: letters of a single-byte set read as GBK
    bool escapes = false;         // MARC-8's escapes to other character sets
    bool big5 = false;            // Gbk: reads as Big5 whole and more like text
};

Reading weigh(const marc::Record& record);

// How a record is read, and what the import says of it.
struct Choice {
    Charset charset = Charset::Gbk;
    bool eitherWay = false;  // an Either record whose reading its own words do not back
    int foreignLetters = 0;
    bool escapes = false;
    bool big5 = false;
};

// The records of one file, weighed in file order as it is read; then each record's reading
// with its file (see above).
class FileCharsets {
public:
    void clear(bool byteOrderMark = false);
    // The next record of the file; a record that could not be read adds Reading().
    void add(const Reading& r);
    qsizetype size() const { return qsizetype(records_.size()); }
    // The record at `index` (0 for the first added).
    Choice choose(qsizetype index) const;

private:
    bool byteOrderMark_ = false;
    std::vector<Reading> records_;
    std::vector<qsizetype> readOneWay_;  // the Utf8 and Gbk records, in order
    qsizetype utf8_ = 0, gbk_ = 0;
    qsizetype leaning_ = 0;  // Either records leaning to UTF-8 less those leaning to GBK
};

// A record alone, as a file of its own (`fileSaysUtf8`: the file began with a byte-order mark).
Charset of(const marc::Record& record, bool fileSaysUtf8 = false);

// The text of `bytes` (GBK read as GB18030); a byte that starts no character of `charset`
// becomes U+FFFD.
QString decode(QByteArrayView bytes, Charset charset);

}  // namespace marccharset
