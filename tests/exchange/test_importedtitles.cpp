// Books a MARC import writes with texts that are hard on an index (a NUL, FTS5's own syntax,
// a very long title) are found by the quick search exactly as the plain test finds them, and
// the substring index stays whole. Every import (MARC books and periodicals, a workbook, each on
// a worker as the windows run them) brings the indexes up to its rows in its own commit.

#include <sqlite3.h>

#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include "MarcBooks.h"
#include "WorkbookFixture.h"
#include "catalogue/storage/ItemListStore.h"
#include "core/storage/BookFiguresStore.h"
#include "exchange/rules/ExcelImport.h"
#include "catalogue/storage/BookListStore.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"
#include "core/rules/TitleColumns.h"
#include "exchange/rules/MarcImport.h"
#include "exchange/storage/MarcImportStore.h"
#include "shell/workers/WorkerRun.h"
#include "shell/dmdal.h"
#include "support/OtherItems.h"
#include "support/TestHome.h"

using marcbooks::sf;

namespace {

// The shared test connection; every query and every worker import in this file starts from it.
const Connection& db() { return dm->ADOConnection1; }

// Runs the condition's SQL and parameters against 书籍资料 and returns the matching IDs as strings in
// ID order, so the results of two conditions can be compared as plain lists.
QStringList keysOf(const query::SqlCondition& where) {
    QStringList out;
    for (const Row& r : db().rows("select [ID] from [书籍资料] where " + where.sql + " order by [ID]", where.params)) out << r[0].toString();
    return out;
}

// Counts the statements of the connection that write into a substring index while it lives.
struct IndexWrites {
    sqlite3* handle = nullptr;
    int writes = 0;
    explicit IndexWrites(const Connection& c) {
        // Takes the raw sqlite3 pointer out of the Qt driver's handle variant, so SQLite's own
        // tracing can watch this connection.
        handle = *static_cast<sqlite3* const*>(c.db().driver()->handle().constData());
        // Passes this object as the trace context, so the destructor must unregister the callback
        // before the object goes away.
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &IndexWrites::onStatement, this);
    }
    // A zero mask with a null callback removes the trace.
    ~IndexWrites() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int onStatement(unsigned, void* self, void* stmt, void*) {
        const QString sql = QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        // Counts a statement only when its SQL text begins with one of these exact, case-sensitive
        // prefixes for an ft_ table.
        if (sql.startsWith("INSERT INTO [ft_") || sql.startsWith("DELETE FROM [ft_")) ++static_cast<IndexWrites*>(self)->writes;
        return 0;
    }
};

// Builds n records numbered 1..n. With prefix "MB" and i = 2, the title in subfield a of titleTag
// is "MB导入题名2" and the number in subfield b of numberTag is "MB2".
QByteArray marcRecords(const char* titleTag, const char* numberTag, const QString& prefix, int n) {
    QByteArray records;
    for (int i = 1; i <= n; ++i)
        records += marcbooks::record({{"001", QString::number(i)},
                                      {titleTag, "1 " + marcbooks::sf('a', QStringLiteral("%1导入题名%2").arg(prefix).arg(i))},
                                      {numberTag, "  " + marcbooks::sf('b', QStringLiteral("%1%2").arg(prefix).arg(i))}});
    return records;
}

// Returns an empty string when the import ends as Done; otherwise it returns the file error, the
// outcome's message, or "not written".
QString importMarc(const QString& mapTable, const marcimport::Target& target, const QString& prefix, int n) {
    QTemporaryDir dir;
    if (!marcbooks::writeFile(dir.filePath("in.iso"), marcRecords("200", "905", prefix, n))) return "not written";
    marcimport::MarcFile file;
    if (const QString e = file.open(dir.filePath("in.iso")); !e.isEmpty()) return e;
    marcimport::Map map = marcimportstore::readMap(db(), mapTable);
    // The periodicals map gets an extra entry that sends 905 subfield b to 期刊编号.
    if (target.table == "期刊资料") map.push_back({15, "905", "b", "期刊编号", 80, "期刊编号"});
    marcimport::Options o;
    o.autoNumbers = false;
    o.today = *Day::parse("2024-03-15");
    o.titleColumns = kindcolumns::defaultText();
    const marcimport::Preview p = marcimport::preview(file, map);
    // On a worker with a connection of its own, as the window runs it.
    const marcimport::Outcome out = workerrun::run<marcimport::Outcome>(
        db(), [&](const Connection& own, const workerrun::Progress& progress) { return marcimport::import(own, target, map, p, o, progress); }, {});
    return out.result == marcimport::Outcome::Result::Done ? QString() : out.message;
}

QString importWorkbook(const QString& prefix, int n) {
    QTemporaryDir dir;
    // A header row, then n rows of number, title and a fixed pinyin value, numbered the same way
    // as the MARC records.
    QList<fixture::Cells> rows{{"书籍编号", "书籍名称", "拼音"}};
    for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("%1导入题名%2").arg(prefix).arg(i), "drtm"});
    if (!fixture::writeXlsx(dir.filePath("in.xlsx"), rows)) return "not written";
    excelimport::ExcelImport x;
    if (const QString e = x.open(dir.filePath("in.xlsx")); !e.isEmpty()) return e;
    const excelimport::Outcome out = workerrun::run<excelimport::Outcome>(
        db(), [&](const Connection& own, const workerrun::Progress& progress) { return x.import(own, "书籍资料", progress); }, {});
    return out.result == excelimport::Outcome::Result::Done ? QString() : out.message;
}

}  // namespace

class TestImportedTitles : public QObject {
    Q_OBJECT
private slots:
    void importedTitlesAreFoundAsThePlainTestFindsThem() {
        TestHome home;
        home.createDm();
        // The titles hold an embedded NUL, FTS5 query syntax (quotes, OR, a star, NEAR, ^), a
        // 3000-character title with a tail, and a title built from escaped bytes.
        const QStringList titles = {QString("红楼") + QChar(0) + "梦", "\"中国\" OR 历史* NEAR(a b) ^c", QString(3000, QChar(u'书')) + "尾",
                                    "Ab\xF0\xA0\x80\x80汉字"};
        QByteArray records;
        int n = 0;
        for (const QString& title : titles)
            records += marcbooks::record({{"001", QString::number(++n)}, {"200", "1 " + sf('a', title)}, {"905", "  " + sf('b', QString("M%1").arg(n))}});
        QTemporaryDir dir;
        QVERIFY(marcbooks::writeFile(dir.filePath("books.iso"), records));
        marcimport::MarcFile file;
        QCOMPARE(file.open(dir.filePath("books.iso")), QString());
        const marcimport::Map map = marcimportstore::readMap(db(), "marc");
        marcimport::Options o;
        o.autoNumbers = false;
        o.today = *Day::parse("2024-03-15");
        o.titleColumns = kindcolumns::defaultText();
        // Unlike the helpers, this import runs directly on the shared connection.
        const marcimport::Outcome out = marcimport::import(db(), marcimport::Target::books(), map, marcimport::preview(file, map), o);
        QCOMPARE(out.result, marcimport::Outcome::Result::Done);
        QCOMPARE(db().scalar("select count(*) from [书籍资料]").toInt(), titles.size());
        // For each fragment, the quick search must return the same IDs as the plain contains test.
        // This covers fragments made only of index syntax, a case-differing "ab", and a
        // 999-character run inside the long title.
        for (const QString& part : {QString("红楼"), QString("梦"), QString("\"中国\""), QString("OR"), QString("历史*"), QString("书书"), QString("书尾"),
                                    QString("ab"), QString("\xF0\xA0\x80\x80汉"), QString(999, QChar(u'书'))}) {
            const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, part, true);
            QVERIFY2(keysOf(found) == keysOf(query::contains("[书籍名称]", part)), qPrintable(part.left(20)));
        }
        // FTS5's integrity-check command checks the index against its content table.
        db().exec("insert into [ft_书籍资料]([ft_书籍资料]) values ('integrity-check')");
    }

    // Each import leaves nothing waiting in the queues of the indexes: its rows were indexed in
    // its own commit, the kept figures stay trusted, and the first search writes no index.
    void importsIndexTheirRowsInTheirCommit() {
        TestHome home;
        home.createDm();
        // Among other shelves' items, where the searched title is rare.
        addOtherItems(db(), 2000);
        addOtherItems(db(), 2000, "期刊资料", "期刊编号", "期刊名称");
        // Each import records the table and title column it fills, so that one loop can check all
        // three.
        const struct {
            const char* name;
            const char* table;
            const char* titleColumn;
            std::function<QString()> run;
        } imports[] = {
            {"MARC books", "书籍资料", "书籍名称", [] { return importMarc("marc", marcimport::Target::books(), "MB", 30); }},
            {"MARC periodicals", "期刊资料", "期刊名称", [] { return importMarc("marcqk", marcimport::Target::periodicals(), "MQ", 30); }},
            {"workbook", "书籍资料", "书籍名称", [] { return importWorkbook("XB", 30); }},
        };
        for (const auto& imp : imports) {
            QCOMPARE(imp.run(), QString());
            const schema::Table& t = *schema::findTable(imp.table);
            for (const schema::TextSearch& ts : t.textSearches) {
                // Each text search has a queue table and a content table, named by adding 待索引 and
                // 原文 to its name.
                const QString queue = Dialect::ident(ts.name + "_待索引"), content = Dialect::ident(ts.name + "_原文");
                QVERIFY2(db().scalar("select count(*) from " + queue).toInt() == 0, qPrintable(QString(imp.name) + ": " + ts.name));
                // Every row of the table must already have its content row, matched by ID.
                QVERIFY2(db().scalar(QStringLiteral("select count(*) from %1 where [ID] not in (select [ID] from %2)").arg(Dialect::ident(t.name), content)).toInt() == 0,
                         qPrintable(QString(imp.name) + ": " + ts.name));
            }
            QVERIFY2(bookfiguresstore::read(db()).has_value(), imp.name);
            // Tracing starts only here, so only statements issued by the search are counted.
            IndexWrites writes(db());
            // "导入题名2" matches the import's rows 2 and 20–29 among its 30 rows and none of the 2000
            // other items.
            const query::SqlCondition found = itemliststore::search(db(), t.name == "书籍资料" ? itemliststore::books() : itemliststore::periodicals(),
                                                                    imp.titleColumn, "导入题名2", true);
            // The condition must go through the ft_ index rather than falling back to a plain
            // scan.
            QVERIFY2(found.sql.contains("ft_"), imp.name);
            // Zero writes means the search found no queued rows left to index.
            QCOMPARE(writes.writes, 0);
        }
    }
};

// Runs the slots above as a Qt test executable.
QTEST_MAIN(TestImportedTitles)
#include "test_importedtitles.moc"
