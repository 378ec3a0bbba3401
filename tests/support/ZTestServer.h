#pragma once
// yaz-ztest, YAZ's test server of Z39.50, on 127.0.0.1 with a free port for one test (or
// benchmark). Its database "Default" answers a search with as many hits as the number its
// term begins with (a term "45" gives 45 hits), each a USMARC record; other databases are
// refused with a diagnostic.

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

class ZTestServer {
public:
    ZTestServer() {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("yaz-ztest"));
        if (program.isEmpty()) return;
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            port_ = freePort();
            process_.setProgram(program);
            process_.setArguments({QStringLiteral("tcp:127.0.0.1:%1").arg(port_)});
            process_.setProcessChannelMode(QProcess::MergedChannels);
            process_.setStandardOutputFile(QProcess::nullDevice());
            process_.start();
            if (!process_.waitForStarted(5000)) continue;
            for (int i = 0; i < 100 && !ready_ && process_.state() == QProcess::Running; ++i) {
                QTcpSocket probe;
                probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(port_));
                ready_ = probe.waitForConnected(100);
                if (!ready_) QThread::msleep(20);
            }
            if (!ready_) stop();
        }
    }
    ~ZTestServer() { stop(); }
    ZTestServer(const ZTestServer&) = delete;
    ZTestServer& operator=(const ZTestServer&) = delete;

    bool isReady() const { return ready_; }
    int port() const { return port_; }

    // A port nobody listens on at this moment.
    static int freePort() {
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        return s.serverPort();
    }

private:
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    QProcess process_;
    int port_ = 0;
    bool ready_ = false;
};
