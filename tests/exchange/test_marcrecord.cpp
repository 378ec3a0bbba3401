// The MARC record model: building, parsing, look-ups, sorting and the builder's limits.
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <stdexcept>

#include "exchange/MarcSamples.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"

using marcsamples::rawRecord;

namespace {

// A fixed moment handed to setClock, so the USMARC 005 value in the expected bytes comes out the
// same on every run.
const QDateTime kAt(QDate(2025, 1, 2), QTime(12, 34, 56));

// The subfields of a field as "code=value;..." for comparisons.
QString subfields(const TField& f) {
    // Each subfield ends with ';', so "a=A;b=B;" means two subfields, and a field with none gives
    // an empty string.
    QString s;
    for (const TSubField& sf : f.SubFields) s += sf.Code + QLatin1Char('=') + sf.Value + QLatin1Char(';');
    return s;
}

// Joins tags with single spaces, so one comparison checks both which fields exist and their order.
QString tags(const TMarc& m) {
    QStringList t;
    for (int i = 0; i < m.FieldCount(); ++i) t << m.Fields().Items(i).Tag;
    return t.join(QLatin1Char(' '));
}

// yaz-marcdump's reading of a record: its line form in UTF-8, or "warnings:" and what it
// complained of.
QString yazLines(const QByteArray& record) {
    // The record goes to a temporary file because yaz-marcdump reads a file. If the file can't be
    // opened, the empty result makes the contains check in assembledRecord fail.
    QTemporaryFile f;
    if (!f.open()) return {};
    f.write(record);
    // Flushing before the process starts makes the whole record visible on disk to yaz-marcdump.
    f.flush();
    // Standard output and standard error are joined, so a complaint on either stream reaches the
    // caller. If the program can't be started, both are empty.
    auto run = [&f](QStringList args) {
        QProcess yaz;
        yaz.start(QStringLiteral("yaz-marcdump"), args << f.fileName());
        yaz.waitForFinished(30000);
        return QString::fromUtf8(yaz.readAllStandardOutput() + yaz.readAllStandardError());
    };
    // With -n nothing is printed for a well-formed record, so any output at all is treated as a
    // complaint and the conversion run is skipped.
    const QString warnings = run({QStringLiteral("-n")});
    if (!warnings.isEmpty()) return QStringLiteral("warnings: ") + warnings;
    return run({QStringLiteral("-f"), QStringLiteral("GBK"), QStringLiteral("-t"), QStringLiteral("UTF-8"), QStringLiteral("-o"), QStringLiteral("line")});
}

}  // namespace

class TestMarcRecord : public QObject {
    Q_OBJECT

private slots:
    // Worked length for the CNMARC row: 24 leader bytes plus two 12-byte directory entries plus
    // one terminator give base address 49. Field 001 is "123456" plus its terminator (7 bytes).
    // Field 200 is 2 blank indicators, "\x1fa", "AB" and a terminator (7 bytes). 49 + 7 + 7 + 1
    // record terminator = 64.
    void assembledRecord_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("CNMARC") << int(mcCNMarc) << QByteArray("200") << QStringLiteral("AB")
                                << QByteArray("00064nam0 2200049   450 001000700000200000700007\x1e" "123456\x1e  \x1f" "aAB\x1e\x1d");
        // The three characters are 6 GBK bytes, so field 200 grows to 11 bytes and the record to
        // 68.
        QTest::newRow("CNMARC, Chinese") << int(mcCNMarc) << QByteArray("200") << QStringLiteral("图书馆")
                                         << "00068nam0 2200049   450 001000700000200001100007\x1e" "123456\x1e  \x1f" "a" +
                                                gbk::encode(u"图书馆") + "\x1e\x1d";
        // USMARC adds a 005 of 17 bytes built from the clock. Three directory entries give base
        // 61, and 61 + 7 + 17 + 7 + 1 = 93.
        QTest::newRow("USMARC") << int(mcUSMarc) << QByteArray("245") << QStringLiteral("AB")
                                << QByteArray("00093cam  2200061 a 4500001000700000005001700007245000700024\x1e"
                                              "123456\x1e" "20250102123456.0\x1e  \x1f" "aAB\x1e\x1d");
    }
    void assembledRecord() {
        QFETCH(int, category);
        QFETCH(QByteArray, tag);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        TMarc m;
        // Without the fixed clock the 005 bytes in the USMARC row would change from run to run.
        m.setClock([] { return kAt; });
        m.NewRecord(TMarcCategory(category));
        m.AddField(QString::fromLatin1(tag), ' ', ' ');
        m.AddSubField(QStringLiteral("a"), value);
        // AddField and AddSubField touch only the field list; the text and bytes stay empty until
        // Rebuild.
        QVERIFY(m.Marc().isEmpty());  // the list alone changed
        m.Rebuild(false, false);
        QCOMPARE(m.MarcBytes(), expected);
        QCOMPARE(m.Marc(), gbk::decode(expected));
        QCOMPARE(m.GetSubFieldValues(QString::fromLatin1(tag), QStringLiteral("a")), QStringList{value});
        const QString yaz = yazLines(expected);
        // In yaz's line form the tag is followed by the blank indicators and then "$a " and the
        // value. The yaz output is printed if the check fails.
        QVERIFY2(yaz.contains(QString::fromLatin1(tag) + QStringLiteral("    $a ") + value), qPrintable(yaz));
    }

    // A second record on the same component starts from the first one's leader and 001, and
    // counts GBK bytes even after a record of single-byte characters (read as TcUnicode).
    void secondRecordOnOneComponent() {
        TMarc m;
        m.setClock([] { return kAt; });
        m.NewRecord(mcCNMarc);
        m.AddField(QStringLiteral("200"), '1', ' ');
        m.AddSubField(QStringLiteral("a"), QStringLiteral("ASCII only"));
        m.Rebuild(false, false);
        // A record whose text is all single-byte characters is reported as TcUnicode after
        // Rebuild.
        QCOMPARE(m.MarcCode(), TcUnicode);
        // The clock moves an hour later, yet CNMARC has no 005 here, so the bytes below still
        // match the "CNMARC, Chinese" row exactly.
        m.setClock([] { return kAt.addSecs(3600); });
        m.NewRecord(mcCNMarc);
        m.AddField(QStringLiteral("200"), ' ', ' ');
        m.AddSubField(QStringLiteral("a"), QStringLiteral("图书馆"));
        m.Rebuild(false, false);
        QCOMPARE(m.MarcCode(), TcAnsi);
        QCOMPARE(m.MarcID(), QStringLiteral("123456"));  // carried over
        // Field 200 is 11 bytes: 2 indicators, "\x1fa", 6 GBK bytes and a terminator. The record
        // is 68 bytes, even though the component's code was TcUnicode just before.
        QCOMPARE(m.MarcBytes(), QByteArray("00068nam0 2200049   450 001000700000200001100007\x1e" "123456\x1e  \x1f" "a") +
                                    gbk::encode(u"图书馆") + "\x1e\x1d");
    }

    // Whatever MarcCode says, lengths count GBK bytes, and both readings give the same fields.
    void sameRecordWhateverMarcCode_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("readAs");
        QTest::newRow("single-byte") << QStringLiteral("Library") << int(TcUnicode);
        QTest::newRow("Chinese") << QStringLiteral("图书馆学") << int(TcAnsi);
    }
    void sameRecordWhateverMarcCode() {
        QFETCH(QString, title);
        QFETCH(int, readAs);
        QByteArray built[2];
        // The same record is built once under each code; the loop's results are compared byte for
        // byte below.
        for (TMarcCode code : {TcAnsi, TcUnicode}) {
            TMarc m;
            m.setMarcCode(code);
            m.setMarcID(QStringLiteral("X1"));
            m.NewRecord(mcCNMarc);
            // The content carries its own 0x1F marks, and the model splits it into subfields.
            m.AddFieldWithContent(QStringLiteral("200"), QStringLiteral("\x1f" "a") + title + QStringLiteral("\x1f" "bX"), '1', ' ');
            m.Rebuild(false, false);
            built[code] = m.MarcBytes();
        }
        QCOMPARE(built[TcAnsi], built[TcUnicode]);
        TMarc fromText, fromBytes;
        // One copy is read from decoded text and one from raw bytes; both routes must give the
        // same code, length and fields.
        fromText.setMarc(gbk::decode(built[0]));
        fromBytes.setMarcBytes(built[0]);
        for (TMarc* m : {&fromText, &fromBytes}) {
            // The code is chosen from the content read, not from the code used when building.
            QCOMPARE(int(m->MarcCode()), readAs);
            QCOMPARE(m->RecordLength(), int(built[0].size()));
            QCOMPARE(tags(*m), QStringLiteral("001 200"));
            QCOMPARE(subfields(m->Fields().Items(1)), QStringLiteral("a=%1;b=X;").arg(title));
        }
    }

    void category_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("first");  // the first field as the model reads it
        // f001 has no 0x1F; title is indicators "1 " and then subfield a.
        const QByteArray f001 = "1234", title = "1 \x1f" "aT";
        // The first of 200 or 245 found in the record decides the category, as the next three rows
        // show.
        QTest::newRow("200") << rawRecord({{"001", f001}, {"200", title}}) << int(mcCNMarc) << "001 content 1234";
        QTest::newRow("245") << rawRecord({{"001", f001}, {"245", title}}) << int(mcUSMarc) << "001 content 1234";
        QTest::newRow("200 before 245") << rawRecord({{"001", f001}, {"200", title}, {"245", title}}) << int(mcCNMarc) << "001 content 1234";
        QTest::newRow("245 before 200") << rawRecord({{"001", f001}, {"245", title}, {"200", title}}) << int(mcUSMarc) << "001 content 1234";
        // With no category, 001 isn't read as a control field. Having no 0x1F, its first character
        // becomes the code and the rest the value: "1234" gives 1=234.
        QTest::newRow("neither: 001 is split") << rawRecord({{"001", f001}, {"300", title}}) << int(mcUnKnown) << "001 subfields 1=234;";
    }
    void category() {
        QFETCH(QByteArray, record);
        QFETCH(int, category);
        QFETCH(QString, first);
        TMarc m;
        m.setMarcBytes(record);
        QCOMPARE(int(m.MarcType()), category);
        const TField& f = m.Fields().Items(0);
        // Control fields show their content, and other fields show their subfields.
        QCOMPARE(f.Tag + (f.SubFields.empty() ? QStringLiteral(" content ") + f.Content : QStringLiteral(" subfields ") + subfields(f)), first);
        m.Rebuild(false, false);
        // Even the split 001 of the unknown row is written back with its original bytes, because
        // it wasn't changed.
        QCOMPARE(m.MarcBytes(), record);  // read unchanged, written unchanged
    }

    // Two bytes before the first 0x1F are the indicators; anything else gives blanks. A field
    // whose bytes the model does not give back keeps them while it is not changed.
    void indicators_data() {
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("indicators");
        QTest::addColumn<QString>("parsed");
        // After the change, a field that didn't keep its indicators is written with two blanks.
        QTest::addColumn<QByteArray>("changed");  // written after changing the first value to "Z"
        QTest::newRow("two") << QByteArray("1 \x1f" "aA\x1f" "bB") << QByteArray("1 ") << "a=A;b=B;" << QByteArray("1 \x1f" "aZ\x1f" "bB");
        QTest::newRow("one") << QByteArray("1\x1f" "aA") << QByteArray("  ") << "a=A;" << QByteArray("  \x1f" "aZ");
        QTest::newRow("none") << QByteArray("\x1f" "aA") << QByteArray("  ") << "a=A;" << QByteArray("  \x1f" "aZ");
        QTest::newRow("three") << QByteArray("123\x1f" "aA") << QByteArray("  ") << "a=A;" << QByteArray("  \x1f" "aZ");
        // One GBK character is two bytes, which fill both indicator bytes.
        QTest::newRow("one Chinese character") << gbk::encode(u"中") + "\x1f" "aA" << gbk::encode(u"中") << "a=A;"
                                               << gbk::encode(u"中") + "\x1f" "aZ";
        // Without a 0x1F the first character is taken as the subfield code: "abc" gives a=bc.
        QTest::newRow("no subfield mark") << QByteArray("abc") << QByteArray("  ") << "a=bc;" << QByteArray("  \x1f" "aZ");
        // Empty subfields from doubled or trailing 0x1F marks are dropped. The original bytes
        // survive only until the field changes.
        QTest::newRow("empty subfields") << QByteArray("10\x1f" "aA\x1f\x1f" "bB\x1f") << QByteArray("10") << "a=A;b=B;"
                                         << QByteArray("10\x1f" "aZ\x1f" "bB");
    }
    void indicators() {
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, indicators);
        QFETCH(QString, parsed);
        QFETCH(QByteArray, changed);
        const QByteArray record = rawRecord({{"001", "1"}, {"200", field}});
        TMarc m;
        m.setMarcBytes(record);
        TField& f = m.Fields().Items(1);
        QCOMPARE(QByteArray() + f.Ind1 + f.Ind2, indicators);
        QCOMPARE(subfields(f), parsed);
        m.Rebuild(false, false);
        // Unchanged, the record is written back byte for byte, whatever was odd in it.
        QCOMPARE(m.MarcBytes(), record);
        // Changing a value is enough for the next Rebuild to write the field anew from the model.
        m.Fields().Items(1).SubFields[0].Value = QStringLiteral("Z");
        m.Rebuild(false, false);
        QCOMPARE(m.MarcBytes(), rawRecord({{"001", "1"}, {"200", changed}}));
    }

    // Subfields are cut at 0x1F only: quotes, apostrophes and line ends stay in the value.
    void subfieldsSplitAtMarksOnly() {
        TMarc m;
        m.NewRecord(mcCNMarc);
        // The title holds an apostrophe, double quotes and CR LF in its middle. Trimming only
        // strips the ends, so all of them survive the look-up.
        const QString title = QStringLiteral("'94中国\"发展\"报告\r\n续编");
        m.AddFieldWithContent(QStringLiteral("200"), QStringLiteral("\x1f" "a") + title + QStringLiteral("\x1f" "fO'Brien"), '1', ' ');
        QCOMPARE(subfields(m.Fields().Items(1)), QStringLiteral("a=%1;f=O'Brien;").arg(title));
        m.Rebuild(false, false);
        QCOMPARE(m.GetSubFieldValues(QStringLiteral("200"), QStringLiteral("a")), QStringList{title});
        QCOMPARE(m.GetSubFieldValues(QStringLiteral("200"), QStringLiteral("f")), QStringList{QStringLiteral("O'Brien")});
    }

    void lookUps_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("values");
        // A value comes from each 200 field, in order. The leading space, the trailing CR LF and
        // the trailing space are all trimmed off.
        QTest::newRow("every field, trimmed") << "200" << "a" << QStringList{"正题名", "Second"};
        // Codes compare case-sensitively, so "A" finds only the subfield coded A.
        QTest::newRow("case matters") << "200" << "A" << QStringList{"Zheng Ti Ming"};
        // A look-up that finds nothing gives a list with one empty string, not an empty list. The
        // next three rows show the same.
        QTest::newRow("absent tag") << "999" << "a" << QStringList{""};
        QTest::newRow("absent code") << "200" << "z" << QStringList{""};
        QTest::newRow("blank tag") << " \t" << "a" << QStringList{""};
        // 001 is a control field with no subfields, so code "a" finds nothing.
        QTest::newRow("control field") << "001" << "a" << QStringList{""};
    }
    void lookUps() {
        QFETCH(QString, tag);
        QFETCH(QString, code);
        QFETCH(QStringList, values);
        TMarc m;
        m.setMarcBytes(rawRecord({{"001", "ID7"},
                                  {"200", "1 \x1f" "a " + gbk::encode(u"正题名") + "\r\n\x1f" "AZheng Ti Ming"},
                                  {"200", "1 \x1f" "aSecond "}}));
        QCOMPARE(m.GetSubFieldValues(tag, code), values);
        QCOMPARE(m.MarcID(), QStringLiteral("ID7"));
        // One entry is returned for each 200 field. An absent tag, as with 300, gives a single
        // null string.
        QCOMPARE(m.GetFieldContents(QStringLiteral("200")).size(), 2);
        QCOMPARE(m.GetFieldContents(QStringLiteral("300")), QStringList{QString()});
    }

    // Sorting by tag keeps equal tags in order; subfields go a, A, 9, b-z, 0-8, others dropped.
    void rebuildSorted() {
        TMarc m;
        // Set before NewRecord, the ID becomes the new record's 001 content.
        m.setMarcID(QStringLiteral("9"));
        m.NewRecord(mcCNMarc);
        m.AddFieldWithContent(QStringLiteral("606"), QStringLiteral("\x1f" "afirst"), ' ', ' ');
        m.AddField(QStringLiteral("200"), '1', ' ');
        // Values are the codes in upper case, so the result shows which code each kept subfield
        // had.
        for (const char* code : {"e", "a", "B", "d", "0", "9", "A", "$"}) m.AddSubField(QString::fromLatin1(code), QString::fromLatin1(code).toUpper());
        m.AddFieldWithContent(QStringLiteral("101"), QStringLiteral("\x1f" "achi"), '0', ' ');
        m.AddFieldWithContent(QStringLiteral("606"), QStringLiteral("\x1f" "asecond"), ' ', ' ');
        // With both flags set, the fields and the subfields are sorted.
        m.Rebuild(true, true);
        QCOMPARE(tags(m), QStringLiteral("001 101 200 606 606"));
        // Order a, A, 9, then d and e, then 0. B and $ are dropped.
        QCOMPARE(subfields(m.Fields().Items(2)), QStringLiteral("a=A;A=A;9=9;d=D;e=E;0=0;"));
        // The two 606 fields keep their insertion order after sorting.
        QCOMPARE(m.GetSubFieldValues(QStringLiteral("606"), QStringLiteral("a")), (QStringList{"first", "second"}));
    }

    void deleteSubFields() {
        TMarc m;
        m.setMarcBytes(rawRecord({{"001", "1"}, {"200", "  \x1f" "bOnly"}, {"200", "  \x1f" "aKeep\x1f" "bGone"}, {"300", "  \x1f" "bOther"}}));
        // Subfield b is removed from every 200. The 200 left with no subfields is removed
        // altogether, and 300 isn't touched.
        m.DeleteSubFields(QStringLiteral("200"), QStringLiteral("b"));
        QCOMPARE(tags(m), QStringLiteral("001 200 300"));
        QCOMPARE(subfields(m.Fields().Items(1)), QStringLiteral("a=Keep;"));
        QCOMPARE(subfields(m.Fields().Items(2)), QStringLiteral("b=Other;"));
    }

    // An empty text changes nothing; a malformed record is refused with the reason and leaves
    // the leader, no fields, and the category and 001 of the record before.
    void refusedRecords() {
        TMarc m;
        m.setMarcBytes(rawRecord({{"001", "OLD"}, {"245", "10\x1f" "aT"}}));
        // An empty string is ignored: the previous fields remain and no error is set.
        m.setMarc(QString());
        QCOMPARE(m.FieldCount(), 2);
        QVERIFY(m.ErrorText().isEmpty());
        QByteArray bad = rawRecord({{"001", "NEW"}, {"200", "10\x1f" "aT"}});
        // Bytes 12 to 16 of an ISO 2709 leader are the base address of data. Zeroing it leaves no
        // room for a directory.
        bad.replace(12, 5, "00000");
        m.setMarcBytes(bad);
        // The message says the base address 0 is below 25 and the record has no directory.
        QCOMPARE(m.ErrorText(), QStringLiteral("数据基地址0小于25，记录没有目录"));
        QCOMPARE(m.FieldCount(), 0);
        QCOMPARE(m.LDR(), QString::fromLatin1(bad.left(24)));
        // The category and 001 are still those of the earlier 245 record.
        QCOMPARE(m.MarcType(), mcUSMarc);
        QCOMPARE(m.MarcID(), QStringLiteral("OLD"));
    }

    void builderLimits_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("valueLength");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("leader");
        QTest::addColumn<QString>("error");
        // 9994 value bytes + 2 indicators + "\x1fa" + terminator = 9999, the most a four-digit
        // directory length holds. One more byte gives 10000.
        QTest::newRow("largest field") << "200" << 9994 << 1 << "" << "";
        QTest::newRow("field too long") << "200" << 9995 << 1 << "" << "字段200长10000字节，超过了目录能记录的9999字节";
        // Each field is 9005 bytes, and 12 of them make 108060. Adding 24 leader bytes, 157 of
        // directory, 2 for 001 and 1 terminator gives 108244, over the five-digit limit.
        QTest::newRow("record too long") << "330" << 9000 << 12 << "" << "记录长108244字节，超过了ISO 2709允许的99999字节";
        QTest::newRow("tag of two characters") << "20" << 5 << 1 << "" << "字段标识“20”不是3个字符";
        QTest::newRow("short leader") << "200" << 5 << 1 << "00000nam" << "头标“00000nam”不是24个字符";
    }
    void builderLimits() {
        QFETCH(QString, tag);
        QFETCH(int, valueLength);
        QFETCH(int, fields);
        QFETCH(QString, leader);
        QFETCH(QString, error);
        TMarc m;
        m.setMarcID(QStringLiteral("1"));
        m.NewRecord(mcCNMarc);
        // setLDR after NewRecord replaces the leader NewRecord produced.
        if (!leader.isEmpty()) m.setLDR(leader);
        for (int i = 0; i < fields; ++i) {
            m.AddField(tag, ' ', ' ');
            m.AddSubField(QStringLiteral("a"), QString(valueLength, QLatin1Char('x')));
        }
        m.Rebuild(false, false);
        QCOMPARE(m.ErrorText(), error);
        // Marc() stays empty exactly when Rebuild reports an error.
        QCOMPARE(m.Marc().isEmpty(), !error.isEmpty());
        // The extra one is 001, and a refused build keeps the field list.
        QCOMPARE(m.FieldCount(), fields + 1);  // kept either way
    }

    void skipLocalFields() {
        TMarc m;
        m.setMarcBytes(rawRecord({{"001", "1"}, {"200", "  \x1f" "aT"}, {"905", "  \x1f" "aBNU"}, {"AVA", "  \x1f" "aX"}, {"899", "  \x1f" "aY"}}));
        // In this record the flag drops 905 and AVA but keeps 899.
        m.SkipLocalFields = true;
        m.Rebuild(false, false);
        QCOMPARE(tags(m), QStringLiteral("001 200 899"));
    }

    // Writing MarcType reads the record again under that category's control tags.
    void changingTheCategory() {
        TMarc m;
        // 200 makes this CNMARC, under which 002 is read as a control field.
        m.setMarcBytes(rawRecord({{"001", "1"}, {"002", "abc"}, {"200", "  \x1f" "aT"}}));
        QCOMPARE(m.Fields().Items(1).Content, QStringLiteral("abc"));
        QVERIFY(m.Fields().Items(1).SubFields.empty());
        // Dictionaries are compared by address, so each category uses one shared instance.
        QCOMPARE(&m.Dictionary(), &CNMarcDictionary());
        // USMARC doesn't treat 002 as control here, so its content "abc" is split into a=bc.
        m.setMarcType(mcUSMarc);
        QCOMPARE(&m.Dictionary(), &USMarcDictionary());
        QCOMPARE(subfields(m.Fields().Items(1)), QStringLiteral("a=bc;"));
        m.setMarcType(mcUnKnown);
        QCOMPARE(&m.Dictionary(), &USMarcDictionary());
        // The unknown category also uses the USMARC dictionary, yet 001 is split too, giving code
        // 1 with an empty value.
        QCOMPARE(subfields(m.Fields().Items(0)), QStringLiteral("1=;"));
    }

    void listIndexErrors() {
        TMarc m;
        // Adding a subfield before any field exists throws instead of being ignored.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.AddSubField(QStringLiteral("a"), QStringLiteral("x")));
        m.NewRecord(mcCNMarc);
        // After NewRecord only 001 exists, so index 1 is out of range.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.Fields().Items(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, m.Fields().Exchange(0, -1));
        // GetSubField gives nullptr for a missing index rather than throwing.
        QVERIFY(m.Fields().Items(0).GetSubField(5) == nullptr);
    }
};

// The test runs without a GUI application, and none is needed.
QTEST_GUILESS_MAIN(TestMarcRecord)
#include "test_marcrecord.moc"
