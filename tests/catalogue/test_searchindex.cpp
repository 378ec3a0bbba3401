// The substring indexes of the book and periodical lists are derived data: whatever a writer
// stores (the program, a typed statement, a plain SQLite tool; NUL, bytes that are not UTF-8,
// a megabyte of random bytes, FTS5's own syntax) and however it writes (REPLACE of every kind,
// UPSERT, mass deletes, a dropped trigger, VACUUM), a search finds exactly the rows of the plain
// substring test, the program starts and saves, and the kept figures count every book once.

#include <malloc.h>
#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include "catalogue/storage/BookListStore.h"
#include "catalogue/storage/ItemListStore.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/Schema.h"
#include "core/rules/QueryCondition.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/SchemaStore.h"
#include "core/storage/TextSearchStore.h"
#include "shell/dmdal.h"
#include "support/OtherItems.h"
#include "support/TestHome.h"

namespace {

const Connection& db() { return dm->ADOConnection1; }

// The titles' index's own copy of the text, its column, and the copy's seal.
const QString kCopyTable = QStringLiteral("ft_书籍资料_原文");
const QString kCopyText = QStringLiteral("书籍名称");
const QString kSealTable = QStringLiteral("ft_书籍资料_校验");
const schema::Table& books() { return *schema::findTable(QStringLiteral("书籍资料")); }

QString withNul(const char* before, const char* after) {
    return QString::fromUtf8(before) + QChar(0) + QString::fromUtf8(after);
}

// A plain SQLite tool: its own handle, none of the program's functions or settings.
QString tool(const TestHome& home, const QString& sql) {
    sqlite3* h = nullptr;
    sqlite3_open(home.file(QStringLiteral("excel/excel.cab")).toUtf8().constData(), &h);
    sqlite3_busy_timeout(h, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = rc == SQLITE_OK ? QString() : QStringLiteral("%1 (%2)").arg(QString::fromUtf8(error ? error : sqlite3_errstr(rc))).arg(rc);
    sqlite3_free(error);
    sqlite3_close(h);
    return text;
}

void addBook(const QString& number, const QString& title, const QString& pinyin = {}) {
    Transaction tx(db());
    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音],[藏书总量],[馆内剩余],[书籍价格]) values (?,?,?,2,2,?)",
              {number, title, pinyin, QVariant::fromValue(Money::fromCents(150))});
    tx.commit();
}

QStringList keysOf(const QString& table, const query::SqlCondition& where) {
    QStringList out;
    for (const Row& r : db().rows(QStringLiteral("select [ID] from %1 where %2 order by [ID]").arg(Dialect::ident(table), where.sql), where.params))
        out << r[0].toString();
    return out;
}

// Parts of the random title as the program would get them typed (its bytes read as UTF-8).
QStringList partsOfRandomTitle() {
    QStringList out;
    const QByteArray bytes = db().scalar("select cast([书籍名称] as blob) from [书籍资料] where [书籍编号]='RND'").toByteArray();
    for (int at : {0, 1, 17, 4096, 65537, 500000, 999990})
        for (int n : {2, 3, 8})
            if (at + n <= bytes.size()) out << QString::fromUtf8(bytes.mid(at, n));
    if (bytes.size() > 300000) out << QString::fromUtf8(bytes.mid(300000, 3000)).left(query::kMaxSearchChars);
    return out;
}

const QStringList kParts = {
    "A", "a", "B", "b", "AB", "ab", "abc", "bc", "C", "CD", "\xEF\xBF\xBD", "\xEF\xBF\xBD" "a", "\xEF\xBF\xBD" "ab",
    QString(QChar(0xD800)), QString(QChar(0xDC00)) + "梦", withNul("A", "B"), withNul("", "x"), withNul("红", "楼"),
    "\xF0\xA0\x80\x80", "\xF0\xA0\x80\x80\xF0\xA0\x80\x81", "\xF0\xA0\x80\x81汉", "汉字", "\"a\"", "\"", "OR", "b*", "NEAR(", "^e",
    "*", "(", ")", ":", "红楼", "楼梦", "红楼梦", "梦研究", "西游", "数据", "%", "_", "\\", "12", "1.5", " ", "计算", "替换",
    "新值", "ÿ", "Ä",
};

// Every part, by title, number and pinyin, finds the rows of the plain test.
void searchesEqualThePlainTest(const QString& when) {
    const struct {
        bookliststore::SearchBy by;
        const char* column;
    } searches[] = {{bookliststore::SearchBy::Title, "书籍名称"},
                    {bookliststore::SearchBy::Number, "书籍编号"},
                    {bookliststore::SearchBy::Pinyin, "拼音"}};
    const QStringList parts = kParts + partsOfRandomTitle();
    for (const auto& s : searches)
        for (const QString& part : parts) {
            query::SqlCondition found;
            try {
                found = bookliststore::quickSearch(db(), s.by, part, true);
            } catch (const DbError& e) {
                QFAIL(qPrintable(QStringLiteral("%1, %2 %3: %4").arg(when, s.column, part.toHtmlEscaped(), e.message())));
            }
            const QStringList plain = keysOf("书籍资料", query::contains(QStringLiteral("[%1]").arg(s.column), part));
            QVERIFY2(keysOf("书籍资料", found) == plain,
                     qPrintable(QStringLiteral("%1, %2: %3 (%4 rows plainly)").arg(when, s.column, part.toUtf8().toHex()).arg(plain.size())));
        }
    for (const QString& part : kParts) {
        const query::SqlCondition found = itemliststore::search(db(), itemliststore::periodicals(), "期刊名称", part, true);
        QVERIFY2(keysOf("期刊资料", found) == keysOf("期刊资料", query::contains("[期刊名称]", part)),
                 qPrintable(when + ", 期刊名称: " + part.toUtf8().toHex()));
    }
}

// FTS5's own check of every index against its copy of the text passes, and the copy holds the
// table's keys and texts.
void indexesAreSound(const QString& when) {
    for (const char* table : {"书籍资料", "期刊资料"}) {
        const schema::Table& t = *schema::findTable(table);
        textsearchstore::catchUp(db(), t);
        for (const schema::TextSearch& ts : t.textSearches) {
            const QString ft = Dialect::ident(ts.name), col = Dialect::ident(ts.columns.first());
            QVERIFY2(textsearchstore::isCurrent(db(), t, ts), qPrintable(when + ": " + ts.name));
            try {
                db().exec(QStringLiteral("insert into %1(%1, rank) values ('integrity-check', 1)").arg(ft));
            } catch (const DbError& e) {
                QFAIL(qPrintable(when + ": " + ts.name + ": " + e.driverText()));
            }
            const QString copy = Dialect::ident(ts.name + "_原文");
            QCOMPARE(db().scalar(QStringLiteral("select count(*) from %1").arg(copy)).toInt(),
                     db().scalar(QStringLiteral("select count(*) from %1").arg(Dialect::ident(t.name))).toInt());
            QCOMPARE(db().scalar(QStringLiteral("select count(*) from %1 f join %2 t on t.[ID]=f.[ID] where f.%3 is not t.%3")
                                     .arg(copy, Dialect::ident(t.name), col))
                         .toInt(),
                     0);
            QVERIFY2(textsearchstore::sealed(db(), ts), qPrintable(when + ": " + ts.name));
        }
    }
}

// The kept figures count every book once; `atOnce`: when they are read at all (they may be set
// aside after another tool's writes until the next start).
void figuresCountEveryBookOnce(const QString& when, bool atOnce = false) {
    const std::optional<bookfiguresstore::Figures> f = bookfiguresstore::read(db());
    if (atOnce && !f) return;
    QVERIFY2(f, qPrintable(when));
    QCOMPARE(f->rows, db().scalar("select count(*) from [书籍资料]").toLongLong());
    QCOMPARE(f->copies, db().scalar("select total([藏书总量]) from [书籍资料]").toLongLong());
}

// The statements the connection runs while it lives.
struct Statements {
    sqlite3* handle;
    QStringList seen;
    explicit Statements(const Connection& c) : handle(c.sqliteHandle()) { sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Statements::on, this); }
    ~Statements() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int on(unsigned, void* self, void* stmt, void*) {
        static_cast<Statements*>(self)->seen << QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    // Those that wrote into a substring index.
    int indexWrites() const {
        int n = 0;
        for (const QString& sql : seen) n += sql.startsWith("INSERT INTO [ft_") || sql.startsWith("DELETE FROM [ft_");
        return n;
    }
};

// The pages of an index's segments (the rows of FTS5's `_data` but its records of settings and
// averages), each by its id, whose upper bits are its segment's.
QSet<qint64> segmentPages(const schema::TextSearch& ts) {
    QSet<qint64> ids;
    for (const Row& r : db().rows(QStringLiteral("select id from %1 where id >= (1 << 37)").arg(Dialect::ident(ts.name + "_data"))))
        ids << r[0].toLongLong();
    return ids;
}

// Whether a step of FTS5's own merge on the index finds nothing left to merge (fewer than two
// rows written, as FTS5 tells it).
bool merged(const schema::TextSearch& ts) {
    sqlite3* h = db().sqliteHandle();
    const sqlite3_int64 before = sqlite3_total_changes64(h);
    db().exec(QStringLiteral("insert into %1(%1, rank) values ('merge', 64)").arg(Dialect::ident(ts.name)));
    return sqlite3_total_changes64(h) - before < 2;
}

// The indexes' merge steps done, between the window's events as they come.
void mergeStepsDone() {
    QTRY_VERIFY_WITH_TIMEOUT(!textsearchstore::mergeWaiting(db()), 60000);
}

// What a tool does to a file, and its name in a message.
struct Damage {
    const char* name;
    const char* sql;
};

// A new library of six books, 红楼梦0 to 红楼梦5.
void sixBooks(TestHome& home) {
    home.createDm();
    for (int i = 0; i < 6; ++i) addBook(QStringLiteral("B%1").arg(i), QStringLiteral("红楼梦%1").arg(i));
}

void restart(TestHome& home, const QString& when) {
    home.destroyDm();
    home.messages.clear();
    home.createDm();
    QVERIFY2(home.messages.shown.isEmpty(), qPrintable(when + ": " + home.messages.texts().join(" / ")));
    QVERIFY(db().isOpen());
}

// The writers of hostile texts, in the order they write, each as a tool or the program would.
const struct Writer {
    const char* name;
    QString (*write)(TestHome&);
} kWriters[] = {
    {"the program retitles", [](TestHome&) {
         Transaction tx(db());
         db().exec("update [书籍资料] set [书籍名称]=? where [书籍编号]='P2'", {withNul("C", "D")});
         tx.commit();
         return QString();
     }},
    {"a tool writes bytes that are not UTF-8", [](TestHome& home) {
         return tool(home, "insert into [书籍资料] ([书籍编号],[书籍名称],[拼音]) values "
                           "('T1',cast(x'E4616263' as text),cast(x'80818283' as text)),"
                           "('T2',cast(x'C080C0AF41' as text),cast(x'EDA080EDBFBF' as text)),"
                           "('T3',cast(x'F4908080F8888080806162' as text),x'00414243'),"
                           "('T4',cast(x'41004200' as text),12345),('T5',1.5,'ab'),"
                           "('RND',cast(randomblob(1000000) as text),'x');"
                           "update [书籍资料] set [拼音]=cast(randomblob(5000) as text) where [书籍编号]='T5';"
                           "update [书籍资料] set [书籍名称]=cast(randomblob(300) as text) where [书籍编号]='T4'");
     }},
    {"a typed REPLACE", [](TestHome&) {
         const QVariant id = db().scalar("select [ID] from [书籍资料] where [书籍编号]='P1'");
         db().exec("replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) values (?,'R1','西游记')", {id});
         return QString();
     }},
    {"a tool's INSERT OR REPLACE by number", [](TestHome& home) {
         return tool(home, "insert or replace into [书籍资料] ([书籍编号],[书籍名称]) values ('T1','替换书名'),('P4','红楼替换')");
     }},
    {"a tool's INSERT OR REPLACE by key and by a computed key", [](TestHome& home) {
         QString sql = "insert or replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) select [ID],'K'||[ID],'新'||[书籍名称] "
                       "from [书籍资料] where [书籍编号]='P3';";
         for (int i = 0; i < 30; ++i)
             sql += QStringLiteral("insert or replace into [书籍资料] ([ID],[书籍编号],[书籍名称]) values "
                                   "(abs(random()%20)+1,'C%1',cast(randomblob(4) as text)||'计算');")
                        .arg(i);
         return tool(home, sql);
     }},
    {"a tool's UPSERT", [](TestHome& home) {
         return tool(home, "insert into [书籍资料] ([书籍编号],[书籍名称]) values ('T2','新值') "
                           "on conflict([书籍编号]) do update set [书籍名称]=excluded.[书籍名称]");
     }},
    {"a tool deletes many rows", [](TestHome& home) { return tool(home, "delete from [书籍资料] where [ID]%3=0 and [书籍编号]<>'RND'"); }},
    {"a tool drops a trigger", [](TestHome& home) {
         return tool(home, "drop trigger [ft_书籍资料_qi]; insert into [书籍资料] ([书籍编号],[书籍名称]) values ('D1','红楼梦外传');"
                           "drop trigger [ft_期刊资料_qu]; update [期刊资料] set [期刊名称]='西游' where [期刊编号]='Q1'");
     }},
    {"a tool vacuums", [](TestHome& home) { return tool(home, "vacuum"); }},
};

}  // namespace

class TestSearchIndex : public QObject {
    Q_OBJECT
private slots:
    // Most searches here read a title of a megabyte (the sample of the texts the search takes
    // its way by): the memory one frees is kept for the next, not handed back to the system
    // and faulted in again at every search, which took most of this program's time.
    void initTestCase() {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 128 << 20);
    }

    // Hostile texts written by every kind of writer, each writer a case of its own on the
    // library the writers before it left (each followed by a new start and a new book): after
    // its write the searches equal the plain test at once; after a new start the indexes pass
    // FTS5's check, the figures count every book once and a new book is saved and found.
    void hostileTextsAndWriters_data() {
        QTest::addColumn<int>("writer");
        for (int i = 0; i < int(std::size(kWriters)); ++i) QTest::newRow(kWriters[i].name) << i;
    }
    void hostileTextsAndWriters() {
        QFETCH(int, writer);
        TestHome home;
        home.createDm();
        addBook("P1", "红楼梦研究", "hlmyj");
        addBook("P2", withNul("A", "B"), withNul("a", "b"));
        addBook("P3", QString::fromUtf8("红楼") + QChar(0xD800) + QString::fromUtf8("梦"));
        addBook("P4", "\xF0\xA0\x80\x80\xF0\xA0\x80\x81汉字");
        addBook("P5", "\"a\" OR b* NEAR(c d) ^e (x):y");
        addBook("P6", "\xEF\xBF\xBD数据");
        addOtherItems(db(), 2000);
        const QString periodicals = tool(home, "insert into [期刊资料] ([期刊编号],[期刊名称]) values ('Q1','红楼梦'),"
                                               "('Q2',cast(x'E4616263' as text)),('Q3',cast(randomblob(2000) as text))");
        QVERIFY2(periodicals.isEmpty(), qPrintable(periodicals));
        const auto newBook = [](int serial) {
            addBook(QStringLiteral("N%1").arg(serial), QStringLiteral("新书红楼%1").arg(serial) + QChar(0) + "尾");
        };
        for (int i = 0; i < writer; ++i) {
            const QString failed = kWriters[i].write(home);
            QVERIFY2(failed.isEmpty(), qPrintable(QString(kWriters[i].name) + ": " + failed));
            restart(home, kWriters[i].name);
            newBook(i + 1);
        }
        const Writer& w = kWriters[writer];
        const QString failed = w.write(home);
        QVERIFY2(failed.isEmpty(), qPrintable(QString(w.name) + ": " + failed));
        figuresCountEveryBookOnce(QString(w.name) + ", at once", true);
        searchesEqualThePlainTest(QString(w.name) + ", at once");
        restart(home, w.name);
        searchesEqualThePlainTest(QString(w.name) + ", after a start");
        indexesAreSound(w.name);
        figuresCountEveryBookOnce(w.name);
        newBook(writer + 1);
        QCOMPARE(keysOf("书籍资料", bookliststore::quickSearch(db(), bookliststore::SearchBy::Number, QStringLiteral("N%1").arg(writer + 1), true)).size(), 1);
        searchesEqualThePlainTest(QString(w.name) + ", after a new book");
    }

    // A search text the database cannot take whole is searched as it reads it, and one too long
    // to search is refused with a plain message.
    void searchTexts() {
        QCOMPARE(query::searchText(withNul("红楼", "梦")), QString("红楼"));
        QCOMPARE(query::searchText(QString("a") + QChar(0xDC00) + QChar(0xD800)), QString("a\xEF\xBF\xBD\xEF\xBF\xBD"));
        QCOMPARE(query::searchText("\xF0\xA0\x80\x80"), QString("\xF0\xA0\x80\x80"));
        TestHome home;
        home.createDm();
        addBook("P1", "红楼梦");
        try {
            bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, QString(60000, QChar(u'红')), true);
            QFAIL("a search of 60,000 characters was taken");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("查找的内容太长，请少输入一些字。"));
        }
    }

    // An index that breaks (here a tool overwrites its structure) puts itself in doubt: searches
    // use the plain test at once, saves go on, and the next start builds it again.
    void brokenIndexIsRebuilt() {
        TestHome home;
        home.createDm();
        addOtherItems(db(), 2000);
        for (int i = 0; i < 20; ++i) addBook(QStringLiteral("B%1").arg(i), QStringLiteral("红楼梦%1").arg(i));
        QVERIFY(tool(home, "update [ft_书籍资料_data] set [block]=x'0102030405' where [id]=10").isEmpty());
        const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "楼梦", true);
        QCOMPARE(keysOf("书籍资料", found), keysOf("书籍资料", query::contains("[书籍名称]", "楼梦")));
        QVERIFY(textsearchstore::inDoubt(db(), *books().textSearchOf("书籍名称")));
        addBook("B99", "红楼梦续");
        QCOMPARE(keysOf("书籍资料", bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "梦续", true)).size(), 1);
        restart(home, "after the break");
        QVERIFY(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "楼梦", true).sql.contains("ft_书籍资料"));
        indexesAreSound("after the break");
    }

    // A connection whose temporary objects went (its temporary storage changed, or the hook
    // dropped) makes its hooks again as its next write begins: its rows are indexed in their
    // own commit, not left as another writer's.
    void lostHooksAreMadeAgain() {
        for (const char* loss : {"PRAGMA temp_store=MEMORY", "DROP TRIGGER temp.[ft_书籍资料_now]"}) {
            TestHome home;
            home.createDm();
            db().exec(loss);
            addBook("B1", "红楼梦");
            QVERIFY2(db().scalar("select count(*) from [ft_书籍资料_待索引]").toInt() == 0, loss);
            QVERIFY2(db().scalar("select count(*) from [ft_书籍资料_原文] where [书籍名称]='红楼梦'").toInt() == 1, loss);
            QVERIFY2(bookfiguresstore::read(db()).has_value(), loss);
        }
    }

    // Many rows another tool wrote are not taken on the window's thread: the search answers by
    // the plain test at once without writing the index, a save commits without them, and the
    // next start builds the index anew.
    void longQueueWaitsForTheStart() {
        TestHome home;
        home.createDm();
        addBook("B1", "红楼梦");
        QVERIFY(tool(home, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                          "insert into [书籍资料] ([书籍编号],[书籍名称]) select 'T'||i, '红楼外传'||i from n")
                               .arg(textsearchstore::kWindowRows + 1))
                    .isEmpty());
        const schema::TextSearch& titles = *books().textSearchOf("书籍名称");
        const auto queued = [&] { return db().scalar("select count(*) from [ft_书籍资料_待索引]").toInt(); };
        {
            const Statements writes(db());
            QCOMPARE(keysOf("书籍资料", bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "楼外", true)),
                     keysOf("书籍资料", query::contains("[书籍名称]", "楼外")));
            addBook("B2", "红楼梦外传");
            QCOMPARE(writes.indexWrites(), 0);
        }
        QVERIFY(textsearchstore::inDoubt(db(), titles));
        QCOMPARE(queued(), textsearchstore::kWindowRows + 2);
        searchesEqualThePlainTest("a long queue");
        restart(home, "a long queue");
        QCOMPARE(queued(), 0);
        // (A part one of the rows it took holds: most of the books hold 楼外, which the scan finds.)
        QVERIFY(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "外传501", true).sql.contains("ft_书籍资料"));
        indexesAreSound("a long queue");
    }

    // The start's check finds an index whose rows are not the table's, though every part of it
    // is as the program makes it and nothing waits in its queue; it counts no copy of the text.
    void startFindsIndexesThatLostRows() {
        const Damage damages[] = {
            {"books deleted unnoted", "drop trigger [ft_书籍资料_qd]; delete from [书籍资料] where [书籍编号] in ('B3','B4');"},
            {"a book added unnoted", "drop trigger [ft_书籍资料_qi]; insert into [书籍资料] ([书籍编号],[书籍名称]) values ('T1','红楼新');"},
            {"the index's last row deleted", "delete from [ft_书籍资料_原文] where [ID]=(select max([ID]) from [ft_书籍资料_原文]);"},
        };
        for (const auto& d : damages) {
            TestHome home;
            sixBooks(home);
            const QString trigger = db().scalar("select sql from sqlite_master where name='ft_书籍资料_qd'").toString();
            const QString added = db().scalar("select sql from sqlite_master where name='ft_书籍资料_qi'").toString();
            {
                // A sound file: nothing built again.
                const Statements start(db());
                schemastore::ensureSchema(db());
                QCOMPARE(start.indexWrites(), 0);
            }
            QVERIFY(tool(home, d.sql).isEmpty());
            // The trigger made again as it was: every part of the index is as the program makes it.
            if (QString(d.sql).contains("_qd")) QVERIFY(tool(home, trigger).isEmpty());
            if (QString(d.sql).contains("_qi")) QVERIFY(tool(home, added).isEmpty());
            {
                const Statements start(db());
                schemastore::ensureSchema(db());
                for (const QString& sql : start.seen)
                    QVERIFY2(!(sql.contains("count(*)") && sql.contains("_原文")), qPrintable(sql));
            }
            indexesAreSound(d.name);
            figuresCountEveryBookOnce(d.name);
            searchesEqualThePlainTest(d.name);
        }
    }

    // The start's check finds an index that answers wrong while its settings, seal and number of
    // rows agree (a tool emptied FTS5's table of terms, or took its pages): it builds it anew,
    // and the searches of a library whose index spans many pages find the plain test's books.
    void startFindsIndexesThatAnswerWrong() {
        const Damage damages[] = {
            {"its terms' table emptied", "delete from [ft_书籍资料_idx]"},
            {"its segments' pages gone", "delete from [ft_书籍资料_data] where [id]>=(1<<37)"},
        };
        for (const auto& d : damages) {
            TestHome home;
            home.createDm();
            QStringList titles;
            {
                Transaction tx(db());
                for (int i = 0; i < 3000; ++i) {
                    QString title;
                    for (int k = 0; k < 4; ++k) title += QChar(0x4E00 + (i * 7919 + k * 104729) % 3000);
                    titles << title;
                    db().exec("insert into [书籍资料] ([书籍编号],[书籍名称]) values (?,?)", {QStringLiteral("B%1").arg(i), title});
                }
                tx.commit();
            }
            QVERIFY(tool(home, d.sql).isEmpty());
            restart(home, d.name);
            for (int i = 0; i < titles.size(); i += 97) {
                const QString part = titles[i].mid(1, 2);
                QVERIFY2(keysOf("书籍资料", bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, part, true)) ==
                             keysOf("书籍资料", query::contains("[书籍名称]", part)),
                         qPrintable(QStringLiteral("%1: %2").arg(d.name, part)));
            }
            indexesAreSound(d.name);
        }
    }

    // The start's look at a sample of an index's rows finds every row of hostile texts (not
    // UTF-8, NUL, one character, FTS5's syntax, numbers, a blob): a sound index is kept.
    void startKeepsSoundIndexesOfHostileTexts() {
        TestHome home;
        home.createDm();
        const char* texts[] = {"cast(x'E4616263' as text)", "cast(x'C080C0AF41' as text)", "cast(x'F4908080F8888080806162' as text)",
                               "cast(x'EDA080EDBFBF' as text)", "cast(x'80818283' as text)", "cast(x'41004200' as text)",
                               "cast(x'0041' as text)", "x'00414243'", "1.5", "12345", "'红'", "'\"a\" OR b*'", "'AB'",
                               "cast(x'F8' || x'808080808080808080' || x'41' as text)", "'\xEF\xBF\xBD数据'", "'ÿÄ'"};
        QString sql;
        for (int i = 0; i < int(std::size(texts)); ++i)
            sql += QStringLiteral("insert into [书籍资料] ([ID],[书籍编号],[书籍名称],[拼音]) values (%1,%2||'%1',%2,%2);"
                                  "insert into [期刊资料] ([ID],[期刊编号],[期刊名称]) values (%1,'Q%1',%2);")
                       .arg(i + 1)
                       .arg(QString::fromUtf8(texts[i]));
        QVERIFY(tool(home, sql).isEmpty());
        restart(home, "hostile texts");
        for (const char* table : {"书籍资料", "期刊资料"})
            for (const schema::TextSearch& ts : schema::findTable(table)->textSearches)
                QVERIFY2(textsearchstore::findsItsRows(db(), ts), qPrintable(ts.name));
        const Statements start(db());
        schemastore::ensureSchema(db());
        QCOMPARE(start.indexWrites(), 0);
    }

    // A tool that writes the index's own copy of the text (which the index reads to take a row
    // out again) leaves it unable to follow its table: every such write is found, at once by
    // the searches and at the next start, which builds the index anew. The book whose copy was
    // written is retitled afterwards, and a search by a part of its old title must not find it;
    // at the next start the index is sound again.
    void toolWritesTheIndexsCopy_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("startFirst");
        const QString copy = Dialect::ident(kCopyTable), text = Dialect::ident(kCopyText);
        const struct {
            const char* name;
            QString sql;
        } damages[] = {
            {"a middle row deleted", QStringLiteral("delete from %1 where [id]=4").arg(copy)},
            {"a row's text changed", QStringLiteral("update %1 set %2='西游记' where [id]=4").arg(copy, text)},
            {"a row replaced", QStringLiteral("insert or replace into %1 ([id],%2) values (4,'西游记')").arg(copy, text)},
            {"a row's text changed by an UPSERT", QStringLiteral("insert into %1 ([id],%2) values (4,'西游记') on conflict([id]) do update set %2=excluded.%2").arg(copy, text)},
            {"a row added in a gap of the keys", QStringLiteral("insert into %1 ([id],%2) values (3,'红楼外传')").arg(copy, text)},
            {"its trigger dropped, then a middle row deleted", QStringLiteral("drop trigger if exists [ft_书籍资料_cd]; delete from %1 where [id]=4").arg(copy)},
            {"its seal dropped with every trigger, then a row's text changed",
             QStringLiteral("drop trigger if exists [ft_书籍资料_ci]; drop trigger if exists [ft_书籍资料_cd]; drop trigger if exists [ft_书籍资料_cu]; "
                            "drop table if exists %1; update %2 set %3='西游记' where [id]=4")
                 .arg(Dialect::ident(kSealTable), copy, text)},
        };
        // The book is retitled by the program at once, or after a new start.
        for (const auto& d : damages)
            for (bool startFirst : {false, true})
                QTest::newRow(qPrintable(QString(d.name) + (startFirst ? ", after a start" : ", at once"))) << d.sql << startFirst;
    }
    void toolWritesTheIndexsCopy() {
        QFETCH(QString, sql);
        QFETCH(bool, startFirst);
        const QString when = QTest::currentDataTag();
        TestHome home;
        sixBooks(home);
        addOtherItems(db(), 2000);  // where the parts are rare
        {
            Transaction tx(db());
            db().exec("delete from [书籍资料] where [书籍编号]='B2'");
            tx.commit();
        }
        const QString failed = tool(home, sql);
        QVERIFY2(failed.isEmpty(), qPrintable(when + ": " + failed));
        if (startFirst) restart(home, when);
        {
            Transaction tx(db());
            db().exec("update [书籍资料] set [书籍名称]='三国演义' where [书籍编号]='B3'");
            tx.commit();
        }
        searchesEqualThePlainTest(when);
        // A start builds the index anew: it answers again.
        const auto throughTheIndex = [] {
            return bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "楼梦", true).sql.contains("ft_书籍资料");
        };
        if (startFirst) QVERIFY2(throughTheIndex(), qPrintable(when));
        restart(home, when);
        QVERIFY2(throughTheIndex(), qPrintable(when));
        indexesAreSound(when);
        addBook("B9", "红楼梦外传");
        searchesEqualThePlainTest(when + ", then a new book");
    }

    // An index a tool broke so that SQLite can neither drop nor make it again (its FTS5
    // settings changed; its table's row taken out of the schema while its own tables stay) is
    // removed whole at the next start and built anew; the searches meanwhile equal the plain test.
    void unmendableIndexIsRemovedAndBuilt() {
        const Damage damages[] = {
            {"its settings changed", "update [ft_书籍资料_config] set [v]=99 where [k]='version'"},
            {"its row gone from the schema", "pragma writable_schema=on; delete from sqlite_master where name='ft_书籍资料'; "
                                             "pragma writable_schema=off"},
        };
        for (const auto& d : damages) {
            TestHome home;
            sixBooks(home);
            QVERIFY(tool(home, d.sql).isEmpty());
            restart(home, d.name);
            addBook("B9", "红楼梦外传");
            searchesEqualThePlainTest(d.name);
            restart(home, d.name);
            QVERIFY2(bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "梦外", true).sql.contains("ft_书籍资料"), d.name);
            indexesAreSound(d.name);
            searchesEqualThePlainTest(QString(d.name) + ", built anew");
        }
    }

    // A save adds its rows to the indexes as a segment of their own and merges nothing: FTS5's
    // merging, which would hold a save now and then for every level of segments, comes in short
    // steps between the window's events, until nothing is left to merge. A file whose setting a
    // tool changed (set to FTS5's own, its row gone) is put right at the next start.
    void savesMergeNothing() {
        const Damage damages[] = {
            {"a new file", ""},
            {"automerge set by a tool", "replace into [ft_书籍资料_config] (k, v) values ('automerge', 8)"},
            {"its row gone", "delete from [ft_书籍资料_config] where k='automerge'"},
        };
        for (const auto& d : damages) {
            TestHome home;
            sixBooks(home);
            if (*d.sql) {
                QVERIFY(tool(home, d.sql).isEmpty());
                restart(home, d.name);
            }
            for (const schema::TextSearch& ts : books().textSearches)
                QVERIFY2(db().scalar(QStringLiteral("select v is 0 from %1 where k='automerge'").arg(Dialect::ident(ts.name + "_config"))).toBool(),
                         qPrintable(QStringLiteral("%1: %2").arg(d.name, ts.name)));
            for (int i = 0; i < 70; ++i) {
                mergeStepsDone();
                QList<QSet<qint64>> before;
                for (const schema::TextSearch& ts : books().textSearches) before << segmentPages(ts);
                addBook(QStringLiteral("M%1").arg(i), QStringLiteral("合并%1红楼梦").arg(i * 7919), QStringLiteral("HB%1").arg(i));
                for (qsizetype k = 0; k < books().textSearches.size(); ++k) {
                    const QSet<qint64> after = segmentPages(books().textSearches[k]);
                    QSet<qint64> segments;
                    for (qint64 page : after - before[k]) segments << (page >> 37);
                    const QString what = QStringLiteral("%1, save %2: %3").arg(d.name).arg(i).arg(books().textSearches[k].name);
                    QVERIFY2(after.contains(before[k]), qPrintable(what + " merged segments"));
                    QVERIFY2(segments.size() == 1, qPrintable(what + QStringLiteral(" wrote %1 segments").arg(segments.size())));
                }
            }
            mergeStepsDone();
            for (const schema::TextSearch& ts : books().textSearches) QVERIFY2(merged(ts), qPrintable(QStringLiteral("%1: %2").arg(d.name, ts.name)));
            indexesAreSound(d.name);
            searchesEqualThePlainTest(d.name);
        }
    }

    // A search never waits for another program's write lock: the rows it could not index are
    // read from the table.
    void searchDoesNotWaitForALock() {
        TestHome home;
        home.createDm();
        addBook("B1", "红楼梦");
        QVERIFY(tool(home, "insert into [书籍资料] ([书籍编号],[书籍名称]) values ('T1','红楼外传')").isEmpty());
        sqlite3* other = nullptr;
        sqlite3_open(home.file("excel/excel.cab").toUtf8().constData(), &other);
        QCOMPARE(sqlite3_exec(other, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        QElapsedTimer clock;
        clock.start();
        const query::SqlCondition found = bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "红楼", true);
        QCOMPARE(keysOf("书籍资料", found).size(), 2);
        QVERIFY2(clock.elapsed() < Connection::kBusyTimeoutMs / 3, qPrintable(QString::number(clock.elapsed())));
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    // A rare part is found through the index in each searched column, whatever its length (one
    // character too); a part every book holds goes whichever way costs less on the file
    // (core_test_textsearch). Either way the books are those of the plain test.
    void commonPartsScan() {
        TestHome home;
        home.createDm();
        {
            Transaction tx(db());
            for (int i = 0; i < 2100; ++i) {
                const bool rare = i % 500 == 0;
                db().exec("insert into [书籍资料] ([书籍编号],[书籍名称],[拼音]) values (?,?,?)",
                          {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                           rare ? QStringLiteral("纶搔昆曲%1").arg(i) : QStringLiteral("纶搔%1").arg(i), rare ? "LSKQ" : "LS"});
            }
            tx.commit();
        }
        const struct {
            const char* column;
            const char* part;
            bool viaIndex;
        } cases[] = {
            {"书籍名称", "纶", false}, {"书籍名称", "纶搔", false}, {"书籍名称", "昆", true}, {"书籍名称", "昆曲", true},
            {"书籍名称", "搔昆曲", true}, {"拼音", "l", false},       {"拼音", "k", true},         {"拼音", "KQ", true},
            {"书籍编号", "0", false},   {"书籍编号", "1", false},   {"书籍编号", "2099", true},
        };
        for (const auto& k : cases) {
            const QString what = QStringLiteral("%1 %2").arg(k.column, k.part);
            if (k.viaIndex) QVERIFY2(!textsearchstore::contains(db(), books(), k.column, k.part).isEmpty(), qPrintable(what));
            QVERIFY2(keysOf("书籍资料", itemliststore::search(db(), itemliststore::books(), k.column, k.part, true)) ==
                         keysOf("书籍资料", query::contains(QStringLiteral("[%1]").arg(k.column), k.part)),
                     qPrintable(what));
        }
    }

    // 升级 on a file missing a part leaves the open lists' tables of keys in place.
    void upgradeKeepsTheListsKeys() {
        TestHome home;
        home.createDm();
        addBook("B1", "红楼梦");
        const query::SqlCondition kept =
            bookliststore::keepKeys(db(), bookliststore::quickSearch(db(), bookliststore::SearchBy::Title, "红楼", true));
        db().exec("drop table if exists [ztfl]");
        schemastore::ensureSchema(db(), {}, {});
        QVERIFY(db().tableExists("ztfl"));
        QCOMPARE(keysOf("书籍资料", kept).size(), 1);
    }
};

QTEST_MAIN(TestSearchIndex)
#include "test_searchindex.moc"
