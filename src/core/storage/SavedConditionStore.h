#pragma once
// The search conditions saved in 查询条件, per list of table names.

#include <QString>

class Connection;
class DataSet;

namespace savedconditionstore {

// Opens `ds` on the conditions saved for `tableNames`, by name.
void open(DataSet& ds, const QString& tableNames);
bool exists(const Connection& c, const QString& tableNames, const QString& name);
// Throws DbError (a duplicate name among them, through the unique index).
void save(const Connection& c, const QString& tableNames, const QString& name, const QString& content);

}  // namespace savedconditionstore
