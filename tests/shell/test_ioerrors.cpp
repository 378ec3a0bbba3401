/*
 * Checks how I/O failures are turned into messages for the user. ioerrors::fileText, cameraText
 * and networkText each take a Qt error code or a short "what failed" text, plus Qt's detail text,
 * and return a Chinese cause with the detail in full-width parentheses. Most slots are
 * table-driven: each _data function feeds rows to a slot that compares one call's result.
 * realFailures then causes real failures, including one with Qt's own strings translated, to show
 * the texts Qt actually produces are the ones the mapping recognises.
 */
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTest>

#include "shell/IoErrors.h"
#include "support/FilePermissions.h"

class TestIoErrors : public QObject {
    Q_OBJECT
private slots:
    // The cause in Chinese, Qt's own text after it; a code Qt leaves vague is told by that text.
    void files_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << int(QFileDevice::OpenError) << "No such file or directory" << "文件或文件夹不存在（No such file or directory）";
        QTest::newRow("refused") << int(QFileDevice::OpenError) << "Permission denied" << "没有访问权限（Permission denied）";
        // PermissionsError takes the same cause as an OpenError whose detail says "Permission
        // denied", so a failed mode change reads like a refused open.
        QTest::newRow("mode not set") << int(QFileDevice::PermissionsError) << "Operation not permitted" << "没有访问权限（Operation not permitted）";
        // Both ResourceError rows share one code; only the detail text separates a full disk from
        // running out of open files.
        QTest::newRow("disk full") << int(QFileDevice::ResourceError) << "No space left on device" << "磁盘空间已满（No space left on device）";
        QTest::newRow("too many open") << int(QFileDevice::ResourceError) << "Too many open files" << "系统资源不足（Too many open files）";
        // An OpenError whose detail matches no known cause falls back to the generic "cannot open"
        // cause, still followed by the detail.
        QTest::newRow("other opening") << int(QFileDevice::OpenError) << "Is a directory" << "文件不能打开（Is a directory）";
        QTest::newRow("reading") << int(QFileDevice::ReadError) << "Input/output error" << "读取文件出错（Input/output error）";
        QTest::newRow("writing") << int(QFileDevice::WriteError) << "Read-only file system" << "写入文件出错（Read-only file system）";
        QTest::newRow("renaming") << int(QFileDevice::RenameError) << "Cross-device link" << "文件操作失败（Cross-device link）";
        // A detail of only a space leaves no parentheses at all, so blank details are dropped
        // rather than shown empty.
        QTest::newRow("no detail") << int(QFileDevice::OpenError) << " " << "文件不能打开";
    }
    void files() {
        QFETCH(int, error);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        QCOMPARE(ioerrors::fileText(QFileDevice::FileError(error), detail), text);
    }

    // A camera's failure: the cause its text tells, else what failed alone, and the text after it.
    void cameras_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        QTest::newRow("busy") << "摄像头无法打开" << "Device '/dev/video0' is busy" << "摄像头无法打开：摄像头正被其他程序使用（Device '/dev/video0' is busy）";
        QTest::newRow("in use") << "摄像头出错" << "Camera is in use" << "摄像头出错：摄像头正被其他程序使用（Camera is in use）";
        // The cause is found inside a longer detail here ("Could not open device …: Permission
        // denied"), so matching is not limited to the whole text.
        QTest::newRow("refused") << "摄像头无法打开" << "Could not open device '/dev/video0': Permission denied"
                                 << "摄像头无法打开：没有使用摄像头的权限（Could not open device '/dev/video0': Permission denied）";
        QTest::newRow("gone") << "摄像头出错" << "Cannot identify device '/dev/video0'."
                              << "摄像头出错：找不到摄像头，请检查摄像头是否已经连接（Cannot identify device '/dev/video0'.）";
        // With no known cause, the text after "what" is the bracketed detail alone, without the
        // colon used when a cause is added.
        QTest::newRow("other") << "摄像头无法打开" << "Internal data stream error." << "摄像头无法打开（Internal data stream error.）";
        QTest::newRow("no text") << "摄像头出错" << "" << "摄像头出错";
    }
    void cameras() {
        QFETCH(QString, what);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        QCOMPARE(ioerrors::cameraText(what, detail), text);
    }

    void transfers_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("text");
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << "Connection refused" << "服务器拒绝连接（Connection refused）";
        QTest::newRow("timed out") << int(QNetworkReply::TimeoutError) << "Socket operation timed out" << "连接超时（Socket operation timed out）";
        // A cancelled transfer is reported as a time-out, the same text as TimeoutError.
        QTest::newRow("transfer time-out") << int(QNetworkReply::OperationCanceledError) << "Operation canceled" << "连接超时（Operation canceled）";
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << "Host nosuch.invalid not found"
                                        << "找不到服务器（Host nosuch.invalid not found）";
        QTest::newRow("closed") << int(QNetworkReply::RemoteHostClosedError) << "Connection closed" << "服务器中断了连接（Connection closed）";
        QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << "SSL handshake failed: The certificate is self-signed, and untrusted"
                             << "安全连接（TLS）失败，服务器的证书无法验证，连接已中止（SSL handshake failed: The certificate is self-signed, and untrusted）";
        QTest::newRow("other") << int(QNetworkReply::UnknownNetworkError) << "Network unreachable" << "网络连接失败（Network unreachable）";
    }
    void transfers() {
        QFETCH(int, error);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        QCOMPARE(ioerrors::networkText(QNetworkReply::NetworkError(error), detail), text);
    }

    // The texts Qt gives for real failures are the ones the table reads.
    void realFailures() {
        QTemporaryDir dir;
        QFile missing(dir.filePath("none.iso"));
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(ioerrors::fileText(missing), QString("文件或文件夹不存在（No such file or directory）"));

        QVERIFY(QDir(dir.path()).mkdir("locked"));
        // Read and execute only, for the owner: the folder can be entered but nothing can be
        // created in it, so the open below fails with "Permission denied".
        QVERIFY(QFile::setPermissions(dir.filePath("locked"), QFile::ReadOwner | QFile::ExeOwner));
        {
            PermissionsApply apply;
            // Skipped where modes are not enforced, since the open would then succeed.
            if (!apply.active()) QSKIP("file modes are not honoured here");
            QFile refused(dir.filePath("locked/books.iso"));
            QVERIFY(!refused.open(QIODevice::WriteOnly));
            QCOMPARE(ioerrors::fileText(refused), QString("没有访问权限（Permission denied）"));
        }

        // With Qt's own texts in Chinese, as the program has them: the same causes.
        {
            QTranslator qt;
            QVERIFY(qt.load("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
            // From here on Qt's error strings come back in Chinese, so the mapping must recognise
            // the translated details too.
            QCoreApplication::installTranslator(&qt);
            PermissionsApply apply;
            QFile refused(dir.filePath("locked/books.iso"));
            QVERIFY(!refused.open(QIODevice::WriteOnly));
            QSaveFile saved(dir.filePath("locked/books.iso"));
            // With the direct-write fallback allowed, QSaveFile may try writing the target itself;
            // either way the locked folder refuses it, covering QSaveFile's error path as well as
            // QFile's.
            saved.setDirectWriteFallback(true);
            QVERIFY(!saved.open(QIODevice::WriteOnly));
            const QString denied = QCoreApplication::translate("QIODevice", "Permission denied");
            // Pins the exact translation, so the comparison on the next line uses the real string
            // Qt would give.
            QCOMPARE(denied, QString("权限被拒绝"));
            QCOMPARE(ioerrors::fileText(QFileDevice::OpenError, denied), QString("没有访问权限（权限被拒绝）"));
            QVERIFY2(ioerrors::fileText(refused).startsWith("没有访问权限（"), qPrintable(ioerrors::fileText(refused)));
            QVERIFY2(ioerrors::fileText(saved).startsWith("没有访问权限（"), qPrintable(ioerrors::fileText(saved)));
            // Removed before the block ends, because the translator is a local that is destroyed
            // there.
            QCoreApplication::removeTranslator(&qt);
        }

        QFile full("/dev/full");
        // Unbuffered, so write() reaches the device at once and fails with -1 instead of filling a
        // buffer that would only fail on flush.
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) QSKIP("no /dev/full");
        QCOMPARE(full.write("book"), -1);
        QCOMPARE(ioerrors::fileText(full), QString("磁盘空间已满（No space left on device）"));
    }
};

QTEST_MAIN(TestIoErrors)
#include "test_ioerrors.moc"
