#pragma once
// The ISBN texts of the look-ups: the 13-digit form of a hyphenated ISBN, and CurrentIsbn, the
// ISBN of the current look-up after which cover pictures are named.

#include <QString>

namespace lookup {

// A text holding "-" in its 13-digit form (IsbnToEan13); any other text, and a hyphenated one
// that is no ISBN, as it is.
QString ean13IfHyphenated(const QString& isbn);

// CurrentIsbn: the trimmed ISBN of the current look-up, one for the whole program, empty at
// start; set by the ISBN look-up and by the cover search.
QString currentIsbn();
void setCurrentIsbn(const QString& isbn);

// True when the ISBN may name a cover file: not empty, only digits, "X", "x" and "-".
bool isFileIsbn(const QString& isbn);

}  // namespace lookup
