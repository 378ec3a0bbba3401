/*
 * Keeps the program-wide current ISBN in one function-local string and offers two checks on ISBN
 * texts.
 */
#include "exchange/rules/IsbnText.h"

#include <exception>

#include "core/rules/TextRoutines.h"

namespace lookup {

namespace {
QString& current() {
    static QString isbn;
    return isbn;
}
}  // namespace

QString ean13IfHyphenated(const QString& isbn) {
    if (!isbn.contains(QLatin1Char('-'))) return isbn;
    try {
        // Any std::exception from IsbnToEan13 means the text is no ISBN, so it is returned
        // unchanged.
        return IsbnToEan13(isbn);
    } catch (const std::exception&) {
        return isbn;
    }
}

QString currentIsbn() { return current(); }
void setCurrentIsbn(const QString& isbn) { current() = isbn.trimmed(); }

bool isFileIsbn(const QString& isbn) {
    if (isbn.isEmpty()) return false;
    for (QChar c : isbn) {
        const char16_t u = c.unicode();
        // Any other character, full-width digits included, fails.
        if (!((u >= '0' && u <= '9') || u == 'X' || u == 'x' || u == '-')) return false;
    }
    return true;
}

}  // namespace lookup
