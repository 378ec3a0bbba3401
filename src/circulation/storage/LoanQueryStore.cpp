#include "circulation/storage/LoanQueryStore.h"

#include "core/DataSet.h"
#include "core/Db.h"

namespace loanquerystore {

namespace {

struct Field {
    const char* name;    // the field of the result
    const char* column;  // its column; "L" stands for the history's table
};

// The grid columns of both queries in their design order; the return history's own columns
// and the loan list's hidden ones are marked by the history that holds them.
struct Listed {
    Field f;
    bool loans, returns;
};

const Listed kFields[] = {
    {{"读者编号", "[读者资料].[读者编号]"}, true, true},
    {{"读者姓名", "[读者资料].[读者姓名]"}, true, true},
    {{"读者类型", "[读者资料].[读者类型]"}, true, true},
    {{"单位部门", "[读者资料].[单位部门]"}, true, true},
    {{"书籍编号", "[书籍资料].[书籍编号]"}, true, true},
    {{"书籍名称", "[书籍资料].[书籍名称]"}, true, true},
    {{"当前本数", "[书籍资料].[当前本数]"}, true, true},
    {{"中图分类", "[书籍资料].[中图分类]"}, true, true},
    {{"借阅日期", "L.[借阅日期]"}, true, true},
    {{"应还日期", "L.[应还日期]"}, true, false},
    {{"归还日期", "L.[归还日期]"}, false, true},
    {{"书籍价格", "[书籍资料].[书籍价格]"}, true, true},
    {{"作者信息", "[书籍资料].[作者信息]"}, true, true},
    {{"分类名称", "[书籍资料].[分类名称]"}, true, true},
    {{"出版社名", "[书籍资料].[出版社名]"}, true, true},
    {{"出版日期", "[书籍资料].[出版日期]"}, true, true},
    {{"书籍页码", "[书籍资料].[书籍页码]"}, true, true},
    {{"借出天数", "L.[借出天数]"}, false, true},
    {{"租金金额", "L.[租金金额]"}, false, true},
    {{"超期天数", "L.[超期天数]"}, false, true},
    {{"罚款金额", "L.[罚款金额]"}, false, true},
    {{"操作员", "L.[操作员]"}, true, true},
    {{"联系电话", "[读者资料].[联系电话]"}, true, false},
    {{"读者性别", "[读者资料].[读者性别]"}, true, false},
    {{"身份证号", "[读者资料].[身份证号]"}, true, false},
    {{"ID", "[书籍资料].[ID]"}, true, false},
    {{"借阅序号", "L.[序号]"}, true, false},
};

bool holds(const Listed& l, History h) { return h == History::Loans ? l.loans : l.returns; }

}  // namespace

QString tableOf(History h) {
    return h == History::Loans ? QStringLiteral("书籍借阅清单") : QStringLiteral("书籍归还清单");
}

QStringList fieldsOf(History h) {
    QStringList out;
    for (const Listed& l : kFields)
        if (holds(l, h)) out << QString::fromUtf8(l.f.name);
    return out;
}

void open(DataSet& ds, History h, const QStringList& fields, const loanquery::Clauses& clauses, Order order) {
    const QString table = QLatin1Char('[') + tableOf(h) + QLatin1Char(']');
    const QStringList wanted = fields.isEmpty() ? fieldsOf(h) : fields;
    QStringList select;
    for (const QString& name : wanted) {
        for (const Listed& l : kFields) {
            if (!holds(l, h) || name != QString::fromUtf8(l.f.name)) continue;
            QString column = QString::fromUtf8(l.f.column);
            column.replace(QStringLiteral("L."), table + QLatin1Char('.'));
            select << column + QStringLiteral(" as [") + name + QLatin1Char(']');
            break;
        }
    }
    if (select.isEmpty()) throw DbError(QStringLiteral("没有可以显示的列！"));
    QString sql = QStringLiteral("select ") + select.join(QLatin1Char(',')) +
                  QStringLiteral(" from [书籍资料],[读者资料],%1 where [书籍资料].[ID]=%1.[书籍索引] and "
                                 "[读者资料].[读者编号]=%1.[读者索引]")
                      .arg(table) +
                  clauses.sql;
    if (order == Order::ByReader) sql += QStringLiteral(" order by [读者资料].[读者编号]");
    ds.setTable({});
    ds.open(sql, clauses.params);
}

}  // namespace loanquerystore
