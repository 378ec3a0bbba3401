#include "BigLibrary.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "core/App.h"
#include "core/Db.h"
#include "core/Settings.h"
#include "PreviousSchema.h"
#include "core/storage/SchemaStore.h"
#include "shell/dmdal.h"

namespace biglibrary {

namespace {

void copyTree(const QString& from, const QString& to) {
    if (from.isEmpty()) return;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(from).relativeFilePath(f);
        if (rel.startsWith(QStringLiteral("excel/")) || rel.startsWith(QStringLiteral("set_ini/")) ||
            rel.startsWith(QStringLiteral("database/")) || !rel.contains(QLatin1Char('/')))
            continue;  // the program's own files and the executable stay out
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + rel).absolutePath());
        QFile::copy(f, to + QLatin1Char('/') + rel);
    }
}

Size sizeOf(int books) {
    Size s;
    s.books = books;
    s.readers = std::max(100, books / 10);
    s.loans = books / 2;
    s.returns = books * 2;
    s.periodicals = books / 10;
    s.tag = books % 1000000 == 0 ? QStringLiteral("%1m").arg(books / 1000000)
            : books % 1000 == 0  ? QStringLiteral("%1k").arg(books / 1000)
                                 : QString::number(books);
    return s;
}

}  // namespace

const Size& size() {
    static const Size s = [] {
        const QString set = qEnvironmentVariable("LIBRARY_BENCH_BOOKS");
        bool ok = set.isEmpty();
        const int books = ok ? 1000000 : set.toInt(&ok);
        if (!ok || books < 1000) {
            std::fprintf(stderr, "bench data: LIBRARY_BENCH_BOOKS=%s is no number of books from 1000 up\n", qPrintable(set));
            std::exit(1);
        }
        return sizeOf(books);
    }();
    return s;
}

// The library's folder (that of its common-parts copy with `copy`).
QString folderName(bool copy = commonParts()) {
    const QString set = qEnvironmentVariable("LIBRARY_BENCH_FOLDER");
    const QString library = set.isEmpty() ? QStringLiteral("/tmp/library-bench-v%1-%2").arg(kDataVersion).arg(size().tag) : set;
    return copy ? library + QStringLiteral("-common-parts") : library;
}

void copyFile(const QString& from, const QString& to) {
    // A log left beside the file by a run that ended with its connection open holds pages the
    // file alone lacks (a copy may have brought some of them in already): copied into the file
    // first, or the file alone would be a damaged one.
    if (QFile::exists(from + QStringLiteral("-wal"))) {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(from.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(h, 60000);
            sqlite3_exec(h, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        }
        sqlite3_close(h);
    }
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "bench data: cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        std::exit(1);
    }
    // On the disk before the caller goes on: the copy's gigabytes would otherwise be written
    // back while the next timed step runs.
    QFile copy(to);
    if (copy.open(QIODevice::ReadWrite)) ::fsync(copy.handle());
}

bool commonParts() { return qEnvironmentVariable("LIBRARY_BENCH_PARTS") == QLatin1String("common"); }

QString databaseFile() { return folderName() + QStringLiteral("/excel/excel.cab"); }

void makeBooksFile(const QString& path, int books, bool doubled) {
    const QString done = path + QStringLiteral(".complete");
    if (QFile::exists(done) && QFile::exists(path)) return;
    programFolder();
    for (const QString& part : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) QFile::remove(part);
    std::fprintf(stderr, "bench data: making %s from the library's first %d books%s\n", qPrintable(path), books, doubled ? ", rows doubled" : "");
    {
        Connection c(QStringLiteral("books-file"));
        c.openSqlite(path);
        schemastore::ensureSchema(c);
    }
    // By a plain handle: the file's own triggers only note the rows, and the start that follows
    // builds the indexes anew (quicker than taking a million noted rows one by one).
    const QString pair = doubled ? QStringLiteral("a.%1||b.%1") : QStringLiteral("a.%1");
    const QString sql =
        QStringLiteral("attach 'file:%1?immutable=1' as library; begin; "
                       "insert into main.[书籍资料] ([ID],[书籍编号],[书籍名称],[拼音],[中图分类],[分类名称],[作者信息],[出版社名],"
                       "[书籍价格],[藏书总量],[馆内剩余],[在馆状态],[借出次数],[内容简介]) "
                       "select a.[ID],a.[书籍编号],%2,%3,a.[中图分类],a.[分类名称],a.[作者信息],a.[出版社名],a.[书籍价格],a.[藏书总量],"
                       "a.[馆内剩余],a.[在馆状态],a.[借出次数],%4 from library.[书籍资料] a left join library.[书籍资料] b on b.[ID]=a.[ID]+%5 "
                       "where a.[ID]<=%5; commit;")
            .arg(databaseFile(), pair.arg(QStringLiteral("[书籍名称]")), pair.arg(QStringLiteral("[拼音]")), pair.arg(QStringLiteral("[内容简介]")))
            .arg(books);
    sqlite3* h = nullptr;
    char* error = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &h) != SQLITE_OK ||
        sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "bench data: %s\n", error ? error : sqlite3_errmsg(h));
        std::exit(1);
    }
    sqlite3_close(h);
    {
        Connection c(QStringLiteral("books-file"));
        c.openSqlite(path);
        schemastore::ensureSchema(c);
    }
    QFile(done).open(QIODevice::WriteOnly);
}

void describe() {
    std::printf("library: %d books, %d readers, %d open loans, %d returns, %d periodical issues (%s)\n", size().books, size().readers,
                size().loans, size().returns, size().periodicals, qPrintable(databaseFile()));
}
QString previousFile() { return folderName() + QStringLiteral("/previous/excel.cab"); }

namespace {

// The common-parts copy of the library in `library` (a finished program folder) made at `dir`
// unless it is there complete: the file copied whole, then by a plain handle (the file's own
// triggers note the rows, and the program's first start brings the indexes up to them or
// builds them anew) a fifth of the titles, spread over the keys, given a phrase holding 懂
// before or after the title, and the pinyin of as many other books as make a quarter of all
// hold A given an A at a place of its own.
void makeCommonParts(const QString& library, const QString& dir, const QString& stageDir) {
    const QString done = dir + QStringLiteral("/complete");
    if (QFile::exists(done)) return;
    QDir(dir).removeRecursively();
    for (const char* f : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup"}) QDir(dir).mkpath(QString::fromLatin1(f));
    copyTree(stageDir, dir);
    std::fprintf(stderr, "bench data: making %s, the library with common parts (takes a minute or two, kept for later runs)\n", qPrintable(dir));
    const auto run = [](const QString& file, const QString& sql) {
        sqlite3* h = nullptr;
        char* error = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &h) != SQLITE_OK || sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "bench data: %s\n", error ? error : sqlite3_errmsg(h));
            std::exit(1);
        }
        sqlite3_close(h);
    };
    const QString from = library + QStringLiteral("/excel/excel.cab"), to = dir + QStringLiteral("/excel/excel.cab");
    run(from, QStringLiteral("pragma wal_checkpoint(truncate)"));  // the whole library in the one file copied
    copyFile(from, to);
    run(to, QStringLiteral(
                "begin; "
                "update [书籍资料] set [书籍名称]=case when [ID]%2=0 then p||[书籍名称] else [书籍名称]||p end from "
                "(select column1 as k, column2 as p from (values (0,'通俗易懂的'),(1,'一看就懂：'),(2,'（读懂系列）'),(3,'看得懂的'),(4,'弄懂'),(5,'（懂行人说）'))) "
                "where k=[ID]%6 and ([ID]*2654435761)%1000<200; "
                "create temp table a as select (select count(*) from [书籍资料]) as n, "
                "(select count(*) from [书籍资料] where instr(upper([拼音]),'A')>0) as held; "
                "update [书籍资料] set [拼音]=substr([拼音],1,[ID]%(length([拼音])+1))||'A'||substr([拼音],[ID]%(length([拼音])+1)+1) "
                "where instr(upper([拼音]),'A')=0 and ([ID]*40503)%100000 < (select (n/4.0-held)*100000/(n-held) from a); "
                "commit;"));
    QFile f(done);
    f.open(QIODevice::WriteOnly);
}

// The library's program folder at `dir`, made when missing.
void makeLibrary(const QString& dir, const QString& stageDir) {
    const QString db = dir + QStringLiteral("/excel/excel.cab");
    const QString done = dir + QStringLiteral("/complete");
    if (!QFile::exists(done)) {
        // A folder named by LIBRARY_BENCH_FOLDER is made only where nothing is yet: whatever
        // else it holds is not the benchmark's to remove.
        const bool named = !qEnvironmentVariableIsEmpty("LIBRARY_BENCH_FOLDER");
        if (named && !QDir(dir).isEmpty()) {
            std::fprintf(stderr, "bench data: %s holds no finished library\n", qPrintable(dir));
            std::exit(1);
        }
        if (!named) QDir(dir).removeRecursively();
        for (const char* f : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup", "previous"})
            QDir(dir).mkpath(QString::fromLatin1(f));
        copyTree(stageDir, dir);
        std::fprintf(stderr, "bench data: making %s, %d books (takes minutes, kept for later runs)\n", qPrintable(dir), size().books);
        qputenv("LIBRARY_HOME", dir.toUtf8());
        {
            Tdm d;  // the schema of the program, with its seed rows
        }
        QElapsedTimer t;
        t.start();
        previousschema::downgrade(db);  // empty still: the schema as the previous version made it
        fillLibrary(db);
        previousschema::fillTitleIndex(db);
        std::fprintf(stderr, "bench data: made in %.0f s; keeping the previous version's file\n", t.elapsed() / 1000.0);
        copyFile(db, previousFile());
        QFile f(done);
        f.open(QIODevice::WriteOnly);
    } else if (!stageDir.isEmpty() && !QDir(dir + QStringLiteral("/skin")).entryList(QDir::Files).size()) {
        copyTree(stageDir, dir);
    }
}

}  // namespace

QString programFolder(const QString& stageDir) {
    makeLibrary(folderName(false), stageDir);
    if (commonParts()) makeCommonParts(folderName(false), folderName(), stageDir);
    return folderName();
}

void openDataModule(const QString& stageDir) {
    const QString dir = programFolder(stageDir);
    qputenv("LIBRARY_HOME", dir.toUtf8());
    int before = 0;
    {
        Connection c(QStringLiteral("bench-version"));
        c.openSqlite(databaseFile());
        before = schemastore::fileVersion(c);
    }
    QElapsedTimer t;
    t.start();
    dm = new Tdm();
    // The program upgrades an older file (or mends one that lost a part) as it opens it: say how long.
    std::fprintf(stderr, "bench data: opened (file of version %d, program's %d) in %.0f ms\n", before, schema::currentVersion(),
                 t.nsecsElapsed() / 1e6);
}

const Connection& connection(const QString& stageDir) {
    if (!dm) {
        openDataModule(stageDir);
        app::settings().readLoginValues(&dm->ADOConnection1);
    }
    return dm->ADOConnection1;
}

QStringList bookListColumns() {
    return QStringLiteral(
               "选中 在馆状态 书籍编号 书籍名称 当前本数 标准ISBN 作者信息 中图分类 分类名称 种次号 索书号 书籍价格 藏书总量 "
               "馆内剩余 出版社名 出版地点 出版日期 书籍页码 密级 馆藏地 存放位置 书籍开本 所属语种 配送物品 书籍版次 所属丛书 "
               "印刷版面 借出次数 入库时间 备注信息")
        .split(QLatin1Char(' '));
}

namespace {
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const auto& l : lines)
        if (l.startsWith(key)) return l.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return 0;
}
}  // namespace

long residentKb() { return statusKb("VmRSS:"); }
long peakKb() { return statusKb("VmHWM:"); }
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

}  // namespace biglibrary
