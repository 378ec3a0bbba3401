#include "core/storage/CleanUpStore.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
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

// What the file's schema would do after a statement that defines a part of it, as the engine
// reads it: the program's derived data present by name, and each write that fires the triggers
// of a table or view (not those of the derived data, which are the program's own) with the
// database's words where the engine cannot prepare it (a table or column its triggers name is
// missing). The writes are prepared, never run: preparing a statement codes the triggers it
// fires, and a ConnectionStateKept alive meanwhile sees what they would write.
struct SchemaLook {
    QSet<QString> derivedPresent;      // in lower case
    QHash<QString, QString> failures;  // a write's statement → the database's words
    QHash<QString, QString> tableOf;   // a write's statement → its table
};

// The database's words when the engine cannot prepare `sql`; empty when it can.
QString preparing(const Connection& c, const QString& sql) {
    QSqlQuery q(c.db());
    try {
        c.prepare(q, sql);
    } catch (const DbError& e) {
        return e.databaseText().isEmpty() ? e.driverText() : e.databaseText();
    }
    return {};
}

SchemaLook lookAtSchema(const Connection& c, const QStringList& derived) {
    SchemaLook look;
    QSet<QString> derivedNames;
    for (const QString& name : derived) derivedNames.insert(name.toLower());
    QHash<QString, QString> typeOf;  // a table's or view's name in lower case → its type
    for (const Row& r : c.rows(QStringLiteral("select name, type from sqlite_master where type in ('table','view','index','trigger')"))) {
        const QString name = asText(r[0]).toLower(), type = asText(r[1]);
        if (derivedNames.contains(name)) look.derivedPresent.insert(name);
        if (type == QStringLiteral("table") || type == QStringLiteral("view")) typeOf.insert(name, type);
    }
    for (const Row& r : c.rows(QStringLiteral("select distinct tbl_name from sqlite_master where type='trigger'"))) {
        const QString table = asText(r[0]);
        if (derivedNames.contains(table.toLower())) continue;
        const QString type = typeOf.value(table.toLower());
        if (type.isEmpty()) continue;
        const QString t = Dialect::ident(table);
        QStringList sets;
        for (const Row& col : c.rows(QStringLiteral("select name from pragma_table_xinfo(?) where hidden=0"), {table})) {
            const QString column = Dialect::ident(asText(col[0]));
            sets << column + QLatin1Char('=') + column;
        }
        QStringList writes{QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t), QStringLiteral("DELETE FROM %1").arg(t)};
        if (!sets.isEmpty()) writes << QStringLiteral("UPDATE %1 SET %2").arg(t, sets.join(QLatin1Char(',')));
        // A trigger on the change of the row id may name it by any of its names.
        if (type == QStringLiteral("table") && preparing(c, QStringLiteral("SELECT rowid FROM %1").arg(t)).isEmpty())
            for (const char* rowid : {"rowid", "_rowid_", "oid"})
                writes << QStringLiteral("UPDATE %1 SET %2=%2").arg(t, QLatin1String(rowid));
        for (const QString& sql : std::as_const(writes)) {
            const QString words = preparing(c, sql);
            // A view without a trigger for that write takes none.
            if (words.isEmpty() || (type == QStringLiteral("view") && words.startsWith(QStringLiteral("cannot modify ")))) continue;
            look.failures.insert(sql, words);
            look.tableOf.insert(sql, table);
        }
    }
    return look;
}

// Throws the refusal of a statement after which the schema holds a part of the derived data
// it did not hold (made under its name, or a table renamed to it), or triggers that cannot run
// where they ran before.
void refuseWhatBroke(const SchemaLook& before, const SchemaLook& after, const QStringList& derived, const QString& sql) {
    for (const QString& name : derived)
        if (after.derivedPresent.contains(name.toLower()) && !before.derivedPresent.contains(name.toLower()))
            throw DbError(derivedDataRefused(name), sql);
    for (auto it = after.failures.cbegin(); it != after.failures.cend(); ++it)
        if (before.failures.value(it.key()) != it.value()) throw DbError(triggersBrokenRefused(after.tableOf.value(it.key()), it.value()), sql);
}

// The embedded database: the statement as the engine reads it, its refusals before anything
// runs, a reading statement without the write lock, a writing one in a transaction of its own.
Typed runOnSqlite(const Connection& c, const QString& sql, RunStop& stop) {
    const QStringList derived = derivedParts();
    Connection::Statement st;
    bool definesSchema = false;
    {
        const ConnectionStateKept kept(c, derived);
        try {
            st = c.firstStatement(sql);
        } catch (const DbError&) {
            throwRefusal(kept, sql);
            throw;
        }
        definesSchema = kept.definesSchema();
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
        // A statement that defines a part of the schema may leave triggers that write the
        // derived data or cannot run (a table they name still missing, or dropped now): every
        // trigger of the file is looked at after it, against how it was before.
        SchemaLook before;
        if (definesSchema) before = lookAtSchema(c, derived);
        {
            ConnectionStateKept kept(c, derived);
            try {
                changes::write(c, st.text);
                if (definesSchema) {
                    const SchemaLook after = lookAtSchema(c, derived);
                    throwRefusal(kept, sql);
                    refuseWhatBroke(before, after, derived, sql);
                }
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
    {R"re(^table (.*) has no column named (.*)$)re", "数据表【%1】没有字段【%2】"},
    {R"re(^duplicate column name: (.*)$)re", "字段【%1】重复"},
    {R"re(^there is already another table or index with this name: (.*)$)re", "已经有名为【%1】的数据表或索引"},
    {R"re(^object name reserved for internal use: (.*)$)re", "【%1】是数据库自己使用的名称"},
    {R"re(^cannot modify (.*) because it is a view$)re", "【%1】是视图，不能修改"},
    {R"re(^no such module: (.*)$)re", "没有虚拟表模块【%1】"},
    {R"re(^no such collation sequence: (.*)$)re", "没有排序规则【%1】"},
    {R"re(^wrong number of arguments to function (.*?)(?:\(\))?$)re", "函数【%1】的参数个数不对"},
    {R"re(^misuse of aggregate(?: function)?:? (.*?)(?:\(\))?$)re", "汇总函数【%1】用错了地方"},
    {R"re(^unsafe use of (.*?)(?:\(\))?$)re", "触发器和视图里不能使用【%1】"},
    {R"re(^sub-select returns (\d+) columns - expected (\d+)$)re", "子查询有%1个字段，应当有%2个"},
    {R"re(^SELECTs to the left and right of (.*) do not have the same number of result columns$)re", "【%1】两边的查询字段个数不同"},
    {R"re(^integer overflow$)re", "整数超出范围"},
    {R"re(^parser stack overflow$)re", "语句嵌套太深"},
    {R"re(^malformed JSON$)re", "JSON内容的格式不对"},
    // The database's own refusal (loading an extension, a function or statement it does not allow).
    {R"re(^not authorized$)re", "执行SQL不能加载扩展程序，也不能运行数据库不允许的其他操作"},
};

// The database's words in the program's ("%n" the n-th name they give), or empty when they are
// none of its common refusals.
QString saidInChinese(const QString& words) {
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
        return text;
    }
    return {};
}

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

QString triggersBrokenRefused(const QString& table, const QString& words) {
    const QString said = saidInChinese(words);
    return QStringLiteral("执行SQL不能执行这条语句：执行之后，数据表【%1】的触发器不能运行（%2），以后保存【%1】的资料都会出错。"
                          "触发器用到的数据表和字段要先建立；要删除它们，先删除用到它们的触发器。")
        .arg(table, said.isEmpty() ? words : said + QStringLiteral("：") + words);
}

QString typedStatementFailure(const DbError& e) {
    const QString words = e.databaseText().trimmed();
    if (words.isEmpty() || e.kind() != DbError::Kind::Other) return e.message();
    const QString said = saidInChinese(words);
    if (!said.isEmpty()) return said + QStringLiteral("。（%1）").arg(words);
    // A refusal the database states in Chinese (a trigger of the library's own) is the reason.
    if (e.message().contains(words)) return e.message();
    return e.message() + QStringLiteral("（%1）").arg(words);
}

}  // namespace cleanupstore
