#pragma once
// The rules of the SMS windows and notices that need no screen: which numbers the sending
// list takes, how long a message may be, the overdue notice and the tally of a sending.

#include <QString>
#include <QStringList>

namespace sms {

// The longest message the sending window sends, in characters.
constexpr int kMaxContent = 128;

// The number rule of the sending list: a candidate is taken only when it is exactly 11
// characters long and no listed number begins with it. Candidates are not trimmed.
bool takesNumber(const QStringList& listed, const QString& candidate);

// The length of a message as the length box shows it: characters, a Chinese one counting 1
// (also one outside the basic plane).
int contentLength(const QString& text);

// The notice of an overdue loan.
QString overdueNotice(const QString& bookTitle);

struct Tally {
    int sent = 0;
    int failed = 0;
};
// "发送成功：n条，发送失败：m条。"
QString tallyText(const Tally& t);

}  // namespace sms
