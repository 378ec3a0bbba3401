// Eight counters (processes) lending the same 100 last items (books or periodical issues) from
// one database file, 10,000 tries in all: half lend at each scan, half list two items and then
// commit, so refusals come both from the scan and from the write. Afterwards the file must show
// no copy lent twice, no 馆内剩余 below zero, a loan row for every loan a counter reported, and
// every refusal must have been one of the counter's own messages (never "database is locked").
//
//   bench_counter_race [processes] [tries in all] [books|periodicals]
//                                                   (defaults 8, 10000 and both kinds)
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "circulation/rules/Lending.h"
#include "core/Db.h"
#include "core/storage/SchemaStore.h"

namespace {

constexpr int kBooks = 100;
constexpr int kCopies = 3;  // with counted copies each item row holds three

// The kinds raced, with the column of an item's copies in all.
struct Kind {
    const char* name;
    const counter::ItemKind& items;
    QString totalColumn;
};
// Any name other than "periodicals", including a misspelt one, yields books. The two descriptions
// are function statics, so the returned reference stays valid for the whole run.
const Kind& kindNamed(const QString& name) {
    static const Kind books{"books", counter::books(), QStringLiteral("藏书总量")};
    static const Kind periodicals{"periodicals", counter::periodicals(), QStringLiteral("馆藏总量")};
    return name == QLatin1String("periodicals") ? periodicals : books;
}

// Numbers are padded to three digits, e.g. 7 → "B007". Children print these same strings after "L
// ", so lentPerBook keys match item numbers.
QString bookNumber(int i) { return QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')); }
// For example, worker 3 and index 12 give "W3R12". Each process has readers of its own, so the
// processes contend only for items, never for readers.
QString readerNumber(int worker, int i) { return QStringLiteral("W%1R%2").arg(worker).arg(i); }

// The file is filled in one transaction. Each item starts with copies in all equal to copies
// remaining: 1 when oneToOne is 1, otherwise kCopies. No loan rows are inserted here.
void makeDatabase(const QString& file, const Kind& kind, int oneToOne, int processes) {
    Connection c(QStringLiteral("race-make"));
    c.openSqlite(file);
    schemastore::ensureSchema(c);
    Transaction tx(c);
    c.exec(QStringLiteral("insert into [读者类型] ([类型名称],[无限制]) values ('教师','是')"));
    for (int i = 1; i <= kBooks; ++i)
        c.exec(QStringLiteral("insert into [%1] ([%2],[%3],[在馆状态],[%4],[%5]) values (?,?,'在馆',?,?)")
                   .arg(kind.items.itemTable, kind.items.numberColumn, kind.items.titleColumn, kind.totalColumn, kind.items.remainingColumn),
               {bookNumber(i), QStringLiteral("书%1").arg(i), oneToOne == 1 ? 1 : kCopies, oneToOne == 1 ? 1 : kCopies});
    // Fifty readers per process, matching the rng() % 50 choice in runChild.
    for (int w = 0; w < processes; ++w)
        for (int i = 0; i < 50; ++i)
            c.exec(QStringLiteral("insert into [读者资料] ([读者编号],[读者姓名],[读者类型]) values (?,'读者','教师')"),
                   {readerNumber(w, i)});
    tx.commit();
}

// One counter: prints "L <book>" per loan, "R <message>" per refusal, "! <error>" per failure.
int runChild(const QString& file, const Kind& kind, int worker, int tries, int oneToOne) {
    // Each child is a separate process with its own connection to the same file, so every write
    // contends with the other processes.
    Connection c(QStringLiteral("race"));
    c.openSqlite(file);
    const counter::ItemKind& items = kind.items;
    counter::LendingDesk desk(c, items);
    // Even workers lend at each scan; odd workers list items and commit them in pairs. With 8
    // processes that is four of each.
    const bool oneKey = worker % 2 == 0;
    desk.oneKey = [oneKey] { return oneKey; };
    desk.oneToOne = [oneToOne] { return oneToOne; };
    desk.operatorName = [worker] { return QStringLiteral("counter%1").arg(worker); };
    // Seeding with 1000 + worker makes each child's choices repeatable and different from every
    // other child's.
    std::mt19937 rng(1000 + worker);
    // "R": refused at the scan; "W": accepted at the scan, refused by the write.
    auto refuse = [](const QString& text) { std::printf("R %s\n", text.toUtf8().constData()); };
    auto refuseWrite = [](const QString& text) { std::printf("W %s\n", text.toUtf8().constData()); };
    for (int t = 0; t < tries; ++t) {
        try {
            // A reader is looked up on the first try, whenever none is held, and on every fourth
            // try (t = 0, 4, 8…). The desk is cleared first.
            if (!desk.hasReader() || t % 4 == 0) {
                desk.clear();
                desk.lookUp(readerNumber(worker, int(rng() % 50)));
            }
            const QString number = bookNumber(int(rng() % kBooks) + 1);
            const counter::ScanOutcome o = desk.scan(desk.reader().number, number, counter::ScanBy::Number, {});
            switch (o.status) {
            case counter::ScanStatus::Lent: std::printf("L %s\n", number.toUtf8().constData()); break;
            // A listed item prints nothing here; its loan is reported only when the commit below
            // succeeds.
            case counter::ScanStatus::Listed: break;
            case counter::ScanStatus::NotAvailable: refuse(counter::message(items, o.availability)); break;
            case counter::ScanStatus::NotWritten: refuseWrite(counter::message(items, o.write.refusal)); break;
            case counter::ScanStatus::AlreadyListed: refuse(items.alreadyListed); break;
            // Any other status becomes a "!" line, which race counts as a failure, so check then
            // reports FAILED.
            default: std::printf("! scan status %d\n", int(o.status)); break;
            }
            // The item numbers are gathered before commit(), so each item of a lent pair gets its
            // own "L" line.
            if (!oneKey && desk.listed().size() >= 2) {
                QStringList numbers;
                for (const auto& l : desk.listed()) numbers << l.item.number;
                const counter::LendResult r = desk.commit();
                if (r.lent)
                    for (const QString& n : numbers) std::printf("L %s\n", n.toUtf8().constData());
                else {
                    refuseWrite(counter::message(items, r.refusal));
                    // After a refused commit the list is emptied, so the refused pair is not
                    // committed again on a later try.
                    desk.clearList();
                }
            }
        } catch (const DbError& e) {
            // The message is simplified to one line because the parent splits the output on
            // newlines; a lock error lands here and fails the check.
            std::printf("! %s\n", e.message().simplified().toUtf8().constData());
        }
    }
    // The buffered output is flushed before exit so the parent reads every line.
    std::fflush(stdout);
    return 0;
}

struct Figures {
    int lent = 0, refused = 0, refusedAtWrite = 0, failures = 0;
    // Refusals are keyed by the message text that follows the "R " or "W " prefix.
    QHash<QString, int> refusals;  // message → count
    QHash<QString, int> lentPerBook;
    QStringList failureTexts;
    qint64 ms = 0;
};

// All children are started before any is waited on, so they run concurrently. Each child gets
// tries / processes tries: 10000 / 8 = 1250, while 10000 / 3 gives 3333 each and drops the
// remainder.
Figures race(const QString& program, const QString& file, const Kind& kind, int processes, int tries, int oneToOne) {
    Figures f;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int w = 0; w < processes; ++w) {
        auto p = std::make_unique<QProcess>();
        p->start(program, {QStringLiteral("--lend"), file, QString::fromLatin1(kind.name), QString::number(w),
                           QString::number(tries / processes), QString::number(oneToOne)});
        children.push_back(std::move(p));
    }
    for (auto& p : children) {
        // A child that takes over 600,000 ms (ten minutes) or exits non-zero counts as a failure,
        // noted with its stderr.
        if (!p->waitForFinished(600000) || p->exitCode() != 0) {
            ++f.failures;
            f.failureTexts << QStringLiteral("child: ") + QString::fromLocal8Bit(p->readAllStandardError()).simplified();
        }
        // Output is read only after the child has finished, one line per print of runChild.
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.startsWith(QLatin1String("L "))) {
                ++f.lent;
                ++f.lentPerBook[line.mid(2)];
            } else if (line.startsWith(QLatin1String("R ")) || line.startsWith(QLatin1String("W "))) {
                ++f.refused;
                if (line.startsWith(QLatin1Char('W'))) ++f.refusedAtWrite;
                ++f.refusals[line.mid(2)];
            } else if (line.startsWith(QLatin1Char('!'))) {
                ++f.failures;
                // At most five "!" lines are kept as texts, but every one is counted.
                if (f.failureTexts.size() < 5) f.failureTexts << line;
            }
        }
    }
    // The time covers the starts and all the waits.
    f.ms = clock.elapsed();
    return f;
}

bool check(const QString& file, const Kind& kind, const Figures& f, int oneToOne, int processes, int tries) {
    Connection c(QStringLiteral("race-check"));
    c.openSqlite(file);
    const counter::ItemKind& k = kind.items;
    // Copies per item, as makeDatabase stored them.
    const int copies = oneToOne == 1 ? 1 : kCopies;
    bool ok = f.failures == 0;
    // Table and column names from the kind's fixed description.
    auto sql = [&k](const char* text) {
        return QString::fromUtf8(text)
            .replace(QStringLiteral("{items}"), k.itemTable)
            .replace(QStringLiteral("{loans}"), k.loanTable)
            .replace(QStringLiteral("{index}"), k.itemIndex)
            .replace(QStringLiteral("{remaining}"), k.remainingColumn);
    };
    // This count is compared with f.lent, so every reported loan must have exactly one loan row
    // and no row may lack a report.
    const int rows = c.scalar(sql("select count(*) from [{loans}]")).toInt();
    // Counts items whose loan rows exceed their copies, e.g. four rows for an item of 3 counted
    // copies.
    const int overLent = c.scalar(sql("select count(*) from (select [{index}] from [{loans}] group by [{index}] having count(*)>?)"), {copies})
                             .toInt();
    const int negative = c.scalar(sql("select count(*) from [{items}] where [{remaining}]<0")).toInt();
    // With one row per copy, a '借出' status must coincide with the item having a loan row. With
    // counted copies, remaining plus loan rows must equal 3, e.g. 1 left with 2 loans.
    const int mismatched =
        oneToOne == 1
            ? c.scalar(sql("select count(*) from [{items}] b where ([在馆状态]='借出') <> exists "
                           "(select 1 from [{loans}] l where l.[{index}]=b.[ID])"))
                  .toInt()
            : c.scalar(sql("select count(*) from [{items}] b where [{remaining}] + (select count(*) from [{loans}] l "
                           "where l.[{index}]=b.[ID]) <> ?"),
                       {kCopies})
                  .toInt();
    // Checks the children's own reports, so an item reported lent more times than it has copies
    // fails even if the rows look right.
    int overReported = 0;
    for (auto it = f.lentPerBook.cbegin(); it != f.lentPerBook.cend(); ++it)
        if (it.value() > copies) ++overReported;
    // Only the kind's three refusal messages are expected; any other text, such as a lock error,
    // counts as strange.
    const QStringList allowed = {k.notOnShelf, k.noCopyLeft, k.alreadyListed};
    int strange = 0;
    for (auto it = f.refusals.cbegin(); it != f.refusals.cend(); ++it)
        if (!allowed.contains(it.key())) strange += it.value();
    ok = ok && rows == f.lent && overLent == 0 && negative == 0 && mismatched == 0 && overReported == 0 && strange == 0;
    std::printf("%s, %s: %d scans by %d processes in %lld ms; lent %d (loan rows %d), refused %d (%d of them by the write), failures %d\n",
                kind.name, oneToOne == 1 ? "one row per copy" : "counted copies (3 per item)", tries, processes,
                static_cast<long long>(f.ms), f.lent, rows, f.refused, f.refusedAtWrite, f.failures);
    for (auto it = f.refusals.cbegin(); it != f.refusals.cend(); ++it)
        std::printf("  refused \"%s\": %d\n", it.key().toUtf8().constData(), it.value());
    std::printf("  copies lent beyond stock: %d, 馆内剩余 below 0: %d, stock out of step with loans: %d, other messages: %d\n",
                overLent + overReported, negative, mismatched, strange);
    for (const QString& t : f.failureTexts) std::printf("  failure: %s\n", t.toUtf8().constData());
    std::printf("  %s\n", ok ? "OK" : "FAILED");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child mode: race passes "--lend" plus five values, giving seven arguments with the program
    // path.
    if (args.size() == 7 && args[1] == QLatin1String("--lend"))
        return runChild(args[2], kindNamed(args[3]), args[4].toInt(), args[5].toInt(), args[6].toInt());
    const int processes = args.size() > 1 ? args[1].toInt() : 8;
    const int tries = args.size() > 2 ? args[2].toInt() : 10000;
    const QStringList kinds = args.size() > 3 ? QStringList{args[3]} : QStringList{QStringLiteral("books"), QStringLiteral("periodicals")};
    bool ok = true;
    for (const QString& name : kinds) {
        const Kind& kind = kindNamed(name);
        // Each kind is raced twice, one row per copy and then counted copies, each on a fresh file
        // in its own temporary directory.
        for (int oneToOne : {1, 0}) {
            QTemporaryDir dir;
            const QString file = dir.filePath(QStringLiteral("excel.cab"));
            makeDatabase(file, kind, oneToOne, processes);
            // check is evaluated before "&& ok", so every case runs and prints even after an
            // earlier failure.
            ok = check(file, kind, race(app.applicationFilePath(), file, kind, processes, tries, oneToOne), oneToOne, processes, tries) && ok;
        }
    }
    // The exit code is 1 if any case failed.
    return ok ? 0 : 1;
}
