#pragma once
// A corpus of realistic records apart from the one the tests are tuned on
// (tests/exchange/CharsetCorpus.h): other titles, authors and publishers, and the kinds a
// library meets besides: GBK Chinese holding GBK's own letters (pinyin with its tone marks,
// kana, Greek and Cyrillic letters, units such as μm, kΩ and ΔT), GB18030 (the euro sign and
// characters of four bytes), UTF-8 Chinese holding units, IPA and Greek, files of UTF-8 with a
// byte-order mark, Big5 records from Taiwan and Hong Kong, and the single-byte Latin sets.
// Each record holds its texts as written; heldout::files() puts them into files of one kind
// and mixed, from a seed.

#include <QStringDecoder>
#include <QStringEncoder>

#include "exchange/CharsetCorpus.h"

namespace heldout {

enum class Kind { GbkPlain, GbkLetters, Gb18030, Utf8Chinese, Utf8Units, Utf8Bom, Utf8Latin, Big5, Latin1, Marc8 };
constexpr int kKinds = 10;
inline const char* name(Kind k) {
    static const char* const names[] = {"GBK Chinese", "GBK with its letters", "GB18030", "UTF-8 Chinese", "UTF-8 with units/IPA",
                                        "UTF-8 after a BOM", "UTF-8 European", "Big5", "ISO 8859-1", "MARC-8"};
    return names[int(k)];
}
// Records whose bytes are text of a set the import reads: each must come out as written.
inline bool correct(Kind k) { return k != Kind::Big5 && k != Kind::Latin1 && k != Kind::Marc8; }

inline QStringList words(const char* list) { return QString::fromUtf8(list).split(QLatin1Char('|')); }

inline const QStringList& simplifiedTitles() {
    static const QStringList w = words(
        "中国通史|明清小说研究|现代汉语词典|唐诗三百首|宋词选|乡土中国|人类简史|边城|骆驼祥子|四世同堂|朝花夕拾|呐喊|"
        "围城|白鹿原|活着|许三观卖血记|穆斯林的葬礼|尘埃落定|长恨歌|繁花|三体|球状闪电|流浪地球|天龙八部|笑傲江湖|"
        "射雕英雄传|鹿鼎记|少年中国说|经济学原理|国富论|资本论导读|货币金融学|会计学原理|审计学|税法|民法典释义|"
        "刑法学|宪法学|行政法|国际关系史|外交学概论|新闻学概论|传播学教程|广告学|心理咨询|儿童发展心理|学前教育|"
        "小学语文教学|中学数学教学法|高等数学|数学分析|复变函数|实变函数|泛函分析|拓扑学|离散数学|数值分析|运筹学|"
        "电工学|电路分析|模拟电子技术|数字信号处理|通信原理|电磁场与电磁波|自动控制原理|传感器与检测技术|电力系统分析|"
        "机械原理|材料力学|理论力学|工程制图|土木工程概论|建筑设计资料集|城市交通规划|水文学|地质学基础|气象学|"
        "植物学|动物学|微生物学|生态学|细胞生物学|生物化学实验|人体解剖学|病理学|内科学|外科学|儿科学|妇产科学|"
        "中药学|方剂学|针灸学|黄帝内经|本草纲目|伤寒论|营养与食品卫生学|环境监测|大气污染控制工程|水污染控制工程|"
        "固体废物处理|清洁生产|碳达峰与碳中和|新能源汽车|锂离子电池|光伏发电技术|风力发电|核电站|高速铁路|桥梁工程|"
        "隧道施工|城市地下管网|智慧城市|乡村振兴|县域经济|农村电商|家庭农场|茶叶栽培|果树修剪|水稻种植|养猪技术|"
        "家常菜谱|面点制作|咖啡手册|红酒入门|服装设计|色彩搭配|室内装修|园艺手册|宠物饲养|观鸟图鉴|星空摄影|登山指南");
    return w;
}
inline const QStringList& traditionalTitles() {
    static const QStringList w = words(
        "臺灣開發史|網際網路概論|香港掌故|資料結構與演算法|紅樓夢|三國演義|水滸傳|西遊記|聊齋誌異|儒林外史|論語譯註|"
        "孟子讀本|莊子今註|史記選讀|資治通鑑|臺灣史綱|澳門歷史|香港電影史|中華民國史|電腦概論|程式設計入門|"
        "作業系統導論|計算機組織|數位邏輯|線性代數導論|統計學|經濟學|會計學|管理學|行銷管理|財務報表分析|"
        "國際貿易實務|民法概要|刑法總則|憲法釋論|行政法總論|社會學導論|心理學導論|教育概論|幼兒教育|國文|"
        "英文文法|日語入門|廣東話教程|臺語辭典|客家話|中醫藥概論|針灸大成|營養學|護理學導論|藥理學|解剖學|"
        "生理學|病理學|內科學|外科學|兒科學|建築設計|都市計畫|景觀設計|室內設計|攝影藝術|書法藝術|國畫技法|"
        "鋼琴教程|流行音樂|電影欣賞|戲劇概論|舞蹈|體育|武術|太極拳|圍棋入門|象棋|烹飪|茶藝|旅遊|臺北|臺中|"
        "高雄|臺南|花蓮|九龍|新界|維多利亞港|大學用書|高中課本|國中|國小|童話|繪本|漫畫|小說|散文|新詩|傳記");
    return w;
}
inline const QStringList& authors() {
    static const QStringList w = words(
        "钱穆|费孝通|老舍|鲁迅|沈从文|陈忠实|余华|王安忆|金宇澄|刘慈欣|金庸|梁启超|郝吉明|奚旦立|邱关源|童诗白|"
        "同济大学数学系|华罗庚|吴军|张五常|林毅夫|厉以宁|周振甫|杨伯峻|季羡林|钱钟书|杨绛|汪曾祺|张爱玲|林语堂");
    return w;
}
inline const QStringList& traditionalAuthors() {
    static const QStringList w = words("連橫|柏楊|李敖|龍應台|白先勇|余光中|三毛|瓊瑤|金庸|倪匡|亦舒|黃仁宇|錢穆|陳之藩|張曼娟|吳晟");
    return w;
}
inline const QStringList& publishers() {
    static const QStringList w = words(
        "中华书局|商务印书馆|人民文学出版社|上海古籍出版社|生活·读书·新知三联书店|北京大学出版社|清华大学出版社|"
        "高等教育出版社|科学出版社|中国环境出版社|化学工业出版社|中国农业出版社|人民卫生出版社|中国建筑工业出版社|"
        "作家出版社|译林出版社|浙江文艺出版社|广西师范大学出版社|中信出版集团|机械工业出版社");
    return w;
}
inline const QStringList& traditionalPublishers() {
    static const QStringList w = words(
        "聯經出版事業公司|遠流出版公司|三民書局|五南圖書出版公司|商務印書館（香港）|中華書局（香港）|天下文化|"
        "時報文化出版企業|臺灣商務印書館|正中書局|東大圖書公司|麥田出版|城邦文化|皇冠文化|旗標出版|碁峰資訊");
    return w;
}
// Chinese titles holding GBK's own letters and units: pinyin with tone marks, kana, Greek,
// Cyrillic, μ, Ω, Δ, ℃, №.
inline const QStringList& lettersTitles() {
    static const QStringList w = words(
        "Zhōngguó lìshǐ 中国历史|Hànyǔ Pīnyīn 汉语拼音方案|Běijīng 北京话研究|ā á ǎ à 四声练习|nǚ lǜ 的拼写|ü 上两点的省略|"
        "日本の歴史|ドラえもん|ワンピース 航海王|こころ|ノルウェイの森|日本語の文法|カタカナ入门|"
        "α粒子与β衰变|γ射线天文学|μ子物理|Ω形曲线|ΔT与ΔH的测定|σ键和π键|λ演算|Война и мир 战争与和平|"
        "Преступление и наказание|Анна Каренина 安娜·卡列尼娜|俄语Ж的发音|30℃以下保存|№5香水的故事|"
        "2.5μm颗粒物|10kΩ电阻|ΔG<0的反应|ε-δ语言|ψ函数|Φ值|αβγ|β-内酰胺类抗生素");
    return w;
}
// UTF-8 Chinese holding what GBK has no bytes for, or what leans to GBK by its words: units
// written with Greek letters beside Latin ones, IPA, the print forms of pinyin's ɑ and ɡ,
// Roman numerals.
inline const QStringList& unitsTitles() {
    static const QStringList w = words(
        "PM2.5：2.5μm与10μm颗粒物监测|10kΩ电阻与100μF电容|μg/L级痕量分析|5μA/10μs脉冲电路|μC/OS-Ⅲ嵌入式实时操作系统|"
        "热力学ΔG/ΔS计算|ΔT/ΔH测量方法|卷舌音[tʂʰ]的发音|国际音标[ɕ]与[ʂ]|汉语拼音ɑ与ɡ的写法|声调ń、ň的读法|"
        "ε-δ语言与极限|Ⅲ型胶原蛋白|Ⅱ型糖尿病防治|β₂受体激动剂|CO₂排放与碳汇|H₂O₂的分解|x²+y²=r²|"
        "Ω-3脂肪酸|λ/4波片|σ-π共轭|µm级加工精度|Åland群岛游记|Ⅰ、Ⅱ、Ⅲ级医院评审");
    return w;
}
// GBK Chinese with characters GBK writes only as GB18030 does: the euro sign (A2E3) and
// characters of four bytes (Latin letters of Central Europe, rare hanzi, Mongolian and Tibetan).
inline const QStringList& gb18030Titles() {
    static const QStringList w = words(
        "欧元€与人民币|€100纸币的防伪|欧元区经济（€）|Erdős Pál数学论文集|Dvořák与斯美塔那|Łódź城市史|"
        "𠀀字考|𪚥与𪚥的字形|ᠮᠣᠩᠭᠣᠯ蒙古文字|བོད་ཡིག藏文入门|ǹ与ḿ的读音|Ő与Ű的字母表");
    return w;
}
inline const QStringList& europeanTitles() {
    static const QStringList w = words(
        "Café de Flore|Les misérables|L'Étranger|Le Rouge et le Noir|Crónica de una muerte anunciada|El túnel|"
        "Müller und Söhne|Die Brücke|Über Kunst|Fröken Julie|Smørrebrød|Göteborgs historia|São Paulo hoje|"
        "Ação e reação|Ibsen på norsk|Ça va|Noël|naïve|Zoë|Crème brûlée|François Truffaut|Pâté en croûte|"
        "Ελληνική ιστορία|Ο Καπετάν Μιχάλης|Русская литература|Москва и москвичи|Київ|Україна");
    return w;
}

// The records, their choices drawn as the tests' corpus draws them.
class Maker : public charsetcorpus::Maker {
public:
    explicit Maker(unsigned seed) : charsetcorpus::Maker(seed) {}

    // A record of `kind` (its texts as written: 200$a, 200$f, 210$c).
    charsetcorpus::Record make(Kind kind) {
        QStringList texts = {title(kind), QString(), QString()};
        const bool chinese = kind != Kind::Utf8Latin && kind != Kind::Latin1 && kind != Kind::Marc8;
        const bool traditional = kind == Kind::Big5;
        if (number(2)) texts[1] = chinese ? pick(traditional ? traditionalAuthors() : authors()) + (traditional ? "著" : pick(words("著|编著|主编|译")))
                                          : pick(words("Albert Camus|Gabriel García Márquez|Thomas Mann|Selma Lagerlöf|Émile Zola"));
        if (number(2)) texts[2] = chinese ? pick(traditional ? traditionalPublishers() : publishers()) : pick(words("Gallimard|Suhrkamp|Alfaguara|Einaudi"));
        if (kind == Kind::Latin1 || kind == Kind::Marc8) texts[1] = texts[1].isEmpty() ? texts[1] : QStringLiteral("Albert Camus");
        const auto sf = [&](char code, const QString& v) { return QByteArray("\x1f") + code + encode(v, kind); };
        std::vector<std::pair<QByteArray, QByteArray>> fields;
        fields.push_back({"001", QByteArray::number(100000 + number(900000))});
        if (number(2)) fields.push_back({"010", "  " + sf('a', QStringLiteral("978-7-%1-%2-X").arg(100 + number(800)).arg(10000 + number(89999))) +
                                                 sf('d', QStringLiteral("CNY%1.00").arg(10 + number(190)))});
        QByteArray f200 = "1 " + sf('a', texts[0]);
        if (!texts[1].isEmpty()) f200 += sf('f', texts[1]);
        fields.push_back({"200", f200});
        if (!texts[2].isEmpty())
            fields.push_back({"210", "  " + sf('a', chinese ? pick(words(traditional ? "臺北|香港|臺中" : "北京|上海|广州")) : QStringLiteral("Paris")) +
                                         sf('c', texts[2]) + sf('d', QString::number(1990 + number(35)))});
        if (number(3) == 0 && kind != Kind::Latin1 && kind != Kind::Marc8)
            fields.push_back({"330", "  " + sf('a', kind == Kind::Utf8Units ? pick(unitsTitles()) + "，" + pick(simplifiedTitles())
                                                   : kind == Kind::Utf8Latin ? pick(europeanTitles())
                                                   : traditional ? QStringLiteral("本書介紹") + pick(traditionalTitles()) + QStringLiteral("的歷史與現況。")
                                                                 : QStringLiteral("本书介绍") + pick(simplifiedTitles()) + QStringLiteral("的基本知识。"))});
        charsetcorpus::Record r{charsetcorpus::Kind::Simplified, texts, marcsamples::rawRecord(fields)};
        return r;
    }

private:
    QString title(Kind k) {
        switch (k) {
        case Kind::GbkPlain: return pick(simplifiedTitles()) + (number(3) ? QString() : QStringLiteral("（第%1版）").arg(1 + number(8)));
        case Kind::GbkLetters: return pick(lettersTitles());
        case Kind::Gb18030: return pick(gb18030Titles());
        case Kind::Utf8Chinese: return pick(number(4) ? simplifiedTitles() : traditionalTitles());
        case Kind::Utf8Units: return pick(unitsTitles());
        case Kind::Utf8Bom: return pick(number(2) ? simplifiedTitles() : unitsTitles());
        case Kind::Utf8Latin: return pick(europeanTitles());
        case Kind::Big5: return pick(traditionalTitles());
        case Kind::Latin1:
        case Kind::Marc8:
            for (;;) {
                const QString t = pick(europeanTitles());
                if (!encode(t, k).isEmpty() && t.toLatin1() != t.toUtf8() && (k == Kind::Marc8 || charsetcorpus::fitsLatin1(t))) return t;
            }
        }
        return {};
    }
    static QByteArray encode(const QString& text, Kind k) {
        switch (k) {
        case Kind::GbkPlain:
        case Kind::GbkLetters:
        case Kind::Gb18030: return QStringEncoder("GB18030").encode(text);
        case Kind::Big5: return QStringEncoder("Big5").encode(text);
        case Kind::Latin1: return text.toLatin1();
        case Kind::Marc8: return charsetcorpus::marc8(text);
        default: return text.toUtf8();
        }
    }
};

// A file of records of the kinds given by their shares; a file of Utf8Bom records begins
// with a byte-order mark.
struct File {
    QByteArray bytes;
    std::vector<charsetcorpus::Record> records;
    std::vector<Kind> kinds;
};

inline std::vector<File> files(unsigned seed, int size) {
    Maker m(seed);
    std::vector<File> out;
    const auto file = [&](const std::vector<std::pair<Kind, int>>& shares) {
        int whole = 0;
        for (const auto& s : shares) whole += s.second;
        File f;
        for (int i = 0; i < size; ++i) {
            int at = m.number(whole);
            for (const auto& [k, share] : shares) {
                if (at < share) {
                    f.records.push_back(m.make(k));
                    f.kinds.push_back(k);
                    break;
                }
                at -= share;
            }
        }
        if (f.kinds.front() == Kind::Utf8Bom) f.bytes = "\xEF\xBB\xBF";
        for (const charsetcorpus::Record& r : f.records) f.bytes += r.bytes + "\r\n";
        out.push_back(std::move(f));
    };
    using K = Kind;
    for (int k = 0; k < kKinds; ++k) file({{K(k), 1}});
    file({{K::GbkPlain, 10}, {K::GbkLetters, 3}, {K::Gb18030, 1}, {K::Big5, 2}});
    file({{K::Utf8Chinese, 10}, {K::Utf8Units, 4}, {K::Utf8Latin, 3}});
    file({{K::GbkPlain, 5}, {K::GbkLetters, 2}, {K::Utf8Chinese, 5}, {K::Utf8Units, 2}, {K::Utf8Latin, 2}});
    file({{K::GbkPlain, 10}, {K::Big5, 1}, {K::Latin1, 1}, {K::Marc8, 1}, {K::Utf8Units, 1}});
    file({{K::Big5, 5}, {K::GbkPlain, 1}});
    return out;
}

}  // namespace heldout
