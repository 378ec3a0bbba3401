#pragma once
// The distinct values the value picker of the condition builder offers for a column.

#include <QString>

class Connection;
class DataSet;

namespace query {
class ConditionBuilder;
struct Field;
}  // namespace query

namespace valueliststore {

using query::ConditionBuilder;
using query::Field;

// The select of the distinct values of `f` over the builder's tables, in order; empty when
// the column offers none (ConditionBuilder::offersValueList).
QString sql(const ConditionBuilder& b, const Field& f);
// Opens `ds` on those values; false, with `ds` left closed, when the column offers none.
// Throws DbError.
bool open(DataSet& ds, const Connection& c, const ConditionBuilder& b, const Field& f);

}  // namespace valueliststore
