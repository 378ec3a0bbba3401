#pragma once
// A second held-out set of MARC records for the character-set weighing, made apart from
// CharsetHeldOut.h and the tests' corpus (words, records and files of its own): book records
// as Chinese libraries exchange them, each written out as the system it comes from writes it.
//
//   - Records: leader, 001, 005, 010 (ISBN with its check digit, binding, price), 100, 101,
//     102, 200 (title, other title information, responsibility), 205, 210 (place, publisher,
//     year), 215, 225, 330 (abstract), 606 (subjects), 690 (class), 701, 801; some records of
//     a quick cataloguing (title, author, publisher only).
//   - Texts: titles of every subject a library holds, literature, children's books and
//     translations (names joined with "·"), full-width punctuation throughout; science and
//     engineering with units and symbols (℃, μm, kΩ, ΔT, ±, ×, ≤, ‰, №, Ⅲ, ①, ㎡, Φ, ∑);
//     GBK's own letters (pinyin with its tone marks, kana, Cyrillic, Greek) and English titles
//     with accents; characters only GB18030 writes (€, m², CO₂, µ, IPA, rare hanzi of names);
//     in UTF-8 besides: the same with m², °C, H₂O, E=mc², IPA in linguistics abstracts, NFD
//     pinyin and names as some systems write them, a byte-order mark at the start of a field,
//     one damaged byte, traditional Chinese; Big5 records from Taiwan and Hong Kong; records
//     of European books in ISO 8859-1 and MARC-8.
//   - Files of one kind, catalogue files of one set, files of two systems joined (in blocks
//     and record by record), Big5 blocks in GBK, a file of UTF-8 with a byte-order mark.
//
// Each record keeps the texts of the fields textMap() reads as they were written; the damaged
// records keep the text UTF-8 gives their bytes (one character replaced).

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "exchange/rules/MarcImport.h"

namespace libraryrecords {

enum class Kind {
    GbkPlain,         // GBK Chinese records
    GbkScience,       // GBK with units and symbols GBK holds
    GbkLetters,       // GBK with pinyin, kana, Cyrillic, Greek
    GbkEnglish,       // GBK records of English books (é è à ü as GBK writes them)
    Gb18030,          // GB18030: €, m², CO₂, µ, IPA, rare hanzi of names
    Cp936Euro,        // GBK as Windows writes it: the euro sign as the byte 0x80
    Utf8Plain,        // UTF-8 Chinese records
    Utf8Traditional,  // UTF-8 records in traditional Chinese
    Utf8Science,      // UTF-8 with units and symbols
    Utf8Letters,      // UTF-8 with pinyin, kana, Cyrillic, Greek
    Utf8Ipa,          // UTF-8 linguistics records with IPA in the abstract
    Utf8Nfd,          // UTF-8 written decomposed (NFD): pinyin's marks, accented names
    Utf8English,      // UTF-8 records of English and European books
    Utf8FieldBom,     // UTF-8 with a byte-order mark at the start of a field
    Utf8Damaged,      // UTF-8 with one byte of the title damaged
    Big5,             // traditional Chinese in Big5
    Latin1,           // European books in ISO 8859-1
    Marc8,            // European books in MARC-8
};
constexpr int kKinds = int(Kind::Marc8) + 1;

inline const char* name(Kind k) {
    static const char* const names[] = {"GBK Chinese",   "GBK science",     "GBK letters",     "GBK English",   "GB18030",
                                        "CP936 euro",    "UTF-8 Chinese",   "UTF-8 tradit.",   "UTF-8 science", "UTF-8 letters",
                                        "UTF-8 IPA",     "UTF-8 NFD",       "UTF-8 European",  "UTF-8 field BOM", "UTF-8 damaged",
                                        "Big5",          "ISO 8859-1",      "MARC-8"};
    return names[int(k)];
}
// Text of a set the import reads, written whole: it must come out as written.
inline bool correct(Kind k) { return k < Kind::Utf8Damaged; }
// Text of a set the import does not read: it must be named.
inline bool foreign(Kind k) { return k > Kind::Utf8Damaged; }

// The fields a record's texts are compared in: every subfield of text the records hold; the
// import stores those with a column (the others are shown only).
inline const marcimport::Map& textMap() {
    static const marcimport::Map map = {
        {1, "200", "a", "书籍名称", 80, "书籍名称"},   {2, "200", "e", "其他题名", 80, ""},         {3, "200", "f", "作者信息", 80, "作者信息"},
        {4, "205", "a", "书籍版次", 80, "书籍版次"},   {5, "210", "a", "出版地点", 80, "出版地点"}, {6, "210", "c", "出版社名", 80, "出版社名"},
        {7, "210", "d", "出版日期", 80, "出版日期"},   {8, "215", "a", "书籍页码", 80, "书籍页码"}, {9, "010", "a", "标准ISBN", 80, "标准ISBN"},
        {10, "010", "b", "装订", 80, ""},              {11, "330", "a", "内容简介", 80, "内容简介"}, {12, "606", "a", "主题词", 80, ""},
        {13, "606", "x", "主题复分", 80, ""},          {14, "690", "a", "中图分类", 80, "中图分类"}};
    return map;
}
// The columns of textMap() the import stores, by their place in the map.
inline const std::vector<std::pair<int, QString>>& storedColumns() {
    static const std::vector<std::pair<int, QString>> columns = {{0, "书籍名称"},  {2, "作者信息"}, {3, "书籍版次"}, {4, "出版地点"},
                                                                 {5, "出版社名"},  {6, "出版日期"}, {7, "书籍页码"}, {8, "标准ISBN"},
                                                                 {10, "内容简介"}, {13, "中图分类"}};
    return columns;
}

struct Record {
    Kind kind;
    QStringList texts;  // textMap()'s cells as written
    QByteArray bytes;
};

namespace words {

inline QStringList list(const char* text) { return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); }

inline const QStringList& disciplines() {
    static const QStringList w = list(
        "软件工程 操作系统 编译原理 数据挖掘 机器学习 嵌入式系统 单片机原理 数字电子技术 信号与系统 控制工程基础 机械设计 液压与气压传动 "
        "工程力学 结构力学 土力学 钢结构 混凝土结构 建筑给水排水 暖通空调 道路勘测设计 交通工程学 物流管理 市场营销学 人力资源管理 "
        "财务管理 计量经济学 微观经济学 宏观经济学 国际金融 证券投资学 保险学 管理信息系统 电子商务 行政管理学 社会保障学 公共政策分析 "
        "中国近代史 世界古代史 考古学通论 博物馆学 档案管理学 图书馆学 信息检索 目录学 版本学 古代汉语 现代汉语 语言学纲要 文字学 "
        "训诂学 修辞学 应用写作 美学原理 伦理学 普通逻辑 西方哲学史 教育心理学 课程与教学论 比较教育学 体育教学论 音乐欣赏 美术鉴赏 "
        "书法教程 篆刻艺术 数码摄影 动画设计 平面构成 服装工艺学 食品工艺学 发酵工程 生物技术概论 遗传学 分子生物学 医学免疫学 "
        "药剂学 药物化学 基础护理学 临床医学概论 预防医学 流行病学 中医基础理论 中医诊断学 推拿学 兽医药理学 作物栽培学 土壤学 "
        "植物保护学 森林培育学 园林规划设计 水产养殖学 海洋科学导论 普通天文学 地理信息系统 遥感原理 测量学 地图学 结晶学与矿物学 "
        "岩石学 石油地质学 冶金原理 焊接工艺 铸造技术 金属热处理 材料科学基础 高分子化学 分析化学 物理化学 无机化学 量子力学 "
        "电动力学 热学 光学 原子物理学 固体物理学 概率论与数理统计 线性代数 常微分方程 偏微分方程 组合数学 图论 密码学 信息安全 "
        "人工智能 云计算 大数据分析 物联网技术 区块链技术 虚拟现实技术 网络安全 数据库系统概论 计算机组成原理 微机原理与接口技术");
    return w;
}
inline const QStringList& forms() {
    static const QStringList w = list(
        "导论 概论 基础 原理 教程 实验指导 习题解答 学习指导 案例教程 原理与应用 理论与实践 研究 手册 辞典 入门 精讲 实训教程 "
        "考研辅导 专题研究 发展报告");
    return w;
}
inline const QStringList& literature() {
    static const QStringList w = list(
        "平凡的世界 红高粱家族 城南旧事 额尔古纳河右岸 茶馆 雷雨 子夜 倾城之恋 呼兰河传 文化苦旅 撒哈拉的故事 我与地坛 黄金时代 "
        "废都 蛙 檀香刑 一句顶一万句 长安的荔枝 人世间 主角 应物兄 北上 牵风记 推拿 秦腔 江南三部曲 装台 暂坐 山本 芙蓉镇 "
        "青春之歌 林海雪原 红岩 创业史 历史的天空 尘埃与雪 大江大河 繁星·春水 朝花夕拾 野草 故乡 荷塘月色 背影 湘行散记 "
        "十万个为什么 小王子 夏洛的网 昆虫记 森林报 海底两万里 爱的教育 安徒生童话 格林童话 窗边的小豆豆 草房子 青铜葵花 狼王梦 "
        "大头儿子和小头爸爸 宝葫芦的秘密 没头脑和不高兴 小英雄雨来 鲁滨孙漂流记 汤姆·索亚历险记 老人与海 百年孤独 追风筝的人 "
        "月亮与六便士 傲慢与偏见 简·爱 巴黎圣母院 悲惨世界 基督山伯爵 红与黑 复活 钢铁是怎样炼成的 静静的顿河");
    return w;
}
inline const QStringList& surnames() {
    static const QStringList w = list(
        "王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 "
        "杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 付 方 白 邹 孟 熊 秦 邱 江 尹 薛 闫 段 雷 侯 龙 史 "
        "陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 覃 武 戴 莫 孔 向 汤 欧阳 司马 诸葛 上官 皇甫");
    return w;
}
inline const QString& givenNames() {
    static const QString w = QString::fromUtf8(
        "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华建国文玉兰红志新立海晓春波宁斌辉鹏飞宇浩凯健俊帆雪琳婷慧颖倩莉燕萍梅"
        "云峰林亮成东德永学清荣福生龙元全胜祥才发武义兴良山仁贵彬昊睿哲轩涵怡欣悦晨萱琪嘉泽博宸瑶璐昕彤冉逸航宏毅韬");
    return w;
}
inline const QStringList& roles() {
    static const QStringList w = list("著 编著 主编 编 编写 等著 等编著 主编 译 校注 改编 绘");
    return w;
}
inline const QStringList& translated() {
    static const QStringList w = list(
        "（美）约翰·斯坦贝克 （美）安德鲁·S·塔嫩鲍姆 （美）布鲁斯·埃克尔 （美）罗伯特·C·马丁 （英）查尔斯·狄更斯 （英）简·奥斯汀 "
        "（法）维克多·雨果 （法）大仲马 （德）约翰·沃尔夫冈·歌德 （俄）列夫·托尔斯泰 （俄）安东·契诃夫 （日）东野圭吾 （日）川端康成 "
        "（日）村上春树 （意）翁贝托·埃科 （加）艾丽丝·门罗 （澳）考琳·麦卡洛 （哥伦比亚）加西亚·马尔克斯 （美）唐纳德·E·克努特 "
        "（美）史蒂芬·平克 （以色列）尤瓦尔·赫拉利 （英）斯蒂芬·霍金");
    return w;
}
// Place and publisher.
inline const std::vector<std::pair<QString, QString>>& publishers() {
    static const std::vector<std::pair<QString, QString>> w = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& p : list(
                 "北京/电子工业出版社 北京/人民邮电出版社 西安/西安电子科技大学出版社 武汉/华中科技大学出版社 上海/上海科学技术出版社 "
                 "南京/江苏凤凰文艺出版社 长沙/湖南少年儿童出版社 成都/四川人民出版社 广州/广东教育出版社 杭州/浙江大学出版社 "
                 "哈尔滨/哈尔滨工业大学出版社 北京/外语教学与研究出版社 上海/上海译文出版社 北京/中国水利水电出版社 北京/冶金工业出版社 "
                 "北京/国防工业出版社 天津/天津科学技术出版社 济南/山东教育出版社 郑州/河南人民出版社 合肥/安徽文艺出版社 "
                 "昆明/云南人民出版社 北京/中国人民大学出版社 北京/法律出版社 北京/人民出版社 北京/新星出版社 南宁/接力出版社 "
                 "长春/吉林大学出版社 大连/大连理工大学出版社 重庆/重庆大学出版社 北京/中国铁道出版社有限公司 北京/中国轻工业出版社 "
                 "北京/中国农业大学出版社 北京/中国中医药出版社 上海/华东师范大学出版社 上海/复旦大学出版社 上海/同济大学出版社 "
                 "武汉/武汉大学出版社 福州/福建少年儿童出版社 兰州/甘肃科学技术出版社 沈阳/辽宁科学技术出版社"))
            out.push_back({p.section(QLatin1Char('/'), 0, 0), p.section(QLatin1Char('/'), 1)});
        return out;
    }();
    return w;
}
inline const QStringList& subjects() {
    static const QStringList w = list(
        "计算机网络 程序设计 数据库 有机化学 高等数学 环境保护 中国文学 长篇小说 短篇小说 散文集 世界史 企业管理 教育研究 儿童文学 "
        "心理学 电力系统 机械制造 建筑设计 临床医学 中医学 农业技术 经济学 会计 法律 哲学 语言学 英语 日语 俄语 音乐 美术 体育 "
        "物理学 化学 生物学 地质学 天文学 电子技术 自动控制 通信技术");
    return w;
}
inline const QStringList& subdivisions() {
    static const QStringList w = list("研究 教材 高等学校 中国 当代 现代 技术 基本知识 问题解答 青少年读物 文集 历史 中国-现代 通俗读物");
    return w;
}
inline const QStringList& classes() {
    static const QStringList w = list(
        "TP393 TP312 TP311.13 O13 O151.2 O62 X5 X171 I247.5 I247.7 I266 I287.5 K20 K109 F27 F830 G62 G623.2 R47 R2 TN710 TN911 "
        "O64 TM7 TH122 TU2 S5 D92 B82 H31 H36 H35 J6 J2 G8 O4 Q7 P5 P1");
    return w;
}
inline const QStringList& abstractOpenings() {
    static const QStringList w = list(
        "本书系统介绍了%1的基本概念、基本原理和基本方法。 本书是%1课程的配套教材，共分%2章。 全书共%2章，围绕%1展开论述。 "
        "本书结合大量实例，深入浅出地讲解了%1。 本书为“十四五”普通高等教育规划教材，内容涵盖%1的主要知识点。 "
        "本书是一部长篇小说，讲述了%1的故事。 本书收录作者近年来关于%1的论文%2篇。 本书以图文并茂的形式介绍了%1。");
    return w;
}
inline const QStringList& abstractClosings() {
    static const QStringList w = list(
        "本书可作为高等院校相关专业的教材，也可供工程技术人员参考。 适合广大青少年阅读。 可供研究人员和研究生参考。 "
        "书后附有习题和参考答案。 每章后附有思考题。 本书适合初学者自学使用。");
    return w;
}

// Science and engineering titles in characters GBK holds; %1 and %2 are numbers.
inline const QStringList& gbkScience() {
    static const QStringList w = list(
        "%1℃以下低温环境中锂电池性能研究 Φ%1mm钢管对接焊工艺 %1kV变电站继电保护配置 %1μm级精密磨削技术 %1kΩ～%2MΩ高阻测量方法 "
        "ΔT＝%1K条件下的换热器设计 pH≥%1的碱性土壤改良 误差≤±%1%的称重传感器 含量为%1‰的微量元素检测 №%1高炉大修工程总结 "
        "Ⅲ级围岩隧道施工技术 Ⅳ类水体的生态修复 ①号机组汽轮机振动分析 %1×%2阵列天线设计 %1㎡以下住宅户型设计 "
        "α-Fe2O3纳米材料的制备 β-环糊精包合物研究 γ射线探伤技术 ∑-Δ模数转换器设计 圆周率π的计算史 √2与无理数 "
        "ω-3脂肪酸与心血管健康 θ角测量与校准 λ＝%1nm激光器的稳频 σ键与π键 %1km/h高速列车空气动力学 0.%1mm超薄钢带轧制 "
        "节能率≈%1%的改造方案 ∫与∑：微积分的故事 %1～%2℃温控系统 Ω形膨胀节设计 ε-增长的解析 Ⅱ型糖尿病的膳食管理 "
        "%1kW光伏电站设计 电流%1mA以下的漏电保护 ±%1V双电源设计 %1MPa压力容器 直径Φ%1的盾构机 %1‰坡度的排水管道 "
        "∞的数学 ∠A＝%1°的三角形 %1㎎/L氨氮废水处理 %1㎞输电线路巡检 ②③号炉改造 Ⅰ、Ⅱ类医疗器械注册 R≤%1Ω的接地");
    return w;
}
// The same kinds of titles in characters only GB18030 or UTF-8 write.
inline const QStringList& wideScience() {
    static const QStringList w = list(
        "%1m²以下住宅设计规范 %1km²流域水文分析 %1°C恒温箱设计 CO₂捕集与封存 H₂O₂消毒技术 %1µm级微流控芯片 E=mc²的故事 "
        "%1m³/h污水处理工艺 x²+y²＝r²与圆锥曲线 10⁻%1精度的原子钟 %1kg/m³轻质混凝土 ½英寸管件规格 SO₂排放控制 "
        "%1µg/L重金属检测 Fe³⁺离子的测定 %1×10⁸ Pa高压实验 NH₄⁺的去除 %1mm²导线选型");
    return w;
}
// Pinyin with tone marks, Japanese, Russian and Greek, in GBK's letters.
inline const QStringList& gbkLetters() {
    static const QStringList w = QString::fromUtf8(
        "Hànyǔ kǒuyǔ jiàochéng 汉语口语教程|Chūjí Hànyǔ 初级汉语|Lǜsè shēnghuó 绿色生活|Nǚ'ér 女儿|Wǒ ài Běijīng|Nǐ hǎo, Zhōngguó|"
        "Tàijíquán 太极拳|Gōngfu chá 工夫茶|Sūzhōu yuánlín 苏州园林|Chángchéng 长城|Shǎnxī fāngyán 陕西方言|Xiǎo māo diào yú 小猫钓鱼|"
        "はじめての日本語|ひらがなれんしゅう|カタカナで覚える外来語|さくらの花|ありがとう|ことばの森|おはようにほんご|ラーメンの歴史|"
        "コンピュータ入門|デザインの基本|ソフトウェア工学|トヨタ生産方式|みんなの日本語 初级|スタンダードにほんご|"
        "Русский язык 俄语|Мастер и Маргарита 大师和玛格丽特|Тихий Дон 静静的顿河|Как закалялась сталь|Ревизор 钦差大臣|"
        "Отцы и дети 父与子|Евгений Онегин|Белые ночи 白夜|Русская грамматика 俄语语法|Чехов 契诃夫短篇小说选|"
        "ΑΒΓ希腊字母|ΣΥΜΠΟΣΙΟΝ 会饮篇|ΛΟΓΟΣ与理性|Ω与α：始与终|ΦΥΣΙΚΗ 物理学|δ函数与广义函数").split(QLatin1Char('|'));
    return w;
}
// English books in Chinese libraries, letters GBK holds.
inline const QStringList& gbkEnglish() {
    static const QStringList w = QString::fromUtf8(
        "Café Society|Résumé Writing for Engineers|Déjà Vu|Pokémon Adventures|Protégé and Mentor|Cliché and Creativity|"
        "The Fiancée|Thinking in Java|Design Patterns|Computer Networks: A Top-Down Approach|The Art of Computer Programming|"
        "Introduction to Algorithms|English Grammar in Use|Oxford Advanced Learner's Dictionary|Linear Algebra Done Right|"
        "Fundamentals of Physics|Organic Chemistry|The Great Gatsby|Pride and Prejudice|A Brief History of Time").split(QLatin1Char('|'));
    return w;
}
// English and European books in UTF-8 (and in ISO 8859-1 and MARC-8 when they fit).
inline const QStringList& european() {
    static const QStringList w = QString::fromUtf8(
        "Gödel, Escher, Bach|Schrödinger's Cat|Les Misérables|Naïve Bayes in Practice|Crème de la crème|São Paulo|Zürich und die Schweiz|"
        "Øresund Bridge|Piñata Party|Señor Vivo|Über die Wärmelehre|Économie politique|Français langue étrangère|Deutsch für Ausländer|"
        "Grundkurs Mathematik für Ingenieure|Histoire de la Chine contemporaine|Gramática española|Dicionário Português-Chinês|"
        "Øst og Vest|Études sur la Chine|La Révolution française|Die Leiden des jungen Werthers|El señor de los anillos|"
        "Caffè italiano|Smörgåsbord|Ångström Units|Björk and Iceland|Dvořák Symphonies|Łódź Ghetto|Kraków Old Town").split(QLatin1Char('|'));
    return w;
}
inline const QStringList& europeanAuthors() {
    static const QStringList w = QString::fromUtf8(
        "Müller, Klaus|García, José|Lefèvre, André|Hofstadter, Douglas R.|Nørgaard, Jens|Østergaard, Maja|Pérez, María|"
        "Dupont, Hélène|Schäfer, Jürgen|Gonçalves, João|Strauß, Johann|Smith, John").split(QLatin1Char('|'));
    return w;
}
inline const std::vector<std::pair<QString, QString>>& europeanPublishers() {
    static const std::vector<std::pair<QString, QString>> w = {
        {"Paris", QString::fromUtf8("Éditions du Seuil")},   {"Paris", QString::fromUtf8("Presses Universitaires de France")},
        {"Berlin", QString::fromUtf8("Springer-Verlag")},     {"München", QString::fromUtf8("Carl Hanser Verlag")},
        {"Madrid", QString::fromUtf8("Alianza Editorial")},   {"Lisboa", QString::fromUtf8("Editorial Presença")},
        {"København", QString::fromUtf8("Gyldendal")},        {"New York", QString::fromUtf8("Basic Books")},
        {"London", QString::fromUtf8("Penguin")},             {"Zürich", QString::fromUtf8("Diogenes")}};
    return w;
}
// Letters only GB18030 (or UTF-8) writes: rare hanzi of names, IPA, accented Latin.
inline const QStringList& gb18030Only() {
    static const QStringList w = QString::fromUtf8(
        "刘䶮与南汉|𠮷野家的经营之道|㛃的字源考|王𬭚诗文集|张㼆传记|陈𬱖年谱|"
        "普通话声母[tʂ]与[ʂ]|元音[ə]的教学|鼻韵尾[ŋ]的演变|Dvořák交响曲赏析|Łódź城市史|Erdős数学文集|"
        "欧元€与人民币汇率|€区经济展望|£与$：英美货币史|Ő与Ű的字母表|ǹ与ḿ的读音").split(QLatin1Char('|'));
    return w;
}
// Linguistics books: a title and an abstract with IPA.
inline const QStringList& ipaAbstracts() {
    static const QStringList w = QString::fromUtf8(
        "普通话声母[tʂ]、[tʂʰ]、[ʂ]、[ʐ]的发音部位是舌尖后。|元音[ə]与[ɤ]在普通话中的分布不同。|"
        "鼻音韵尾[n]和[ŋ]在南方方言中常常相混。|吴语保留了浊音[ɦ]和[ɡ]。|粤语的入声韵尾为[p̚]、[t̚]、[k̚]。|"
        "舌面音[ɕ]、[tɕ]、[tɕʰ]只与齐齿呼、撮口呼相拼。|英语齿间音[θ]与[ð]是中国学生的难点。|"
        "国际音标[ʃ][ʒ][tʃ][dʒ]的教学方法。|阴平调值为˥˥（55），去声为˥˩（51）。|喉塞音[ʔ]见于闽语和吴语。|"
        "汉语拼音的ɑ与ɡ是印刷体。").split(QLatin1Char('|'));
    return w;
}
inline const QStringList& linguisticsTitles() {
    static const QStringList w = list("普通话语音教程 汉语方言学 语音学基础 实验语音学 英语语音教程 现代汉语语音 方言调查字表 音系学导论");
    return w;
}
// Traditional Chinese records (Big5 and UTF-8).
inline const QStringList& traditionalTitles() {
    static const QStringList w = list(
        "臺灣原住民族文化 香港電影百年 澳門教育史 資訊管理導論 網路行銷 軟體工程實務 計算機概論 會計學原理 經濟學概論 中國哲學史 "
        "漢字的故事 唐詩鑑賞 宋詞選讀 臺灣文學史 客家文化 閩南語入門 粵語會話 中醫養生 藥用植物圖鑑 臺灣鳥類誌 颱風與防災 地震學 "
        "都市更新 建築構造 機械製圖 電子學 電路學 數位訊號處理 資料庫系統 作業研究 統計學導論 財務管理 國際企業 行銷學 組織行為 "
        "兒童文學 繪本教學 幼兒教保 國語文教材教法 歷史教學 體育概論 圍棋定式 書法碑帖 陶藝創作 茶道 咖啡學 烘焙 旅行日記 環島");
    return w;
}
inline const QStringList& traditionalPeople() {
    static const QStringList w = list("陳美玲 林志明 黃淑芬 張家豪 李冠廷 王雅婷 吳宗憲 劉德明 蔡佩君 鄭文傑 許雅雯 謝志偉 楊淑惠 郭建宏 洪嘉玲");
    return w;
}
inline const std::vector<std::pair<QString, QString>>& traditionalPublishers() {
    static const std::vector<std::pair<QString, QString>> w = [] {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& p : list(
                 "臺北/幼獅文化 臺北/九歌出版社 臺北/爾雅出版社 臺北/洪範書店 新北/印刻出版 臺北/大塊文化 臺北/漢聲雜誌社 "
                 "臺北/國立編譯館 臺北/文史哲出版社 臺北/臺灣學生書局 新北/全華圖書 臺北/松崗資訊 新北/博碩文化 香港/三聯書店 "
                 "香港/香港中文大學出版社 香港/明報出版社 香港/天地圖書 臺中/晨星出版 高雄/復文圖書"))
            out.push_back({p.section(QLatin1Char('/'), 0, 0), p.section(QLatin1Char('/'), 1)});
        return out;
    }();
    return w;
}

}  // namespace words

// Encoders of the sets records are written in.
inline QByteArray gb18030(const QString& t) { return QStringEncoder("GB18030").encode(t); }
inline QByteArray cp936(const QString& t) { return QStringEncoder("GBK").encode(t); }  // ICU's GBK: Windows' code page 936
inline QByteArray big5(const QString& t) { return QStringEncoder("Big5").encode(t); }
// Text GBK holds whole (two bytes a character at most, no euro sign).
inline bool fitsGbk(const QString& t) {
    const QByteArray b = gb18030(t);
    return QStringDecoder("GBK").decode(b) == t && !b.contains("\xA2\xE3");
}
inline bool fitsBig5(const QString& t) { return QStringDecoder("Big5").decode(big5(t)) == t; }
inline bool fitsLatin1(const QString& t) {
    for (const QChar c : t)
        if (c.unicode() > 0xFF) return false;
    return true;
}
// MARC-8's Latin: each combining mark (decomposed) as a byte before its letter, and the
// special letters of their own; empty when the text holds something else.
inline QByteArray marc8(const QString& t) {
    static const QHash<char32_t, char> before = {
        {0x0300, '\xE1'}, {0x0301, '\xE2'}, {0x0302, '\xE3'}, {0x0303, '\xE4'}, {0x0304, '\xE5'}, {0x0306, '\xE6'}, {0x0307, '\xE7'},
        {0x0308, '\xE8'}, {0x030C, '\xE9'}, {0x030A, '\xEA'}, {0x030B, '\xEE'}, {0x0327, '\xF0'}, {0x0328, '\xF1'}, {0x0323, '\xF2'}};
    static const QHash<char32_t, char> own = {{0x141, '\xA1'}, {0xD8, '\xA2'}, {0xC6, '\xA5'}, {0x152, '\xA6'}, {0x142, '\xB1'},
                                              {0xF8, '\xB2'},  {0xE6, '\xB5'}, {0x153, '\xB6'}, {0xDF, '\xC7'}, {0x131, '\xB8'}};
    QByteArray out;
    const QList<uint> cps = t.normalized(QString::NormalizationForm_D).toUcs4();
    for (qsizetype i = 0; i < cps.size();) {
        const char32_t letter = cps[i++];
        QByteArray marks;
        for (; i < cps.size() && before.contains(cps[i]); ++i) marks += before[cps[i]];
        if (i < cps.size() && QChar::category(char32_t(cps[i])) == QChar::Mark_NonSpacing) return {};
        out += marks;
        if (letter < 0x80) out += char(letter);
        else if (own.contains(letter)) out += own[letter];
        else return {};
    }
    return out;
}

// ISO 2709: the leader (24 bytes, its lengths filled in), the directory, the fields.
inline QByteArray iso2709(const QByteArray& leaderShape, const std::vector<std::pair<QByteArray, QByteArray>>& fields) {
    QByteArray directory, data;
    for (const auto& [tag, body] : fields) {
        const QByteArray field = body + '\x1e';
        directory += tag + QByteArray::number(field.size()).rightJustified(4, '0') + QByteArray::number(data.size()).rightJustified(5, '0');
        data += field;
    }
    directory += '\x1e';
    const qsizetype base = 24 + directory.size();
    const qsizetype length = base + data.size() + 1;
    QByteArray leader = leaderShape;
    leader.replace(0, 5, QByteArray::number(length).rightJustified(5, '0'));
    leader.replace(12, 5, QByteArray::number(base).rightJustified(5, '0'));
    return leader + directory + data + '\x1d';
}

class Maker {
public:
    explicit Maker(unsigned seed) : rng_(seed) {}
    int number(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return number(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& l) { return l[size_t(number(int(l.size())))]; }
    const QString& pick(const QStringList& l) { return l[number(int(l.size()))]; }

    Record make(Kind kind) {
        for (;;) {
            Record r = attempt(kind);
            if (!r.bytes.isEmpty()) return r;
        }
    }

private:
    // Texts in the order of textMap().
    enum Text { Title, OtherTitle, Author, Edition, Place, Publisher, Year, Pages, Isbn, Binding, Abstract, Subject, Subdivision, Class, kTexts };

    QString chineseName() {
        QString n = pick(words::surnames());
        for (int k = 0; k < 1 + number(2); ++k) n += words::givenNames()[number(int(words::givenNames().size()))];
        return n;
    }
    QString withNumbers(QString t) {
        if (t.contains(QLatin1String("%2"))) t = t.arg(1 + number(99)).arg(100 + number(900));
        else if (t.contains(QLatin1String("%1"))) t = t.arg(1 + number(500));
        return t;
    }
    QString isbn() {
        QString digits = QStringLiteral("9787%1%2").arg(100 + number(700)).arg(number(100000), 5, 10, QLatin1Char('0'));
        int sum = 0;
        for (int k = 0; k < 12; ++k) sum += digits[k].digitValue() * (k % 2 ? 3 : 1);
        digits += QString::number((10 - sum % 10) % 10);
        return digits.left(3) + '-' + digits.mid(3, 1) + '-' + digits.mid(4, 3) + '-' + digits.mid(7, 5) + '-' + digits.mid(12);
    }
    QString chineseTitle() {
        switch (number(5)) {
        case 0: return pick(words::literature());
        case 1: return pick(words::disciplines()) + QStringLiteral("（第%1版）").arg(2 + number(7));
        case 2: return QStringLiteral("新编") + pick(words::disciplines());
        default: return pick(words::disciplines()) + pick(words::forms());
        }
    }
    QString chineseAuthor() {
        switch (number(6)) {
        case 0: return pick(words::translated()) + QStringLiteral("著；") + chineseName() + QStringLiteral("译");
        case 1: return chineseName() + QStringLiteral("，") + chineseName() + QStringLiteral("主编");
        default: return chineseName() + pick(words::roles());
        }
    }
    QString chineseAbstract(const QString& about) {
        QString a = QString(pick(words::abstractOpenings())).replace(QLatin1String("%2"), QString::number(3 + number(15))).replace(QLatin1String("%1"), about);
        if (chance(60)) a += pick(words::abstractClosings());
        return a;
    }

    // The texts of a record of `kind`, before they are written out.
    std::vector<QString> texts(Kind kind) {
        std::vector<QString> t(kTexts);
        const bool traditional = kind == Kind::Big5 || kind == Kind::Utf8Traditional;
        // Records of European books as a European system writes them; GbkEnglish: as a Chinese
        // library catalogues an English book.
        const bool european = kind == Kind::Utf8English || kind == Kind::Latin1 || kind == Kind::Marc8;
        const auto place = european || kind == Kind::GbkEnglish ? pick(words::europeanPublishers())
                           : traditional                        ? pick(words::traditionalPublishers())
                                                                : pick(words::publishers());
        t[Place] = place.first;
        t[Publisher] = place.second;
        t[Year] = QString::number(1985 + number(40));
        t[Isbn] = isbn();
        t[Class] = pick(words::classes());
        t[Pages] = european ? QStringLiteral("%1 p.").arg(80 + number(600)) : QStringLiteral("%1页").arg(80 + number(600));
        if (chance(30)) t[Binding] = european ? QStringLiteral("pbk.") : traditional ? QStringLiteral("平裝") : QStringLiteral("平装");
        if (chance(20)) t[Edition] = european ? QStringLiteral("2nd ed.") : QStringLiteral("第%1版").arg(2 + number(5));
        if (chance(20) && !european) t[OtherTitle] = traditional ? QStringLiteral("上冊") : QStringLiteral("上册");
        if (!traditional && !european) t[Subject] = pick(words::subjects()), t[Subdivision] = pick(words::subdivisions());
        t[Author] = traditional ? pick(words::traditionalPeople()) + (chance(50) ? QStringLiteral("著") : QStringLiteral("編著")) : chineseAuthor();
        switch (kind) {
        case Kind::GbkPlain:
        case Kind::Utf8Plain:
        case Kind::Utf8FieldBom:
        case Kind::Utf8Damaged:
            t[Title] = chineseTitle();
            break;
        case Kind::GbkScience:
            t[Title] = withNumbers(pick(words::gbkScience()));
            break;
        case Kind::Utf8Science:
            t[Title] = withNumbers(pick(chance(50) ? words::gbkScience() : words::wideScience()));
            break;
        case Kind::GbkLetters:
        case Kind::Utf8Letters:
            t[Title] = pick(words::gbkLetters());
            break;
        case Kind::Gb18030:
        case Kind::Cp936Euro:
            t[Title] = kind == Kind::Cp936Euro ? QStringLiteral("%1€的").arg(10 + number(990)) + pick(words::disciplines())
                       : chance(40)            ? withNumbers(pick(words::wideScience()))
                                               : pick(words::gb18030Only());
            break;
        case Kind::Utf8Ipa:
            t[Title] = pick(words::linguisticsTitles());
            t[Subject] = QStringLiteral("语音学");
            break;
        case Kind::Utf8Nfd:
            t[Title] = pick(chance(50) ? words::gbkLetters().mid(0, 12) : words::european());
            if (chance(50)) t[Author] = pick(words::europeanAuthors());
            break;
        case Kind::Utf8English:
        case Kind::Latin1:
        case Kind::Marc8:
        case Kind::GbkEnglish:
            t[Title] = pick(kind == Kind::GbkEnglish ? words::gbkEnglish() : words::european());
            t[Author] = pick(words::europeanAuthors());
            if (kind == Kind::GbkEnglish) t[Subject] = QStringLiteral("英语"), t[Subdivision] = QStringLiteral("读物");
            break;
        case Kind::Utf8Traditional:
        case Kind::Big5:
            t[Title] = pick(words::traditionalTitles());
            break;
        }
        // An abstract in most records.
        if (kind == Kind::Utf8Ipa) t[Abstract] = pick(words::ipaAbstracts());
        else if (european) t[Abstract] = chance(30) ? QStringLiteral("An introduction to ") + t[Title] + '.' : QString();
        else if (traditional) t[Abstract] = chance(60) ? QStringLiteral("本書介紹") + t[Title] + QStringLiteral("的發展與現況，適合一般讀者閱讀。") : QString();
        else if (chance(70)) t[Abstract] = chineseAbstract(chance(50) ? t[Title] : t[Subject]);
        if ((kind == Kind::GbkScience || kind == Kind::Utf8Science) && chance(50))
            t[Abstract] += QStringLiteral("书中给出了%1的典型参数。").arg(withNumbers(pick(kind == Kind::GbkScience ? words::gbkScience() : words::wideScience())));
        if (kind == Kind::Utf8Nfd) t[Title] = t[Title].normalized(QString::NormalizationForm_D), t[Author] = t[Author].normalized(QString::NormalizationForm_D);
        // Some records are brief: a title, its author and publisher or the title and author alone
        // (a quick cataloguing), or no ISBN, abstract, subject or class.
        if (chance(10)) {
            for (const Text k : {OtherTitle, Edition, Place, Year, Pages, Isbn, Binding, Abstract, Subject, Subdivision, Class}) t[k].clear();
            if (chance(30)) t[Publisher].clear();
        } else if (chance(15) && kind != Kind::Utf8Ipa) {
            for (const Text k : {Isbn, Binding, Abstract, Subject, Subdivision, Class}) t[k].clear();
        }
        return t;
    }

    QByteArray encode(const QString& text, Kind kind) {
        switch (kind) {
        case Kind::GbkPlain:
        case Kind::GbkScience:
        case Kind::GbkLetters:
        case Kind::GbkEnglish:
        case Kind::Gb18030: return gb18030(text);
        case Kind::Cp936Euro: return cp936(text);
        case Kind::Big5: return big5(text);
        case Kind::Latin1: return text.toLatin1();
        case Kind::Marc8: return marc8(text);
        default: return text.toUtf8();
        }
    }
    // Whether the texts can be written in the kind's set as that kind says.
    bool fits(const std::vector<QString>& t, Kind kind) {
        bool all = true, gbkOnly = true;
        for (const QString& s : t) {
            gbkOnly = gbkOnly && fitsGbk(s);
            switch (kind) {
            case Kind::GbkPlain:
            case Kind::GbkScience:
            case Kind::GbkLetters:
            case Kind::GbkEnglish: all = all && fitsGbk(s); break;
            case Kind::Big5: all = all && fitsBig5(s); break;
            case Kind::Latin1: all = all && fitsLatin1(s); break;
            case Kind::Marc8: all = all && (s.isEmpty() || !marc8(s).isEmpty()); break;
            default: break;
            }
        }
        // GB18030's records hold something GBK lacks; foreign ones something beyond ASCII in
        // the title, author or publisher.
        if (kind == Kind::Gb18030) return !gbkOnly;
        if (foreign(kind)) {
            const QByteArray b = encode(t[Title] + t[Author] + t[Publisher], kind);
            return all && std::any_of(b.begin(), b.end(), [](char c) { return uchar(c) >= 0x80; });
        }
        return all;
    }

    Record attempt(Kind kind) {
        const std::vector<QString> t = texts(kind);
        if (!fits(t, kind)) return {};
        const auto sf = [&](char code, Text k) { return t[k].isEmpty() ? QByteArray() : QByteArray("\x1f") + code + encode(t[k], kind); };
        const bool european = kind == Kind::Latin1 || kind == Kind::Marc8 || kind == Kind::Utf8English;
        const bool utf8 = kind >= Kind::Utf8Plain && kind <= Kind::Utf8Damaged;
        const bool brief = t[Pages].isEmpty();
        std::vector<std::pair<QByteArray, QByteArray>> f;
        f.push_back({"001", QByteArray::number(qint64(1000000000) + number(900000000))});
        if (!brief) {
            f.push_back({"005", "2023" + QByteArray::number(1000000000 + number(99999999)) + ".0"});
            if (!t[Isbn].isEmpty()) f.push_back({"010", "  " + sf('a', Isbn) + sf('b', Binding) + "\x1f" "dCNY" + QByteArray::number(18 + number(180)) + ".00"});
            f.push_back({"100", "  \x1f" "a20230611d" + t[Year].toLatin1() + "    em y0" + (european ? QByteArray("eng") : QByteArray("chi")) + "y" +
                                    (utf8 && chance(50) ? "0120" : "50  ") + "    ea"});
            f.push_back({"101", "0 \x1f" "a" + (european ? QByteArray("eng") : QByteArray("chi"))});
            f.push_back({"102", "  \x1f" "aCN\x1f" "b110000"});
            f.push_back({"105", "  \x1f" "ay   z   000yy"});
        }
        f.push_back({"200", "1 " + sf('a', Title) + sf('e', OtherTitle) + sf('f', Author)});
        if (!t[Edition].isEmpty()) f.push_back({"205", "  " + sf('a', Edition)});
        if (!t[Place].isEmpty() || !t[Publisher].isEmpty()) f.push_back({"210", "  " + sf('a', Place) + sf('c', Publisher) + sf('d', Year)});
        if (!brief) {
            f.push_back({"215", "  " + sf('a', Pages) + "\x1f" "d" + QByteArray::number(19 + number(8)) + "cm"});
            if (!t[Abstract].isEmpty()) f.push_back({"330", "  " + sf('a', Abstract)});
            if (!t[Subject].isEmpty()) f.push_back({"606", "0 " + sf('a', Subject) + sf('x', Subdivision)});
            if (!t[Class].isEmpty()) f.push_back({"690", "  " + sf('a', Class) + "\x1f" "v5"});
            f.push_back({"801", " 0\x1f" "aCN\x1f" "bLIB\x1f" "c20230611"});
        }
        const QByteArray leader = european ? (kind == Kind::Utf8English && chance(50) ? "00000nam a2200000   4500" : "00000nam  2200000   4500")
                                  : utf8 && chance(30) ? "00000nam0a2200000   450 "
                                                       : "00000nam0 2200000   450 ";
        Record r{kind, {}, {}};
        for (int k = 0; k < kTexts; ++k) r.texts << t[size_t(k)];
        if (kind == Kind::Utf8FieldBom) {
            // A text pasted from a file that began with a byte-order mark: the mark before the
            // title, or before the abstract.
            const QByteArray tag = chance(50) || t[Abstract].isEmpty() ? "200" : "330";
            for (auto& [fieldTag, body] : f)
                if (fieldTag == tag) body.insert(4, "\xEF\xBB\xBF");
        }
        if (kind == Kind::Utf8Damaged) {
            // One byte beyond ASCII of the title replaced by another byte.
            for (auto& [tag, body] : f) {
                if (tag != "200") continue;
                const QByteArray title = t[Title].toUtf8();
                std::vector<int> high;
                for (int k = 0; k < title.size(); ++k)
                    if (uchar(title[k]) >= 0x80) high.push_back(k);
                if (high.empty()) return {};
                const int at = 4 + high[size_t(number(int(high.size())))];
                const char was = body[at];
                do body[at] = char(0x80 + number(128));
                while (body[at] == was);
                r.texts[Title] = QString::fromUtf8(body.mid(4, title.size()));
            }
        }
        r.bytes = iso2709(leader, f);
        return r;
    }

    std::mt19937 rng_;
};

// A file and what each of its records holds.
struct File {
    const char* shape;
    QByteArray bytes;
    std::vector<Record> records;
};

inline std::vector<File> files(unsigned seed, int size) {
    Maker m(seed);
    using K = Kind;
    using Shares = std::vector<std::pair<Kind, int>>;
    std::vector<File> out;
    // Blocks of records, each drawn from its shares; `part` of the file's records each.
    const auto file = [&](const char* shape, const std::vector<std::pair<Shares, int>>& blocks, bool byteOrderMark = false,
                          const char* between = "") {
        File f{shape, byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray(), {}};
        int parts = 0;
        for (const auto& b : blocks) parts += b.second;
        for (const auto& [shares, part] : blocks) {
            int whole = 0;
            for (const auto& s : shares) whole += s.second;
            for (int i = 0; i < size * part / parts; ++i) {
                int at = m.number(whole);
                for (const auto& [k, share] : shares) {
                    if (at < share) {
                        f.records.push_back(m.make(k));
                        break;
                    }
                    at -= share;
                }
            }
        }
        for (const Record& r : f.records) f.bytes += r.bytes + between;
        out.push_back(std::move(f));
    };
    for (int k = 0; k < kKinds; ++k) file(name(Kind(k)), {{{{Kind(k), 1}}, 1}}, false, k % 2 ? "\r\n" : "");
    const Shares gbk = {{K::GbkPlain, 30}, {K::GbkScience, 8}, {K::GbkLetters, 4}, {K::GbkEnglish, 2}, {K::Gb18030, 2}, {K::Cp936Euro, 1}};
    const Shares utf8 = {{K::Utf8Plain, 30}, {K::Utf8Traditional, 3}, {K::Utf8Science, 8}, {K::Utf8Letters, 4}, {K::Utf8Ipa, 2},
                         {K::Utf8Nfd, 1},    {K::Utf8English, 3},     {K::Utf8FieldBom, 1}, {K::Utf8Damaged, 1}};
    Shares everything = gbk;
    everything.insert(everything.end(), utf8.begin(), utf8.end());
    everything.insert(everything.end(), {{K::Big5, 4}, {K::Latin1, 1}, {K::Marc8, 1}});
    file("GBK catalogue", {{gbk, 1}});
    file("UTF-8 catalogue", {{utf8, 1}}, false, "\n");
    file("UTF-8 after a BOM", {{utf8, 1}}, true);
    file("GBK, then UTF-8", {{gbk, 1}, {utf8, 1}});
    file("UTF-8, then GBK", {{utf8, 3}, {gbk, 1}});
    Shares both = gbk;
    both.insert(both.end(), utf8.begin(), utf8.end());
    file("GBK and UTF-8 mixed", {{both, 1}});
    file("GBK with Big5 blocks", {{gbk, 3}, {{{K::Big5, 1}}, 1}, {gbk, 3}, {{{K::Big5, 1}}, 1}});
    file("Big5 with GBK", {{{{K::Big5, 8}, {K::GbkPlain, 1}}, 1}});
    file("GBK with Latin sets", {{{{K::GbkPlain, 20}, {K::GbkEnglish, 3}, {K::Latin1, 2}, {K::Marc8, 2}}, 1}});
    file("UTF-8 with MARC-8", {{{{K::Utf8English, 10}, {K::Utf8Plain, 5}, {K::Marc8, 5}}, 1}});
    file("everything", {{everything, 1}});
    return out;
}

}  // namespace libraryrecords
