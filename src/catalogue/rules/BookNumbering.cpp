/*
 * Wraps the shared book counter and adds the text rules for 种次号, call numbers, prices and class
 * numbers. Each counter routine builds a new book-kind Numbering on the given connection, so
 * nothing is kept between calls and every read goes to the database.
 */
#include "catalogue/rules/BookNumbering.h"

#include "catalogue/storage/BookStore.h"
#include "core/App.h"
#include "core/Settings.h"
#include "core/rules/Numbering.h"

namespace booknumbering {

namespace {
Numbering books(const Connection& c) { return Numbering(c, Numbering::Kind::Book); }
bool isDigit(QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); }
}  // namespace

int getNumLength(const Connection& c) { return books(c).width(); }

QString getNum(const Connection& c) { return books(c).peek(); }

QString getNum2(qint64 n, int width) { return Numbering::pad(n, width); }

void incNum(const Connection& c) { books(c).advance(); }

QString takeNum(const Connection& c) { return books(c).take(); }

QString getSsh(const Connection& c, const QString& cls, const QString& kindColumns) {
    // For example, with four titles already in the class the result is "5".
    return QString::number(bookstore::countTitlesInClass(c, cls, kindColumns) + 1);
}

QString getSsh(const Connection& c, const QString& cls) { return getSsh(c, cls, app::settings()->KindColumns); }

QString callNumber(const QString& cls, const QString& ssh) { return cls + QLatin1Char('/') + ssh; }

QString getJG(const QString& price) {
    // Only ASCII digits, points, commas and semicolons matter; in GBK the bytes of a
    // double-byte character are never one of them, so a character-wise walk is the same.
    QString out;
    for (QChar ch : price) {
        // Digits after a skipped character still count: "CNY2 5" gives "25". Repeated points are
        // kept as typed: "1.2.3" gives "1.2.3".
        if (isDigit(ch) || ch == QLatin1Char('.')) out += ch;
        else if (ch == QLatin1Char(',') || ch == QLatin1Char(';')) break;
    }
    return out;
}

QString getFenleishu(const QString& cls, int digits) {
    // The one-character check guards the cls[1] read on the next line.
    if (cls.isEmpty() || digits <= 0 || cls.size() == 1) return cls;
    const int letters = isDigit(cls[1]) ? 1 : 2;
    // For example, "TP312.8" with 3 has two letters, so it gives "TP" + "312". mid stops at the
    // end, so "I24" with 3 stays "I24".
    return cls.left(letters) + cls.mid(letters, digits);
}

QString getFenleishu(const QString& cls) { return getFenleishu(cls, app::settings()->Fenleishu); }

}  // namespace booknumbering
