#include "catalogue/storage/BookListStore.h"

#include <QSqlQuery>

#include "core/DataSet.h"
#include "core/ListQuery.h"
#include "core/Schema.h"
#include "core/rules/TitleColumns.h"
#include "core/storage/SchemaStore.h"

namespace bookliststore {

namespace {

QString whereOf(const query::SqlCondition& c) { return c.isEmpty() ? QString() : QStringLiteral(" where ") + c.sql; }

// The books of a condition for a statement that reads other columns than the condition's:
// the condition picks the keys on its own (through the narrowest index that serves it), and
// only the matching rows are read, never a scan of the wide rows.
QString byKeys(const query::SqlCondition& c) {
    return c.isEmpty() ? QString() : QStringLiteral(" where [ID] in (select [ID] from [书籍资料] where %1)").arg(c.sql);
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

// Both tabs read the reader's number, name and type, the book's columns and the loan's
// columns; `loanTable` is 书籍借阅清单 or 书籍归还清单.
void openLoans(DataSet& ds, int bookId, const QString& loanTable, const QStringList& columns, const QString& order) {
    static const QStringList readerColumns = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"),
                                              QStringLiteral("读者类型")};
    static const QStringList loanColumns = {QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
                                            QStringLiteral("归还日期"), QStringLiteral("超期天数"),
                                            QStringLiteral("罚款金额"), QStringLiteral("操作员")};
    const QString loan = Dialect::ident(loanTable);
    QStringList select;
    for (const QString& col : columns) {
        const QString table = readerColumns.contains(col) ? QStringLiteral("[读者资料]")
                              : loanColumns.contains(col) ? loan
                                                          : QStringLiteral("[书籍资料]");
        select << table + QLatin1Char('.') + Dialect::ident(col);
    }
    ds.setTable({});
    ds.open(QStringLiteral("select %1 from [书籍资料],[读者资料],%2 where [书籍资料].[ID]=%2.[书籍索引] and "
                           "[读者资料].[读者编号]=%2.[读者索引] and [书籍资料].[ID]=?%3")
                .arg(select.join(QLatin1Char(',')), loan, order),
            {bookId});
}

// Whether a typed part holds three characters or more between LIKE's two wildcards: the
// pieces of three characters are what the substring index holds.
bool indexedPart(const QString& text) {
    int run = 0;
    for (const uint ch : text.toUcs4()) {
        run = (ch == '%' || ch == '_') ? 0 : run + 1;
        if (run >= 3) return true;
    }
    return false;
}

}  // namespace

Filter classCondition(const QString& code, const Dialect& d) {
    if (d.isSqlServer())
        return {{QStringLiteral("%1=?").arg(d.left(QStringLiteral("[中图分类]"), static_cast<int>(code.size()))), {code}}, true};
    // The range of texts that begin with the code: the class number's indexes serve it.
    const QString above = code + QString::fromUcs4(U"\U0010FFFF");
    return {{QStringLiteral("([中图分类]>=? and [中图分类]<?)"), {code, above}}, true};
}

query::SqlCondition quickSearch(const Connection& c, SearchBy by, const QString& text, bool fuzzy) {
    QString col;
    switch (by) {
    case SearchBy::Number: col = QStringLiteral("[书籍编号]"); break;
    case SearchBy::Pinyin: col = QStringLiteral("[拼音]"); break;
    case SearchBy::Title: col = QStringLiteral("[书籍名称]"); break;
    case SearchBy::Isbn: col = QStringLiteral("[标准ISBN]"); break;
    }
    if (!fuzzy) return {col + QStringLiteral("=?"), {text}};
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    // A part of a title of three characters or more is looked up in the substring index,
    // which then tests the same LIKE on the titles it found: the rows are those of the LIKE.
    const schema::Table* books = schema::findTable(QStringLiteral("书籍资料"));
    if (by == SearchBy::Title && indexedPart(text) && schemastore::hasTextSearch(c, books->name))
        return {QStringLiteral("[ID] in (select rowid from %1 where [书籍名称] like ?)").arg(Dialect::ident(books->textSearch.name)), {pattern}};
    return {col + QStringLiteral(" like ?"), {pattern}};
}

query::SqlCondition keepKeys(const Connection& c, const query::SqlCondition& where) {
    if (where.isEmpty() || !c.dialect().isSqlite()) return where;
    c.exec(QStringLiteral("create temp table if not exists [书籍列表键] ([ID] integer primary key)"));
    c.exec(QStringLiteral("delete from temp.[书籍列表键]"));
    c.exec(QStringLiteral("insert into temp.[书籍列表键] ([ID]) select [ID] from [书籍资料] where %1").arg(where.sql), where.params);
    return {QStringLiteral("[ID] in (select [ID] from temp.[书籍列表键])"), {}};
}

Stats readStats(const Connection& c, const Filter& books, bool oneToOne, const QString& kindColumns) {
    const query::SqlCondition& where = books.where;
    // One pass for the counts and sums; the lent and remaining figures by the copy's state
    // (one row per copy) or by the copy counters.
    const QString byState = QStringLiteral("count(case when [在馆状态]='借出' then 1 end),"
                                           "count(case when [在馆状态]='在馆' then 1 end)");
    const QString byCounter = QStringLiteral("sum([藏书总量]-[馆内剩余]),sum([馆内剩余])");
    const QString sql = QStringLiteral("select count([ID]),sum([藏书总量]),sum([书籍价格]*[藏书总量]),%1 from [书籍资料]%2")
                            .arg(oneToOne ? byState : byCounter, books.classRange ? whereOf(where) : byKeys(where));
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
    const QString titles = QStringLiteral("select count(*) from (select 1 as [种] from [书籍资料]%1 group by %2) t")
                               .arg(byKeys(where), kindcolumns::groupBy(kindColumns));
    s.titles = number(c.scalar(titles, where.params));
    return s;
}

void listBooks(ListQuery& q, const QStringList& columns, const query::SqlCondition& where) {
    q.setSource(QStringLiteral("书籍资料"), columns, where.isEmpty() ? QString() : QStringLiteral("where ") + where.sql, where.params);
}

int markBooks(const Connection& c, const query::SqlCondition& where) {
    Transaction tx(c);
    const int n = c.exec(QStringLiteral("update [书籍资料] set [选中]=%1%2").arg(c.dialect().boolLiteral(true), byKeys(where)),
                         where.params);
    tx.commit();
    return n;
}

const QStringList& borrowerColumns() {
    static const QStringList l = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("书籍编号"),
        QStringLiteral("书籍名称"), QStringLiteral("中图分类"), QStringLiteral("借阅日期"), QStringLiteral("应还日期"),
        QStringLiteral("书籍价格"), QStringLiteral("作者信息"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("操作员"),
    };
    return l;
}

const QStringList& historyColumns() {
    static const QStringList l = {
        QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("书籍编号"),
        QStringLiteral("书籍名称"), QStringLiteral("中图分类"), QStringLiteral("借阅日期"), QStringLiteral("归还日期"),
        QStringLiteral("书籍价格"), QStringLiteral("作者信息"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("超期天数"), QStringLiteral("罚款金额"),
        QStringLiteral("操作员"),
    };
    return l;
}

void openBorrowers(DataSet& ds, int bookId) {
    openLoans(ds, bookId, QStringLiteral("书籍借阅清单"), borrowerColumns(), {});
}

void openHistory(DataSet& ds, int bookId) {
    openLoans(ds, bookId, QStringLiteral("书籍归还清单"), historyColumns(), QStringLiteral(" order by [读者资料].[读者编号]"));
}

}  // namespace bookliststore
