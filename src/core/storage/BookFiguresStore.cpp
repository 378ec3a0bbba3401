#include "core/storage/BookFiguresStore.h"

#include "core/Schema.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/PragmaWhile.h"
#include "core/storage/TextSearchStore.h"

namespace bookfiguresstore {

namespace {

const QString kBooks = QStringLiteral("书籍资料");
const QString kSummary = QStringLiteral("书籍统计");
const QString kTitles = QStringLiteral("书籍种类");

QString id(const QString& name) { return Dialect::ident(name); }

QStringList triggerNames(const QString& table) {
    return {table + QStringLiteral("_ai"), table + QStringLiteral("_ad"), table + QStringLiteral("_au")};
}

void dropTriggers(const Connection& c, const QString& table) {
    for (const QString& t : triggerNames(table)) c.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(id(t)));
}

// A drop reads every page of the table to free it, in one step of the engine: beside the long
// step's ticks (Connection::execBeside), and without zeroing the pages, whose content is
// counted anew.
void dropTable(const Connection& c, const QString& table) {
    const FastFree fastFree(c);
    c.execBeside(QStringLiteral("DROP TABLE IF EXISTS %1").arg(id(table)));
}

// One book's share of each figure, `row` being "new" or "old"; the same sums the list's bar
// computes over the rows (a missing value adds nothing).
struct Share {
    QString column, expr;
};
QVector<Share> shares(const QString& row) {
    const QString copies = row + QStringLiteral(".[藏书总量]"), left = row + QStringLiteral(".[馆内剩余]");
    const QString state = row + QStringLiteral(".[在馆状态]");
    return {
        {QStringLiteral("书籍数"), QStringLiteral("1")},
        {QStringLiteral("藏书总量"), QStringLiteral("coalesce(%1,0)").arg(copies)},
        {QStringLiteral("总价值"), QStringLiteral("coalesce(%1.[书籍价格]*%2,0)").arg(row, copies)},
        {QStringLiteral("借出数"), QStringLiteral("coalesce(%1='借出',0)").arg(state)},
        {QStringLiteral("在馆数"), QStringLiteral("coalesce(%1='在馆',0)").arg(state)},
        {QStringLiteral("借出册数"), QStringLiteral("coalesce(%1-%2,0)").arg(copies, left)},
        {QStringLiteral("馆内剩余"), QStringLiteral("coalesce(%1,0)").arg(left)},
    };
}

// "[书籍统计] ... = [x]+new share-old share", for the summary's update statement.
QString summaryUpdate(bool add, bool remove) {
    const QVector<Share> added = shares(QStringLiteral("new")), removed = shares(QStringLiteral("old"));
    QStringList sets;
    for (int i = 0; i < added.size(); ++i) {
        QString s = QStringLiteral("%1=%1").arg(id(added[i].column));
        if (add) s += QLatin1Char('+') + added[i].expr;
        if (remove) s += QLatin1Char('-') + removed[i].expr;
        sets << s;
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE [ID]=1;").arg(id(kSummary), sets.join(QLatin1Char(',')));
}

void createSummary(const Connection& c) {
    QStringList cols{QStringLiteral("[ID] INTEGER PRIMARY KEY CHECK ([ID] = 1)")};
    QStringList sums;
    for (const Share& s : shares(QStringLiteral("b"))) cols << id(s.column) + QStringLiteral(" INTEGER NOT NULL DEFAULT 0");
    cols << QStringLiteral("[种数] INTEGER NOT NULL DEFAULT 0") << QStringLiteral("[种类条件] TEXT");
    c.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(id(kSummary), cols.join(QStringLiteral(", "))));
    QStringList names;
    for (const Share& s : shares(QStringLiteral("b"))) {
        names << id(s.column);
        sums << QStringLiteral("coalesce(sum(%1),0)").arg(s.expr);
    }
    c.exec(QStringLiteral("INSERT INTO %1 ([ID],%2) SELECT 1,%3 FROM %4 b")
               .arg(id(kSummary), names.join(QLatin1Char(',')), sums.join(QLatin1Char(',')), id(kBooks)));
    const QString table = id(kBooks);
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(kSummary + QStringLiteral("_ai")), table, summaryUpdate(true, false)));
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(kSummary + QStringLiteral("_ad")), table, summaryUpdate(false, true)));
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF [藏书总量],[馆内剩余],[在馆状态],[书籍价格] ON %2 BEGIN %3 END")
               .arg(id(kSummary + QStringLiteral("_au")), table, summaryUpdate(true, true)));
}

// The column as the titles' table holds it: the type and the comparison of the book's column,
// so that equal values there are equal values here.
QString titleColumnSql(const QString& name) {
    const schema::Table* books = schema::findTable(kBooks);
    const schema::Column* col = books ? books->column(name) : nullptr;
    QString type = QStringLiteral("TEXT");
    if (col) {
        switch (col->kind) {
        case schema::Kind::Integer:
        case schema::Kind::Money:
        case schema::Kind::Boolean: type = QStringLiteral("INTEGER"); break;
        case schema::Kind::Real: type = QStringLiteral("REAL"); break;
        default: break;
        }
    }
    QString s = id(name) + QLatin1Char(' ') + type;
    if (col && (col->flags & schema::NoCase)) s += QStringLiteral(" COLLATE NOCASE");
    return s;
}

void createTitles(const Connection& c, const QStringList& columns) {
    dropTriggers(c, kTitles);
    dropTable(c, kTitles);
    QStringList defs, keys;
    for (const QString& col : columns) {
        defs << titleColumnSql(col);
        keys << id(col);
    }
    const QString titles = id(kTitles), books = id(kBooks), list = keys.join(QLatin1Char(','));
    c.exec(QStringLiteral("CREATE TABLE %1 (%2, [册数] INTEGER NOT NULL)").arg(titles, defs.join(QStringLiteral(", "))));
    // The index first: the titles come in its order where an index of the books holds their
    // columns (the default ones), and each goes after the last; an index made afterwards would
    // sort them all in one step of the engine, which no tick interrupts.
    c.exec(QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(id(QStringLiteral("ix_") + kTitles), titles, list));
    const int counted = c.exec(QStringLiteral("INSERT INTO %1 (%2,[册数]) SELECT %2,count(*) FROM %3 GROUP BY %2").arg(titles, list, books));
    c.exec(QStringLiteral("UPDATE %1 SET [种数]=?,[种类条件]=? WHERE [ID]=1").arg(id(kSummary)), {counted, columns.join(QLatin1Char(','))});

    // The title of a book: its row in 书籍种类 (IS: an empty value is a value of its own; the
    // comparison is the column's of 书籍种类, which is the book column's).
    auto titleOf = [&](const QString& row) {
        QStringList same;
        for (const QString& k : keys) same << QStringLiteral("%1.%2 IS %3.%2").arg(titles, k, row);
        return QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(titles, same.join(QStringLiteral(" AND ")));
    };
    auto matches = [&](const QString& row) {
        QStringList same;
        for (const QString& k : keys) same << QStringLiteral("%1 IS %2.%1").arg(k, row);
        return same.join(QStringLiteral(" AND "));
    };
    QStringList fresh;
    for (const QString& k : keys) fresh << QStringLiteral("new.") + k;
    const QString summary = id(kSummary);
    // A book comes: a title new to the library counts one more.
    const QString comes = QStringLiteral(
                              "UPDATE %1 SET [种数]=[种数]+1 WHERE [ID]=1 AND NOT EXISTS (%2);"
                              "INSERT INTO %3 (%4,[册数]) SELECT %5,0 WHERE NOT EXISTS (%2);"
                              "UPDATE %3 SET [册数]=[册数]+1 WHERE %6;")
                              .arg(summary, titleOf(QStringLiteral("new")), titles, list, fresh.join(QLatin1Char(',')),
                                   matches(QStringLiteral("new")));
    // A book goes: a title left without books counts one less.
    const QString goes = QStringLiteral(
                             "UPDATE %1 SET [册数]=[册数]-1 WHERE %2;"
                             "UPDATE %3 SET [种数]=[种数]-1 WHERE [ID]=1 AND EXISTS (%4 AND %1.[册数]<=0);"
                             "DELETE FROM %1 WHERE %2 AND [册数]<=0;")
                             .arg(titles, matches(QStringLiteral("old")), summary, titleOf(QStringLiteral("old")));
    QStringList unchanged;
    for (const QString& k : keys) unchanged << QStringLiteral("old.%1 IS new.%1").arg(k);
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END").arg(id(kTitles + QStringLiteral("_ai")), books, comes));
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END").arg(id(kTitles + QStringLiteral("_ad")), books, goes));
    c.exec(QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %2 ON %3 WHEN NOT (%4) BEGIN %5 %6 END")
               .arg(id(kTitles + QStringLiteral("_au")), list, books, unchanged.join(QStringLiteral(" AND ")), goes, comes));
}

}  // namespace

QStringList titleColumns(const QString& kindColumns) {
    const QStringList cols = kindcolumns::parse(kindColumns);
    return cols.isEmpty() ? kindcolumns::choices() : cols;
}

QStringList parts() { return QStringList{kSummary, kTitles} + triggerNames(kSummary) + triggerNames(kTitles); }

bool complete(const Connection& c) {
    if (!c.dialect().isSqlite()) return false;
    const QStringList names = parts();
    QStringList marks;
    Params params;
    for (const QString& n : names) {
        marks << QStringLiteral("?");
        params << n;
    }
    return c.scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','trigger') and name in (%1)")
                        .arg(marks.join(QLatin1Char(','))),
                    params)
               .toInt() == names.size();
}

void build(const Connection& c, const QString& kindColumns) {
    if (!c.dialect().isSqlite()) return;
    Transaction tx(c);
    dropTriggers(c, kSummary);
    dropTable(c, kSummary);
    createSummary(c);
    createTitles(c, titleColumns(kindColumns));
    tx.commit();
}

void followTitleColumns(const Connection& c, const QString& kindColumns) {
    if (!countsTitlesAnew(c, kindColumns)) return;
    Transaction tx(c);
    createTitles(c, titleColumns(kindColumns));
    tx.commit();
}

bool countsTitlesAnew(const Connection& c, const QString& kindColumns) {
    const std::optional<Figures> kept = read(c);
    return kept && kept->titleColumns != titleColumns(kindColumns);
}

std::optional<qint64> keptRows(const Connection& c) {
    if (!complete(c)) return std::nullopt;
    const QVariant rows = c.scalar(QStringLiteral("select [书籍数] from %1 where [ID]=1").arg(id(kSummary)));
    if (rows.isNull() || !rows.isValid()) return std::nullopt;
    return rows.toLongLong();
}

void distrust(const Connection& c) {
    if (complete(c)) c.exec(QStringLiteral("DELETE FROM %1 WHERE [ID]=1").arg(id(kSummary)));
}

std::optional<Figures> read(const Connection& c) {
    if (!complete(c)) return std::nullopt;
    // Books another tool wrote, not yet indexed, may be counted twice: set aside as at their
    // catch-up.
    if (const schema::Table* books = schema::findTable(kBooks); books && textsearchstore::writtenByOthers(c, *books)) return std::nullopt;
    const QVector<Row> rows = c.rows(QStringLiteral("select [书籍数],[藏书总量],[总价值],[借出数],[在馆数],[借出册数],[馆内剩余],[种数],[种类条件] "
                                                    "from %1 where [ID]=1")
                                         .arg(id(kSummary)));
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    Figures f;
    f.rows = r.value(0).toLongLong();
    f.copies = r.value(1).toLongLong();
    f.value = r.value(2);
    f.lentByState = r.value(3).toLongLong();
    f.shelvedByState = r.value(4).toLongLong();
    f.lentByCounter = r.value(5).toLongLong();
    f.remaining = r.value(6).toLongLong();
    f.titles = r.value(7).toLongLong();
    f.titleColumns = r.value(8).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    return f;
}

}  // namespace bookfiguresstore
