/*
 * Derives the publisher key from an ISBN's digit string by position and first digit.
 */
#include "catalogue/rules/PublisherKey.h"

namespace bookentry {

std::optional<QString> publisherKey(const QString& isbn) {
    QString t = isbn.trimmed();
    t.remove(QLatin1Char('-'));
    int p = 0;  // 0-based position of the code
    if (t.size() == 13) p = 4;
    else if (t.size() == 10) p = 1;
    else return std::nullopt;
    int length = 0;
    switch (t[p].unicode()) {
    case '0': length = 2; break;
    case '1':
    case '2':
    case '3': length = 3; break;
    case '5': length = 4; break;
    case '8': length = 5; break;
    default: break;
    }
    // "978-7-5006-1234-5" becomes 13 characters, so p is 4; the digit there is 5, so the length is
    // 4, giving "7-5006". A length of 0 gives just "7-".
    return QStringLiteral("7-") + t.mid(p, length);
}

}  // namespace bookentry
