#include "core/storage/CleanUpStore.h"

#include <QRegularExpression>
#include <QStringList>

#include "core/Changes.h"
#include "core/Schema.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/TextSearchStore.h"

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

// SQL Server's statements that would change the connection itself: transaction control,
// savepoints, session settings and a change of catalogue. (The embedded database's own refusal,
// ConnectionStateKept, is the sound one.)
bool changesServerConnection(const QString& sql) {
    static const QStringList words{QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("ROLLBACK"),
                                   QStringLiteral("SAVE"),  QStringLiteral("SET"),    QStringLiteral("USE")};
    return words.contains(firstWord(sql));
}

// The program's derived data in the file: the substring indexes with their parts, and the kept
// figures of the books.
QStringList derivedParts() {
    QStringList names = bookfiguresstore::parts();
    for (const schema::Table& t : schema::tables())
        for (const schema::TextSearch& ts : t.textSearches) names << textsearchstore::partNames(t, ts);
    return names;
}

const QString kOneStatement = QStringLiteral("只能执行一条SQL语句。");

// Throws the refusal `kept` noted, if any.
void throwRefusal(const ConnectionStateKept& kept, const QString& sql) {
    switch (kept.refusal()) {
    case ConnectionStateKept::Refusal::None: return;
    case ConnectionStateKept::Refusal::ConnectionState: throw DbError(connectionStatementRefused(), sql);
    case ConnectionStateKept::Refusal::KeptTable: throw DbError(derivedDataRefused(kept.refusedName()), sql);
    }
}

// The embedded database: the statement as the engine reads it, its refusals before anything
// runs, a reading statement without the write lock, a writing one in a transaction of its own.
Typed runOnSqlite(const Connection& c, const QString& sql, RunStop& stop) {
    const QStringList derived = derivedParts();
    Connection::Statement st;
    {
        const ConnectionStateKept kept(c, derived);
        try {
            st = c.firstStatement(sql);
        } catch (const DbError&) {
            throwRefusal(kept, sql);
            throw;
        }
    }
    if (st.text.trimmed().isEmpty()) throw DbError(QStringLiteral("没有要执行的SQL语句。"), sql);
    if (st.followed) throw DbError(kOneStatement, sql);
    // VACUUM rewrites the whole file, which no transaction can hold (the engine asks no
    // authorizer about it).
    if (firstWord(st.text) == QStringLiteral("VACUUM")) throw DbError(connectionStatementRefused(), sql);

    // The librarian's stop ends the statement between the engine's steps.
    struct Looking {
        const Connection& c;
        ~Looking() { c.setStopLook({}); }
    } looking{c};
    c.setStopLook(stop.asker());
    const auto stoppedOr = [&stop](const DbError& e) {
        if (stop.confirmed()) return Typed::Stopped;
        throw e;
    };
    if (st.readOnly) {
        // A reading takes no write lock: other workstations save meanwhile.
        try {
            const ConnectionStateKept kept(c, derived);
            try {
                c.exec(st.text);
            } catch (const DbError&) {
                throwRefusal(kept, sql);
                throw;
            }
        } catch (const DbError& e) {
            return stoppedOr(e);
        }
        return stop.lastLook() ? Typed::Stopped : Typed::Done;
    }
    // One transaction: a statement that fails half-way (UPDATE OR FAIL, a trigger's refusal)
    // leaves nothing written, and what it wrote is announced only once it is committed.
    try {
        Transaction tx(c);
        {
            ConnectionStateKept kept(c, derived);
            try {
                changes::write(c, st.text);
                kept.lookIntoTriggersMade();
            } catch (const DbError&) {
                throwRefusal(kept, sql);
                throw;
            }
            throwRefusal(kept, sql);
        }
        // The statement has run: what remains (the indexes brought up to its rows, which must
        // not be cut short, and the COMMIT) is stopped only at the last look.
        c.setStopLook({});
        if (!tx.commitUnless([&stop] { return stop.lastLook(); })) return Typed::Stopped;
    } catch (const DbError& e) {
        return stoppedOr(e);
    }
    return Typed::Done;
}

// The words of the database's common refusals, in the program's words ("%1" the name or text
// the database names).
struct Words {
    const char* pattern;
    const char* text;
};
const Words kWords[] = {
    {R"re(^near "(.*)": syntax error$)re", "“%1”附近有语法错误"},
    {R"re(^incomplete input$)re", "语句不完整"},
    {R"re(^unrecognized token: "?(.*?)"?$)re", "无法识别“%1”"},
    {R"re(^no such table: (.*)$)re", "没有数据表【%1】"},
    {R"re(^no such view: (.*)$)re", "没有视图【%1】"},
    {R"re(^no such column: (.*)$)re", "没有字段【%1】"},
    {R"re(^no such function: (.*)$)re", "没有函数【%1】"},
    {R"re(^no such trigger: (.*)$)re", "没有触发器【%1】"},
    {R"re(^no such index: (.*)$)re", "没有索引【%1】"},
    {R"re(^(?:table|view) (.*) already exists$)re", "数据表【%1】已经存在"},
    {R"re(^(?:index|trigger) (.*) already exists$)re", "【%1】已经存在"},
    {R"re(^ambiguous column name: (.*)$)re", "字段【%1】属于多个数据表，请写明数据表"},
    {R"re(^(?:UNIQUE|PRIMARY KEY) constraint failed: (.*)$)re", "【%1】的值与已有的记录重复"},
    {R"re(^NOT NULL constraint failed: (.*)$)re", "【%1】不能为空"},
    {R"re(^CHECK constraint failed: (.*)$)re", "不符合检查条件【%1】"},
    {R"re(^FOREIGN KEY constraint failed$)re", "不符合数据表之间的关联"},
    {R"re(^datatype mismatch$)re", "数据类型不符"},
    {R"re(^table (.*) has (\d+) columns but (\d+) values were supplied$)re", "数据表【%1】有%2个字段，给出的值却有%3个"},
    {R"re(^(\d+) values for (\d+) columns$)re", "给出了%1个值，字段却有%2个"},
    {R"re(^table (.*) may not be (?:modified|dropped|altered)$)re", "数据表【%1】不能修改"},
};

}  // namespace

QString connectionStatementRefused() {
    return QStringLiteral("执行SQL不能运行改变数据库连接本身或整理整个数据库文件的语句：BEGIN、COMMIT、ROLLBACK、END、SAVEPOINT、"
                          "RELEASE、PRAGMA、ATTACH、DETACH、VACUUM，以及建立、修改或删除临时表、临时触发器、临时视图的语句。"
                          "每条语句都单独作为一次修改执行，出错时不保存任何数据。");
}

QString derivedDataRefused(const QString& name) {
    return QStringLiteral("执行SQL不能修改【%1】：它是程序根据书籍、期刊资料自动维护的检索索引或统计数字，"
                          "随资料的修改自动更新，直接改动会使查找和统计出错。")
        .arg(name);
}

Typed runTypedStatement(const Connection& c, const QString& sql, RunStop& stop) {
    if (c.dialect().isSqlite()) return runOnSqlite(c, sql, stop);
    // SQL Server: the text itself tells its statements.
    if (!isSingleStatement(sql)) throw DbError(kOneStatement, sql);
    if (changesServerConnection(sql)) throw DbError(connectionStatementRefused(), sql);
    Transaction tx(c);
    changes::write(c, sql);
    return tx.commitUnless([&stop] { return stop.lastLook(); }) ? Typed::Done : Typed::Stopped;
}

QString typedStatementFailure(const DbError& e) {
    const QString words = e.databaseText().trimmed();
    if (words.isEmpty() || e.kind() != DbError::Kind::Other) return e.message();
    for (const Words& w : kWords) {
        const QRegularExpression re(QString::fromUtf8(w.pattern));
        const QRegularExpressionMatch m = re.match(words);
        if (!m.hasMatch()) continue;
        // "%n" takes the n-th name the database gave, in one pass (a name may hold "%").
        const QString pattern = QString::fromUtf8(w.text);
        QString text;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) text += m.captured(pattern[++i].digitValue());
            else text += pattern[i];
        }
        return text + QStringLiteral("。（%1）").arg(words);
    }
    // A refusal the database states in Chinese (a trigger of the library's own) is the reason.
    if (e.message().contains(words)) return e.message();
    return e.message() + QStringLiteral("（%1）").arg(words);
}

}  // namespace cleanupstore
