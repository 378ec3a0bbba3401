/*
 * Runs gateway requests on a worker thread while an application-modal progress dialog holds the
 * user. runJob gives the work a GatewayClient and passes step counts back to the dialog. It waits
 * in a local event loop and rethrows any failure as GatewayError on the caller's thread. request
 * and sendNotices are built on runJob; sendNotices first checks the operator's rights, the gateway
 * address and the stored password.
 */
#include "circulation/SmsJob.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <exception>
#include <memory>

#include "circulation/rules/SmsAccount.h"
#include "core/App.h"
#include "core/Session.h"
#include "shell/Messages.h"

namespace sms {

namespace {

QString stepText(const QString& text, int done, int steps) {
    // With 5 steps and 2 done, this gives "text（2/5）"; a single step shows the text alone.
    return steps > 1 ? QStringLiteral("%1（%2/%3）").arg(text).arg(done).arg(steps) : text;
}

}  // namespace

void runJob(QWidget* parent, const QString& text, int steps, const Work& work, const GatewayConfig& config) {
    QProgressDialog progress(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    progress.setObjectName(QStringLiteral("frmSmsProgress"));
    progress.setWindowTitle(msg::caption());
    progress.setCancelButton(nullptr);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setMinimumDuration(0);
    progress.setMinimumWidth(320);
    progress.setRange(0, steps > 1 ? steps : 0);  // one request: a busy bar
    progress.setLabelText(stepText(text, 0, steps));
    progress.show();

    QString failure;
    bool failed = false;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            const GatewayClient gateway(config);
            work(gateway, [&progress, &text, steps](int done) {
                // Progress updates are queued to the dialog's thread, since the worker must not
                // touch the dialog directly.
                QMetaObject::invokeMethod(
                    &progress,
                    [&progress, &text, done, steps] {
                        progress.setValue(done);
                        progress.setLabelText(stepText(text, done, steps));
                    },
                    Qt::QueuedConnection);
            });
        } catch (const GatewayError& e) {
            failure = e.message();
            failed = true;
        } catch (const std::exception& e) {
            failure = QStringLiteral("短信发送出错：%1").arg(QString::fromLocal8Bit(e.what()));
            failed = true;
        }
    }));
    QEventLoop wait;
    QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
    worker->start();
    // The local loop keeps the dialog painting and delivers the queued updates until the thread's
    // finished signal quits it. wait() then joins the thread before failed and failure, which the
    // worker wrote, are read.
    wait.exec();
    worker->wait();
    if (failed) throw GatewayError(failure);
}

qint64 request(QWidget* parent, const std::function<qint64(const GatewayClient&)>& call, const GatewayConfig& config) {
    qint64 reply = 0;
    runJob(
        parent, QStringLiteral("正在连接短信服务器，请稍候……"), 1,
        [&](const GatewayClient& gateway, const std::function<void(int)>&) { reply = call(gateway); }, config);
    // The worker wrote reply, and runJob joined that thread before returning, so reading it here
    // is ordered after the write.
    return reply;
}

bool maySend() { return app::session().OperatorRights.has(QStringLiteral("短信发送")); }

bool gatewaySet(QWidget* parent, const GatewayConfig& config) {
    if (config.address.isValid()) return true;
    msg::warn(noGatewayMessage(), parent);
    return false;
}

std::optional<Tally> sendNotices(QWidget* parent, const Connection& c, const QVector<Notice>& notices) {
    if (!maySend()) {
        msg::warn(QStringLiteral("您没有发送短信的权限！"), parent);
        return std::nullopt;
    }
    const Account account = readAccount(c);
    Tally tally;
    // An empty list skips the address and password checks and sends nothing, but still shows a
    // tally of zeros.
    if (!notices.isEmpty()) {
        if (!gatewaySet(parent)) return std::nullopt;
        if (account.passwordLost) {
            msg::warn(lostPasswordMessage(), parent);
            return std::nullopt;
        }
        try {
            runJob(parent, QStringLiteral("正在发送短信"), notices.size(),
                   [&](const GatewayClient& gateway, const std::function<void(int)>& stepDone) {
                       for (int i = 0; i < notices.size(); ++i) {
                           const qint64 reply =
                               gateway.batchSend(account.user, account.password, notices[i].mobile, notices[i].content);
                           // A reply of zero or more counts as sent and a negative one as failed.
                           // For example, replies 1, -2 and 5 give sent 2, failed 1.
                           ++(reply >= 0 ? tally.sent : tally.failed);
                           stepDone(i + 1);
                       }
                   });
        } catch (const GatewayError& e) {
            // A gateway error stops the remaining notices and discards the counts so far, so the
            // caller gets no tally.
            msg::plain(e.message(), parent);
            return std::nullopt;
        }
    }
    msg::plain(tallyText(tally), parent);
    return tally;
}

}  // namespace sms
