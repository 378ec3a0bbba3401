#include "core/storage/CleanUpStore.h"

#include <QStringList>

#include "core/Changes.h"

namespace cleanupstore {

namespace {

void deleteAll(const Connection& c, std::initializer_list<const char*> tables) {
    for (const char* t : tables) changes::write(c, QStringLiteral("delete from [%1]").arg(QString::fromUtf8(t)));
}

}  // namespace

int deleteOldReturns(const Connection& c, const OldReturns& what) {
    Transaction tx(c);
    int n = 0;
    const Params range{what.from.toDb(), what.to.toDb()};
    for (const auto& [wanted, table] : {std::pair{what.books, QStringLiteral("[书籍归还清单]")},
                                        std::pair{what.periodicals, QStringLiteral("[期刊归还清单]")}}) {
        if (!wanted) continue;
        if (what.reader.isEmpty())
            n += changes::write(c, QStringLiteral("delete from %1 where [归还日期]>=? and [归还日期]<=?").arg(table), range);
        else
            n += changes::write(c, QStringLiteral("delete from %1 where [读者索引]=? and [归还日期]>=? and [归还日期]<=?").arg(table),
                        Params{what.reader} + range);
    }
    tx.commit();
    return n;
}

void purge(const Connection& c, Purge p) {
    Transaction tx(c);
    switch (p) {
    case Purge::AllBooks: deleteAll(c, {"书籍资料", "书籍借阅清单", "书籍归还清单"}); break;
    case Purge::AllPeriodicals: deleteAll(c, {"期刊资料", "期刊借阅清单", "期刊归还清单"}); break;
    case Purge::AllReaders:
        deleteAll(c, {"读者资料", "书籍借阅清单", "书籍归还清单", "期刊借阅清单", "期刊归还清单"});
        break;
    case Purge::BookLoans: deleteAll(c, {"书籍借阅清单", "书籍归还清单"}); break;
    case Purge::PeriodicalLoans: deleteAll(c, {"期刊借阅清单", "期刊归还清单"}); break;
    case Purge::OrphanBookLoans:
        changes::write(c, QStringLiteral("delete from [书籍借阅清单] where [书籍索引] not in (select [ID] from [书籍资料])"));
        break;
    case Purge::OrphanPeriodicalLoans:
        changes::write(c, QStringLiteral("delete from [期刊借阅清单] where [期刊索引] not in (select [ID] from [期刊资料])"));
        break;
    }
    tx.commit();
}

int deleteBookRange(const Connection& c, const QString& from, const QString& to) {
    Transaction tx(c);
    const int n = changes::write(c, QStringLiteral("delete from [书籍资料] where [书籍编号] between ? and ?"), {from, to});
    tx.commit();
    return n;
}

bool isSingleStatement(const QString& sql) {
    bool ended = false;  // a ";" was met: only blanks and comments may follow
    bool any = false;    // the statement has a word
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar ch = sql[i];
        if (ch.isSpace()) continue;
        if (ch == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (ch == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) return false;
            i = close + 1;
            continue;
        }
        if (ch == QLatin1Char(';')) {
            ended = true;
            continue;
        }
        if (ended) return false;
        any = true;
        // Quoted texts and names: a ";" inside them ends nothing. A doubled closing quote
        // stands for itself.
        const QChar close = ch == QLatin1Char('\'') ? QLatin1Char('\'')
                            : ch == QLatin1Char('"') ? QLatin1Char('"')
                            : ch == QLatin1Char('[') ? QLatin1Char(']')
                                                     : QChar();
        if (close.isNull()) continue;
        for (++i;; ++i) {
            if (i >= n) return false;
            if (sql[i] != close) continue;
            if (i + 1 < n && sql[i + 1] == close) {
                ++i;
                continue;
            }
            break;
        }
    }
    return any;
}

void runTypedStatement(const Connection& c, const QString& sql) {
    if (!isSingleStatement(sql)) throw DbError(QStringLiteral("只能执行一条SQL语句"), sql);
    changes::write(c, sql);
}

}  // namespace cleanupstore
