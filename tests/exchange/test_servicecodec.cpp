#include <QTest>

#include "exchange/sources/LookupSettings.h"
#include "exchange/rules/ServiceCodec.h"
#include "core/rules/TextRoutines.h"
#include "support/TestHome.h"

using namespace lookup;

class TestServiceCodec : public QObject {
    Q_OBJECT
private slots:
    // The cipher is AES-128 in ECB mode over zero-filled blocks, written as upper-case hex.
    void cipher() {
        // The FIPS-197 example block: the cipher itself, not merely a round trip.
        const QByteArray fipsKey = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
        QCOMPARE(EncryptString(QByteArray::fromHex("00112233445566778899aabbccddeeff"), fipsKey),
                 QString("69C4E0D86A7B0430D8CDB78070B4C55A"));

        const QByteArray key = "wqe968517mnprtuvvgkhegxyqbtcmxpslea";
        struct Case {
            QByteArray text;
            int digits;
        };
        for (const Case& c : {Case{"", 0}, Case{"0123456789abcdef", 32}, Case{"0123456789abcdefg", 64}}) {
            const QString hex = EncryptString(c.text, key);
            QCOMPARE(hex.size(), c.digits);
            QCOMPARE(hex, hex.toUpper());
            QByteArray padded = c.text;
            padded.append((16 - padded.size() % 16) % 16, '\0');
            QCOMPARE(DecryptString(hex, key), padded);  // 17 bytes come back as 32: 15 zero bytes
        }
        // A key shorter than 16 bytes is filled up with zero bytes; only 16 bytes count.
        QCOMPARE(EncryptString("abc", "short"), EncryptString("abc", QByteArray("short") + QByteArray(11, '\0')));
        QCOMPARE(EncryptString("abc", "0123456789abcdefXYZ"), EncryptString("abc", "0123456789abcdef"));
        QVERIFY(EncryptString("abc", "0123456789abcdeX") != EncryptString("abc", "0123456789abcdef"));

        // Malformed cipher texts are refused, not read as something.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DecryptString(EncryptString("abc", key).left(30), key));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, DecryptString(QString(32, 'G'), key));
    }

    void hexConversions() {
        QCOMPARE(StrToHex("abc"), QString("616263"));
        QCOMPARE(StrToHex("\x0a\xff"), QString("0AFF"));
        QCOMPARE(HexToStr("616263"), QByteArray("abc"));
        QCOMPARE(HexToStr("6162A"), QByteArray("ab\x0a"));
        QCOMPARE(HexToStr("6162a"), QByteArray("ab\x0a"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, HexToStr("61 2"));
    }

    // The service's address may be kept enciphered under the key text of the settings.
    void enciphered_address() {
        TestHome home;
        home.createDm();
        const QString hex = EncryptString("http://127.0.0.1:8080/svc/", "wqe968517mnprtuvvgkhegxyqbtcmxpslea");
        QCOMPARE(serviceAddress(hex).toString(), QString("http://127.0.0.1:8080/svc"));
        QCOMPARE(serviceAddress("https://books.example/ws").toString(), QString("https://books.example/ws"));
        QVERIFY(!serviceAddress("ftp://books.example/ws").isValid());
        QVERIFY(!serviceAddress("0AFF").isValid());  // not a whole block
    }

    void replies() {
        const Descrambling none;
        const QString text = QString::fromUtf8("计算机网络;谢希仁;电子工业出版社");
        const QByteArray b64 = text.toUtf8().toBase64();
        QCOMPARE(decodeServiceText(b64, none), text);
        // Broken into lines (and with blanks), the reply decodes the same.
        QByteArray broken;
        for (int i = 0; i < b64.size(); i += 10) broken += b64.mid(i, 10) + "\r\n ";
        QCOMPARE(decodeServiceText(broken, none), text);
        // Not UTF-8: nothing.
        QVERIFY(DecodeServiceReply(QByteArray("\xff\xfe\x41").toBase64(), none).isEmpty());

        // Descrambling moves the bytes of its range and keeps the length of the GBK text.
        const QByteArray gbk = toGbk(text);
        const QByteArray moved = DecodeServiceReply(b64, Descrambling{0xB0, 0xF7, -1});
        QCOMPARE(moved.size(), gbk.size());
        for (int i = 0; i < gbk.size(); ++i) {
            const int b = static_cast<unsigned char>(gbk[i]);
            QCOMPARE(static_cast<unsigned char>(moved[i]), static_cast<unsigned char>(b >= 0xB0 && b <= 0xF7 ? b - 1 : b));
        }
        // An ASCII reply is untouched by a range above it.
        QCOMPARE(DecodeServiceReply(QByteArray("a;b").toBase64(), Descrambling{0x80, 0xFF, 7}), QByteArray("a;b"));
    }

    void recordsAndFields() {
        QCOMPARE(splitRecords("a;b;c"), QStringList({"a;b;c"}));
        QCOMPARE(splitRecords("a;b^c;d^"), QStringList({"a;b", "c;d"}));
        QCOMPARE(splitRecords("a;b^c;d"), QStringList({"a;b"}));  // no "^" after the last: no record
        QCOMPARE(splitRecords("a;b^"), QStringList({"a;b"}));
        QCOMPARE(splitFields("a;;c;"), QStringList({"a", "", "c", ""}));
        QVERIFY(isNotFound("Not Found"));
        QVERIFY(!isNotFound("not found"));
    }
};

QTEST_MAIN(TestServiceCodec)
#include "test_servicecodec.moc"
