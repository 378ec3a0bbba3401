// MARC files: the reader over the shared test files, the broken-record corpus, framing,
// GBK decoding, the byte-for-byte round trip through the record model, and damaged input.
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "exchange/MarcFuzz.h"
#include "exchange/rules/GbkCodec.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcReader.h"

namespace {

QString fixture(const QString& name) { return marcsamples::marcDir() + QLatin1Char('/') + name; }

// Offsets of the records of a file that yaz-marcdump reads without a complaint. Lines of
// skipped bytes between records ("<!-- Skipping bad byte ...") belong to no record.
QSet<qint64> yazCleanOffsets(const QString& path) {
    QProcess yaz;
    yaz.start(QStringLiteral("yaz-marcdump"), {QStringLiteral("-n"), QStringLiteral("-p"), path});
    yaz.waitForFinished(60000);
    const QStringList lines = QString::fromLatin1(yaz.readAllStandardOutput() + yaz.readAllStandardError()).split(QLatin1Char('\n'));
    static const QRegularExpression recordLine(QStringLiteral("^<!-- Record \\d+ offset (\\d+)"));
    QSet<qint64> clean;
    qint64 current = -1;
    for (const QString& line : lines) {
        if (const auto m = recordLine.match(line); m.hasMatch()) {
            current = m.captured(1).toLongLong();
            clean.insert(current);
        } else if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1String("<!--"))) {
            clean.remove(current);
        }
    }
    return clean;
}

// A small well-formed record whose 001 reads `id`.
QByteArray tiny(const QByteArray& id) { return marcsamples::rawRecord({{"001", id}, {"200", "1 \x1f" "aTitle"}}); }

}  // namespace

class TestMarcFiles : public QObject {
    Q_OBJECT

private slots:
    void brokenRecordCorpus() {
        marc::Reader r;
        QString error;
        QVERIFY2(r.openFile(fixture(QStringLiteral("pymarc/bad_records.mrc")), &error), qPrintable(error));
        const QStringList expected = {
            QString(),
            QStringLiteral("数据基地址99937超出了记录长度127"),
            QStringLiteral("数据基地址0小于25，记录没有目录"),
            QStringLiteral("目录长度13不是12的整数倍"),
            QStringLiteral("目录第28字节（\\xC3）不是可打印的ASCII字符"),
            QStringLiteral("头标中的数据基地址“f0037”不是数字"),
            QStringLiteral("记录中没有字段"),
            QString(),
        };
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY(r.next());
            QCOMPARE(r.number(), i + 1);
            QCOMPARE(r.errorText(), expected[i]);
            QCOMPARE(r.ok(), expected[i].isEmpty());
            if (r.ok()) {
                const int title = r.record().indexOf("245");
                QVERIFY(title >= 0);
                const marc::Subfield a = *marc::Record::subfields(r.record().field(title)).begin();
                QCOMPARE(a.code, QByteArrayView("a"));
                QCOMPARE(a.value, QByteArrayView("The pragmatic programmer : "));
            } else {
                QCOMPARE(r.record().fieldCount(), 0);
            }
        }
        QVERIFY(!r.next());  // the line end after the last record is no record
    }

    void recordChecks_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("warning");  // of a record read although its leader's length is wrong
        const QByteArray good = tiny("123");
        auto with = [&good](int at, QByteArray part) { return QByteArray(good).replace(at, part.size(), part); };
        // The same record with a 0x1E inside its title: its data holds one field end more than
        // its directory has entries, so a broken entry cannot be read at the field ends.
        const QByteArray extraEnd = marcsamples::rawRecord({{"001", "123"}, {"200", "1 \x1f" "aTi\x1etle"}});
        auto broken = [&extraEnd](int at, QByteArray part) { return QByteArray(extraEnd).replace(at, part.size(), part); };
        const QString fieldEnds = QStringLiteral("目录中的字段长度与数据不符，已按字段结束符(1E)切分字段");
        QTest::newRow("well formed") << good << QString() << QString();
        QTest::newRow("too short") << QByteArray("00010nam\x1d") << QStringLiteral("记录只有9字节，不足24字节的头标") << QString();
        QTest::newRow("no record end") << good.chopped(1) + ' ' << QStringLiteral("记录没有以记录结束符(1D)结尾") << QString();
        QTest::newRow("length not a number") << with(0, "0x055") << QStringLiteral("头标中的记录长度“0x055”不是数字") << QString();
        QTest::newRow("directory not ended") << with(48, "X") << QStringLiteral("目录没有在数据基地址49之前以字段结束符(1E)结束") << QString();
        QTest::newRow("entry length") << with(27, "00a4") << QStringLiteral("第1个目录项（字段001）的字段长度“00a4”不是数字") << QString();
        QTest::newRow("entry start") << with(43, "0000x") << QStringLiteral("第2个目录项（字段200）的起始位置“0000x”不是数字") << QString();
        QTest::newRow("entry length 0") << broken(27, "0000") << QStringLiteral("第1个目录项（字段001）的字段长度为0") << QString();
        QTest::newRow("field beyond data") << broken(39, "0099") << QStringLiteral("第2个目录项（字段200）超出了数据区：起始位置4，长度99，数据区只有15字节") << QString();
        QTest::newRow("field end missing") << broken(27, "0003") << QStringLiteral("第1个目录项（字段001）没有以字段结束符(1E)结尾") << QString();
        // A directory whose lengths do not fit, read at the field ends (one per entry, in data
        // order) whether the leader's length is right or not.
        QTest::newRow("entry length 0, read at the field ends") << with(27, "0000") << QString() << fieldEnds;
        QTest::newRow("field beyond data, read at the field ends") << with(39, "0099") << QString() << fieldEnds;
        QTest::newRow("field end missing, read at the field ends") << with(27, "0003") << QString() << fieldEnds;
        QTest::newRow("same entry, leader's length wrong too") << QByteArray(with(27, "0003")).replace(0, 5, "00099") << QString()
            << QStringLiteral("头标中的记录长度99与记录的实际长度%1字节不符，已按记录结束符(1D)读取；").arg(good.size()) + fieldEnds;
        // A 0x1D inside the data is named; the record is refused whole.
        QTest::newRow("record end inside a field") << with(57, "\x1d") << QStringLiteral("记录第58字节（字段200的数据中）是记录结束符(1D)，不在记录末尾") << QString();
        QTest::newRow("control byte in a tag") << with(36, "2\x1f") << QStringLiteral("目录第38字节（\\x1F）不是可打印的ASCII字符") << QString();
        // The leader's length is not the record's: read up to the 0x1D, the fields where the
        // directory puts them, else at their field ends when there is one per entry in order.
        QTest::newRow("length differs") << with(0, "00099") << QString()
                                        << QStringLiteral("头标中的记录长度99与记录的实际长度%1字节不符，已按记录结束符(1D)读取").arg(good.size());
        QTest::newRow("byte added to a field") << QByteArray(good).insert(49, '9') << QString()
                                               << QStringLiteral("头标中的记录长度%1与记录的实际长度%2字节不符，已按记录结束符(1D)读取；").arg(good.size()).arg(good.size() + 1) + fieldEnds;
        QTest::newRow("field end added") << QByteArray(good).insert(49, '\x1e') << QStringLiteral("第1个目录项（字段001）没有以字段结束符(1E)结尾") << QString();
        QTest::newRow("byte added, entries out of order")
            << with(24, "200001000004001000400000").insert(49, '9') << QStringLiteral("第1个目录项（字段200）没有以字段结束符(1E)结尾") << QString();
    }
    void recordChecks() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        marc::Record rec;
        QCOMPARE(rec.parse(bytes), error.isEmpty());
        QCOMPARE(rec.errorText(), error);
        QCOMPARE(rec.warningText(), warning);
        TMarc model;  // the model refuses the same records with the same words
        model.setMarcBytes(bytes);
        QCOMPARE(model.ErrorText(), error);
        QCOMPARE(model.FieldCount(), error.isEmpty() ? 2 : 0);
        if (error.isEmpty()) {
            QCOMPARE(rec.field(1), QByteArrayView("1 \x1f" "aTitle"));
            QCOMPARE(model.GetSubFieldValues("200", "a").first(), QStringLiteral("Title"));
        }
    }

    // Records one per line, all on one line, or cut off; blanks and empty records between them.
    // A record whose 0x1D is missing is cut from the next record where its leader's length ends,
    // or, that length wrong too, after its fields where the next leader stands; bytes after its
    // fields that hold no leader are a record of their own, refused. A 0x1D inside a record (its
    // data, its directory) refuses that one record once, naming the byte; the next keeps its number.
    void framing_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("seen");  // 001 of each record (with " ~" and its warning), or "!" + the error
        const QByteArray a = tiny("A1"), b = tiny("B22"), c = tiny("C333");
        const QString restored = QStringLiteral(" ~记录缺少记录结束符(1D)，已按头标中的记录长度%1字节读取，其后的字节作为下一条记录读取").arg(b.size());
        QTest::newRow("record end dropped") << a + b.chopped(1) + c << QStringList{"A1", "B22" + restored, "C333"};
        QTest::newRow("record end overwritten") << a + b.chopped(1) + '\x1e' + c << QStringList{"A1", "B22" + restored, "C333"};
        QTest::newRow("record end dropped, one per line") << a + "\r\n" + b.chopped(1) + "\r\n" + c + "\r\n"
                                                          << QStringList{"A1", "B22" + restored, "C333"};
        QTest::newRow("record end dropped before the last record, itself cut off") << a + b.chopped(1) + c.chopped(1)
            << QStringList{"A1", "B22" + restored, "!文件在记录中间结束，缺少记录结束符(1D)"};
        const QString afterFields = QStringLiteral(" ~记录缺少记录结束符(1D)，已读到最后一个字段结束（第%1字节）为止，其后的字节作为下一条记录读取")
                                        .arg(b.size() - 1);
        QTest::newRow("record end dropped, no record where the length ends") << a + b.chopped(1) + "xyz" + c
            << QStringList{"A1", "B22" + afterFields + QStringLiteral("；记录第%1至%2字节（共3字节）不属于任何字段，没有读取").arg(b.size()).arg(b.size() + 2),
                           "C333"};
        const QByteArray lengthWrong = QByteArray(b).replace(0, 5, "00050").chopped(1);
        QTest::newRow("record end dropped, leader's length wrong") << a + lengthWrong + c << QStringList{"A1", "B22" + afterFields, "C333"};
        QTest::newRow("record end dropped, leader's length wrong, no leader after it")
            << a + lengthWrong + QByteArray(c).replace(0, 5, "0x066") + b
            << QStringList{"A1", "B22" + afterFields, QStringLiteral("!这%1字节跟在上一条记录的字段之后，其中找不到头标，没有读取").arg(c.size()), "B22"};
        QTest::newRow("leader's length wrong, a lone field end after the fields") << a + lengthWrong + "\x1e\x1d" + c
            << QStringList{"A1", QStringLiteral("B22 ~头标中的记录长度50与记录的实际长度%1字节不符，已按记录结束符(1D)读取；记录第%2至%2字节（共1字节）不属于任何字段，没有读取")
                                     .arg(b.size() + 1).arg(b.size()),
                           "C333"};
        const QString inTitle = "!记录第58字节（字段200的数据中）是记录结束符(1D)，不在记录末尾";
        QTest::newRow("record end inside a record's data") << a + QByteArray(b).replace(57, 1, "\x1d") + c << QStringList{"A1", inTitle, "C333"};
        QTest::newRow("record end added to a record's data") << a + QByteArray(b).insert(57, '\x1d') + c << QStringList{"A1", inTitle, "C333"};
        QTest::newRow("record end inside the data, leader's length wrong too")
            << a + QByteArray(b).replace(57, 1, "\x1d").replace(0, 5, "00099") + c << QStringList{"A1", inTitle, "C333"};
        QTest::newRow("record end inside the directory") << a + QByteArray(b).replace(30, 1, "\x1d") + c
            << QStringList{"A1", "!记录第31字节（目录中）是记录结束符(1D)，不在记录末尾", "C333"};
        // In the leader: in its length, its indicator and subfield code counts, its base address.
        for (const int at : {3, 10, 11, 12, 14, 20})
            QTest::newRow(qPrintable(QStringLiteral("record end in the leader, byte %1").arg(at)))
                << a + QByteArray(b).replace(at - 1, 1, "\x1d") + c
                << QStringList{"A1", QStringLiteral("!记录第%1字节（头标中）是记录结束符(1D)，不在记录末尾").arg(at), "C333"};
        QTest::newRow("one line") << a + b + c << QStringList{"A1", "B22", "C333"};
        QTest::newRow("one per line, CR LF") << a + "\r\n" + b + "\r\n" + c + "\r\n" << QStringList{"A1", "B22", "C333"};
        QTest::newRow("blank lines, empty records") << "\n\n" + a + "\x1d\x1d\n" + b << QStringList{"A1", "B22"};
        QTest::newRow("cut off at the end") << a + b.left(30) << QStringList{"A1", "!文件在记录中间结束，缺少记录结束符(1D)"};
        QTest::newRow("bad one between good ones") << a + QByteArray("00030xyz\x1d") + c
                                                   << QStringList{"A1", "!记录只有9字节，不足24字节的头标", "C333"};
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("UTF-8 byte-order mark") << "\xEF\xBB\xBF" + a + b << QStringList{"A1", "B22"};
    }
    void framing() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, seen);
        marc::Reader r(file);
        QStringList got;
        while (r.next()) {
            if (!r.ok()) {
                got << QLatin1Char('!') + r.errorText();
                continue;
            }
            const QString warning = r.warningText();
            got << QString::fromLatin1(r.record().field(r.record().indexOf("001"))) + (warning.isEmpty() ? QString() : " ~" + warning);
            // A record whose 0x1D was put back holds its bytes up to there.
            QCOMPARE(file.mid(r.offset(), r.record().bytes().size() - 1), r.record().bytes().chopped(1).toByteArray());
        }
        QCOMPARE(got, seen);
    }

    // Records of the shared files whose numbers disagree with their bytes: read when the
    // directory is sound, with a warning; refused when the directory itself is broken (a byte
    // lost from it, an entry of 13 bytes for a field longer than 9999 bytes).
    void recordsOfTheSharedFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QByteArray>("field");  // its tag, then its bytes
        QTest::newRow("subfield code of two bytes") << "pymarc/bad_subfield_code.dat" << 1 << QString()
            << QStringLiteral("头标中的记录长度755与记录的实际长度756字节不符，已按记录结束符(1D)读取；目录中的字段长度与数据不符，已按字段结束符(1E)切分字段")
            << QByteArray("245" "10\x1f\xc3\xa1" "ActivePerl with ASP and ADO /\x1f" "cTobias Martinsson.");
        QTest::newRow("subfield code of two bytes, a later field") << "pymarc/bad_subfield_code.dat" << 1 << QString()
            << QStringLiteral("头标中的记录长度755与记录的实际长度756字节不符，已按记录结束符(1D)读取；目录中的字段长度与数据不符，已按字段结束符(1E)切分字段")
            << QByteArray("260" "  \x1f" "aNew York :\x1f" "bJohn Wiley & Sons,\x1f" "c2000.");
        QTest::newRow("byte lost from the directory") << "marc4j/pride-and-prejudice-with-many-errors.mrc" << 93
                                                      << QStringLiteral("目录长度119不是12的整数倍") << QString() << QByteArray();
        QTest::newRow("directory entry of 13 bytes") << "marc4j/bad_oversize_field_bad_directory.mrc" << 2
                                                     << QStringLiteral("目录长度217不是12的整数倍") << QString() << QByteArray();
    }
    void recordsOfTheSharedFiles() {
        QFETCH(QString, file);
        QFETCH(int, record);
        QFETCH(QString, error);
        QFETCH(QString, warning);
        QFETCH(QByteArray, field);
        marc::Reader r;
        QVERIFY(r.openFile(fixture(file)));
        while (r.next() && r.number() < record) {}
        QCOMPARE(r.number(), record);
        QCOMPARE(r.errorText(), error);
        QCOMPARE(r.warningText(), warning);
        if (field.isEmpty()) return;
        const int at = r.record().indexOf(field.first(3));
        QVERIFY(at >= 0);
        QCOMPARE(r.record().field(at), QByteArrayView(field).sliced(3));
    }

    void everyTestFileReads() {
        const QStringList paths = marcsamples::fixturePaths();
        QVERIFY2(paths.size() >= 32, qPrintable(marcsamples::marcDir()));
        int good = 0;
        for (const QString& path : paths) {
            marc::Reader byMap;
            QVERIFY(byMap.openFile(path));
            const marcfuzz::Outcome out = marcfuzz::exercise(marcsamples::readAll(path));
            QVERIFY2(out.failure.isEmpty(), qPrintable(path + QLatin1String(": ") + out.failure));
            int mapped = 0;
            while (byMap.next()) ++mapped;
            QCOMPARE(mapped, out.records);  // the mapped file reads as the buffer does
            good += out.good;
        }
        QVERIFY2(good > 800, qPrintable(QString::number(good)));
    }

    // The GBK sample is the UTF-8 sample converted by yaz: every field decodes to the same text.
    void gbkDecodesAsTheUtf8Sample() {
        marc::Reader gbkFile, utf8File;
        QVERIFY(gbkFile.openFile(fixture(QStringLiteral("dp2/cnmarc_sample.gbk.iso"))));
        QVERIFY(utf8File.openFile(fixture(QStringLiteral("dp2/cnmarc_sample.utf8.iso"))));
        int records = 0, chinese = 0;
        while (gbkFile.next()) {
            QVERIFY(utf8File.next());
            QVERIFY2(gbkFile.ok(), qPrintable(gbkFile.errorText()));
            const marc::Record &g = gbkFile.record(), &u = utf8File.record();
            QCOMPARE(g.fieldCount(), u.fieldCount());
            for (int i = 0; i < g.fieldCount(); ++i) {
                const QString text = gbk::decode(g.field(i));
                QCOMPARE(text, QString::fromUtf8(u.field(i)));
                QCOMPARE(gbk::encode(text), g.field(i).toByteArray());
                QCOMPARE(gbk::encodedLength(text), g.field(i).size());
                chinese += text.contains(QStringLiteral("统计"));
            }
            ++records;
        }
        QCOMPARE(records, 10);
        QVERIFY(chinese > 10);
        TMarc m;
        m.setMarcBytes(marcsamples::readAll(fixture(QStringLiteral("dp2/cnmarc_sample.gbk.iso"))).split('\x1d').first() + '\x1d');
        QCOMPARE(m.MarcType(), mcCNMarc);
        QCOMPARE(m.MarcID(), QStringLiteral("990002180740203961"));
        QCOMPARE(m.GetSubFieldValues("200", "a").first(), QStringLiteral("'94中国发展报告"));
        QCOMPARE(m.GetSubFieldValues("010", "d").first(), QStringLiteral("CNY68.00"));
    }

    // Every record yaz-marcdump reads without a complaint comes back byte for byte after
    // parse, rebuild without sorting, write (also records in UTF-8, MARC-8 or Windows-1251,
    // with odd indicators, fields without subfield marks, or a directory out of data order).
    void rebuiltRecordsAreUnchanged() {
        int compared = 0;
        for (const QString& path : marcsamples::fixturePaths()) {
            if (path.endsWith(QLatin1String(".md")) || path.endsWith(QLatin1String(".xml"))) continue;
            const QSet<qint64> clean = yazCleanOffsets(path);
            marc::Reader r;
            QVERIFY(r.openFile(path));
            while (r.next()) {
                // yaz reads as many bytes as the leader says; where that is not up to the 0x1D
                // (a record longer than 99999 bytes), it read other bytes than this record.
                if (!clean.contains(r.offset()) || r.record().bytes().first(5).toInt() != r.record().bytes().size()) continue;
                // yaz takes a record without fields; it is reported here (bad_records.mrc).
                if (r.record().baseAddress() == 25) continue;
                QVERIFY2(r.ok(), qPrintable(QStringLiteral("%1 #%2: %3").arg(path).arg(r.number()).arg(r.errorText())));
                const QByteArray original = r.record().bytes().toByteArray();
                TMarc m;
                m.setMarcBytes(original);
                m.Rebuild(false, false);
                QVERIFY2(m.MarcBytes() == original, qPrintable(QStringLiteral("%1 #%2").arg(path).arg(r.number())));
                ++compared;
            }
        }
        QVERIFY2(compared > 800, qPrintable(QString::number(compared)));
    }

    void damagedRecords() {
        const std::vector<QByteArray> seeds = marcfuzz::seedRecords();
        std::mt19937 rng(20250601);
        int good = 0, bad = 0;
        for (int i = 0; i < 4000; ++i) {
            const QByteArray input = marcfuzz::mutate(seeds[size_t(i * 7919) % seeds.size()], rng);
            const marcfuzz::Outcome out = marcfuzz::exercise(input);
            QVERIFY2(out.failure.isEmpty(), qPrintable(QStringLiteral("case %1: %2").arg(i).arg(out.failure)));
            good += out.good;
            bad += out.records - out.good;
        }
        QVERIFY(good > 500 && bad > 500);  // both sides were reached
    }
};

QTEST_GUILESS_MAIN(TestMarcFiles)
#include "test_marcfiles.moc"
