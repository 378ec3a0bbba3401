#pragma once
// Statements on 读者类型 beyond its rows in the type window, and the batch edits of the
// readers of one type or one department (批量修改读者资料), announced as readers changed or
// removed. Every value is bound.

#include <QStringList>
#include <QVariant>
#include <optional>

class Connection;

namespace readertypestore {

// The type names in the order the table gives them (the batch window's lists) or by name
// (the reader list's tree).
QStringList names(const Connection& c, bool byName);
// True when another type (not the row keyed `exceptId`, which may be invalid) has this name.
bool nameTaken(const Connection& c, const QString& name, const QVariant& exceptId);

// The values of the dictionary 单位部门 by value (the reader list's tree).
QStringList departmentsByName(const Connection& c);

// Readers of type `from` get type `to`. Returns the readers changed.
int retype(const Connection& c, const QString& from, const QString& to);
// Readers of department `from` get department `to`; an empty optional stands for "空": as
// `from` the readers without a department (empty or none), as `to` an emptied department.
int moveDepartment(const Connection& c, const std::optional<QString>& from, const std::optional<QString>& to);
// Deletes the readers of one type / one department (the type and the dictionary value stay).
int deleteReadersOfType(const Connection& c, const QString& type);
int deleteReadersOfDepartment(const Connection& c, const QString& department);

}  // namespace readertypestore
