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

namespace {

// The first word of a statement, in capitals, after blanks and comments.
QString firstWord(const QString& sql) {
    int i = 0;
    const int n = sql.size();
    while (i < n) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QStringLiteral("--")) {
            while (i < n && sql[i] != QLatin1Char('\n')) ++i;
        } else if (sql.mid(i, 2) == QStringLiteral("/*")) {
            const int close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    int end = i;
    while (end < n && (sql[end].isLetter() || sql[end] == QLatin1Char('_'))) ++end;
    return sql.mid(i, end - i).toUpper();
}

// Words that lead a statement changing the connection itself (or, VACUUM, rewriting the whole
// file, which no transaction can hold). The embedded database's own refusal (ConnectionStateKept)
// is the sound one; the words say it before anything runs, on SQL Server too.
bool changesConnection(const QString& sql, const Dialect& d) {
    static const QStringList words{QStringLiteral("BEGIN"),  QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                   QStringLiteral("END"),    QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"),
                                   QStringLiteral("PRAGMA"), QStringLiteral("ATTACH"), QStringLiteral("DETACH"),
                                   QStringLiteral("VACUUM")};
    // SQL Server's savepoints, session settings and change of catalogue.
    static const QStringList serverWords{QStringLiteral("SAVE"), QStringLiteral("SET"), QStringLiteral("USE")};
    const QString first = firstWord(sql);
    return words.contains(first) || (d.isSqlServer() && serverWords.contains(first));
}

}  // namespace

QString connectionStatementRefused() {
    return QStringLiteral("执行SQL不能运行改变数据库连接本身或整理整个数据库文件的语句：BEGIN、COMMIT、ROLLBACK、END、SAVEPOINT、"
                          "RELEASE、PRAGMA、ATTACH、DETACH、VACUUM，以及建立、修改或删除临时表、临时触发器、临时视图的语句。"
                          "每条语句都单独作为一次修改执行，出错时不保存任何数据。");
}

void runTypedStatement(const Connection& c, const QString& sql) {
    if (!isSingleStatement(sql)) throw DbError(QStringLiteral("只能执行一条SQL语句。"), sql);
    if (changesConnection(sql, c.dialect())) throw DbError(connectionStatementRefused(), sql);
    // One transaction: a statement that fails half-way (UPDATE OR FAIL, a trigger's refusal)
    // leaves nothing written, and what it wrote is announced only once it is committed.
    Transaction tx(c);
    {
        const ConnectionStateKept kept(c);
        try {
            changes::write(c, sql);
        } catch (const DbError&) {
            if (kept.refused()) throw DbError(connectionStatementRefused(), sql);
            throw;
        }
    }
    tx.commit();
}

}  // namespace cleanupstore
