#include "catalogue/storage/ItemListStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Schema.h"
#include "core/rules/TextRoutines.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/BookFiguresStore.h"
#include "core/storage/TextSearchStore.h"

namespace itemliststore {

namespace {

QString id(const QString& name) { return Dialect::ident(name); }

QString whereOf(const query::SqlCondition& c) { return c.isEmpty() ? QString() : QStringLiteral(" where ") + c.sql; }

// The keys of the items of a condition as a statement of its own: its set of keys as it is,
// else picked by the condition alone (through the narrowest index that serves it).
QString keysOf(const ListTable& t, const query::SqlCondition& c) {
    return c.keys.isEmpty() ? QStringLiteral("select [ID] from %1 where %2").arg(id(t.table), c.sql) : c.keys;
}

// The items of a condition for a statement that reads other columns than the condition's:
// the condition picks the keys on its own, and only the matching rows are read, never a scan
// of the wide rows.
QString byKeys(const ListTable& t, const query::SqlCondition& c) {
    if (c.isEmpty()) return {};
    return QStringLiteral(" where [ID] in (%1)").arg(keysOf(t, c));
}

// The narrowest index of the table holding every one of `columns` (first, with `keyFirst`,
// the key), as " indexed by …"; empty where there is none or on another database.
QString indexHolding(const Connection& c, const ListTable& t, const QStringList& columns, bool keyFirst) {
    const schema::Table* table = schema::findTable(t.table);
    if (!table || !c.dialect().isSqlite()) return {};
    const schema::Index* best = nullptr;
    for (const schema::Index& i : table->indexes) {
        bool holds = !i.columns.isEmpty() && (!keyFirst || i.columns.first().compare(table->keyColumn(), Qt::CaseInsensitive) == 0);
        for (const QString& col : columns) holds = holds && i.columns.contains(col, Qt::CaseInsensitive);
        if (holds && (!best || i.columns.size() < best->columns.size())) best = &i;
    }
    return best ? QStringLiteral(" indexed by ") + id(best->name) : QString();
}

// Where the items are a set of keys (query::SqlCondition::keys) making up a large share of the
// table, the figures are read by walking a narrow index that holds them, every entry's key
// tested against the set, instead of looking each item up among the wide rows: a walk costs
// about a thirtieth of a look-up per row.
QString figuresIndex(const Connection& c, const ListTable& t, const query::SqlCondition& where, const QStringList& columns) {
    if (where.keys.isEmpty()) return {};
    const QString walk = indexHolding(c, t, columns, false);
    if (walk.isEmpty()) return {};
    const qint64 items = c.scalar(QStringLiteral("select count(*) from (%1)").arg(where.keys), where.params).toLongLong();
    const qint64 rows = c.scalar(QStringLiteral("select max([ID]) from %1").arg(id(t.table))).toLongLong();
    return items * 32 > rows ? walk : QString();
}

std::optional<qint64> number(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return static_cast<qint64>(d);
}

// The mark of the row as the list reads it: 1 when its key is in the table of marks.
QString markValue(const ListTable& t) {
    return QStringLiteral("case when [ID] in (select [ID] from %1) then 1 else 0 end").arg(id(t.marks));
}

// Rows of the table changed (or went), not known one by one: a mark, a batch over the table.
void announceChanged(const Connection& c, const ListTable& t, int rows, changes::Action action = changes::Action::Changed) {
    if (rows == 0) return;
    if (const auto kind = changes::kindOfTable(t.table)) changes::announce(c, *kind, action);
}

// Both tabs read the reader's number, name and type, the item's columns and the loan's
// columns; `loanTable` is the open loans' or the returns' table.
void openLoans(DataSet& ds, const ListTable& t, int itemId, const QString& loanTable, const QStringList& columns,
               const QString& order) {
    static const QStringList readerColumns = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                                              QStringLiteral("读者类型")};
    static const QStringList loanColumns = {QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
                                            QStringLiteral("归还日期"), QStringLiteral("超期天数"),
                                            QStringLiteral("罚款金额"), QStringLiteral("操作员")};
    const QString loan = id(loanTable);
    const QString items = id(t.table);
    QStringList select;
    for (const QString& col : columns) {
        const QString table = readerColumns.contains(col) ? QStringLiteral("[读者资料]")
                              : loanColumns.contains(col) ? loan
                                                          : items;
        select << table + QLatin1Char('.') + id(col);
    }
    ds.setTable({});
    ds.open(QStringLiteral("select %1 from %2,[读者资料],%3 where %2.[ID]=%3.%4 and "
                           "[读者资料].[读者编号]=%3.[读者索引] and %2.[ID]=?%5")
                .arg(select.join(QLatin1Char(',')), items, loan, id(t.itemIndex), order),
            {itemId});
}

ListTable withMarks(const QString& marks, ListTable t) {
    t.marks = marks;
    return t;
}

// The list's columns as a select list: `columns` (empty: every column of the table), the mark
// read from the table of marks where the list has one.
QString selectList(const ListTable& t, const QStringList& columns) {
    QStringList select;
    for (const QString& col : columns.isEmpty() ? schema::findTable(t.table)->columnNames() : columns) {
        if (!schema::isColumn(t.table, col)) continue;
        if (!t.marks.isEmpty() && col == t.mark) select << markValue(t) + QStringLiteral(" as ") + id(col);
        else select << id(col);
    }
    return select.join(QLatin1Char(','));
}

QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(n);
    return out;
}

}  // namespace

const ListTable& books() {
    static const ListTable t = withMarks(QStringLiteral("书籍选中"), {
        QStringLiteral("书籍资料"), QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("拼音"),
        QStringLiteral("中图分类"), QStringLiteral("书籍价格"), QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"),
        QStringLiteral("在馆状态"), QStringLiteral("书籍借阅清单"), QStringLiteral("书籍归还清单"), QStringLiteral("书籍索引"),
        list({"读者编号", "读者姓名", "读者类型", "书籍编号", "书籍名称", "中图分类", "借阅日期", "应还日期", "书籍价格",
              "作者信息", "分类名称", "出版社名", "出版日期", "书籍页码", "操作员"}),
        list({"读者编号", "读者姓名", "读者类型", "书籍编号", "书籍名称", "中图分类", "借阅日期", "归还日期", "书籍价格",
              "作者信息", "分类名称", "出版社名", "出版日期", "书籍页码", "超期天数", "罚款金额", "操作员"}),
    });
    return t;
}

const ListTable& periodicals() {
    static const ListTable t = withMarks(QStringLiteral("期刊选中"), {
        QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("拼音"),
        QStringLiteral("中图分类"), QStringLiteral("期刊价格"), QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"),
        QStringLiteral("在馆状态"), QStringLiteral("期刊借阅清单"), QStringLiteral("期刊归还清单"), QStringLiteral("期刊索引"),
        list({"读者编号", "读者姓名", "读者类型", "期刊编号", "期刊名称", "中图分类", "借阅日期", "应还日期", "期刊价格",
              "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数", "操作员"}),
        list({"读者编号", "读者姓名", "读者类型", "期刊编号", "期刊名称", "中图分类", "借阅日期", "归还日期", "期刊价格",
              "主编信息", "分类名称", "出版社名", "期刊刊次", "期刊页数", "超期天数", "罚款金额", "操作员"}),
    });
    return t;
}

const ListTable& audioVisual() {
    static const ListTable t{
        QStringLiteral("音像制品"), QStringLiteral("编号"), QStringLiteral("名称"), QString(),
        QStringLiteral("分类号"), QStringLiteral("价格"), QStringLiteral("总数量"), QStringLiteral("剩余数量"),
        QStringLiteral("在馆状态"), QStringLiteral("音像借阅清单"), QStringLiteral("音像归还清单"), QStringLiteral("音像索引"),
        list({"读者编号", "读者姓名", "读者类型", "编号", "名称", "分类名称", "借阅日期", "应还日期", "价格", "商品类型",
              "出版社名", "操作员"}),
        list({"读者编号", "读者姓名", "读者类型", "编号", "名称", "分类名称", "借阅日期", "归还日期", "价格", "商品类型",
              "出版社名", "操作员"}),
    };
    return t;
}

Filter classCondition(const ListTable& t, const QString& code, const Dialect& d) {
    const QString col = id(t.classCode);
    if (d.isSqlServer()) return {{QStringLiteral("%1=?").arg(d.left(col, static_cast<int>(code.size()))), {code}}, true};
    // The range of texts that begin with the code: the class number's indexes serve it.
    const QString above = code + QString::fromUcs4(U"\U0010FFFF");
    return {{QStringLiteral("(%1>=? and %1<?)").arg(col), {code, above}}, true};
}

query::SqlCondition search(const ListTable& t, const QString& column, const QString& text, bool fuzzy) {
    if (!schema::isColumn(t.table, column)) throw DbError(QStringLiteral("数据表【%1】没有字段【%2】").arg(t.table, column));
    const QString col = id(column);
    if (fuzzy) return query::contains(col, text);
    return {col + QStringLiteral("=?"), {text}};
}

query::SqlCondition indexedSearch(const Connection& c, const ListTable& t, const QString& column, const QString& text) {
    if (text.size() > query::kMaxSearchChars) throw DbError(query::tooLongSearchText());
    const schema::Table* table = schema::findTable(t.table);
    if (!table) return {};
    // Rows changed since are indexed first where the file can be written at once; a search
    // finds them all the same.
    textsearchstore::catchUp(c, *table, column);
    return textsearchstore::contains(c, *table, column, text);
}

query::SqlCondition search(const Connection& c, const ListTable& t, const QString& column, const QString& text, bool fuzzy) {
    if (fuzzy) {
        const query::SqlCondition found = indexedSearch(c, t, column, text);
        if (!found.isEmpty()) return found;
    }
    return search(t, column, text, fuzzy);
}

query::SqlCondition partSearch(const Connection& c, const ListTable& t, const QString& column, const QString& text) {
    query::SqlCondition found = search(c, t, column, text, true);
    found.keys = keysOf(t, found);
    return found;
}

namespace {

// keepKeys into the connection's temporary table `name`.
query::SqlCondition keepKeysIn(const Connection& c, const ListTable& t, const query::SqlCondition& where, const QString& name) {
    if (where.isEmpty() || !c.dialect().isSqlite()) return where;
    const QString keys = id(name);
    c.exec(QStringLiteral("create temp table if not exists %1 ([ID] integer primary key)").arg(keys));
    c.exec(QStringLiteral("delete from temp.%1").arg(keys));
    c.exec(QStringLiteral("insert into temp.%1 ([ID]) %2").arg(keys, keysOf(t, where)), where.params);
    return {QStringLiteral("[ID] in (select [ID] from temp.%1)").arg(keys), {}, QStringLiteral("select [ID] from temp.%1").arg(keys)};
}

}  // namespace

query::SqlCondition keepKeys(const Connection& c, const ListTable& t, const query::SqlCondition& where) {
    return keepKeysIn(c, t, where, t.table + QStringLiteral("列表键"));
}

void setSource(ListQuery& q, const ListTable& t, const QStringList& columns, const query::SqlCondition& where) {
    const QString condition = where.isEmpty() ? QString() : QStringLiteral("where ") + where.sql;
    if (t.marks.isEmpty()) {
        q.setSource(t.table, columns, condition, where.params);
        return;
    }
    // Every column named, so that the mark comes from the table of marks.
    q.setSource(t.table, columns.isEmpty() ? schema::findTable(t.table)->columnNames() : columns, condition, where.params,
                {{t.mark, markValue(t)}});
    // The whole collection of books: its number as the database keeps it (BookFiguresStore.h).
    if (where.isEmpty() && &t == &books())
        q.setKeptTotal([](const Connection& c) -> std::optional<qint64> {
            const std::optional<bookfiguresstore::Figures> f = bookfiguresstore::read(c);
            return f ? std::optional<qint64>(f->rows) : std::nullopt;
        });
}

std::optional<Stats> keptStats(const Connection& c, const ListTable& t, bool oneToOne, const QString& kindColumns) {
    if (&t != &books()) return std::nullopt;
    const std::optional<bookfiguresstore::Figures> f = bookfiguresstore::read(c);
    if (!f) return std::nullopt;
    if (!kindColumns.isEmpty() && f->titleColumns != bookfiguresstore::titleColumns(kindColumns)) return std::nullopt;
    Stats s;
    s.rows = f->rows;
    s.lent = oneToOne ? f->lentByState : f->lentByCounter;
    s.remaining = oneToOne ? f->shelvedByState : f->remaining;
    if (f->rows > 0) {
        // Sums over no books are empty, as the database gives them; the counts by state are 0.
        s.copies = f->copies;
        s.value = Money::fromDb(f->value, c.dialect());
    } else if (!oneToOne) {
        s.lent.reset();
        s.remaining.reset();
    }
    if (!kindColumns.isEmpty()) s.titles = f->titles;
    return s;
}

Stats readStats(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne, const QString& kindColumns) {
    if (items.where.isEmpty())
        if (const std::optional<Stats> kept = keptStats(c, t, oneToOne, kindColumns)) return *kept;
    return countStats(c, t, items, oneToOne, kindColumns);
}

namespace {

// The items' keys are found once for the statements of the figures (a table of its own: the
// list's kept keys may be this connection's too), whether the condition is a set of keys or a
// test of the rows (a part searched by the plain scan): each figure is then read by key, or by
// walking a narrow index where the items are a large share of the table.
query::SqlCondition statsKeys(const Connection& c, const ListTable& t, const Filter& items) {
    return items.where.isEmpty() || items.classRange ? items.where : keepKeysIn(c, t, items.where, t.table + QStringLiteral("统计键"));
}

// The figures but the titles, over the items `where` picks (statsKeys).
Stats figuresOf(const Connection& c, const ListTable& t, const Filter& items, const query::SqlCondition& where, bool oneToOne) {
    const QString state = id(t.state), copies = id(t.copies), left = id(t.remaining);
    // One pass for the counts and sums; the lent and remaining figures by the copy's state
    // (one row per copy) or by the copy counters.
    const QString byState = QStringLiteral("count(case when %1='借出' then 1 end),count(case when %1='在馆' then 1 end)").arg(state);
    const QString byCounter = QStringLiteral("sum(%1-%2),sum(%2)").arg(copies, left);
    const QStringList figures = oneToOne ? QStringList{t.copies, t.price, t.state} : QStringList{t.copies, t.price, t.remaining};
    const QString sql = QStringLiteral("select count([ID]),sum(%1),sum(%2*%1),%3 from %4%5%6")
                            .arg(copies, id(t.price), oneToOne ? byState : byCounter, id(t.table),
                                 items.classRange ? QString() : figuresIndex(c, t, where, figures),
                                 items.classRange ? whereOf(where) : byKeys(t, where));
    const QVector<Row> rows = c.rows(sql, where.params);
    Stats s;
    if (!rows.isEmpty()) {
        const Row& r = rows.first();
        s.rows = number(r.value(0));
        s.copies = number(r.value(1));
        s.value = Money::fromDb(r.value(2), c.dialect());
        s.lent = number(r.value(3));
        s.remaining = number(r.value(4));
    }
    return s;
}

// The number of titles of the items `where` picks (statsKeys).
std::optional<qint64> titlesOf(const Connection& c, const ListTable& t, const Filter& items, const query::SqlCondition& where,
                               const QString& kindColumns) {
    // A set of keys finds the title columns of each item in an index of the key and those
    // columns, not in the wide rows.
    const QStringList kinds = kindcolumns::parse(kindColumns);
    const QString byKey = where.keys.isEmpty() || items.classRange || kinds.isEmpty() ? QString() : indexHolding(c, t, kinds, true);
    const QString titles = QStringLiteral("select count(*) from (select 1 as [种] from %1%2%3 group by %4) t")
                               .arg(id(t.table), byKey, byKeys(t, where), kindcolumns::groupBy(kindColumns));
    return number(c.scalar(titles, where.params));
}

}  // namespace

Stats countStats(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne, const QString& kindColumns) {
    const query::SqlCondition where = statsKeys(c, t, items);
    Stats s = figuresOf(c, t, items, where, oneToOne);
    if (!kindColumns.isEmpty()) s.titles = titlesOf(c, t, items, where, kindColumns);
    return s;
}

Stats countFigures(const Connection& c, const ListTable& t, const Filter& items, bool oneToOne) {
    return figuresOf(c, t, items, statsKeys(c, t, items), oneToOne);
}

std::optional<qint64> countTitles(const Connection& c, const ListTable& t, const Filter& items, const QString& kindColumns) {
    return titlesOf(c, t, items, statsKeys(c, t, items), kindColumns);
}

query::SqlCondition marked(const Connection& c, const ListTable& t) {
    if (t.marks.isEmpty()) return {id(t.mark) + QLatin1Char('=') + c.dialect().boolLiteral(true), {}};
    return {QStringLiteral("[ID] in (select [ID] from %1)").arg(id(t.marks)), {}};
}

int mark(const Connection& c, const ListTable& t, const query::SqlCondition& where) {
    Transaction tx(c);
    int n = 0;
    if (t.marks.isEmpty()) {
        n = c.exec(QStringLiteral("update %1 set %2=%3%4").arg(id(t.table), id(t.mark), c.dialect().boolLiteral(true), byKeys(t, where)),
                   where.params);
    } else {
        // Only the keys are read: the condition's own index gives them, never the wide rows.
        // A set of keys is taken as it is.
        const QString items = where.isEmpty() ? QString() : QStringLiteral("(%1) and ").arg(where.sql);
        const QString from = where.keys.isEmpty() ? QStringLiteral("%1 where %2").arg(id(t.table), items)
                                                  : QStringLiteral("(%1) where ").arg(where.keys);
        n = c.exec(QStringLiteral("insert into %1 ([ID]) select [ID] from %2[ID] not in (select [ID] from %1)").arg(id(t.marks), from),
                   where.params);
    }
    tx.commit();
    return n;
}

int markAll(const Connection& c, const ListTable& t) { return mark(c, t, {}); }

int unmarkAll(const Connection& c, const ListTable& t) {
    Transaction tx(c);
    const int n = t.marks.isEmpty()
                      ? c.exec(QStringLiteral("update %1 set %2=%3 where %4")
                                   .arg(id(t.table), id(t.mark), c.dialect().boolLiteral(false), marked(c, t).sql))
                      : c.exec(QStringLiteral("delete from %1").arg(id(t.marks)));
    tx.commit();
    return n;
}

void setMark(const Connection& c, const ListTable& t, const QVariant& key, bool on) {
    if (on) {
        mark(c, t, {QStringLiteral("[ID]=?"), {key}});
    } else if (t.marks.isEmpty()) {
        c.exec(QStringLiteral("update %1 set %2=%3 where [ID]=?").arg(id(t.table), id(t.mark), c.dialect().boolLiteral(false)), {key});
    } else {
        c.exec(QStringLiteral("delete from %1 where [ID]=?").arg(id(t.marks)), {key});
    }
}

int countMarked(const Connection& c, const ListTable& t) {
    if (!t.marks.isEmpty()) return c.scalar(QStringLiteral("select count(*) from %1").arg(id(t.marks))).toInt();
    return c.scalar(QStringLiteral("select count([ID]) from %1 where %2").arg(id(t.table), marked(c, t).sql)).toInt();
}

QVector<int> markedKeys(const Connection& c, const ListTable& t) {
    QVector<int> keys;
    for (const Row& r : c.rows(QStringLiteral("select [ID] from %1 where %2 order by %3").arg(id(t.table), marked(c, t).sql, id(t.number))))
        keys << r.value(0).toInt();
    return keys;
}

void openMarked(DataSet& ds, const ListTable& t, const QStringList& columns) {
    const Connection& c = *ds.connection();
    ds.setTable(t.table);
    ds.open(QStringLiteral("select %1 from %2 where %3 order by %4").arg(selectList(t, columns), id(t.table), marked(c, t).sql, id(t.number)));
}

int deleteMarked(const Connection& c, const ListTable& t) {
    Transaction tx(c);
    // The marks of the deleted items go with them (the table of marks belongs to the items).
    const int n = c.exec(QStringLiteral("delete from %1 where %2").arg(id(t.table), marked(c, t).sql));
    announceChanged(c, t, n, changes::Action::Removed);
    tx.commit();
    return n;
}

int fillPinyin(const Connection& c, const ListTable& t, const std::function<void(int, int)>& step) {
    Transaction tx(c);
    const QVector<Row> rows = c.rows(QStringLiteral("select [ID],%1 from %2 order by %3").arg(id(t.title), id(t.table), id(t.number)));
    const QString update = QStringLiteral("update %1 set %2=? where [ID]=?").arg(id(t.table), id(t.pinyin));
    int changed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const QString title = rows[i].value(1).toString().trimmed();
        if (!title.isEmpty()) changed += c.exec(update, {PinyinInitials(title), rows[i].value(0)});
        if (step) step(i + 1, int(rows.size()));
    }
    announceChanged(c, t, changed);
    tx.commit();
    return changed;
}

void openBorrowers(DataSet& ds, const ListTable& t, int itemId) {
    openLoans(ds, t, itemId, t.loanTable, t.borrowerColumns, {});
}

void openHistory(DataSet& ds, const ListTable& t, int itemId) {
    openLoans(ds, t, itemId, t.returnTable, t.historyColumns, QStringLiteral(" order by [读者资料].[读者编号]"));
}

}  // namespace itemliststore
