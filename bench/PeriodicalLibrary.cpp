/*
 * Builds the periodical library that the benchmarks open. openDataModule prepares the program
 * folder, lets a Tdm create the schema with its seed rows, and then fill writes issues, readers,
 * open loans and returns through a separate QSQLITE connection. A "complete" file marks a finished
 * build, and later runs then reuse the folder untouched. Gen's fixed seed makes every build write
 * the same rows.
 */
#include "PeriodicalLibrary.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <random>

#include "LibraryWords.h"
#include "core/rules/TextRoutines.h"
#include "shell/dmdal.h"

namespace periodicallibrary {

namespace {

const QStringList& kHeads = biglibrary::words::periodicalHeads();
const QStringList& kTails = biglibrary::words::periodicalTails();
const QStringList kPublishers = QStringLiteral(
    "人民出版社 科学出版社 中国青年出版社 知识出版社 读者出版集团 中国科学院 教育部主管 清华大学 北京大学 "
    "中国计算机学会 中国电子学会 经济日报社 光明日报社 新华通讯社 人民日报社 中华书局 商务印书馆 上海文艺出版社")
                                     .split(QLatin1Char(' '));
// 北京 is a quarter of the list, so a quarter of the titles are placed there; 月刊 is likewise three
// of the seven frequencies below.
const QStringList kPlaces = QStringLiteral("北京 北京 北京 上海 南京 杭州 兰州 长沙 武汉 广州 成都 西安").split(QLatin1Char(' '));
const QStringList kFrequencies = QStringLiteral("月刊 月刊 月刊 半月刊 周刊 双月刊 季刊").split(QLatin1Char(' '));
const QStringList kShelves = QStringLiteral("期刊阅览室 过刊库 一楼 二楼 三楼").split(QLatin1Char(' '));
// Each row is a class number and its name; one row is drawn per title and written to 中图分类 and
// 分类名称, and its number also ends the 统一刊号.
const char* const kClasses[][2] = {
    {"TP3", "计算技术"}, {"TP31", "程序设计"}, {"TP393", "计算机网络"}, {"G2", "信息与知识传播"}, {"G4", "教育"},
    {"G8", "体育"},     {"F8", "财政金融"},   {"F2", "经济管理"},     {"I2", "中国文学"},       {"J4", "摄影艺术"},
    {"K9", "地理"},     {"R1", "预防医学"},   {"S", "农业科学"},      {"O1", "数学"},           {"O4", "物理学"},
    {"D9", "法律"},     {"H1", "汉语"},       {"X", "环境科学"},      {"V", "航空航天"},        {"TU", "建筑科学"},
};

class Gen {
public:
    int num(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    const QString& pick(const QStringList& l) { return l[num(0, int(l.size()) - 1)]; }

private:
    // The seed is fixed and fill makes a new Gen for each build, so every build draws the same
    // sequence.
    std::mt19937 rng_{20261214};
};

// Any failed prepare or exec ends the process after printing the query's last error, so a partial
// library never gets its marker.
void check(bool ok, const QSqlQuery& q) {
    if (ok) return;
    std::fprintf(stderr, "bench data: %s\n", qPrintable(q.lastError().text()));
    std::abort();
}

// The inner block ends db and q before removeDatabase, because Qt expects no live handle on a
// connection it removes.
void fill(const QString& dbPath, const Size& size) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("benchgen"));
        db.setDatabaseName(dbPath);
        if (!db.open()) std::abort();
        QSqlQuery q(db);
        // No journal and no syncing for the bulk write, plus a cache of about 500 MB (a negative
        // cache_size is in KiB). WAL is switched on only after the commit.
        for (const char* p : {"pragma journal_mode=off", "pragma synchronous=off", "pragma cache_size=-500000"})
            q.exec(QString::fromLatin1(p));
        db.transaction();
        Gen g;
        check(q.prepare("insert into [期刊资料] ([期刊编号],[期刊名称],[拼音],[标准ISSN],[主编信息],[期刊价格],[中图分类],[分类名称],"
                        "[出版社名],[出版地点],[期刊刊次],[总刊次数],[期刊刊期],[所属语种],[期刊开本],[配送物品],[期刊页数],"
                        "[存放位置],[统一刊号],[订购号],[馆藏总量],[馆内剩余],[在馆状态],[借出次数],[入库时间],[备注信息],[图片]) "
                        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
              q);
        const QDate start(2010, 1, 1);
        int n = 0;
        // Titles are generated until n reaches size.issues, and the last title is cut short. At 30
        // to 200 issues per title (115 on average), the default 200,000 issues make about 1,740
        // titles.
        for (int title = 1; n < size.issues; ++title) {
            // One title in four gets a second head word before its tail.
            const QString name = g.pick(kHeads) + (g.num(0, 3) == 0 ? g.pick(kHeads) : QString()) + g.pick(kTails);
            const auto& cls = kClasses[g.num(0, int(std::size(kClasses)) - 1)];
            const QString issn = QStringLiteral("%1-%2").arg(g.num(1000, 2999)).arg(g.num(1000, 9999));
            const QString publisher = g.pick(kPublishers), place = g.pick(kPlaces), frequency = g.pick(kFrequencies);
            // 150 to 3000, in steps of 50.
            const int price = g.num(3, 60) * 50;
            const int issues = g.num(30, 200);
            const int firstYear = g.num(2010, 2020);
            for (int k = 0; k < issues && n < size.issues; ++k) {
                ++n;
                const int copies = g.num(1, 3);
                // One issue in ten has 1 to `copies` copies out. Its remaining stock is copies
                // minus out, and its state is 借出 when any copy is out.
                const int out = g.num(0, 9) == 0 ? g.num(1, copies) : 0;
                // 27 values in the column order of the insert, bound by position. For example, k =
                // 13 with firstYear 2015 gives 2016年第2期 and 总第113期.
                const QVariantList values = {
                    QStringLiteral("QK%1").arg(n, 7, 10, QLatin1Char('0')), name, PinyinInitials(name), issn,
                    g.pick(kHeads) + QStringLiteral("编辑部"), price, QString::fromUtf8(cls[0]), QString::fromUtf8(cls[1]), publisher,
                    place, QStringLiteral("%1年第%2期").arg(firstYear + k / 12).arg(k % 12 + 1), QStringLiteral("总第%1期").arg(100 + k),
                    frequency, QStringLiteral("中文"), QStringLiteral("16开"), g.num(0, 4) == 0 ? QStringLiteral("光盘") : QString(),
                    QString::number(g.num(48, 160)), g.pick(kShelves), QStringLiteral("CN11-%1/%2").arg(g.num(1000, 9999)).arg(cls[0]),
                    QStringLiteral("%1-%2").arg(g.num(1, 90)).arg(g.num(10, 999)), copies, copies - out,
                    out > 0 ? QStringLiteral("借出") : QStringLiteral("在馆"), g.num(0, 40),
                    start.addDays(g.num(0, 5400)).toString(QStringLiteral("yyyy-MM-dd")),
                    g.num(0, 6) == 0 ? QStringLiteral("合订本") : QString(), QString()};
                for (int c = 0; c < values.size(); ++c) q.bindValue(c, values[c]);
                check(q.exec(), q);
            }
        }
        // Only the number and name are bound; type, state and 无限制 are fixed in the SQL. Numbers
        // run R000001 to R(readers).
        check(q.prepare("insert into [读者资料] ([读者编号],[读者姓名],[读者类型],[读者状态],[无限制]) values (?,?,'普通读者','正常','是')"), q);
        for (int i = 1; i <= size.readers; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0')));
            q.bindValue(1, g.pick(kHeads) + g.pick(kTails));
            check(q.exec(), q);
        }
        check(q.prepare("insert into [期刊借阅清单] ([读者索引],[期刊索引],[借阅日期],[应还日期],[操作员],[允许续借],[已经续借]) "
                        "values (?,?,'2026-11-01','2026-12-01','admin',1,0)"),
              q);
        for (int i = 0; i < size.loans; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(g.num(1, size.readers), 6, 10, QLatin1Char('0')));
            // A random number in 1..issues, compared below with [期刊资料].[ID]. The same issue can be
            // drawn for several loans, so its count can exceed its copies.
            q.bindValue(1, g.num(1, size.issues));
            check(q.exec(), q);
        }
        check(q.prepare("insert into [期刊归还清单] ([读者索引],[期刊索引],[借阅日期],[归还日期],[借出天数],[操作员]) "
                        "values (?,?,'2025-03-01','2025-03-20',19,'admin')"),
              q);
        for (int i = 0; i < size.returns; ++i) {
            q.bindValue(0, QStringLiteral("R%1").arg(g.num(1, size.readers), 6, 10, QLatin1Char('0')));
            q.bindValue(1, g.num(1, size.issues));
            check(q.exec(), q);
        }
        if (size.stockFollowsLoans) {
            // Each issue's copies on the shelf are those its open loans leave (none below 0).
            check(q.exec(QStringLiteral("create index if not exists [bench_loans_issue] on [期刊借阅清单] ([期刊索引])")), q);
            // max(0, …) clamps issues whose loans outnumber their copies.
            check(q.exec(QStringLiteral("update [期刊资料] set [馆内剩余]=max(0,[馆藏总量]-(select count(*) from [期刊借阅清单] l "
                                        "where l.[期刊索引]=[期刊资料].[ID]))")),
                  q);
            check(q.exec(QStringLiteral("update [期刊资料] set [在馆状态]=case when [馆内剩余]>0 then '在馆' else '借出' end")), q);
            check(q.exec(QStringLiteral("drop index [bench_loans_issue]")), q);
        }
        // The numbering setting has its next value follow the last generated issue. This exec and
        // the next are not checked.
        q.exec(QStringLiteral("update [系统信息] set [期刊前置字符]='QK',[期刊编号宽度]=9,[期刊编号值]=%1").arg(size.issues + 1));
        q.exec(QStringLiteral("update [参数设置] set [分页记录]=%1,[一对一]=0").arg(size.pageSize));
        db.commit();
        q.exec(QStringLiteral("pragma journal_mode=wal"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("benchgen"));
}

}  // namespace

// The marker is written only after fill returns, so an interrupted build leaves no marker and the
// next run deletes the folder and builds again. A folder that has its marker is used as it stands.
void openDataModule(const QString& folder, const Size& size) {
    const QString dir = folder;
    // Set before either Tdm below is constructed.
    qputenv("LIBRARY_HOME", dir.toUtf8());
    if (!QFile::exists(dir + QStringLiteral("/complete"))) {
        QDir(dir).removeRecursively();
        for (const char* f : {"set_ini", "excel", "database", "report", "photo", "bookpic", "skin", "backup"})
            QDir(dir).mkpath(QString::fromLatin1(f));
        std::fprintf(stderr, "bench data: making %s (kept for later runs)\n", qPrintable(dir));
        {
            Tdm d;  // the schema of the program, with its seed rows
        }
        fill(dir + QStringLiteral("/excel/excel.cab"), size);
        QFile f(dir + QStringLiteral("/complete"));
        // An empty file; only its existence is tested.
        f.open(QIODevice::WriteOnly);
    }
    dm = new Tdm();
}

}  // namespace periodicallibrary
