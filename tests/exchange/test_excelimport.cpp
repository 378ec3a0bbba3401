#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

#include "DbRows.h"
#include "WorkbookFixture.h"
#include "exchange/rules/ExcelImport.h"
#include "exchange/workers/ReadAhead.h"
#include "core/Db.h"
#include "core/Money.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using excelimport::ExcelImport;
using excelimport::Outcome;
using fixture::Cells;

namespace {

const Connection& db() { return dm->ADOConnection1; }

// Opens a workbook of `rows` written into `dir`.
QString openWorkbook(ExcelImport& x, const QTemporaryDir& dir, const QList<Cells>& rows) {
    const QString path = dir.filePath("import.xlsx");
    if (!fixture::writeXlsx(path, rows)) return "not written";
    return x.open(path);
}

// The sample workbook: the .xls kept with the tests, or the .xlsx written into `dir`; empty
// when it cannot be written.
QString samplePath(bool xls, const QTemporaryDir& dir) {
    if (xls) return fixture::sourceFile("tests/exchange/data/sample.xls");
    const QString path = dir.filePath("sample.xlsx");
    return fixture::writeSample(path, false) ? path : QString();
}

}  // namespace

class TestExcelImport : public QObject {
    Q_OBJECT

private slots:
    // The sample workbook, from .xlsx and from .xls, gives the same books, its rows made as they
    // are taken or ahead on a worker as the window has them; the list's total row is left out
    // and the titles "序号" and the workbook's other columns find their columns.
    void sampleIntoBooks_data() {
        QTest::addColumn<bool>("xls");
        QTest::addColumn<bool>("ahead");
        QTest::newRow("xlsx, rows made ahead") << false << true;
        QTest::newRow("xls, rows made ahead") << true << true;
        QTest::newRow("xlsx, rows made in turn") << false << false;
    }
    void sampleIntoBooks() {
        QFETCH(bool, xls);
        QFETCH(bool, ahead);
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString path = samplePath(xls, dir);
        QVERIFY(!path.isEmpty());

        ExcelImport x;
        QCOMPARE(x.open(path), QString());
        QCOMPARE(x.titles(), QStringList({"序号", "书籍编号", "书籍名称", "作者信息", "书籍价格", "藏书总量", "入库时间", "标准ISBN", "备注信息"}));

        QList<QStringList> preview;
        QCOMPARE(x.preview([&](const workbook::SheetRow& r) { preview << (QStringList{QString::number(r.number)} + r.cells); }), QString());
        QCOMPARE(preview.size(), 4);
        QCOMPARE(preview[2], QStringList({"5", "3", "1003", "Python编程", "", xls ? "" : "55.8", "", "", "", "0.1+0.2"}));

        QList<QPair<int, int>> progress;
        const Outcome o = x.import(db(), "书籍资料", [&](int row, int last) { progress << qMakePair(row, last); }, {},
                                   ahead ? workbook::aheadOnWorker<excelimport::PreparedRow>() : excelimport::RowFeed());
        QCOMPARE(o.message, QString("导入数据成功！"));
        QCOMPARE(o.result, Outcome::Result::Done);
        QCOMPARE(o.imported, 3);
        QCOMPARE(o.skipped, 1);
        QCOMPARE(progress.last(), qMakePair(6, 6));

        // freexl reads no formula results: the .xls leaves the third price empty.
        const QString formulaPrice = xls ? "<NULL>" : "55.80";
        QCOMPARE(rowsOf("select [书籍编号],[书籍名称],[作者信息],[书籍价格],[藏书总量],[入库时间],[标准ISBN],[备注信息],[在馆状态] "
                        "from [书籍资料] order by [ID]",
                        {"书籍价格"}),
                 QList<QStringList>({
                     {"B001", "红楼梦", "曹雪芹", "25.80", "2", "2015-01-10", "9787020002207", "<NULL>", "在馆"},
                     {"B002", "三国演义", "罗贯中", "30.00", "1", "2016-03-05", "007", "2016-03-05 14:30:00", "在馆"},
                     {"1003", " Python编程 ", "<NULL>", formulaPrice, "1", "<NULL>", "<NULL>", "0.1+0.2", "在馆"},
                 }));
    }

    // The number rules of each target, the columns never written and the defaults of cells
    // left empty or columns the workbook lacks.
    void keysAndColumns() {
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B002','原有的书')");
        db().exec("insert into [读者资料] ([读者编号],[读者姓名]) values ('R1','张三')");
        QTemporaryDir dir;
        ExcelImport x;

        // Titles differ in letter case and blanks from the column names; ID and 选中 hold values.
        QCOMPARE(openWorkbook(x, dir, {
                     {"ID", "书籍编号", " 书籍名称 ", "标准isbn", "选中", "藏书总量", "在馆状态"},
                     {999, "B001", "第一本", "7-01", 1, 3, "借出"},
                     {998, "b002", "已有编号（大小写不同）", "7-02", 1, 1, "在馆"},
                     {997, "B003", "空格子", QVariant(), 1, QVariant(), QVariant()},
                     {996, "B001", "表内重复", "7-04", 1, 1, "在馆"},
                     {995, "本页合计", QVariant(), QVariant(), QVariant(), 5},
                 }),
                 QString());
        Outcome o = x.import(db(), "书籍资料");
        QCOMPARE(o.imported, 2);
        QCOMPARE(o.skipped, 3);
        QCOMPARE(rowsOf("select [ID],[书籍编号],[书籍名称],[标准ISBN],[选中],[藏书总量],[在馆状态] from [书籍资料] order by [ID]"),
                 QList<QStringList>({
                     {"1", "B002", "原有的书", "<NULL>", "0", "1", "在馆"},
                     {"2", "B001", "第一本", "7-01", "0", "3", "借出"},
                     {"3", "B003", "空格子", "<NULL>", "0", "1", "在馆"},
                 }));

        // Readers: the total row is no reader, an existing number is skipped.
        QCOMPARE(openWorkbook(x, dir, {{"读者编号", "读者姓名", "押金金额", "办证日期"},
                                       {"R1", "重复的张三", 10, QDate(2020, 9, 1)},
                                       {"R2", "李四", 12.345, QDate(2020, 9, 1)},
                                       {"本页合计", QVariant(), 22.345}}),
                 QString());
        o = x.import(db(), "读者资料");
        QCOMPARE(o.imported, 1);
        QCOMPARE(o.skipped, 2);
        QCOMPARE(rowsOf("select [读者编号],[读者姓名],[押金金额],[办证日期],[读者状态] from [读者资料] order by [读者编号]", {"押金金额"}),
                 QList<QStringList>({{"R1", "张三", "0.00", "<NULL>", "正常"}, {"R2", "李四", "12.35", "2020-09-01", "正常"}}));

        // Periodicals without a 期刊编号 column: every row is left out.
        QCOMPARE(openWorkbook(x, dir, {{"期刊名称", "期刊刊次"}, {"读者", "2020-01"}}), QString());
        o = x.import(db(), "期刊资料");
        QCOMPARE(o.result, Outcome::Result::Done);
        QCOMPARE(o.skipped, 1);
        QCOMPARE(db().scalar("select count(*) from [期刊资料]").toInt(), 0);

        // A table without a number rule takes every row; its own 序号 is the database's.
        QCOMPARE(openWorkbook(x, dir, {{"序号", "读者索引", "书籍索引", "借阅日期", "归还日期", "借出天数", "租金金额", "超期天数", "罚款金额"},
                                       {500, "R1", 2, "2020-09-01", "2020/9/21", 20, 0.5, "未超期", 0},
                                       {501, "R1", 2, "2020-09-01", "2020-10-30", 59, 1, 29, 2.9}}),
                 QString());
        o = x.import(db(), "书籍归还清单");
        QCOMPARE(o.imported, 2);
        QCOMPARE(rowsOf("select [序号],[书籍索引],[归还日期],[借出天数],[租金金额],[超期天数],[罚款金额] from [书籍归还清单] order by [序号]",
                        {"租金金额", "罚款金额"}),
                 QList<QStringList>({{"1", "2", "2020-09-21", "20", "0.50", "未超期", "0.00"},
                                     {"2", "2", "2020-10-30", "59", "1.00", "29", "2.90"}}));
    }

    // The first cell that does not fit its column stops the run: the rows before it stay,
    // nothing after it is written, and the message names the row and the column.
    void firstFailureStops_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("bad");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << "入库时间" << QVariant("2015-13-01")
                              << "数据导入错误！第4行【入库时间】的内容“2015-13-01”不是日期，日期格式字段要求为【2015-01-10】这种格式！";
        QTest::newRow("money") << "书籍价格" << QVariant("十元") << "数据导入错误！第4行【书籍价格】的内容“十元”不是金额！";
        QTest::newRow("whole number") << "藏书总量" << QVariant(2.5) << "数据导入错误！第4行【藏书总量】的内容“2.5”不是整数！";
        QTest::newRow("no number") << "书籍编号" << QVariant(" ") << "数据导入错误！第4行【书籍编号】是空的，编号不能为空！";
    }
    void firstFailureStops() {
        QFETCH(QString, column);
        QFETCH(QVariant, bad);
        QFETCH(QString, message);
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QStringList titles = {"书籍编号", "书籍价格", "藏书总量", "入库时间"};
        QList<Cells> rows = {{"书籍编号", "书籍价格", "藏书总量", "入库时间"}};
        // Enough rows after the failure to fill the queue of rows read ahead.
        for (int i = 1; i <= 6000; ++i) rows << Cells{QString("B%1").arg(i), 10, 1, QDate(2015, 1, 10)};
        rows[3][titles.indexOf(column)] = bad;
        ExcelImport x;
        QCOMPARE(openWorkbook(x, dir, rows), QString());
        const Outcome o = x.import(db(), "书籍资料");
        QCOMPARE(o.result, Outcome::Result::Failed);
        QCOMPARE(o.message, message);
        QCOMPARE(o.failedRow, 4);
        QCOMPARE(o.failedColumn, column);
        QCOMPARE(o.imported, 2);
        QCOMPARE(rowsOf("select [书籍编号] from [书籍资料] order by [ID]"), QList<QStringList>({{"B1"}, {"B2"}}));
    }

    // An import that writes no row says so, and why, never "导入数据成功！": a sheet of titles
    // alone, a workbook without the number column, numbers all there already; a row whose only
    // cell holds elements nested 200,000 deep stops the run with the bound it passed.
    void nothingImportedSaysWhy() {
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('B1','原有的书')");
        QTemporaryDir dir;
        ExcelImport x;
        const struct {
            QList<Cells> rows;
            QString table;
            QString message;
        } cases[] = {
            {{{"书籍编号", "书籍名称"}}, "书籍资料", "没有导入任何数据：Excel文件除第一行的列名外没有数据！"},
            {{{"书籍名称"}}, "书籍预编", "没有导入任何数据：Excel文件除第一行的列名外没有数据！"},
            {{{"书籍名称"}, {"红楼梦"}}, "书籍资料", "没有导入任何数据：Excel文件中没有【书籍编号】列，每一行都被跳过了！"},
            {{{"书籍编号", "书籍名称"}, {"B1", "重复的书"}, {"本页合计"}},
             "书籍资料",
             "没有导入任何数据：Excel文件的2行数据的【书籍编号】都已经存在或是“本页合计”，都被跳过了！"},
        };
        for (const auto& c : cases) {
            QCOMPARE(openWorkbook(x, dir, c.rows), QString());
            const Outcome o = x.import(db(), c.table);
            QCOMPARE(o.result, Outcome::Result::Done);
            QCOMPARE(o.imported, 0);
            QCOMPARE(o.message, c.message);
        }

        const QString path = dir.filePath("deep.xlsx");
        QVERIFY(fixture::writeXlsx(path, {{"书籍名称"}}, true));
        QByteArray deep;
        for (int i = 0; i < 200000; ++i) deep += "<a>";
        for (int i = 0; i < 200000; ++i) deep += "</a>";
        QVERIFY(fixture::replacePart(path, "xl/worksheets/sheet1.xml",
                                     fixture::sheetXml({fixture::textCell("A1", "书籍名称"), "<c r=\"A2\">" + deep + "</c>"})));
        QCOMPARE(x.open(path), QString());
        const Outcome o = x.import(db(), "书籍预编");
        QCOMPARE(o.result, Outcome::Result::Failed);
        QCOMPARE(o.message, "Excel文件【" + path + "】超出了导入的限度，不能读取：XML元素嵌套超过100层！");
        QCOMPARE(db().scalar("select count(*) from [书籍预编]").toInt(), 0);
    }

    // A run asked to stop ends with the reason of a stop and keeps nothing: the opening and
    // the preview of either format, and an import that had written rows when it was stopped
    // (they are undone). The workbook imports whole afterwards.
    void stoppedRunsKeepNothing_data() { sampleIntoBooks_data(); }
    void stoppedRunsKeepNothing() {
        QFETCH(bool, xls);
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        const QString path = samplePath(xls, dir);
        QVERIFY(!path.isEmpty());
        const auto always = [] { return true; };
        const QString stopped = workbook::stoppedText(path);
        QCOMPARE(stopped, "已停止读取Excel文件【" + path + "】！");

        ExcelImport x;
        QCOMPARE(x.open(path, {}, always), stopped);
        QVERIFY(!x.isOpen());
        QCOMPARE(x.open(path), QString());
        int previewed = 0;
        QCOMPARE(x.preview([&](const workbook::SheetRow&) { ++previewed; }, {}, always), stopped);
        QCOMPARE(previewed, 0);

        // Stopped once two rows stand in its transaction (the rows read ahead on a thread of
        // their own, the stop confirmed on the importing thread as the third is taken).
        RunStop stop;
        const excelimport::RowFeed ahead = workbook::aheadOnWorker<excelimport::PreparedRow>();
        Outcome o = x.import(db(), "书籍资料", {}, &stop, [&](itemfeed::Make<excelimport::PreparedRow> make) {
            return [&, take = ahead(std::move(make))](excelimport::PreparedRow& row) {
                if (db().scalar("select count(*) from [书籍资料]").toInt() >= 2 && stop.asking()) stop.answer(true);
                return take(row);
            };
        });
        QVERIFY(stop.confirmed());
        QCOMPARE(o.result, Outcome::Result::Stopped);
        QCOMPARE(o.message, QString("已停止导入，没有写入任何数据！"));
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), 0);

        o = x.import(db(), "书籍资料");
        QCOMPARE(o.result, Outcome::Result::Done);
        QCOMPARE(o.imported, 3);
    }

    // Refusals before anything is read, and a workbook that breaks part-way: nothing written.
    void refusals() {
        TestHome home;
        home.createDm();
        QTemporaryDir dir;
        ExcelImport x;
        Outcome o = x.import(db(), "书籍资料");
        QCOMPARE(o.result, Outcome::Result::Refused);
        QCOMPARE(o.message, QString("请先打开Excel文件！"));
        QCOMPARE(x.preview([](const workbook::SheetRow&) {}), QString("请先打开Excel文件！"));

        QCOMPARE(openWorkbook(x, dir, {{"书籍编号", "书籍名称"}, {"B1", "红楼梦"}}), QString());
        for (const QString& table : {QString(), QString("管理员")}) {
            o = x.import(db(), table);
            QCOMPARE(o.result, Outcome::Result::Refused);
            QCOMPARE(o.message, QString("请选择要导入的数据表！"));
        }
        o = x.import(db(), "期刊目录");
        QCOMPARE(o.result, Outcome::Result::Refused);
        QCOMPARE(o.message, QString("Excel文件的列名与数据表【期刊目录】的字段名没有一个相同，没有可导入的数据！"));

        QCOMPARE(openWorkbook(x, dir, {{}, {"B1", "红楼梦"}}), "Excel文件【" + dir.filePath("import.xlsx") + "】的第一行没有列名！");
        QVERIFY(!x.isOpen());

        // Its titles read, then found broken after two rows when imported.
        const QString path = dir.filePath("broken.xlsx");
        QVERIFY(fixture::writeXlsx(path, {{"书籍编号"}, {"B1"}}, true));
        QVERIFY(fixture::replacePart(path, "xl/worksheets/sheet1.xml",
                                     "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                     "<row r=\"1\"><c t=\"inlineStr\"><is><t>书籍编号</t></is></c></row>"
                                     "<row r=\"2\"><c t=\"inlineStr\"><is><t>B1</t></is></c></row>"
                                     "<row r=\"3\"><c t=\"inlineStr\"><is><t>B2</t></is></c></row><row r=\"4\"><c t="));
        QCOMPARE(x.open(path), QString());
        o = x.import(db(), "书籍资料");
        QCOMPARE(o.result, Outcome::Result::Failed);
        QCOMPARE(o.message, "Excel文件【" + path + "】已损坏，不能读取！");
        QCOMPARE(o.imported, 0);
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), 0);
    }
};

QTEST_MAIN(TestExcelImport)
#include "test_excelimport.moc"
