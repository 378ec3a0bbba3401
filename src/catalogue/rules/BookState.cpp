/*
 * Decides whether a book is out: by 在馆状态 for one copy per row, else by 馆内剩余 against 藏书总量.
 */
#include "catalogue/rules/BookState.h"

namespace bookstate {

bool isOut(bool oneToOne, const QString& state, const QVariant& remaining, const QVariant& total) {
    if (oneToOne) return state != QStringLiteral("在馆");
    if (remaining.isNull() || total.isNull()) return remaining.isNull() != total.isNull();
    return remaining.toLongLong() != total.toLongLong();
}

}  // namespace bookstate
