/*
 * Issues the next code for books, readers or periodicals from the counters in the 系统信息 row.
 * columnsOf picks that kind's width, prefix, suffix and counter columns, and rule reads them from
 * the first row. make pads the digits with zeros to fill the width. peek shows the next code
 * without using it up; take raises the counter in a transaction and returns the code for the value
 * before the raise.
 */
#include "shell/Numbering.h"

#include "shell/Db.h"
#include "shell/Dialect.h"
#include "shell/TextRoutines.h"

namespace {

struct Columns {
    const char16_t* width;
    const char16_t* prefix;
    const char16_t* suffix;
    const char16_t* counter;
};

Columns columnsOf(Numbering::Kind k) {
    switch (k) {
    case Numbering::Kind::Periodical: return {u"期刊编号宽度", u"期刊前置字符", u"期刊后置字符", u"期刊编号值"};
    case Numbering::Kind::Reader: return {u"读者编号宽度", u"读者前置字符", u"读者后置字符", u"读者编号值"};
    // Book has no column prefix, so it falls through to the plain column names below.
    case Numbering::Kind::Book: break;
    }
    return {u"编号宽度", u"前置字符", u"后置字符", u"编号值"};
}

// Every column name goes through Dialect::ident before it is put into the query text.
QString col(const char16_t* name) { return Dialect::ident(QString::fromUtf16(name)); }

}  // namespace

QString Numbering::make(const QString& prefix, qint64 counter, const QString& suffix, int width) {
    QString digits = QString::number(counter);
    // The prefix and suffix count by gbkLength, not by character count. For example, prefix "A",
    // counter 42, no suffix and width 6 give missing 3 and the code "A00042". When missing is zero
    // or less, the digits are kept in full and the code can be longer than the width.
    const int fixed = gbkLength(prefix) + gbkLength(suffix);
    const int missing = width - fixed - int(digits.size());
    if (missing > 0) digits.prepend(QString(missing, QLatin1Char('0')));
    return prefix + digits + suffix;
}

QString Numbering::pad(qint64 n, int width) { return make(QString(), n, QString(), width); }

bool Numbering::fits(int width, const QString& prefix, const QString& suffix) {
    // True when at least one digit fits between the prefix and the suffix.
    return gbkLength(prefix) + gbkLength(suffix) + 1 <= width;
}

Numbering::Rule Numbering::rule() const {
    const Columns k = columnsOf(kind_);
    const auto rows = c_.rows(QStringLiteral("select %1,%2,%3,%4 from [系统信息]")
                                  .arg(col(k.width), col(k.prefix), col(k.suffix), col(k.counter)));
    if (rows.isEmpty()) throw DbError(QStringLiteral("系统信息中没有编号规则！"));
    const Row& r = rows.first();
    Rule out;
    bool okWidth = false, okNext = false;
    out.width = asText(r[0]).trimmed().toInt(&okWidth);
    out.prefix = asText(r[1]);
    out.suffix = asText(r[2]);
    out.next = asText(r[3]).trimmed().toLongLong(&okNext);
    // Both the width and the counter must be integers once spaces are trimmed, or neither is used.
    if (!okWidth || !okNext) throw DbError(QStringLiteral("编号宽度或编号数值不是整数！"));
    return out;
}

QString Numbering::peek() const {
    const Rule r = rule();
    return make(r.prefix, r.next, r.suffix, r.width);
}

void Numbering::advance() const {
    const QString c = col(columnsOf(kind_).counter);
    // Fewer than one affected row means the table has no row to count in.
    if (c_.exec(QStringLiteral("update [系统信息] set %1=%1+1").arg(c)) < 1)
        throw DbError(QStringLiteral("系统信息中没有编号规则！"));
}

QString Numbering::take() const {
    Transaction tx(c_);
    // Raise first: the update holds the row (the file) for this transaction, so the value
    // read back is ours alone until commit.
    advance();
    const Rule r = rule();
    tx.commit();
    // The counter has already been raised, so next - 1 is this call's own value. For example, a
    // stored 17 becomes 18, and the code for 17 is returned.
    return make(r.prefix, r.next - 1, r.suffix, r.width);
}
