// The character set the MARC import reads each record in: a record alone, a record with its
// file, what the librarian is told, and a corpus of correct Chinese and foreign records in
// files of one kind and mixed.
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

#include "CharsetCorpus.h"
#include "MarcSamples.h"
#include "core/rules/TitleColumns.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/MarcImport.h"
#include "exchange/rules/MarcReader.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using charsetcorpus::Kind;

namespace {

const marcimport::Map titleMap = {{1, "200", "a", "书籍名称", 80, "书籍名称"}};

// A record of one title, its bytes as given.
QByteArray title(const QByteArray& bytes, const QByteArray& leader = "00000nam0 2200000   450 ") {
    return marcsamples::rawRecord({{"200", "1 \x1f" "a" + bytes}}, leader);
}
QByteArray gbkTitle(const QString& t) { return title(gbk::encode(t)); }
QByteArray utf8Title(const QString& t) { return title(t.toUtf8()); }

// The preview of `bytes` read back from a file, as the window reads it.
marcimport::Preview previewOf(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile f(dir.filePath("books.iso"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("not written");
    f.close();
    marcimport::MarcFile file;
    if (!file.open(f.fileName()).isEmpty()) qFatal("not read");
    return marcimport::preview(file, titleMap);
}

// Bytes of another set, and GB18030's reading of them (as the import reads GBK records).
QByteArray big5(const QString& t) { return QStringEncoder("Big5").encode(t); }
QString gb18030(const QByteArray& bytes) { return QStringDecoder("GB18030").decode(bytes); }

// A record of fields given as text, in UTF-8 or (gbk true) GBK.
QByteArray recordOf(const std::vector<std::pair<QByteArray, QString>>& fields, bool gbk = false) {
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    for (const auto& [tag, text] : fields) raw.push_back({tag, gbk ? gbk::encode(text) : text.toUtf8()});
    return marcsamples::rawRecord(raw);
}

const QString kEitherWay = QStringLiteral("其文字既可按GBK也可按UTF-8读取，已按%1读取，可能解码有误");
const QString kForeign = QStringLiteral("按GBK读取时有%1处汉字夹在西文字母中，可能是其他字符集（如ISO 8859-1、MARC-8）的西文字母");
const QString kBig5 = QStringLiteral("其文字按Big5读取比按GBK读取更通顺，可能是繁体中文（Big5）的文字，已按GBK读取，可能解码有误");

}  // namespace

class TestMarcCharsets : public QObject {
    Q_OBJECT

private slots:
    // A record alone: UTF-8 when its bytes are UTF-8 and it holds Chinese, its bytes are no
    // GB2312 text, or its words read as a language's in UTF-8 (or leader/09 "a" says so and
    // nothing says otherwise); GBK when they read better as GBK (cased against words, letters
    // hardly any text holds, marks on nothing, a character beyond the basic plane). A few
    // broken bytes in UTF-8 keep it UTF-8, unless GBK reads them whole. Bytes that fit neither
    // read as U+FFFD.
    void aRecordAlone() {
        const auto a100 = [](const QByteArray& code) { return "  \x1f" "a20190611d2000    em y0chiy" + code + "    ea"; };
        const QByteArray gbkLeader = "00000nam0 2200000   450 ", utf8Leader = "00000nam0a2200000   450 ",
                         marc21Leader = "00000nam  2200000   4500";
        struct Case {
            const char* name;
            QByteArray leader, field100, title;
            QString cell;
        };
        const QString broken = "计?" + QString(2, QChar::ReplacementCharacter) + "机网络";
        const QList<Case> cases = {
            {"Chinese in UTF-8, 100$a says 0120", gbkLeader, a100("0120"), QString("统计年鉴").toUtf8(), "统计年鉴"},
            {"Chinese in GBK, 100$a says 50", gbkLeader, a100("50  "), gbk::encode(QString("统计年鉴")), "统计年鉴"},
            {"GBK bytes that are UTF-8 too", gbkLeader, a100("0120"), gbk::encode(QString("图")), "图"},
            {"accents in UTF-8, leader says UTF-8", utf8Leader, {}, "Caf\xC3\xA9", "Café"},
            {"accents in UTF-8, 100$a says 50", gbkLeader, a100("50  "), "Caf\xC3\xA9", "Café"},
            {"combining accents in UTF-8", gbkLeader, {}, "Mu\xCC\x88ller", QString("Mu\u0308ller")},
            {"accents in UTF-8, no hint", gbkLeader, {}, "Les mis\xC3\xA9rables", "Les misérables"},
            {"ñ in UTF-8, no hint", gbkLeader, {}, "Cien a\xC3\xB1os", "Cien años"},
            {"accents in UTF-8, MARC 21 leader/09 blank", marc21Leader, {}, "Les mis\xC3\xA9rables", "Les misérables"},
            {"accent closing a word in UTF-8", gbkLeader, {}, "Caf\xC3\xA9", "Café"},
            {"an accented vowel as a word in UTF-8", gbkLeader, {}, QString("La vita è bella").toUtf8(), "La vita è bella"},
            {"lower-case Greek in UTF-8", gbkLeader, {}, QString("μέλι και γάλα").toUtf8(), "μέλι και γάλα"},
            {"lower-case Cyrillic in UTF-8", gbkLeader, {}, QString("водка").toUtf8(), "водка"},
            {"GBK whose Chinese is UTF-8 too", gbkLeader, a100("0120"), gbk::encode(QString("茅台")), "茅台"},
            {"the same, MARC 21 leader/09 blank", marc21Leader, {}, gbk::encode(QString("茅台")), "茅台"},
            {"UTF-8 with one broken byte", gbkLeader, {}, QString("计").toUtf8() + "?\xAE\x97" + QString("机网络").toUtf8(), broken},
            {"traditional GBK with pieces of UTF-8 in it", gbkLeader, {}, gbk::encode(QString("網頁ＭＢＡ")), "網頁ＭＢＡ"},
            {"GBK with a byte that is no character", gbkLeader, {}, gbk::encode(QString("统计")) + "\xFF" + gbk::encode(QString("年鉴")),
             "统计" + QString(QChar::ReplacementCharacter) + "年鉴"},
            {"accents in UTF-8 touching a letter on one side", gbkLeader, {}, "Jos\xC3\xA9 Mart\xC3\xAD", "José Martí"},
            {"marks below letters inside words in UTF-8", gbkLeader, {}, "Kr\xCC\xA5" "s\xCC\xA3" "n\xCC\xA3" "a", QString("Kr\u0325s\u0323n\u0323a")},
            {"GBK before a Latin word", gbkLeader, {}, gbk::encode(QString("茅台Moutai")), "茅台Moutai"},
            {"GBK after a Latin word", gbkLeader, {}, gbk::encode(QString("Moutai茅台")), "Moutai茅台"},
            {"GBK before a capital (éMoutai)", gbkLeader, {}, gbk::encode(QString("茅Moutai")), "茅Moutai"},
            {"GBK before capitals (ĸABC)", gbkLeader, {}, gbk::encode(QString("母ABC")), "母ABC"},
            {"GBK whose four bytes are one UTF-8 character", gbkLeader, {}, "\xF0\xA1\xB0\xA1", "稹啊"},
            {"traditional GBK valid as UTF-8 (a mark on nothing, Ԓ)", gbkLeader, {}, gbk::encode(QString("童話OpenGL")), "童話OpenGL"},
            {"traditional GBK valid as UTF-8 (a rare ideograph, 䛌)", gbkLeader, {}, gbk::encode(QString("錄學HDR")), "錄學HDR"},
            {"a letter standing alone in UTF-8", gbkLeader, {}, QString("Å").toUtf8(), "Å"},
            {"full-width Latin words in UTF-8 Chinese", gbkLeader, {}, QString("ＤｉｒｅｃｔＸ物理学").toUtf8(), "ＤｉｒｅｃｔＸ物理学"},
        };
        for (const Case& c : cases) {
            std::vector<std::pair<QByteArray, QByteArray>> fields;
            if (!c.field100.isEmpty()) fields.push_back({"100", c.field100});
            fields.push_back({"200", "1 \x1f" "a" + c.title});
            marc::Record r;
            const QByteArray bytes = marcsamples::rawRecord(fields, c.leader);
            QVERIFY2(r.parse(bytes), c.name);
            QVERIFY2(marcimport::cellsOf(r, titleMap) == QStringList{c.cell}, c.name);
        }
    }

    // A record valid both ways is read as its file is: the file's set when its records read
    // one way only are all of one set, the set of those around it in a file of both; a file
    // without such records as its records' words lean together, UTF-8 on a tie. Two words or
    // more leaning one way outweigh the file, and in a file of both sets one does. It is named
    // when its words lean against the way read, or in a file of both sets do not back it. Single-
    // byte Latin letters read as GBK are named; traditional Chinese beside Latin words is not.
    void readWithItsFile_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("doubt");
        const QByteArray gbk = gbkTitle("统计年鉴"), utf8 = utf8Title("统计年鉴");
        const QString vita = "La vita è bella";
        QTest::newRow("UTF-8 accent as a word, a file of such records") << utf8Title(vita) + utf8Title("O que é isso") << 2 << "O que é isso" << "";
        QTest::newRow("UTF-8 accent as a word, a UTF-8 file") << utf8 + utf8Title(vita) << 2 << vita << "";
        QTest::newRow("UTF-8 accent as a word, a GBK file") << gbk + utf8Title(vita) << 2 << gbk::decode(vita.toUtf8()) << kEitherWay.arg("GBK");
        QTest::newRow("UTF-8 Greek words, a GBK file") << gbk + utf8Title("μέλι και γάλα") << 2 << "μέλι και γάλα" << "";
        QTest::newRow("UTF-8 Cyrillic word, a GBK file") << gbk + utf8Title("водка") << 2 << gbk::decode("водка") << kEitherWay.arg("GBK");
        QTest::newRow("UTF-8 Cyrillic words, a GBK file") << gbk + utf8Title("водка и дом") << 2 << "водка и дом" << "";
        QTest::newRow("UTF-8 between UTF-8 and GBK") << utf8 + utf8Title("O que é isso") + gbk << 2 << "O que é isso" << kEitherWay.arg("UTF-8");
        QTest::newRow("UTF-8 among GBK, a file of both") << utf8 + gbk + utf8Title(vita) + gbk << 3 << vita << kEitherWay.arg("UTF-8");
        QTest::newRow("20°C among GBK, a file of both") << utf8 + gbk + utf8Title("20°C") + gbk << 3 << gbk::decode("20°C")
                                                          << kEitherWay.arg("GBK");
        QTest::newRow("20°C in a UTF-8 file") << utf8 + utf8Title("20°C") << 2 << "20°C" << "";
        QTest::newRow("20°C in a GBK file") << gbk + utf8Title("20°C") << 2 << gbk::decode("20°C") << "";
        for (const QString t : {"茅Moutai", "母ABC", "茅台"}) {
            QTest::newRow(qPrintable("GBK valid as UTF-8 in a GBK file: " + t)) << gbk + gbkTitle(t) << 2 << t << "";
            QTest::newRow(qPrintable("GBK valid as UTF-8 in a UTF-8 file: " + t)) << utf8 + gbkTitle(t) << 2 << QString::fromUtf8(gbk::encode(t))
                                                                                  << kEitherWay.arg("UTF-8");
        }
        QTest::newRow("GBK valid as UTF-8, a file of such records") << gbkTitle("茅Moutai") + gbkTitle("母ABC") << 2 << "母ABC" << "";
        for (const QString t : {"C語言程式設計", "Linux學習手冊", "DNA與RNA", "iPhone攝影技巧", "AR語言", "用FPGA", "React開發指南MySQL"})
            QTest::newRow(qPrintable("traditional beside Latin: " + t)) << gbk + gbkTitle(t) << 2 << t << "";
        const auto foreign = [](const QByteArray& bytes, int letters) {
            return QVariantList{gbkTitle("统计年鉴") + title(bytes), 2, gbk::decode(bytes), kForeign.arg(letters)};
        };
        for (const auto& [name, bytes, letters] : std::initializer_list<std::tuple<const char*, QByteArray, int>>{
                 {"ISO 8859-1 Größe", "Gr\xF6\xDF" "e und Macht", 1},
                 {"ISO 8859-1 Lições", "Li\xE7\xF5" "es", 1},
                 {"ISO 8859-1 misérables", "Les mis\xE9rables", 1},
                 {"ISO 8859-1 øl alone", "\xF8l", 1},
                 {"MARC-8 Tiếng Việt", "Ti\xE2\xE3" "eng Vi\xF2\xE3" "et", 2},
                 {"MARC-8 è as a word", "La vita \xE1" "e bella", 1},
                 {"MARC-8 được", "\xB3\xBD\xF2\xBC" "c", 1}}) {
            const QVariantList v = foreign(bytes, letters);
            QTest::newRow(name) << v[0].toByteArray() << v[1].toInt() << v[2].toString() << v[3].toString();
        }
        QTest::newRow("MARC-8 escapes") << gbk + title("\x1b(NBojna\x1b(B") << 2 << "\x1b(NBojna\x1b(B"
                                        << "含有MARC-8切换字符集的转义符(1B)，其后的文字没有按MARC-8读取，可能有误";
    }
    void readWithItsFile() {
        QFETCH(QByteArray, file);
        QFETCH(int, record);
        QFETCH(QString, cell);
        QFETCH(QString, doubt);
        const marcimport::Preview p = previewOf(file);
        QCOMPARE(p.rows[record - 1].cell(0), cell);
        QString told;
        for (const marcimport::Skip& s : p.undecoded)
            if (s.record == record) told = s.why;
        QCOMPARE(told, doubt);
    }

    // Readings that decode whole beat those that break: valid UTF-8 holding Chinese whose GBK
    // reading breaks is UTF-8 without a word, whatever words beside it (units, Greek and Latin
    // mixed, phonetic letters) and whatever its file; one damaged byte of UTF-8 damages its
    // character alone. A GBK record is read as GB18030 (GBK's characters kept in private use
    // come out as themselves). Big5 records are read as GBK and named.
    void wholeReadingsFirst_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("doubt");
        const QByteArray gbk = gbkTitle("统计年鉴"), utf8 = utf8Title("统计年鉴");
        for (const QString t : {"PM2.5：2.5μm与10μm颗粒物监测", "μC/OS-Ⅲ嵌入式实时操作系统", "5μA/10μs脉冲电路", "热力学ΔG/ΔS计算",
                                "ΔT/ΔH测量方法", "汉语拼音ɑ与ɡ的写法", "声调ń、ň的读法"})
            for (const auto& [name, file] : {std::pair<const char*, QByteArray>{"a UTF-8 file", utf8 + utf8Title(t)}, {"a GBK file", gbk + utf8Title(t)},
                                             {"alone", utf8Title(t) + utf8Title("Java")}})
                QTest::newRow(qPrintable(t + " in " + name)) << file << 2 - (QByteArray(name) == "alone") << t << "";
        // Uncommon hanzi whose GBK reading holds a common one and a katakana.
        QTest::newRow("UTF-8 烹饪 alone") << utf8Title("2011烹饪(Lua)") << 1 << "2011烹饪(Lua)" << "";
        for (const QString abstract : {"10kΩ电阻与100μF电容的选用", "浓度单位为μg/L", "卷舌音[tʂʰ]的发音"})
            QTest::newRow(qPrintable("abstract: " + abstract)) << utf8 + recordOf({{"200", "1 \x1f" "a电子电路设计"}, {"330", "  \x1f" "a" + abstract}})
                                                               << 2 << "电子电路设计" << "";
        QTest::newRow("Café in a file of both sets") << utf8 + gbk + utf8Title("Café") << 3 << "Café" << kEitherWay.arg("UTF-8");
        QTest::newRow("Les misérables in a file of both sets") << utf8 + gbk + utf8Title("Les misérables") + gbk << 3 << "Les misérables"
                                                               << kEitherWay.arg("UTF-8");
        const QString francois = QString("François").normalized(QString::NormalizationForm_D);
        QTest::newRow("NFD François in a UTF-8 file") << utf8 + utf8Title(francois) << 2 << francois << "";
        QByteArray damaged = QString("Java编程思想").toUtf8();
        damaged[5] = '\xFF';
        QTest::newRow("UTF-8 with one damaged byte") << utf8 + title(damaged) << 2 << "Java" + QString(3, QChar::ReplacementCharacter) + "程思想"
                                                     << "按UTF-8读取时有3处无法解码，已显示为替换字符“\uFFFD”";
        QTest::newRow("GB18030's euro sign") << gbk + title("\xC5\xB7\xD4\xAA\xA2\xE3\xD3\xEB\xC8\xCB\xC3\xF1\xB1\xD2") << 2 << "欧元€与人民币" << "";
        // Windows writes GBK's euro sign as the one byte 0x80.
        for (const auto& [name, file] : {std::pair<const char*, QByteArray>{"in a GBK file", gbk}, {"alone", QByteArray()}})
            QTest::newRow(qPrintable(QStringLiteral("Windows' euro sign ") + name))
                << file + title("\xC5\xB7\xD4\xAA\x80\xD3\xEB\xC8\xCB\xC3\xF1\xB1\xD2") << (file.isEmpty() ? 1 : 2) << "欧元€与人民币" << "";
        // One bit of UTF-8 flipped (编's E7 as F7) whose GB18030 reading is whole, and no text.
        QByteArray flipped = QString("Java编程思想").toUtf8();
        flipped[4] = '\xF7';
        QTest::newRow("UTF-8 with one damaged byte, whole as GB18030") << title(flipped + "\x1f" "f" + QString("埃克尔著").toUtf8()) << 1
                                                                      << "Java" + QString(3, QChar::ReplacementCharacter) + "程思想"
                                                                      << "按UTF-8读取时有3处无法解码，已显示为替换字符“\uFFFD”";
        // A short record whose damaged character reads as three replacement characters.
        QByteArray shortDamaged = QString("秦腔").toUtf8();
        shortDamaged[0] = '\x81';
        QTest::newRow("short UTF-8 with one damaged byte, whole as GB18030") << title(shortDamaged + "\x1f" "f" + QString("武浩主编").toUtf8()) << 1
                                                                            << QString(3, QChar::ReplacementCharacter) + "腔"
                                                                            << "按UTF-8读取时有3处无法解码，已显示为替换字符“\uFFFD”";
        QTest::newRow("GB18030's four bytes") << gbk + title("Erd\x81\x30\x93\x32s P\xA8\xA2l \x95\x32\x82\x36") << 2 << "Erdős Pál \U00020000" << "";
        const QStringList big5Titles = {"臺灣開發史", "網際網路概論", "香港掌故"};
        QByteArray big5File;
        for (const QString& t : big5Titles) big5File += title(big5(t));
        for (int k = 1; k <= 3; ++k)
            QTest::newRow(qPrintable("a Big5 file: " + big5Titles[k - 1])) << big5File << k << gb18030(big5(big5Titles[k - 1])) << kBig5;
        // Big5's second bytes are ASCII letters now and then ("築" BF 76, "構" BA 63): no Latin word.
        for (const QString t : {"臺灣開發史", "網際網路概論", "香港掌故", "資料結構與演算法", "紅樓夢", "建築構造"})
            QTest::newRow(qPrintable("Big5 among GBK: " + t)) << gbk + title(big5(t)) + gbk << 2 << gb18030(big5(t)) << kBig5;
        for (const QString t : {"ドラえもん", "Zhōngguó lìshǐ", "α粒子与β衰变", "Война и мир", "日本のカタチ", "ΔΗ与ΔΤ", "计算机网络", "論語"})
            QTest::newRow(qPrintable("GBK's own letters: " + t)) << gbk + gbkTitle(t) << 2 << t << "";
    }
    void wholeReadingsFirst() { readWithItsFile(); }

    // An import of three UTF-8 records, the second holding units: every text as written, and
    // nothing named.
    void importOfUtf8WithUnits() {
        TestHome home;
        home.createDm();
        const marcimport::Map map = {{1, "200", "a", "书籍名称", 80, "书籍名称"}, {2, "200", "f", "作者信息", 80, "作者信息"},
                                     {3, "210", "c", "出版社名", 80, "出版社名"}};
        const QByteArray file = recordOf({{"200", "1 \x1f" "a大气污染控制工程\x1f" "f郝吉明"}}) +
                                recordOf({{"200", "1 \x1f" "aPM2.5：2.5μm与10μm颗粒物监测\x1f" "f郝吉明"}, {"210", "  \x1f" "a北京\x1f" "c中国环境出版社"}}) +
                                recordOf({{"200", "1 \x1f" "a环境监测\x1f" "f奚旦立"}});
        QTemporaryDir dir;
        QFile f(dir.filePath("units.iso"));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(file) == file.size());
        f.close();
        marcimport::MarcFile marc;
        QCOMPARE(marc.open(f.fileName()), QString());
        marcimport::Options o;
        o.today = *Day::parse("2024-03-15");
        o.titleColumns = kindcolumns::defaultText();
        const marcimport::Outcome out = marcimport::import(dm->ADOConnection1, marcimport::Target::preCatalogue(), map, marcimport::preview(marc, map), o);
        QCOMPARE(out.message, QString("导入数据成功！共导入3条记录。"));
        QCOMPARE(dm->ADOConnection1.scalar("select [书籍名称]||'|'||[作者信息]||'|'||[出版社名] from [书籍预编] where [书籍名称] like 'PM%'").toString(),
                 QString("PM2.5：2.5μm与10μm颗粒物监测|郝吉明|中国环境出版社"));
    }

    // What the librarian is told at the end of an import: the records whose text may not have
    // been decoded right, and why (the fifth, valid both ways, is read as the UTF-8 record
    // before it in a file of both sets, and named).
    void theClosingMessage() {
        TestHome home;
        home.createDm();
        const QByteArray file = gbkTitle("统计年鉴") + title(QString("计").toUtf8() + "?\xAE\x97" + QString("机网络").toUtf8()) +
                                title(gbk::encode(QString("统计")) + "\xFF") + title("Les mis\xE9rables") + utf8Title("La vita è bella") +
                                title("Les mis\xE2" "erables") + title("\xC9" "cole, caf\xE9");
        marcimport::Options o;
        o.today = *Day::parse("2024-03-15");
        o.titleColumns = kindcolumns::defaultText();
        const marcimport::Outcome out = marcimport::import(dm->ADOConnection1, marcimport::Target::preCatalogue(), titleMap, previewOf(file), o);
        QCOMPARE(out.message, QString("导入数据成功！共导入7条记录。\n以下6条记录中有无法解码或可能解码有误的文字，请核对：\n"
                                      "第2条记录：按UTF-8读取时有2处无法解码，已显示为替换字符“\uFFFD”\n"
                                      "第3条记录：按GBK读取时有1处无法解码，已显示为替换字符“\uFFFD”\n"
                                      "第4条记录：%1\n第5条记录：%3\n第6条记录：%1\n"
                                      "第7条记录：按GBK读取时有1处无法解码，已显示为替换字符“\uFFFD”；%2")
                                  .arg(kForeign.arg(1), kForeign.arg(2), kEitherWay.arg("UTF-8")));
    }

    // Correct Chinese records are read right and named rarely (at most one in a hundred);
    // foreign records are read right or named, never garbled without a word.
    void corpus() {
        std::map<QByteArray, std::map<Kind, charsetcorpus::Tally>> groups;
        std::map<Kind, charsetcorpus::Tally> all;
        QStringList unnamed;
        for (const charsetcorpus::File& file : charsetcorpus::files(20261216, 300)) charsetcorpus::judge(file.records, groups[file.group], &unnamed);
        for (const auto& [group, tallies] : groups)
            for (const auto& [kind, t] : tallies) all[kind] += t;
        for (const auto& [group, tallies] : groups)
            for (const auto& [kind, t] : tallies)
                qInfo("%-9s %-20s %5d records, %4d named, %4d garbled, %4d garbled without a word", group.constData(),
                      charsetcorpus::name(kind), t.records, t.listed, t.garbled, t.garbledUnnamed);
        for (const QString& u : unnamed.mid(0, 20)) qInfo("%s", qPrintable(u));
        charsetcorpus::Tally chinese;
        for (const auto& [kind, t] : all) {
            QVERIFY2(t.garbledUnnamed == 0, charsetcorpus::name(kind));
            if (!charsetcorpus::chinese(kind)) continue;
            chinese.records += t.records;
            chinese.listed += t.listed;
            if (kind != Kind::ChineseAsUtf8) QVERIFY2(t.listed * 100 <= t.records, charsetcorpus::name(kind));
        }
        QVERIFY(chinese.listed * 100 <= chinese.records);
    }
};

QTEST_MAIN(TestMarcCharsets)
#include "test_marccharsets.moc"
