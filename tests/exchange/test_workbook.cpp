#include <QTemporaryDir>
#include <QTest>

#include "WorkbookFixture.h"
#include "exchange/rules/Workbook.h"

namespace {

// What the sample reads as: row number, then the cells up to the last filled one.
const QList<QStringList> kSample = {
    {"1", "序号", "书籍编号", "书籍名称", "作者信息", "书籍价格", "藏书总量", "入库时间", "标准ISBN", "备注信息"},
    {"2", "1", "B001", "红楼梦", "曹雪芹", "25.8", "2", "2015-01-10", "9787020002207"},
    {"3", "2", "B002", "三国演义", "罗贯中", "30", "1", "2016-03-05", "007", "2016-03-05 14:30:00"},
    {"5", "3", "1003", " Python编程 ", "", "55.8", "", "", "", "0.1+0.2"},
    {"6", "", "本页合计", "", "", "111.6", "3"},
};

QList<QStringList> readAll(const QString& path, QString* error) {
    QList<QStringList> out;
    const std::unique_ptr<workbook::Reader> reader = workbook::open(path, error);
    if (!reader) return out;
    workbook::SheetRow row;
    while (reader->next(row)) {
        QStringList cells = row.cells;
        while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
        out << (QStringList{QString::number(row.number)} + cells);
    }
    *error = reader->error();
    return out;
}

}  // namespace

class TestWorkbook : public QObject {
    Q_OBJECT

private slots:
    // The same sheet read from an .xlsx with shared strings, one with the texts in the cells
    // (as the program's own export writes) and the .xls a spreadsheet program saved of it.
    void sameRowsInEveryFormat_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("xlsx, shared strings") << "shared";
        QTest::newRow("xlsx, texts in cells") << "inline";
        QTest::newRow("xls") << "xls";
    }
    void sameRowsInEveryFormat() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = fixture::sourceFile("tests/exchange/data/sample.xls");
        if (kind != "xls") {
            // The name says nothing: the content decides the format.
            path = dir.filePath("sample.xls");
            QVERIFY(fixture::writeSample(path, kind == "inline"));
        }
        QList<QStringList> expected = kSample;
        // freexl reads no formula results: the sum in row 5 comes out empty from an .xls.
        if (kind == "xls") expected[3][5] = "";
        QString error;
        const QList<QStringList> rows = readAll(path, &error);
        QCOMPARE(error, QString());
        QCOMPARE(rows, expected);
    }

    void cellTexts() {
        QCOMPARE(workbook::numberText(12.0), QString("12"));
        QCOMPARE(workbook::numberText(-3.0), QString("-3"));
        QCOMPARE(workbook::numberText(25.8), QString("25.8"));
        QCOMPARE(workbook::numberText(0.1 + 0.2), QString("0.3"));
        QCOMPARE(workbook::numberText(9787020002207.0), QString("9787020002207"));
        QCOMPARE(workbook::numberText(1e20), QString("1e+20"));
        const struct {
            double serial;
            bool from1904;
            const char* text;
        } dates[] = {
            {42014, false, "2015-01-10"},
            {42014.5, false, "2015-01-10 12:00:00"},
            {0.75, false, "18:00:00"},
            {59, false, "1900-02-28"},  // the 1900 system's phantom 29 February lies between
            {61, false, "1900-03-01"},
            {1, true, "1904-01-02"},
            {42014.99999999, false, "2015-01-11"},  // rounded to the second, into the next day
        };
        for (const auto& d : dates) QCOMPARE(workbook::dateText(d.serial, d.from1904), QString(d.text));
    }

    // Files that are no workbook or are damaged are refused with a reason, and a sheet that
    // breaks part-way stops the reading with one.
    void refusedFiles() {
        QTemporaryDir dir;
        const QString good = dir.filePath("good.xlsx");
        QVERIFY(fixture::writeSample(good, false));
        QFile in(good);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        auto file = [&](const QString& name, const QByteArray& content) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(content);
            return f.fileName();
        };
        const QString xls = fixture::sourceFile("tests/exchange/data/sample.xls");
        QFile xlsFile(xls);
        QVERIFY(xlsFile.open(QIODevice::ReadOnly));
        const QByteArray xlsBytes = xlsFile.readAll();

        const QString text = file("notes.xlsx", "书籍编号,书籍名称\nB001,红楼梦\n");
        const QString cut = file("cut.xlsx", bytes.left(bytes.size() / 2));
        const QString cutXls = file("cut.xls", xlsBytes.left(1536));
        const QString broken = file("broken.xlsx", bytes);
        // The sheet's XML stops after row 3, in the middle of an element.
        QVERIFY(fixture::replacePart(broken, "xl/worksheets/sheet1.xml",
                            "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>书籍编号</t></is></c></row>"
                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>B001</t></is></c></row>"
                            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>B0"));
        const QString noSheet = file("nosheet.xlsx", bytes);
        QVERIFY(fixture::replacePart(noSheet, "xl/workbook.xml", "<workbook><sheets/></workbook>"));
        const QString document = dir.filePath("letter.docx");
        QVERIFY(fixture::replacePart(document, "word/document.xml", "<document/>"));

        const struct {
            QString path;
            QString error;
            int rowsRead;
        } cases[] = {
            {dir.filePath("missing.xlsx"), "不能打开文件【" + dir.filePath("missing.xlsx") + "】！", 0},
            {text, "文件【" + text + "】不是Excel工作簿！", 0},
            {cut, "Excel文件【" + cut + "】已损坏，不能读取！", 0},
            {cutXls, "Excel文件【" + cutXls + "】已损坏，不能读取！", 0},
            {broken, "Excel文件【" + broken + "】已损坏，不能读取！", 2},
            {noSheet, "Excel文件【" + noSheet + "】已损坏，不能读取！", 0},
            {document, "文件【" + document + "】不是Excel工作簿！", 0},
        };
        for (const auto& c : cases) {
            QString error;
            QCOMPARE(readAll(c.path, &error).size(), c.rowsRead);
            QCOMPARE(error, c.error);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
