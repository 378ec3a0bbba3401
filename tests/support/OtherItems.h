#pragma once
// Items of other shelves for a test library whose searched parts must stay rare, as they are in
// a real one: a part most of the items hold is found by the plain scan, a rare one through the
// substring index, so a search over a handful of items would often not reach the index at all.

#include <QString>

#include "core/Db.h"

// `n` rows of `table` (books by default) titled 馆藏, numbered 馆 and four digits written in
// Chinese (馆〇〇〇〇, 馆〇〇〇一, …), nothing else filled: none holds a Latin letter or a digit.
// One transaction.
inline void addOtherItems(const Connection& c, int n, const QString& table = QStringLiteral("书籍资料"),
                          const QString& number = QStringLiteral("书籍编号"), const QString& title = QStringLiteral("书籍名称")) {
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    const QString insert = QStringLiteral("insert into %1 (%2,%3) values (?,'馆藏')").arg(Dialect::ident(table), Dialect::ident(number), Dialect::ident(title));
    Transaction tx(c);
    for (int i = 0; i < n; ++i) {
        QString code = QStringLiteral("馆");
        for (int d = 1000; d > 0; d /= 10) code += digits[i / d % 10];
        c.exec(insert, {code});
    }
    tx.commit();
}
