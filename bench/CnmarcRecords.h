/*
 * Produces GBK-encoded CNMARC records for the MARC benchmarks in two ways. catalogueRecord builds
 * one well-formed record per call, drawing values from the word lists through a seeded Maker and
 * remembering the previous title and author in static variables shared by every call.
 * generatedCnmarc concatenates `count` records whose tags, indicators, subfield codes and texts
 * come from its own seeded generator. Both hand (tag, GBK bytes) pairs to marcsamples::rawRecord,
 * so a given seed always yields the same bytes.
 */
#pragma once
// GBK CNMARC records for the MARC benchmarks: books as a cataloguing agency's records hold them
// (Chinese titles of the words of a catalogue, authors, publishers, classes, summaries), and
// records generated field by field at random.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <random>
#include <vector>

#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcReader.h"

namespace cnmarcrecords {

// Split on single spaces; Maker::title joins two to four of these words and catalogueRecord's 606
// field takes one as its subject.
inline const QStringList kTitleWords = QStringLiteral(
    "中国 近代 社会 变迁 经济 发展 研究 文学 史论 诗词 鉴赏 计算机 网络 原理 数据 结构 算法 分析 教育 心理 "
    "儿童 成长 哲学 思想 简史 艺术 设计 城市 规划 环境 保护 法律 实务 管理 方法 英语 阅读 写作 数学 物理 "
    "化学 实验 医学 基础 护理 农业 技术 机械 工程 电子 电路 金融 投资 会计 统计 旅游 地理 历史 文化 民俗")
                                     .split(QLatin1Char(' '));
inline const QStringList kSurnames = QStringLiteral("王 李 张 刘 陈 杨 赵 黄 周 吴 徐 孙 胡 朱 高 林 郭 何 罗 梁").split(QLatin1Char(' '));
inline const QStringList kNames = QStringLiteral("建国 秀英 志强 丽华 海燕 文博 晓明 春生 玉兰 国庆 子涵 思远 明哲 雨桐").split(QLatin1Char(' '));
inline const QStringList kPublishers = QStringLiteral(
    "人民出版社 商务印书馆 中华书局 科学出版社 清华大学出版社 高等教育出版社 机械工业出版社 人民邮电出版社 "
    "上海古籍出版社 作家出版社 中国社会科学出版社 北京大学出版社 电子工业出版社 译林出版社")
                                     .split(QLatin1Char(' '));
// 北京 appears twice, so it is drawn two times in nine.
inline const QStringList kPlaces = QStringLiteral("北京 北京 上海 南京 杭州 成都 武汉 广州 西安").split(QLatin1Char(' '));
inline const QStringList kSentences = QStringLiteral(
    "本书系统介绍了该领域的基本理论和方法。 全书共分十章，内容丰富，条理清楚。 作者结合多年教学经验编写而成。 "
    "书中附有大量实例和习题。 适合高等院校相关专业师生阅读。 也可供有关工程技术人员参考。 "
    "通过生动的故事展现了时代的风貌。 是了解这一领域的入门读物。")
                                     .split(QLatin1Char(' '));
// The 24 base classes of Maker::cls; earlier entries are drawn more often, so their order sets how
// common each is.
inline const char* const kBases[] = {"I247.5", "I207.2", "I712", "TP311", "TP312", "TP393", "O13", "O4", "K25", "K82",
                              "G62", "G44", "B84", "F12", "F83", "D92", "H31", "R47", "S5", "TU98", "J21", "X5",
                              "C91", "TN7"};

class Maker {
public:
    // The same seed gives the same sequence of draws, and so the same records.
    explicit Maker(unsigned seed) : rng_(seed) {}
    // Both bounds are inclusive: number(0, 3) returns one of four values.
    int number(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Uniform over the list; an empty list would make the range (0, -1).
    const QString& pick(const QStringList& l) { return l[number(0, int(l.size()) - 1)]; }
    // About 300 classes, the first ones far more common.
    QString cls() {
        // The smaller of two uniform draws from 0..23 gives index k the probability (47-2k)/576:
        // about 8% for index 0 and 1/576 for index 23.
        const int base = std::min(number(0, 23), number(0, 23));
        // A sub of 0..2 (one time in five) leaves the base bare; 3..14 appends a digit 0..11, so
        // there are 24 × 13 = 312 possible classes.
        const int sub = number(0, 14);
        return QString::fromLatin1(kBases[base]) + (sub < 3 ? QString() : QString::number(sub - 3));
    }
    QString title() {
        QString t;
        for (int i = number(2, 4); i > 0; --i) t += pick(kTitleWords);
        return t;
    }
    // Three times in four the role is 著, otherwise 主编.
    QString author() { return pick(kSurnames) + pick(kNames) + (number(0, 3) ? QStringLiteral("著") : QStringLiteral("主编")); }
    QString summary() {
        QString s;
        // Zero to six sentences, so a summary may be empty.
        for (int i = number(0, 6); i > 0; --i) s += pick(kSentences);
        return s;
    }

private:
    std::mt19937 rng_;
};

// Prefixes the value with the ISO 2709 subfield mark and the one-letter code.
inline QString sf(char code, const QString& value) { return QChar(0x1F) + QLatin1Char(code) + value; }

// One book of a file: the fields a cataloguing agency's record holds (`i`: its place in the file).
inline QByteArray catalogueRecord(Maker& m, int i) {
    // Static, so the remembered title and author carry over from one file's records to the next.
    static QString lastTitle, lastAuthor;
    // Now and then a title met before (another edition or copy of it).
    const bool again = i > 0 && m.number(0, 9) == 0;
    const QString title = again ? lastTitle : m.title();
    const QString author = again ? lastAuthor : m.author();
    lastTitle = title;
    lastAuthor = author;
    const QString cls = m.cls();
    const QString year = QString::number(m.number(1985, 2024));
    // Fields are listed in ascending tag order, and rawRecord takes them in that order. For
    // example, i = 42 gives 001 = CAL000000042.
    QList<std::pair<QByteArray, QString>> f = {
        {"001", QStringLiteral("CAL%1").arg(i, 9, 10, QLatin1Char('0'))},
        {"005", year + QStringLiteral("0312101500.0")},
        {"010", QStringLiteral("  ") + sf('a', QStringLiteral("978-7-%1-%2-%3").arg(100 + m.number(0, 899)).arg(m.number(10000, 99999)).arg(m.number(0, 9))) +
                    sf('d', QStringLiteral("CNY%1.%2").arg(m.number(8, 199)).arg(m.number(0, 9) * 10, 2, 10, QLatin1Char('0')))},
        {"100", QStringLiteral("  ") + sf('a', year + QStringLiteral("0312d%1    em y0chiy50      ea").arg(year))},
        {"101", QStringLiteral("0 ") + sf('a', QStringLiteral("chi"))},
        {"102", QStringLiteral("  ") + sf('a', QStringLiteral("CN")) + sf('b', QStringLiteral("110000"))},
        {"200", QStringLiteral("1 ") + sf('a', title) + sf('9', QStringLiteral("pinyin")) + sf('f', author)},
        {"210", QStringLiteral("  ") + sf('a', m.pick(kPlaces)) + sf('c', m.pick(kPublishers)) + sf('d', year)},
        {"215", QStringLiteral("  ") + sf('a', QStringLiteral("%1页").arg(m.number(80, 900))) + sf('c', QStringLiteral("图")) +
                    sf('d', QStringLiteral("%1cm").arg(m.number(18, 29)))},
        {"330", QStringLiteral("  ") + sf('a', m.summary())},
        {"606", QStringLiteral("0 ") + sf('a', m.pick(kTitleWords)) + sf('x', QStringLiteral("研究"))},
        {"690", QStringLiteral("  ") + sf('a', cls) + sf('v', QStringLiteral("5"))},
        {"701", QStringLiteral(" 0") + sf('a', author) + sf('4', QStringLiteral("著"))},
        {"801", QStringLiteral(" 0") + sf('a', QStringLiteral("CN")) + sf('b', QStringLiteral("110000")) + sf('c', year + QStringLiteral("0312"))},
    };
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    // Every text, ASCII included, goes through gbk::encode before the record is assembled.
    for (const auto& [tag, text] : f) raw.push_back({tag, gbk::encode(text)});
    return marcsamples::rawRecord(raw);
}

// `count` CNMARC records in GBK made field by field at random: the fields a Chinese catalogue
// writes and others, indicators, subfield codes (letters, digits, "A" for pinyin), texts of
// every length in Chinese of all of GB2312's hanzi and some of GBK's extension, with
// punctuation, pinyin, digits and ASCII words between.
inline QByteArray generatedCnmarc(int count, unsigned seed = 20261216) {
    std::mt19937 rng(seed);
    const auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    const auto pair = [](int first, int second) { return QByteArray(1, char(first)) + char(second); };
    std::vector<QByteArray> hanzi, punctuation, extension;
    // 72 lead bytes by 94 trail bytes, minus the five 0xD7 pairs from 0xFA up, gives 6,763
    // two-byte characters.
    for (int lead = 0xB0; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail)
            if (!(lead == 0xD7 && trail >= 0xFA)) hanzi.push_back(pair(lead, trail));
    for (const char* p : {"，", "。", "、", "；", "：", "？", "！", "“", "”", "（", "）", "《", "》", "〈", "〉", "【", "】", "…", "·"})
        punctuation.push_back(gbk::encode(QString::fromUtf8(p)));
    for (int lead = 0x81; lead <= 0xA0; lead += 3)
        for (int trail = 0x40; trail <= 0xFE; trail += 5)
            if (trail != 0x7F) extension.push_back(pair(lead, trail));
    const QList<QByteArray> words = {"Zhong", "guo", "Tu", "shu", "guan", "ISBN", "CIP", "2019", "Vol.", "No.", "MARC", "1:50000", "ed.", "v.2"};
    // The loop stops once the length is reached, so the text can exceed `length` by its last piece
    // (a number, a word and a space, or a character).
    const auto text = [&](int length) {  // about `length` bytes
        QByteArray t;
        while (t.size() < length) {
            // Out of 20 draws, 14 pick a hanzi, 2 punctuation, 1 an extension character, 2 an
            // ASCII word (with a trailing space half the time) and 1 a number below 100000.
            const int k = pick(20);
            if (k < 14) t += hanzi[size_t(pick(int(hanzi.size())))];
            else if (k < 16) t += punctuation[size_t(pick(int(punctuation.size())))];
            else if (k < 17) t += extension[size_t(pick(int(extension.size())))];
            else if (k < 19) t += words[pick(int(words.size()))] + (pick(2) ? " " : "");
            else t += QByteArray::number(pick(100000));
        }
        return t;
    };
    const char* const dataTags[] = {"010", "100", "101", "102", "105", "106", "200", "205", "210", "215", "225", "300", "320", "330",
                                    "333", "410", "500", "510", "517", "606", "607", "690", "701", "702", "711", "801", "905"};
    // Letters repeat in this string, so 'a' (five of its 32 characters) is drawn most often. 'A'
    // is the code that gets pinyin-like words instead of text.
    const QByteArray codes = "abcdefghxyz0123456789Avbcaaaabef";
    // Eleven characters, indexed by pick(11), so each indicator is a space or a digit.
    const char indicators[] = " 0123456789";
    const char* const leaders[] = {"00000nam0 2200000   450 ", "00000cam  2200000   450 ", "00000nas0 2200000   450 ",
                                   "00000pam2 2200000   450 "};
    QByteArray out;
    for (int k = 0; k < count; ++k) {
        std::vector<std::pair<QByteArray, QByteArray>> fields;
        fields.push_back({"001", "G" + QByteArray::number(k).rightJustified(9, '0')});
        // Half of the records get a 005 field.
        if (pick(2)) fields.push_back({"005", "2019061" + QByteArray::number(pick(10)) + "12" + QByteArray::number(pick(6000)).rightJustified(4, '0') + ".0"});
        // From 4 to 23 data fields, drawn with replacement, so a tag can repeat. The sort keeps
        // the fields in tag order after 001 and 005.
        std::vector<int> tags(size_t(4 + pick(20)));
        for (int& t : tags) t = pick(int(std::size(dataTags)));
        std::sort(tags.begin(), tags.end());
        for (const int t : tags) {
            QByteArray f = pair(indicators[pick(11)], indicators[pick(11)]);
            for (int i = 1 + pick(5); i > 0; --i) {
                const char code = codes[pick(int(codes.size()))];
                // Mostly short values; now and then one of hundreds of characters.
                const int length = pick(40) ? 2 + pick(40) : 100 + pick(1200);
                f += marc::kSubfieldMark;
                f += code;
                f += code == 'A' ? words[pick(int(words.size()))] + " " + words[pick(int(words.size()))] : text(length);
            }
            fields.push_back({dataTags[t], f});
        }
        // One of the four leaders is chosen at random for each record.
        out += marcsamples::rawRecord(fields, leaders[pick(4)]);
    }
    return out;
}

}  // namespace cnmarcrecords
