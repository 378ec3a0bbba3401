#pragma once
// The numbering routines of the book catalogue, usable without any window: the entry window,
// the MARC import and the periodical windows call them.
//
// Book numbers come from the shell's one numbering rule (Numbering, the counter of
// 系统信息): getNum proposes the number the counter stands at, incNum raises the counter after
// a row was stored, takeNum draws a number and raises the counter in the caller's transaction,
// so the row that uses the number and the raised counter are stored together or not at all.

#include <QString>

class Connection;

namespace booknumbering {

// 系统信息.编号宽度. Throws DbError when the rule cannot be read.
int getNumLength(const Connection& c);
// The next book number (prefix + counter padded with "0" + suffix, width in GBK bytes,
// never cut); the counter is not raised. Throws DbError.
QString getNum(const Connection& c);
// n in decimal, left-padded with "0" to `width`; nothing is cut.
QString getNum2(qint64 n, int width);
// Raises the book counter by one. Throws DbError.
void incNum(const Connection& c);
// Draws the next book number and raises the counter, inside the caller's transaction when
// one is open. Throws DbError (nothing drawn).
QString takeNum(const Connection& c);

// The 种次号 the next title of class `cls` receives: the number of titles (groups of equal
// values of the title columns `kindColumns`, see kindcolumns::groupBy) that have exactly this
// class, plus one. A malformed `kindColumns` counts by the default title columns. Throws DbError
// when the books cannot be read.
QString getSsh(const Connection& c, const QString& cls, const QString& kindColumns);
// The same with the title columns of the run's settings (KindColumns).
QString getSsh(const Connection& c, const QString& cls);

// The call number rule: 索书号 = 中图分类 + "/" + 种次号.
QString callNumber(const QString& cls, const QString& ssh);

// The digits and points of a price text, up to the first "," or ";" ("CNY25.80" gives
// "25.80", "25.00,2册" gives "25.00"); every other character is skipped.
QString getJG(const QString& price);

// A class number shortened to `digits` characters after its class letters: one letter when
// the second character is a digit ("I247.5" with 3 gives "I247"), two otherwise ("TP312.8"
// gives "TP312"). 0 (or less) keeps the class whole; a one-character class stays as it is.
QString getFenleishu(const QString& cls, int digits);
// The same with the run's setting Fenleishu.
QString getFenleishu(const QString& cls);

}  // namespace booknumbering
