#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include "WorkbookFixture.h"
#include "exchange/rules/CompoundFile.h"
#include "exchange/rules/Workbook.h"

namespace limits = workbook::limits;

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

// `bytes` with the `width` bytes at `at` replaced by `value`, little-endian.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value, int width = 4) {
    for (int i = 0; i < width; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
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

    // What a workbook expands to is bounded: a part declared larger than a part may be, a cell
    // longer than a cell holds (inline or shared, never cut short), one piece of XML of more
    // than a megabyte, elements nested 200,000 deep, a sheet of more rows × columns than
    // allowed. Each is refused with the bound named, without the memory it asks for.
    void boundedWorkbooks() {
        QTemporaryDir dir;
        const QByteArray titles = fixture::textCell("A1", "书籍编号") + fixture::textCell("B1", "书籍名称");
        auto workbook = [&](const QString& name, const QByteArray& sheet) {
            const QString path = dir.filePath(name + ".xlsx");
            fixture::writeXlsx(path, {{"书籍编号"}, {"B1"}}, true);
            fixture::replacePart(path, "xl/worksheets/sheet1.xml", sheet);
            return path;
        };
        const QByteArray longText(limits::kCellCharacters + 1, 'x');
        QByteArray deep = "<c r=\"B2\" t=\"inlineStr\"><is><t>";
        for (int i = 0; i < 200000; ++i) deep += "<a>";
        for (int i = 0; i < 200000; ++i) deep += "</a>";
        deep += "</t></is></c>";
        QList<QByteArray> wide = {titles + fixture::textCell("XFD1", "备注")};
        for (int r = 2; r <= 2000; ++r) wide << fixture::textCell("A" + QByteArray::number(r), "B" + QByteArray::number(r));

        const QString declared = workbook("declared", fixture::sheetXml({titles}));
        QVERIFY(fixture::declareSize(declared, "xl/worksheets/sheet1.xml", 0xF0000000u));
        // A shared text one longer than a cell holds, in place of the last of four.
        const QString shared = dir.filePath("shared.xlsx");
        QVERIFY(fixture::writeXlsx(shared, {{"书籍编号", "书籍名称"}, {"B1", "红楼梦"}}));
        QVERIFY(fixture::replacePart(shared, "xl/sharedStrings.xml",
                                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>书籍编号</t></si>"
                                     "<si><t>书籍名称</t></si><si><t>B1</t></si><si><t>" + longText + "</t></si></sst>"));

        const struct {
            QString path;
            QString bound;
            int rowsRead;
        } cases[] = {
            {declared, "其中的“xl/worksheets/sheet1.xml”解压后超过2048MB", 0},
            {workbook("inline", fixture::sheetXml({titles, fixture::textCell("A2", "B1") + fixture::textCell("B2", longText)})),
             "有单元格的内容超过32767个字符", 1},
            {shared, "有单元格的内容超过32767个字符", 0},
            {workbook("piece", fixture::sheetXml({titles, fixture::textCell("B2", QByteArray(2 << 20, 'y'))})),
             "其中有一段连续的内容超过1MB（一个单元格最多只能存放32767个字符）", 1},
            {workbook("deep", fixture::sheetXml({titles, deep})), "XML元素嵌套超过100层", 1},
            {workbook("wide", fixture::sheetXml(wide)), "工作表的行数×列数超过2500万个单元格", 1525},
        };
        for (const auto& c : cases) {
            QString error;
            QCOMPARE(readAll(c.path, &error).size(), c.rowsRead);
            QCOMPARE(error, "Excel文件【" + c.path + "】超出了导入的限度，不能读取：" + c.bound + "！");
        }
    }

    // An .xls whose container is broken is refused before the .xls reader sees it: it would
    // read past its buffers or follow the broken chains. The cases are the sample .xls (512-byte
    // sectors: the allocation table in sector 0, the mini table in sector 2, the directory in
    // sectors 11 and 12, the workbook of 3,195 bytes in mini sectors 0 to 49) with a few bytes
    // changed.
    void brokenContainers() {
        QFile in(fixture::sourceFile("tests/exchange/data/sample.xls"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray sample = in.readAll();
        QCOMPARE(sample.size(), 7168);
        const qsizetype directory = 12 * 512, table = 512, miniTable = 3 * 512;
        // One more sector, free entries but for the last: the extension's next sector, itself.
        QByteArray loopingExtension = sample + QByteArray(512, '\xFF');
        loopingExtension = patched(patched(patched(loopingExtension, 7168 + 508, 13), 68, 13), 72, 2);

        using compoundfile::Fault;
        const struct {
            const char* name;
            QByteArray bytes;
            Fault fault;
        } cases[] = {
            {"sound", sample, Fault::None},
            // The root entry's name said to be 8,192 bytes long: read past the directory sector.
            {"name too long", patched(sample, directory + 64, 0x2000, 2), Fault::Directory},
            {"sector shift 10", patched(sample, 30, 10, 2), Fault::Header},
            {"mini cut-off changed", patched(sample, 56, 512), Fault::Header},
            {"table sector outside", patched(sample, 76, 200), Fault::AllocationTable},
            {"extension loops", loopingExtension, Fault::AllocationTable},
            {"directory loops", patched(sample, table + 12 * 4, 11), Fault::Directory},
            {"workbook loops", patched(sample, miniTable + 49 * 4, 0), Fault::WorkbookChain},
            {"workbook starts outside", patched(sample, directory + 128 + 116, 100), Fault::WorkbookChain},
            {"workbook longer than its chain", patched(sample, directory + 128 + 120, 3195 + 64 * 5), Fault::WorkbookChain},
            {"no workbook", patched(sample, directory + 128, 'X', 2), Fault::NoWorkbook},
        };
        QTemporaryDir dir;
        for (const auto& c : cases) {
            QBuffer buffer;
            buffer.setData(c.bytes);
            QVERIFY(buffer.open(QIODevice::ReadOnly));
            QVERIFY2(compoundfile::check(buffer) == c.fault, c.name);

            const QString path = dir.filePath(QString("%1.xls").arg(c.name));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(c.bytes);
            out.close();
            QString error;
            const QList<QStringList> rows = readAll(path, &error);
            const QString expected = c.fault == Fault::None        ? QString()
                                     : c.fault == Fault::NoWorkbook ? "文件【" + path + "】不是Excel工作簿！"
                                                                    : "Excel文件【" + path + "】已损坏，不能读取！";
            QVERIFY2(error == expected, c.name);
            QCOMPARE(rows.size(), c.fault == Fault::None ? kSample.size() : 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "test_workbook.moc"
