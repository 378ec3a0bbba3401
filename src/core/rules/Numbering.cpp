/*
 * Builds numbers from a prefix, a counter and a suffix, and reads and raises the counters kept in
 * 系统信息 through systemtablestore; take() pairs the raise and the read in one transaction so each
 * caller gets its own value.
 */
#include "core/rules/Numbering.h"

#include "core/Db.h"
#include "core/rules/TextRoutines.h"
#include "core/storage/SystemTableStore.h"

namespace {

// Book is the fallback, so any kind not matched above reads the book rule.
systemtablestore::NumberKind tableKind(Numbering::Kind k) {
    switch (k) {
    case Numbering::Kind::Periodical: return systemtablestore::NumberKind::Periodical;
    case Numbering::Kind::Reader: return systemtablestore::NumberKind::Reader;
    case Numbering::Kind::Book: break;
    }
    return systemtablestore::NumberKind::Book;
}

}  // namespace

QString Numbering::make(const QString& prefix, qint64 counter, const QString& suffix, int width) {
    QString digits = QString::number(counter);
    // Widths count GBK bytes: prefix "TS", counter 42 and width 8 leave 4 digits missing, giving
    // "TS000042"; a prefix "图书" alone uses 4 of the 8.
    const int fixed = gbkLength(prefix) + gbkLength(suffix);
    const int missing = width - fixed - int(digits.size());
    if (missing > 0) digits.prepend(QString(missing, QLatin1Char('0')));
    return prefix + digits + suffix;
}

QString Numbering::pad(qint64 n, int width) { return make(QString(), n, QString(), width); }

bool Numbering::fits(int width, const QString& prefix, const QString& suffix) {
    return gbkLength(prefix) + gbkLength(suffix) + 1 <= width;
}

Numbering::Rule Numbering::rule() const {
    const systemtablestore::NumberRuleText t = systemtablestore::readNumberRule(c_, tableKind(kind_));
    // Both the width and the counter empty is taken as no rule at all; only one of them empty
    // fails the integer check below.
    if (t.width.isEmpty() && t.counter.isEmpty()) throw DbError(QStringLiteral("系统信息中没有编号规则！"));
    Rule out;
    bool okWidth = false, okNext = false;
    out.width = t.width.trimmed().toInt(&okWidth);
    out.prefix = t.prefix;
    out.suffix = t.suffix;
    out.next = t.counter.trimmed().toLongLong(&okNext);
    if (!okWidth || !okNext) throw DbError(QStringLiteral("编号宽度或编号数值不是整数！"));
    if (!isWidth(out.width)) throw DbError(QStringLiteral("编号宽度不能超过%1位！").arg(maxWidth));
    return out;
}

QString Numbering::peek() const {
    const Rule r = rule();
    return make(r.prefix, r.next, r.suffix, r.width);
}

void Numbering::advance() const {
    if (!systemtablestore::raiseCounter(c_, tableKind(kind_))) throw DbError(QStringLiteral("系统信息中没有编号规则！"));
}

QString Numbering::take() const {
    Transaction tx(c_);
    // Raise first: the update holds the row (the file) for this transaction, so the value
    // read back is ours alone until commit.
    advance();
    const Rule r = rule();
    tx.commit();
    // The counter read back already holds the raised value, so the number taken is the one before
    // it: a counter of 7 reads as 8 after the raise, and 7 is returned.
    return make(r.prefix, r.next - 1, r.suffix, r.width);
}
