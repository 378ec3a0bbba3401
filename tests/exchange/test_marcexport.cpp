#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "MarcBooks.h"
#include "core/Money.h"
#include "exchange/rules/Marc.h"
#include "exchange/rules/MarcExport.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using marcexport::Mode;

namespace {

const Connection& db() { return dm->ADOConnection1; }

void addBook(const QString& number, const QString& title, const QVariant& isbn, const QVariant& callNumber, const QString& price,
             const QString& summary = {}) {
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[标准ISBN],[索书号],[书籍价格],[内容简介],[作者信息],[中图分类],[种次号]) "
              "values (?,?,?,?,?,?,'路遥著','I247.5','1')",
              {number, title, isbn, callNumber, QVariant::fromValue(*Money::parse(price)), summary});
}

QByteArray exported(Mode mode, marcexport::Outcome* outcome = nullptr) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    const marcexport::Outcome o = marcexport::exportBooks(db(), mode, out);
    if (outcome) *outcome = o;
    return out.data();
}

// The records of an export: each line holds one, ended by CR LF.
QList<QByteArray> linesOf(const QByteArray& file) {
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QByteArray& l : lines) {
        if (!l.endsWith("\x1d\r")) qFatal("a line that is no record ended by CR LF");
        l.chop(1);
    }
    return lines;
}

// 001, and the values of one subfield per field, of a record.
QString valueOf(const QByteArray& record, const QString& tag, const QString& code = {}) {
    TMarc m;
    m.setMarcBytes(record);
    if (code.isEmpty()) return m.GetFieldContents(tag).join('|');
    return m.GetSubFieldValues(tag, code).join('|');
}

QString yaz(const QStringList& args) {
    QProcess p;
    p.start("yaz-marcdump", args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

}  // namespace

class TestMarcExport : public QObject {
    Q_OBJECT

private slots:
    // Per title: copies with equal values in the 16 columns make one record, 905 $b their
    // numbers, $f their count; a title with a 索书号 gathers every copy of that 索书号; one
    // without finds its copies by ISBN and title, a missing ISBN equal to a missing ISBN.
    // Per copy: a record each, each with its own 001.
    void perTitleAndPerCopy() {
        TestHome home;
        home.createDm();
        addBook("B1", "平凡的世界", "978-7-5063", "I247.5/1", "25.80", "第一部");
        addBook("B2", "平凡的世界", "978-7-5063", "I247.5/1", "25.80", "另一段简介");
        addBook("B3", "人生", QVariant(), QVariant(), "12.00", "人生简介");
        addBook("B5", "人生", QVariant(), QVariant(), "12.00");
        addBook("B4", "红楼梦", "7-02", "I242/1", "30.00", "红楼梦简介");
        addBook("B6", "红楼梦", "7-02", "I242/1", "45.00");

        const QList<QByteArray> titles = linesOf(exported(Mode::PerTitle));
        QCOMPARE(titles.size(), 4);
        QMap<QString, QStringList> byTitle;
        for (const QByteArray& r : titles)
            byTitle[valueOf(r, "200", "a") + " " + valueOf(r, "010", "d")] =
                QStringList{valueOf(r, "001"), valueOf(r, "905", "b"), valueOf(r, "905", "f"), valueOf(r, "330", "a")};
        QCOMPARE(byTitle.value("平凡的世界 25.80"), QStringList({"B1", "B1,B2", "2", "第一部"}));
        QCOMPARE(byTitle.value("人生 12.00"), QStringList({"B3", "B3,B5", "2", "人生简介"}));
        QCOMPARE(byTitle.value("红楼梦 30.00"), QStringList({"B4", "B4,B6", "1", "红楼梦简介"}));
        QCOMPARE(byTitle.value("红楼梦 45.00"), QStringList({"B4", "B4,B6", "1", "红楼梦简介"}));

        const QList<QByteArray> copies = linesOf(exported(Mode::PerCopy));
        QStringList ids;
        for (const QByteArray& r : copies) ids << valueOf(r, "001") + "=" + valueOf(r, "905", "b") + "/" + valueOf(r, "905", "f");
        QCOMPARE(ids, QStringList({"B1=B1/", "B2=B2/", "B3=B3/", "B5=B5/", "B4=B4/", "B6=B6/"}));
    }

    // The file yaz-marcdump reads: Chinese texts in GBK with byte-counted lengths, every
    // subfield of the field table (empty ones as their code), line breaks in a summary as
    // blanks, an over-long summary cut to what a field can hold. yaz notes only the CR LF
    // between records, which it skips.
    void readBackByYaz() {
        TestHome home;
        home.createDm();
        addBook("A1", "Plain ASCII title", "7-01", "I247.5/1", "9.90", "short");
        addBook("A2", "平凡的世界 'quoted'", QVariant(), QVariant(), "25.80", "第一行\r\n第二行\n第三行\r第四行\x1e\x1f.");
        addBook("A3", "长简介", "7-03", QVariant(), "1.00", QString(6000, QChar(0x4E2D)));
        marcexport::Outcome o;
        const QByteArray file = exported(Mode::PerCopy, &o);
        QCOMPARE(o.records, 3);
        QCOMPARE(o.cut.count, 1);
        QCOMPARE(marcexport::outcomeText(o), QString("导出完毕\n其中1条记录有字段超过9999字节，已截短：\n书籍编号【A3】：字段330"));
        QCOMPARE(linesOf(file).size(), 3);
        QTemporaryDir dir;
        const QString path = dir.filePath("books.iso");
        QVERIFY(marcbooks::writeFile(path, file));

        const QStringList notes = yaz({"-n", path}).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(notes.size(), 4);
        for (const QString& n : notes)
            QVERIFY2(QRegularExpression("^<!-- Skipping bad byte (13 \\(0x0D\\)|10 \\(0x0A\\)) at offset \\d+").match(n).hasMatch(), qPrintable(n));

        const QString text = yaz({"-f", "GBK", "-t", "UTF-8", "-o", "line", path});
        QVERIFY2(text.contains("001 A2\n010    $a  $b  $d 25.80\n200    $a 平凡的世界 'quoted' $d  $e  $f 路遥著 $g  $h  $i \n"), qPrintable(text));
        QVERIFY2(text.contains("330    $a 第一行 第二行 第三行 第四行  .\n"), qPrintable(text));
        QVERIFY2(text.contains("905    $b A1 $d I247.5 $e 1 $f \n"), qPrintable(text));
        const QString cut = valueOf(linesOf(file)[2], "330", "a");
        QCOMPARE(cut, QString(4997, QChar(0x4E2D)));
    }

    // A character GBK lacks is written as "?"; the closing message counts the records that hold
    // one and names them with their characters, the first twenty (per title as per copy).
    void charactersGbkLacks() {
        TestHome home;
        home.createDm();
        addBook("L01", "Über die Liebe", "7-01", "I516/1", "9.90");
        addBook("L02", "平凡的世界", "7-02", "I247.5/1", "25.80");
        for (int i = 3; i <= 22; ++i) addBook(QString("L%1").arg(i, 2, 10, QChar('0')), QString("Cien años %1").arg(i), "7-03", QVariant(), "1.00");
        marcexport::Outcome o;
        const QList<QByteArray> records = linesOf(exported(Mode::PerCopy, &o));
        QCOMPARE(valueOf(records[0], "200", "a"), QString("?ber die Liebe"));
        QCOMPARE(valueOf(records[2], "200", "a"), QString("Cien a?os 3"));
        QString expected = "导出完毕\n其中21条记录有GBK中没有的字符，已写为“?”：\n书籍编号【L01】：“Ü”";
        for (int i = 3; i <= 21; ++i) expected += QString("\n书籍编号【L%1】：“ñ”").arg(i, 2, 10, QChar('0'));
        QCOMPARE(marcexport::outcomeText(o), expected + "\n……另有1项");
        QCOMPARE(o.records, 22);

        exported(Mode::PerTitle, &o);
        QCOMPARE(o.lacking.count, 21);
        QCOMPARE(o.lacking.lines.first(), QString("书籍编号【L01】：“Ü”"));
    }
};

QTEST_MAIN(TestMarcExport)
#include "test_marcexport.moc"
