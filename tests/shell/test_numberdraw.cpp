// Workstations sharing one database file draw book numbers at the same time, also while the
// file is being backed up: no draw fails with a lock error and no number is handed out twice.
// (The full run, 8 processes of 1,000 draws each, is bench_numberdraw.)
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/DrawHarness.h"

namespace {

// The file's folder: in memory (/dev/shm) where the machine has one. Each draw commits, and a
// commit waits for the disk, which a busy machine makes slow; the locking between the processes,
// which the test is about, is the same in memory. (The benchmark draws on the disk.)
std::unique_ptr<QTemporaryDir> folder() {
    auto memory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/numberdraw-XXXXXX"));
    if (memory->isValid()) return memory;
    return std::make_unique<QTemporaryDir>();
}

}  // namespace

class TestNumberDraw : public QObject {
    Q_OBJECT
private slots:
    void processesDrawTogether_data() {
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("draws");
        QTest::addColumn<int>("books");  // the file's size, for the backup
        QTest::addColumn<bool>("backup");
        QTest::newRow("8 processes") << 8 << 60 << 0 << false;
        // The backups follow each other for as long as the children draw; the first begins
        // before they start.
        QTest::newRow("during backups") << 4 << 60 << 2000 << true;
    }
    void processesDrawTogether() {
        QFETCH(int, processes);
        QFETCH(int, draws);
        QFETCH(int, books);
        QFETCH(bool, backup);
        const std::unique_ptr<QTemporaryDir> dir = folder();
        const QString file = dir->filePath("excel.cab");
        drawharness::makeDatabase(file, books);
        const auto r = drawharness::run(QCoreApplication::applicationFilePath(), file, processes, draws,
                                        backup ? dir->filePath("backup") : QString());
        QVERIFY2(r.failureTexts.isEmpty(), qPrintable(r.failureTexts.join("\n")));
        QCOMPARE(r.failures, 0);
        QCOMPARE(r.backupFailures, 0);
        QCOMPARE(r.draws, processes * draws);
        QCOMPARE(r.duplicates, 0);
        QVERIFY(r.counterAgrees);
        if (backup) QVERIFY(r.backups >= 1);
        qInfo("%d draws in %lld ms, %d backups meanwhile", r.draws, r.milliseconds, r.backups);
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int code = 0;
    if (drawharness::runChild(argc, argv, code)) return code;
    TestNumberDraw t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_numberdraw.moc"
