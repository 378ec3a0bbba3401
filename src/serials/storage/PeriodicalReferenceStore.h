#pragma once
// The reference periodical catalogue (masterdbqk of the reference database): its search by one
// criterion, as typed, for equality or a part of the column.

#include <QString>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace periodicalreferencestore {

// The four criteria, in the order of the search window's boxes.
enum class Criterion { Issn, Pinyin, Title, UnifiedNumber };
query::SqlCondition search(Criterion by, const QString& text, bool fuzzy);

// Opens `ds` (on the reference connection) on the entries of masterdbqk meeting `where`: the
// columns the search shows and the copy takes, the price as a number of yuan in the field
// priceField(). Throws DbError.
QString priceField();
void open(DataSet& ds, const query::SqlCondition& where);

}  // namespace periodicalreferencestore
