#include <signal.h>
#include <sys/stat.h>

#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "DbRows.h"
#include "MarcBooks.h"
#include "MarcSamples.h"
#include "core/Changes.h"
#include "core/Money.h"
#include "core/rules/TitleColumns.h"
#include "exchange/rules/MarcImport.h"
#include "exchange/rules/MarcReader.h"
#include "shell/dmdal.h"
#include "support/TestHome.h"

using marcbooks::Book;
using marcbooks::sf;
using marcimport::Outcome;

namespace {

const Connection& db() { return dm->ADOConnection1; }

qint64 counter() { return db().scalar("select [编号值] from [系统信息]").toLongLong(); }

marcimport::Map mapFor(std::initializer_list<std::array<const char*, 3>> rows) {
    marcimport::Map m;
    int order = 0;
    for (const auto& r : rows) m.push_back({++order, r[0], r[1], r[2], 80, r[2]});
    return m;
}

// The preview of `bytes` read back from a file, as the window reads it.
marcimport::Preview previewOf(const QByteArray& bytes, const marcimport::Map& map) {
    QTemporaryDir dir;
    marcbooks::writeFile(dir.filePath("books.iso"), bytes);
    marcimport::MarcFile file;
    if (!file.open(dir.filePath("books.iso")).isEmpty()) qFatal("not read");
    return marcimport::preview(file, map);
}

marcimport::Options options(bool autoNumbers = true) {
    marcimport::Options o;
    o.autoNumbers = autoNumbers;
    o.today = *Day::parse("2024-03-15");
    o.titleColumns = kindcolumns::defaultText();
    return o;
}

QByteArray concat(const QList<QByteArray>& records, const QByteArray& between = {}) { return records.join(between); }

}  // namespace

class TestMarcImport : public QObject {
    Q_OBJECT

private slots:
    // A map row gathers its subfields in record order: the first value takes the empty cell,
    // a later one follows a "," unless it equals all that is there; "@" takes the field's
    // opening piece. Only 0x1F ends a subfield.
    void cellsThroughTheMap() {
        const marcimport::Map map = mapFor({{"001", "@", "号"}, {"200", "@", "指示符"}, {"200", "a", "题名"}, {"200", "f", "责任者"},
                                            {"330", "a", "提要"}});
        struct Case {
            const char* name;
            QList<QPair<QByteArray, QString>> fields;
            QStringList cells;
        };
        const QList<Case> cases = {
            {"two fields", {{"200", "1 " + sf('a', "A")}, {"200", "1 " + sf('a', "B")}}, {"", "1 ", "A,B", "", ""}},
            {"A B A", {{"200", "1 " + sf('a', "A") + sf('a', "B") + sf('a', "A")}}, {"", "1 ", "A,B,A", "", ""}},
            {"A A", {{"200", "10" + sf('a', "A")}, {"200", "1 " + sf('a', "A")}}, {"", "10,1 ", "A", "", ""}},
            {"opening pieces", {{"001", "0123"}, {"200", "0 " + sf('a', "平凡的世界")}}, {"0123", "0 ", "平凡的世界", "", ""}},
            {"quotes and semicolons stay",
             {{"200", "1 " + sf('a', "O'Brien;诗选") + sf('f', "他's")}, {"330", "  " + sf('a', "第一行\r\n第二行")}},
             {"", "1 ", "O'Brien;诗选", "他's", "第一行\r\n第二行"}},
        };
        for (const Case& c : cases) {
            marc::Record r;
            const QByteArray bytes = marcbooks::record(c.fields);
            QVERIFY2(r.parse(bytes), c.name);
            QCOMPARE(marcimport::cellsOf(r, map), c.cells);
        }
    }

    // The opening hears a stop while it still reads the file, not once the whole file is read:
    // a pipe whose writer has not finished is not waited for. The file is left empty.
    void stopWhileTheFileIsRead() {
        QTemporaryDir dir;
        const QString path = dir.filePath("books.iso");
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        QSemaphore readerDone, writerMayClose;
        // The writer finds the pipe closed once the opening has stopped: a failed write, not a signal.
        struct sigaction ignore = {}, before = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &before);
        std::thread writer([&] {
            QFile w(path);
            if (!w.open(QIODevice::WriteOnly)) return;
            for (int i = 0; i < 100; ++i) w.write(marcbooks::book({"平凡的世界", "I247.5"}));
            w.flush();
            writerMayClose.tryAcquire(1, 30000);
        });
        marcimport::MarcFile file;
        QString result;
        std::thread reader([&] {
            result = file.open(path, {}, [] { return true; });
            readerDone.release();
        });
        // Far beyond the moment it takes: only an opening that waits for the writer misses it.
        const bool heard = readerDone.tryAcquire(1, 10000);
        writerMayClose.release();
        writer.join();
        reader.join();
        sigaction(SIGPIPE, &before, nullptr);
        QVERIFY(heard);
        QCOMPARE(result, QString("Marc数据文件【%1】没有打开：已停止。").arg(path));
        QCOMPARE(file.records(), 0);
        QVERIFY(file.bytes().isEmpty());
    }

    // Ten records on one line with a line end after the last: ten records, ten rows; one to a
    // line the same; a broken record is left out with what is wrong, the others read.
    void filesAndBrokenRecords() {
        const marcimport::Map map = mapFor({{"200", "a", "书籍名称"}});
        QList<QByteArray> ten;
        for (int i = 1; i <= 10; ++i) ten << marcbooks::book({QStringLiteral("书%1").arg(i), "I247"});
        for (const QByteArray& between : {QByteArray(), QByteArray("\r\n")}) {
            const marcimport::Preview p = previewOf(concat(ten, between) + "\r\n", map);
            QCOMPARE(p.rows.size(), 10);
            QCOMPARE(p.rows[9].cell(0), QString("书10"));
            QCOMPARE(p.rows[9].record(), 10);
        }
        QByteArray broken = ten[1];
        broken.replace(12, 5, "f0037");
        const marcimport::Preview p = previewOf(ten[0] + broken + ten[2], map);
        QCOMPARE(p.rows.size(), 2);
        QCOMPARE(p.rows[1].record(), 3);
        QCOMPARE(p.leftOut.size(), 1);
        QCOMPARE(p.leftOut[0].record, 2);
        QCOMPARE(p.leftOut[0].why, QString("记录格式错误，头标中的数据基地址“f0037”不是数字"));

        QTemporaryDir dir;
        marcbooks::writeFile(dir.filePath("empty.iso"), {});
        marcimport::MarcFile f;
        QCOMPARE(f.open(dir.filePath("empty.iso")), QString());
        QCOMPARE(f.records(), 0);
        QVERIFY(!f.open(dir.filePath("missing.iso")).isEmpty());
    }

    // One file's records in GBK, in UTF-8, in UTF-8 after a byte-order mark, and in UTF-8 as a
    // text tool leaves a GBK file (lengths still counted in GBK bytes: read at the field ends,
    // with a warning each): every way the same preview rows.
    void textOfGbkAndUtf8Files_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("warnings");
        const QByteArray gbkFile = marcsamples::readAll(marcsamples::marcDir() + "/dp2/cnmarc_sample.gbk.iso");
        const QByteArray utf8File = marcsamples::readAll(marcsamples::marcDir() + "/dp2/cnmarc_sample.utf8.iso");
        QTest::newRow("GBK") << gbkFile << 0;
        QTest::newRow("UTF-8") << utf8File << 0;
        QTest::newRow("UTF-8 after a byte-order mark") << "\xEF\xBB\xBF" + utf8File << 0;
        QTest::newRow("GBK converted to UTF-8") << gbk::decode(gbkFile).toUtf8() << 10;
    }
    void textOfGbkAndUtf8Files() {
        QFETCH(QByteArray, file);
        QFETCH(int, warnings);
        const marcimport::Map map = mapFor({{"200", "a", "书籍名称"}, {"200", "f", "作者信息"}, {"210", "c", "出版社名"},
                                            {"010", "d", "书籍价格"}, {"606", "a", "分类名称"}});
        const marcimport::Preview gbkRows =
            previewOf(marcsamples::readAll(marcsamples::marcDir() + "/dp2/cnmarc_sample.gbk.iso"), map);
        QCOMPARE(gbkRows.rows.size(), 10);
        QCOMPARE(gbkRows.rows[0].cell(0), QString("'94中国发展报告"));
        const marcimport::Preview p = previewOf(file, map);
        QCOMPARE(p.leftOut.size(), 0);
        QCOMPARE(p.warnings.size(), warnings);
        QCOMPARE(p.rows.size(), 10);
        for (int i = 0; i < 10; ++i) QCOMPARE(p.rows[i].cells(), gbkRows.rows[i].cells());
    }

    // A record whose record end is missing is cut from the next one where its leader's length
    // ends, or (that length wrong too) after its fields, where the next record's leader stands:
    // three records, three books, the first named under a heading of its own. With no leader
    // after its fields, what follows them is counted among the records not imported.
    void recordWithoutItsEnd_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("titles");
        const QByteArray first = marcbooks::book({"红楼梦", "I242"}), second = marcbooks::book({"平凡的世界", "I247.5"}),
                         third = marcbooks::book({"史记", "K204"});
        const QString heading = "\n以下1条记录缺少记录结束符(1D)，已与其后的字节分开读取，请核对：\n第2条记录：记录缺少记录结束符(1D)，";
        const QString afterFields = heading + QString("已读到最后一个字段结束（第%1字节）为止，其后的字节作为下一条记录读取").arg(second.size() - 1);
        const QByteArray lengthWrong = QByteArray(second).replace(0, 5, "00100").chopped(1);
        QTest::newRow("by the leader's length") << first + second.chopped(1) + third
            << "导入数据成功！共导入3条记录。" + heading + QString("已按头标中的记录长度%1字节读取，其后的字节作为下一条记录读取").arg(second.size())
            << QStringList{"红楼梦", "平凡的世界", "史记"};
        QTest::newRow("the leader's length wrong") << first + lengthWrong + third << "导入数据成功！共导入3条记录。" + afterFields
                                                   << QStringList{"红楼梦", "平凡的世界", "史记"};
        QTest::newRow("the next leader broken") << first + lengthWrong + QByteArray(third).replace(0, 5, "0x100")
            << QString("导入完成，共导入2条记录；以下1项没有导入：\n第3条记录：记录格式错误，这%1字节跟在上一条记录的字段之后，其中找不到头标，没有读取")
                       .arg(third.size()) + afterFields
            << QStringList{"红楼梦", "平凡的世界"};
    }
    void recordWithoutItsEnd() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        QFETCH(QStringList, titles);
        TestHome home;
        home.createDm();
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        const Outcome o = marcimport::import(db(), marcimport::Target::books(), map, previewOf(file, map), options());
        QCOMPARE(o.message, message);
        QStringList stored;
        for (const QStringList& row : rowsOf("select [书籍名称] from [书籍资料] order by [ID]")) stored << row;
        QCOMPARE(stored, titles);
    }

    // MARC 21 records through the CNMARC map fill no column: they are left out and named, into
    // 书籍预编 and 书籍资料 alike (no book number spent on them); the CNMARC record is written.
    void recordsFillingNoColumn_data() {
        QTest::addColumn<bool>("preCatalogue");
        QTest::newRow("书籍预编") << true;
        QTest::newRow("书籍资料") << false;
    }
    void recordsFillingNoColumn() {
        QFETCH(bool, preCatalogue);
        TestHome home;
        home.createDm();
        const qint64 before = counter();
        const QByteArray file = marcsamples::readAll(marcsamples::marcDir() + "/marc4j/chabon.mrc") +
                                marcbooks::book({"平凡的世界", "I247.5"}) +
                                marcsamples::readAll(marcsamples::marcDir() + "/marc4j/summerland.mrc");
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        const marcimport::Preview p = previewOf(file, map);
        QCOMPARE(p.rows.size(), 4);
        const auto target = preCatalogue ? marcimport::Target::preCatalogue() : marcimport::Target::books();
        const Outcome o = marcimport::import(db(), target, map, p, options());
        const QString why = "记录中没有字段对照表要导入的内容（可能不是CNMARC记录）";
        QCOMPARE(o.message, QString("导入完成，共导入1条记录；以下3项没有导入：\n第1条记录：%1\n第2条记录：%1\n第4条记录：%1").arg(why));
        QCOMPARE(rowsOf(QString("select [书籍名称] from [%1]").arg(target.table)), QList<QStringList>({{"平凡的世界"}}));
        QCOMPARE(counter(), preCatalogue ? before : before + 1);
    }

    // Automatic numbers: drawn from the counter for the rows written only, passing over a
    // number a book already has; the fixed values, prices, 种次号 and 索书号; a record with a
    // cell its column cannot take is left out whole and named; the books are announced.
    void importWithNumbers() {
        TestHome home;
        home.createDm();
        db().exec("update [系统信息] set [前置字符]='TS',[编号值]=5");
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[中图分类]) values ('TS000006','原有的书','I247.5')");
        db().exec("insert into [marc] ([序号],[marc字段],[标识],[图书字段],[列宽],[导入数据库字段]) values (21,'999','a','藏书总量',60,'藏书总量')");
        const QByteArray records = concat({
            marcbooks::record({{"001", "1"}, {"010", "  " + sf('a', "7-5063") + sf('d', "CNY25.80")},
                               {"200", "1 " + sf('a', "平凡的世界") + sf('f', "路遥著")}, {"690", "  " + sf('a', "I247.5")},
                               {"999", "  " + sf('a', "3")}}),
            marcbooks::book({"红楼梦", "I242", ""}),
            marcbooks::book({"平凡的世界", "I247.5", "￥30,2册"}),
            marcbooks::book({"无分类的书", ""}),
            marcbooks::record({{"001", "5"}, {"200", "1 " + sf('a', "坏记录")}, {"999", "  " + sf('a', "两本")}}),
        });
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        QSignalSpy added(&db().changes(), &ChangeNotifier::objectAdded);
        const Outcome o = marcimport::import(db(), marcimport::Target::books(), map, previewOf(records, map), options());
        QCOMPARE(o.result, Outcome::Result::Done);
        QCOMPARE(o.message, QString("导入完成，共导入4条记录；以下1项没有导入：\n第5条记录：【藏书总量】的内容“两本”不符合字段的格式"));
        QCOMPARE(rowsOf("select [书籍编号],[书籍名称],[书籍价格],[中图分类],[种次号],[索书号],[入库时间],[在馆状态],[藏书总量],[馆内剩余] "
                        "from [书籍资料] where [ID]>1 order by [ID]",
                        {"书籍价格"}),
                 QList<QStringList>({
                     {"TS000005", "平凡的世界", "25.80", "I247.5", "2", "I247.5/2", "2024-03-15", "在馆", "3", "1"},
                     {"TS000007", "红楼梦", "0.00", "I242", "1", "I242/1", "2024-03-15", "在馆", "1", "1"},
                     {"TS000008", "平凡的世界", "30.00", "I247.5", "3", "I247.5/3", "2024-03-15", "在馆", "1", "1"},
                     {"TS000009", "无分类的书", "25.80", "<NULL>", "<NULL>", "<NULL>", "2024-03-15", "在馆", "1", "1"},
                 }));
        QCOMPARE(counter(), 10);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].value<changes::Kind>(), changes::Kind::Book);
    }

    // Manual numbers: "B1,B2" writes B2, then B1, with the same values and one 种次号; a number
    // the catalogue has is left out and named, so is a record without a number; the counter
    // stays. Without a number column in the map nothing starts.
    void importWithManualNumbers() {
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values ('b3','原有的书')");
        const qint64 before = counter();
        const QByteArray records = concat({
            marcbooks::book({"平凡的世界", "I247.5", "25.8", "B1, B2"}),
            marcbooks::book({"红楼梦", "I242", "25.8", "B4,B3"}),
            marcbooks::book({"史记", "K204"}),
        });
        marcimport::Map map = marcimportstore::readMap(db(), "marc");
        const marcimport::Preview p = previewOf(records, map);
        const Outcome o = marcimport::import(db(), marcimport::Target::books(), map, p, options(false));
        QCOMPARE(o.message, QString("导入完成，共导入2条记录，3册；以下2项没有导入：\n第2条记录：书籍编号【B3】已经存在\n第3条记录：没有书籍编号"));
        QCOMPARE(rowsOf("select [书籍编号],[书籍名称],[作者信息],[种次号],[索书号] from [书籍资料] where [ID]>1 order by [ID]"),
                 QList<QStringList>({{"B2", "平凡的世界", "路遥著", "1", "I247.5/1"},
                                     {"B1", "平凡的世界", "路遥著", "1", "I247.5/1"},
                                     {"B4", "红楼梦", "路遥著", "1", "I242/1"}}));
        QCOMPARE(counter(), before);

        map.removeAt(marcimport::columnOf(map, "书籍编号"));
        const Outcome refused = marcimport::import(db(), marcimport::Target::books(), map, p, options(false));
        QCOMPARE(refused.result, Outcome::Result::Refused);
        QCOMPARE(refused.message, QString("系统没有检测到【书籍编号】字段，请选择 书籍自动编号！"));
    }

    // Issues into 期刊资料: numbers from the periodical counter (the book counter stays), a
    // mapped 期刊编号 cell ignored then; the fixed values and the price; no 种次号. With manual
    // numbers "Q1,Q2,Q3" writes Q3, Q2, Q1 and the counter stays; the default map has no
    // number row, so manual numbering is refused until one is added.
    void importPeriodicals() {
        TestHome home;
        home.createDm();
        db().exec("update [系统信息] set [期刊前置字符]='QK',[期刊编号宽度]=6,[期刊编号值]=7");
        db().exec("insert into [期刊资料] ([期刊编号],[期刊名称]) values ('QK0008','原有的期刊')");
        const qint64 books = counter();
        auto issue = [](const QString& title, const QString& price, const QString& numbers) {
            return marcbooks::record({{"011", "  " + sf('a', "1000-0135") + sf('d', price)},
                                      {"200", "1 " + sf('a', title) + sf('f', "编辑部")},
                                      {"690", "  " + sf('a', "G2")},
                                      {"905", "  " + sf('b', numbers)}});
        };
        const QByteArray records = concat({issue("读者", "CNY8.00", "Q1,Q2,Q3"), issue("故事会", "", "Q4")});
        marcimport::Map map = marcimportstore::readMap(db(), "marcqk");
        const auto target = marcimport::Target::periodicals();
        const auto periodicalCounter = [] { return db().scalar("select [期刊编号值] from [系统信息]").toLongLong(); };
        const QString issues = "select [期刊编号],[期刊名称],[主编信息],[期刊价格],[中图分类],[入库时间],[在馆状态],[馆藏总量],[馆内剩余] "
                               "from [期刊资料] where [ID]>1 order by [ID]";

        Outcome o = marcimport::import(db(), target, map, previewOf(records, map), options(false));
        QCOMPARE(o.result, Outcome::Result::Refused);
        QCOMPARE(o.message, QString("系统没有检测到【期刊编号】字段，请选择 期刊自动编号！"));

        map.push_back({15, "905", "b", "期刊编号", 80, "期刊编号"});
        const marcimport::Preview p = previewOf(records, map);
        QSignalSpy added(&db().changes(), &ChangeNotifier::objectAdded);
        o = marcimport::import(db(), target, map, p, options());
        QCOMPARE(o.message, QString("导入数据成功！共导入2条记录。"));
        QCOMPARE(rowsOf(issues, {"期刊价格"}),
                 QList<QStringList>({{"QK0007", "读者", "编辑部", "8.00", "G2", "2024-03-15", "在馆", "1", "1"},
                                     {"QK0009", "故事会", "编辑部", "0.00", "G2", "2024-03-15", "在馆", "1", "1"}}));
        QCOMPARE(periodicalCounter(), 10);
        QCOMPARE(counter(), books);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added[0][0].value<changes::Kind>(), changes::Kind::Periodical);

        db().exec("delete from [期刊资料] where [ID]>1");
        o = marcimport::import(db(), target, map, p, options(false));
        QCOMPARE(o.message, QString("导入数据成功！共导入2条记录，4册。"));
        QCOMPARE(rowsOf("select [期刊编号],[期刊名称] from [期刊资料] where [ID]>1 order by [ID]"),
                 QList<QStringList>({{"Q3", "读者"}, {"Q2", "读者"}, {"Q1", "读者"}, {"Q4", "故事会"}}));
        QCOMPARE(periodicalCounter(), 10);
    }

    // 种次号 is the class's titles plus one, as the database groups the title columns (ISBN
    // without regard to letter case, an empty ISBN apart from a missing one), counted before
    // each record: the import's answer equals a count taken row by row afterwards. With many
    // classes the import counts them all at once, with few one by one.
    void titleNumbersFollowTheDatabase_data() {
        QTest::addColumn<int>("extraClasses");
        QTest::newRow("few classes") << 0;
        QTest::newRow("many classes") << 20;
    }
    void titleNumbersFollowTheDatabase() {
        QFETCH(int, extraClasses);
        TestHome home;
        home.createDm();
        db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[作者信息],[标准ISBN],[中图分类]) values "
                  "('E1','中国通史','张三','7-10X','K20'),('E2','中国通史','张三',NULL,'K20'),('E3','诗经','佚名','','I22'),"
                  "('E4','中国通史','张三','7-10X','I22')");
        const QStringList titles = {"中国通史", "诗经", "史记", "中国通史 "};
        const QStringList isbns = {"7-10X", "7-10x", "", "7-20"};
        QStringList classes = {"K20", "I22", "k20"};
        for (int i = 0; i < extraClasses; ++i) classes << QString("C%1").arg(i);
        QList<QByteArray> records;
        for (int i = 0; i < 48 + 4 * extraClasses; ++i) {
            QList<QPair<QByteArray, QString>> f = {{"200", "1 " + sf('a', titles[i % 4]) + sf('f', i % 5 ? "张三" : "佚名")},
                                                   {"690", "  " + sf('a', classes[(i / 4) % classes.size()])}};
            if (i % 7 != 3) f.append({"010", "  " + (isbns[(i / 2) % 4].isEmpty() && i % 2 ? QString() : sf('a', isbns[(i / 2) % 4]))});
            records << marcbooks::record(f);
        }
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        const Outcome o = marcimport::import(db(), marcimport::Target::books(), map, previewOf(concat(records), map), options());
        QCOMPARE(o.rows, records.size());
        const QString groups = kindcolumns::groupBy(kindcolumns::defaultText());
        const auto rows = db().rows("select [ID],[中图分类],[种次号] from [书籍资料] where [ID]>4 order by [ID]");
        for (const Row& r : rows) {
            const int before = db().scalar(QString("select count(*) from (select 1 from [书籍资料] where [中图分类]=? and [ID]<? group by %1) t").arg(groups),
                                           {r[1], r[0]})
                                   .toInt();
            QCOMPARE(r[2].toString(), QString::number(before + 1));
        }
    }

    // Into 书籍预编: the mapped cells and the price only; no number, no counter. A map row
    // naming a column the target lacks stops the import before anything is written.
    void preCatalogueAndRefusedMap() {
        TestHome home;
        home.createDm();
        const qint64 before = counter();
        marcimport::Map map = marcimportstore::readMap(db(), "marc");
        const marcimport::Preview p = previewOf(concat({marcbooks::book({"平凡的世界", "I247.5", "CNY25.80", "B1"})}), map);
        Outcome o = marcimport::import(db(), marcimport::Target::preCatalogue(), map, p, options());
        QCOMPARE(o.message, QString("导入数据成功！共导入1条记录。"));
        QCOMPARE(rowsOf("select [书籍编号],[书籍名称],[书籍价格],[中图分类],[种次号],[索书号],[入库时间] from [书籍预编]", {"书籍价格"}),
                 QList<QStringList>({{"<NULL>", "平凡的世界", "25.80", "I247.5", "<NULL>", "<NULL>", "<NULL>"}}));
        QCOMPARE(counter(), before);

        map[1].target = "书名";
        o = marcimport::import(db(), marcimport::Target::books(), map, p, options());
        QCOMPARE(o.result, Outcome::Result::Refused);
        QCOMPARE(o.message, QString("Marc字段对照表第2行的导入数据库字段【书名】不是数据表【书籍资料】可以导入的字段，没有导入任何数据！"));
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), 0);
        QCOMPARE(counter(), before);
    }
};

QTEST_MAIN(TestMarcImport)
#include "test_marcimport.moc"
