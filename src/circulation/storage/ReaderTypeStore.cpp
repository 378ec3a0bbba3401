#include "circulation/storage/ReaderTypeStore.h"

#include "core/Db.h"

namespace readertypestore {

namespace {
QStringList firstColumn(const Connection& c, const QString& sql) {
    QStringList out;
    for (const Row& r : c.rows(sql))
        if (!r[0].isNull()) out << asText(r[0]);
    return out;
}
}  // namespace

QStringList names(const Connection& c, bool byName) {
    return firstColumn(c, byName ? QStringLiteral("select [类型名称] from [读者类型] order by [类型名称]")
                                 : QStringLiteral("select [类型名称] from [读者类型] order by [ID]"));
}

bool nameTaken(const Connection& c, const QString& name, const QVariant& exceptId) {
    if (exceptId.isValid() && !exceptId.isNull())
        return c.scalar(QStringLiteral("select count(*) from [读者类型] where [类型名称]=? and [ID]<>?"), {name, exceptId}).toInt() > 0;
    return c.scalar(QStringLiteral("select count(*) from [读者类型] where [类型名称]=?"), {name}).toInt() > 0;
}

QStringList departmentsByName(const Connection& c) {
    return firstColumn(c, QStringLiteral("select [单位部门] from [单位部门] order by [单位部门]"));
}

int retype(const Connection& c, const QString& from, const QString& to) {
    return c.exec(QStringLiteral("update [读者资料] set [读者类型]=? where [读者类型]=?"), {to, from});
}

int moveDepartment(const Connection& c, const std::optional<QString>& from, const std::optional<QString>& to) {
    const QString value = to.value_or(QStringLiteral(""));
    if (!from) return c.exec(QStringLiteral("update [读者资料] set [单位部门]=? where ([单位部门]='' or [单位部门] is null)"), {value});
    return c.exec(QStringLiteral("update [读者资料] set [单位部门]=? where [单位部门]=?"), {value, *from});
}

int deleteReadersOfType(const Connection& c, const QString& type) {
    return c.exec(QStringLiteral("delete from [读者资料] where [读者类型]=?"), {type});
}

int deleteReadersOfDepartment(const Connection& c, const QString& department) {
    return c.exec(QStringLiteral("delete from [读者资料] where [单位部门]=?"), {department});
}

}  // namespace readertypestore
