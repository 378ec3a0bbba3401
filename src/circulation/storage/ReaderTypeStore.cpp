/*
 * Reads the lists of reader type names and department names, and applies batch edits to 读者资料 by
 * type or department. Each batch edit runs one statement and passes its row count through
 * announced, which reports Kind::Reader with the given action only when rows changed and then
 * returns the count to the caller.
 */
#include "circulation/storage/ReaderTypeStore.h"

#include "core/Changes.h"
#include "core/Db.h"

namespace readertypestore {

namespace {
// Null first-column values are skipped, so the list can be shorter than the rows read.
QStringList firstColumn(const Connection& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.rows(sql))
        if (!r[0].isNull()) out << asText(r[0]);
    return out;
}

// The readers a batch edit changed or removed (`n` of them), announced when there are any.
int announced(const Connection& c, int n, changes::Action action) {
    if (n > 0) changes::announce(c, changes::Kind::Reader, action);
    return n;
}
}  // namespace

// byName sorts by 类型名称; otherwise the types come in ID order.
QStringList names(const Connection& c, bool byName) {
    return firstColumn(c, byName ? QStringLiteral("select [类型名称] from [读者类型] order by [类型名称]")
                                 : QStringLiteral("select [类型名称] from [读者类型] order by [ID]"));
}

bool nameTaken(const Connection& c, const QString& name, const QVariant& exceptId) {
    // A valid, non-null exceptId leaves that row out of the count, so a type keeping its own name
    // is not reported as taken.
    if (exceptId.isValid() && !exceptId.isNull())
        return c.scalar(QStringLiteral("select count(*) from [读者类型] where [类型名称]=? and [ID]<>?"), {name, exceptId}).toInt() > 0;
    return c.scalar(QStringLiteral("select count(*) from [读者类型] where [类型名称]=?"), {name}).toInt() > 0;
}

QStringList departmentsByName(const Connection& c) {
    return firstColumn(c, QStringLiteral("select [单位部门] from [单位部门] order by [单位部门]"));
}

int retype(const Connection& c, const QString& from, const QString& to) {
    return announced(c, c.exec(QStringLiteral("update [读者资料] set [读者类型]=? where [读者类型]=?"), {to, from}),
                     changes::Action::Changed);
}

int moveDepartment(const Connection& c, const std::optional<QString>& from, const std::optional<QString>& to) {
    // A missing `to` writes an empty text.
    const QString value = to.value_or(QStringLiteral(""));
    // A missing `from` matches readers whose 单位部门 is empty or null: from nothing and to X moves
    // every reader without a department into X.
    const int n = from ? c.exec(QStringLiteral("update [读者资料] set [单位部门]=? where [单位部门]=?"), {value, *from})
                       : c.exec(QStringLiteral("update [读者资料] set [单位部门]=? where ([单位部门]='' or [单位部门] is null)"), {value});
    return announced(c, n, changes::Action::Changed);
}

int deleteReadersOfType(const Connection& c, const QString& type) {
    // Deletes only 读者资料 rows; the loan tables are not touched by this statement.
    return announced(c, c.exec(QStringLiteral("delete from [读者资料] where [读者类型]=?"), {type}), changes::Action::Removed);
}

int deleteReadersOfDepartment(const Connection& c, const QString& department) {
    return announced(c, c.exec(QStringLiteral("delete from [读者资料] where [单位部门]=?"), {department}),
                     changes::Action::Removed);
}

}  // namespace readertypestore
