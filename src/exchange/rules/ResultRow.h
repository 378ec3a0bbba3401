#pragma once
// The result row of the catalogue sources that answer with UNIMARC records (the national
// library's client library and web catalogue, Z39.50) and the record it fills. A row is a
// caption and 22 items read from subfields, as the result picker lists them:
//
//   caption  200$a 200$d 200$e (joined by blanks)
//   0 210$c   1 200$f 200$g   2 210$a   3 210$d   4 price of 010$d ("0" when empty)
//   5 215$a   6 215$d   7 101$a   8 205$a   9 690$a   10 606$a   11 330$a   12 200$h
//   13 225$a  14 010$b  15 215$e  16 010$a  17 011$a  18 price of 011$d  19 210$b
//   20 326$a  21 327$a
//
// The client library is asked its 21 subfields in a fixed order; items 17 to 21 stay empty
// ("0" for the price) for it. A subfield that cannot be read counts as empty.

#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

#include "exchange/rules/LookupRecord.h"

namespace lookup {

struct ResultRow {
    QString caption;
    QStringList items;  // 22
};

// The first value of a subfield (tag "200", code 'a'), empty when absent; may throw.
using SubfieldReader = std::function<QString(const QString& tag, QChar code)>;

// The 21 subfields asked of the client library, in the order of its calls.
struct Subfield {
    const char* tag;
    char code;
};
const QVector<Subfield>& clientSubfields();

// The row of one record. `marc`: the record is a MARC record and 011$a, 011$d, 210$b, 326$a and
// 327$a are read too.
ResultRow resultRow(const SubfieldReader& read, bool marc);

// How the class number is taken: shortened by the setting Fenleishu (the client library and
// the web catalogue) or whole and trimmed (Z39.50).
enum class ClassRule { Shortened, Whole };

// The book record of a row: every text trimmed, 标准ISBN in its 13-digit form when it was
// written with hyphens, 索书号 and 种次号 to follow the class.
Record resultFill(const ResultRow& row, ClassRule rule, int fenleishu);

}  // namespace lookup
