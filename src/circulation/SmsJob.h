#pragma once
// Requests to the SMS gateway run on a worker thread while a progress window shows what is
// going on ("n / m" for a sending of several messages), so the program keeps painting and a
// gateway that does not answer ends in the time-out message instead of a frozen window.
//
// The overdue list sends its notices with sendNotices():
//
//     QVector<sms::Notice> notices;
//     for (each listed loan) notices.push_back({联系电话, sms::overdueNotice(书籍名称)});
//     sms::sendNotices(this, app::session().connection(), notices);  // shows the tally or the error

#include <QString>
#include <QVector>
#include <functional>
#include <optional>

#include "circulation/SmsGateway.h"
#include "circulation/rules/SmsRules.h"

class Connection;
class QWidget;

namespace sms {

// The work of a job: the requests, made with `gateway`; `stepDone(n)` after the n-th step.
using Work = std::function<void(const GatewayClient& gateway, const std::function<void(int)>& stepDone)>;

// Runs `work` on a worker thread with a client of the gateway and returns when it has ended;
// meanwhile a modal progress window shows `text` and, for more than one step, how many are
// done. A GatewayError (or any other failure) of the work is thrown here again.
void runJob(QWidget* parent, const QString& text, int steps, const Work& work,
            const GatewayConfig& config = gatewayConfig());

// One request, with the progress window's connecting text.
qint64 request(QWidget* parent, const std::function<qint64(const GatewayClient&)>& call,
               const GatewayConfig& config = gatewayConfig());

// True when the operator holds the right 短信发送, which sending to readers needs.
bool maySend();

// True when `config` names a gateway; otherwise the refusal is shown (warning icon) and
// nothing should be requested.
bool gatewaySet(QWidget* parent, const GatewayConfig& config = gatewayConfig());

struct Notice {
    QString mobile;
    QString content;
};

// Reads the SMS account and posts one batch-send per notice, in order (an operator without
// the right 短信发送, no gateway address or an account whose password cannot be read is
// refused under the warning icon and nothing is posted): a reply ≥ 0 counts as
// sent, a negative one as failed. Afterwards the tally is shown in a plain message and
// returned. A failure (network, time-out, a reply that is not a number) ends the sending at
// once: its message is shown instead of the tally, the notices posted before stay sent, and
// nothing is returned. An empty list posts nothing and shows the tally of 0 and 0.
std::optional<Tally> sendNotices(QWidget* parent, const Connection& c, const QVector<Notice>& notices);

}  // namespace sms
