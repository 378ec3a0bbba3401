/*
 * Sets up and runs a check that several processes drawing book numbers from one database file at
 * once never get the same number. The same program acts as both sides: run() starts copies of
 * `program` with the draw flag, and runChild() recognises those arguments in each copy and prints
 * one drawn number per line. Optionally a thread backs the file up repeatedly while the children
 * draw. run() then tallies the lines into a Result and checks the stored counter moved by exactly
 * the number of successful draws.
 */
#include "support/DrawHarness.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/Db.h"
#include "core/rules/Numbering.h"
#include "core/storage/BackupStore.h"
#include "core/storage/SchemaStore.h"

namespace drawharness {

namespace {

constexpr const char* kFlag = "--draw";

// Opens a connection of its own and reads the stored counter's value.
qint64 counterOf(const QString& file) {
    Connection c(QStringLiteral("draw-counter"));
    c.openSqlite(file);
    return c.scalar(QStringLiteral("select [编号值] from [系统信息]")).toLongLong();
}

// Every failure is counted, but only the first five texts are kept, so a child failing on each
// draw cannot flood the result.
void note(Result& r, const QString& text) {
    ++r.failures;
    if (r.failureTexts.size() < 5) r.failureTexts << text;
}

}  // namespace

// Returns false, leaving the caller to go on normally, unless the arguments are exactly the flag,
// a file and a count. Each draw prints either the number or '!' with the driver's text simplified
// onto one line; a failed draw does not stop the loop. The exit code is 1 only when opening the
// file fails.
bool runChild(int argc, char** argv, int& exitCode) {
    if (argc != 4 || qstrcmp(argv[1], kFlag) != 0) return false;
    const QString file = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    exitCode = 0;
    try {
        Connection c(QStringLiteral("draw"));
        c.openSqlite(file);
        const Numbering books(c, Numbering::Kind::Book);
        for (int i = 0; i < count; ++i) {
            try {
                std::printf("%s\n", books.take().toUtf8().constData());
            } catch (const DbError& e) {
                std::printf("!%s\n", e.driverText().simplified().toUtf8().constData());
            }
        }
    } catch (const DbError& e) {
        std::printf("!open: %s\n", e.driverText().simplified().toUtf8().constData());
        exitCode = 1;
    }
    std::fflush(stdout);
    return true;
}

void makeDatabase(const QString& file, int books) {
    Connection c(QStringLiteral("draw-make"));
    c.openSqlite(file);
    schemastore::ensureSchema(c);
    Transaction tx(c);
    const QString filler(200, QChar(0x4e66));  // a long text per book, so the file grows
    // Book 7 gets the number OLD00000007.
    for (int i = 1; i <= books; ++i)
        c.exec(QStringLiteral("insert into [书籍资料] ([书籍编号],[书籍名称],[内容简介]) values (?,?,?)"),
               {QStringLiteral("OLD%1").arg(i, 8, 10, QLatin1Char('0')), QStringLiteral("书名%1").arg(i), filler});
    tx.commit();
}

Result run(const QString& program, const QString& file, int processes, int count, const QString& backupFolder) {
    Result r;
    // Read before any child starts, so the final comparison measures only this run's draws.
    const qint64 before = counterOf(file);

    std::atomic<bool> drawing{true};
    std::atomic<bool> backerReady{false};  // the first backup is about to begin (or cannot)
    std::atomic<int> backups{0};
    QStringList backupErrors;
    std::thread backer;
    if (!backupFolder.isEmpty()) {
        backer = std::thread([&] {
            Connection c(QStringLiteral("draw-backup"));
            try {
                c.openSqlite(file);
            } catch (const DbError& e) {
                backupErrors << e.driverText();
                backerReady = true;
                return;
            }
            backerReady = true;
            // At least one backup, the first begun before the children draw their first number.
            for (int n = 0; n == 0 || drawing; ++n) {
                try {
                    // Alternates between copy0.db and copy1.db, so at most two copies pile up in
                    // the folder.
                    backupstore::copyTo(c, backupFolder + QStringLiteral("/copy%1.db").arg(n % 2), {});
                    ++backups;
                } catch (const DbError& e) {
                    backupErrors << e.driverText();
                }
            }
        });
    }

    // The children start once the first backup begins: starting them takes far longer than
    // the backup's first step, so they draw while a backup runs.
    while (!backupFolder.isEmpty() && !backerReady) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QElapsedTimer clock;
    clock.start();
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(program, {QString::fromLatin1(kFlag), file, QString::number(count)});
        children.push_back(std::move(p));
    }
    QHash<QString, int> seen;
    for (auto& p : children) {
        // A child that runs past ten minutes, crashes or exits non-zero is noted, yet its output
        // is still read.
        if (!p->waitForFinished(600000) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0)
            note(r, QStringLiteral("child ended badly: ") + QString::fromLocal8Bit(p->readAllStandardError()).simplified());
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty()) continue;
            if (line.startsWith(QLatin1Char('!'))) {
                note(r, line.mid(1));
                continue;
            }
            ++r.draws;
            // A number printed three times counts as two duplicates.
            if (++seen[line] > 1) ++r.duplicates;
        }
    }
    // Timed before the backup thread is stopped and joined, so this covers only the drawing.
    r.milliseconds = clock.elapsed();
    drawing = false;
    if (backer.joinable()) backer.join();
    r.backups = backups;
    r.backupFailures = int(backupErrors.size());
    for (const auto& e : backupErrors.mid(0, 5)) r.failureTexts << QStringLiteral("backup: ") + e;
    r.counterAgrees = counterOf(file) - before == r.draws;
    return r;
}

}  // namespace drawharness
