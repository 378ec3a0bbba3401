/*
 * Checks candidate numbers for the SMS sending list, counts message length in code points and
 * builds the overdue notice and sending tally texts.
 */
#include "circulation/rules/SmsRules.h"

namespace sms {

bool takesNumber(const QStringList& listed, const QString& candidate) {
    if (candidate.size() != 11) return false;
    for (const QString& n : listed)
        if (n.startsWith(candidate)) return false;
    return true;
}

// toUcs4 turns a surrogate pair into one code point, so a character outside the basic plane counts
// 1.
int contentLength(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

QString overdueNotice(const QString& bookTitle) {
    return QStringLiteral("尊敬的用户，您所借阅的书籍《%1》已经超期，请尽快归还！").arg(bookTitle);
}

QString tallyText(const Tally& t) { return QStringLiteral("发送成功：%1条，发送失败：%2条。").arg(t.sent).arg(t.failed); }

}  // namespace sms
