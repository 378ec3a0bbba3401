#pragma once
// The publisher key of an ISBN, as the table 出版社 keys its rows: "7-" and the publisher code.

#include <QString>
#include <optional>

namespace bookentry {

// The key of a 13-character ISBN (code from the 5th character) or a 10-character one (from the
// 2nd); a hyphenated ISBN is read by its digits ("7-5006-1234-5" and "978-7-5006-1234-5" give
// "7-5006"). The code's length follows its first digit: 0 two, 1–3 three, 5 four, 8 five,
// anything else none ("7-"). The group is not examined. Nothing for another length.
std::optional<QString> publisherKey(const QString& isbn);

}  // namespace bookentry
