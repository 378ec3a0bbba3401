/*
 * Checks for a lost card first, then a cancelled one, then expiry. Expiry applies only when
 * unlimited is "否": a last day of yesterday is refused, a last day of today is still served, and
 * an unreadable date is never refused.
 */
#include "circulation/ReaderState.h"

#include "circulation/ReaderRecord.h"

namespace readerstate {

QString refusal(const readers::Reader& r, const QDate& today) {
    if (r.state == QStringLiteral("挂失")) return QStringLiteral("该读者已经挂失！");
    if (r.state == QStringLiteral("注销")) return QStringLiteral("该读者已经注销！");
    if (r.unlimited == QStringLiteral("否")) {
        const QDate last = readerrecord::readDate(r.validTo);
        if (last.isValid() && last < today) return QStringLiteral("该读者已经过期！");
    }
    return {};
}

}  // namespace readerstate
