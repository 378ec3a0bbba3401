#include "circulation/storage/LoanQueryStore.h"

#include "catalogue/storage/ItemListStore.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

namespace loanquerystore {

namespace {

// Which histories of which items hold a field.
enum Holder : unsigned {
    BookLoans = 1,
    BookReturns = 2,
    IssueLoans = 4,
    IssueReturns = 8,
    Books = BookLoans | BookReturns,
    Issues = IssueLoans | IssueReturns,
    Loans = BookLoans | IssueLoans,
    Returns = BookReturns | IssueReturns,
    All = Books | Issues,
};

struct Listed {
    const char* name;    // the field of the result
    const char* column;  // its column; "I." stands for the item's table, "L." for the history's
    unsigned holders;
};

// The grid columns of the queries in their design order; the fields of one kind of item or of
// one history are marked by those that hold them.
const Listed kFields[] = {
    {"读者编号", "[读者资料].[读者编号]", All},
    {"读者姓名", "[读者资料].[读者姓名]", All},
    {"读者类型", "[读者资料].[读者类型]", All},
    {"单位部门", "[读者资料].[单位部门]", All},
    {"书籍编号", "I.[书籍编号]", Books},
    {"书籍名称", "I.[书籍名称]", Books},
    {"当前本数", "I.[当前本数]", Books},
    {"期刊编号", "I.[期刊编号]", Issues},
    {"期刊名称", "I.[期刊名称]", Issues},
    {"中图分类", "I.[中图分类]", All},
    {"借阅日期", "L.[借阅日期]", All},
    {"应还日期", "L.[应还日期]", Loans},
    {"归还日期", "L.[归还日期]", Returns},
    {"书籍价格", "I.[书籍价格]", Books},
    {"作者信息", "I.[作者信息]", Books},
    {"期刊价格", "I.[期刊价格]", Issues},
    {"主编信息", "I.[主编信息]", Issues},
    {"分类名称", "I.[分类名称]", All},
    {"出版社名", "I.[出版社名]", All},
    {"出版日期", "I.[出版日期]", Books},
    {"书籍页码", "I.[书籍页码]", Books},
    {"期刊刊次", "I.[期刊刊次]", Issues},
    {"期刊刊期", "I.[期刊刊期]", IssueLoans},
    {"期刊页数", "I.[期刊页数]", Issues},
    {"借出天数", "L.[借出天数]", Returns},
    {"租金金额", "L.[租金金额]", Returns},
    {"超期天数", "L.[超期天数]", Returns},
    {"罚款金额", "L.[罚款金额]", Returns},
    {"操作员", "L.[操作员]", All},
    {"联系电话", "[读者资料].[联系电话]", Loans},
    {"读者性别", "[读者资料].[读者性别]", Loans},
    {"身份证号", "[读者资料].[身份证号]", Loans},
    {"ID", "I.[ID]", Loans},
    {"借阅序号", "L.[序号]", Loans},
};

unsigned holderOf(History h, const counter::ItemKind& kind) {
    if (kind.itemTable == counter::periodicals().itemTable) return h == History::Loans ? IssueLoans : IssueReturns;
    if (kind.itemTable == counter::books().itemTable) return h == History::Loans ? BookLoans : BookReturns;
    throw DbError(QStringLiteral("不能查询【%1】的借阅记录！").arg(kind.itemTable));
}

QString bracketed(const QString& table) { return QLatin1Char('[') + table + QLatin1Char(']'); }

}  // namespace

QString tableOf(History h, const counter::ItemKind& kind) { return h == History::Loans ? kind.loanTable : kind.returnTable; }

QStringList fieldsOf(History h, const counter::ItemKind& kind) {
    const unsigned holder = holderOf(h, kind);
    QStringList out;
    for (const Listed& l : kFields)
        if (l.holders & holder) out << QString::fromUtf8(l.name);
    return out;
}

QStringList commandFields() {
    return {QStringLiteral("联系电话"), QStringLiteral("读者性别"), QStringLiteral("身份证号"), QStringLiteral("ID"),
            QStringLiteral("借阅序号")};
}

loanquery::Clauses filterClauses(const Connection& c, const loanquery::Filter& f, History h) {
    const counter::ItemKind& kind = counter::books();
    const QString table = tableOf(h, kind);
    if (!c.dialect().isSqlite()) return loanquery::filterClauses(f, table);
    loanquery::Clauses out = loanquery::filterClauses(f, table, false);
    const QString loans = bracketed(table);
    for (const loanquery::Part& p : loanquery::parts(f)) {
        if (p.table == kind.itemTable) {
            // The books' keys: from the column's substring index where it has one, else from a
            // narrow index holding the column, never from the wide rows.
            const query::SqlCondition books = itemliststore::partSearch(c, itemliststore::books(), p.column, p.text);
            out.sql += QStringLiteral(" and %1.[%2] in (%3)").arg(loans, kind.itemIndex, books.keys);
            out.params += books.params;
        } else {
            // The readers: their keys from the narrow index of the column, the rows looked up
            // only for the readers found (the reader rows are wide with their photos).
            const query::SqlCondition like = query::contains(bracketed(p.column), p.text);
            out.sql += QStringLiteral(" and %1.[读者索引] in (select [读者编号] from [读者资料] where rowid in "
                                      "(select rowid from [读者资料] where %2))")
                           .arg(loans, like.sql);
            out.params += like.params;
        }
    }
    return out;
}

void open(DataSet& ds, History h, const QStringList& fields, const loanquery::Clauses& clauses, Order order,
          const counter::ItemKind& kind) {
    const unsigned holder = holderOf(h, kind);
    const QString table = bracketed(tableOf(h, kind));
    const QString items = bracketed(kind.itemTable);
    const QStringList wanted = fields.isEmpty() ? fieldsOf(h, kind) : fields;
    QStringList select;
    for (const QString& name : wanted) {
        for (const Listed& l : kFields) {
            if (!(l.holders & holder) || name != QString::fromUtf8(l.name)) continue;
            QString column = QString::fromUtf8(l.column);
            column.replace(QStringLiteral("L."), table + QLatin1Char('.'));
            column.replace(QStringLiteral("I."), items + QLatin1Char('.'));
            select << column + QStringLiteral(" as [") + name + QLatin1Char(']');
            break;
        }
    }
    if (select.isEmpty()) throw DbError(QStringLiteral("没有可以显示的列！"));
    // The whole history by reader walks the readers in the order of their numbers and each
    // reader's rows through the history's index of readers, so the first rows come at once; left
    // to the planner, every row of the history (millions of returns) would be joined and sorted
    // before the first one. A filtered list is left to the planner: its clauses choose the
    // way in, and only the rows found are sorted.
    const bool walkReaders = order == Order::ByReader && clauses.isEmpty();
    const QString from = walkReaders ? QStringLiteral("[读者资料] cross join %1 cross join %2") : QStringLiteral("%2,[读者资料],%1");
    QString sql = QStringLiteral("select ") + select.join(QLatin1Char(',')) + QStringLiteral(" from ") +
                  from.arg(table, items) +
                  QStringLiteral(" where %2.[ID]=%1.[%3] and [读者资料].[读者编号]=%1.[读者索引]").arg(table, items, kind.itemIndex) +
                  clauses.sql;
    if (order == Order::ByReader) sql += QStringLiteral(" order by [读者资料].[读者编号]");
    ds.setTable({});
    ds.open(sql, clauses.params);
}

}  // namespace loanquerystore
