#pragma once
// Statements of the tables of contents (期刊目录): one row per article, tied to its issue only
// by equal 期刊名称 and 期刊刊次. The list's searches, all entries in the order of issue, the
// entries of one issue, and the record an entry form edits.

#include <QString>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace contentsstore {

// The four kinds of the search, in the order of the search bar's buttons.
enum class SearchBy { Title, Keywords, Author, Issue };
// The entries whose column holds `text` (as typed) with `fuzzy`, else equals it.
query::SqlCondition search(SearchBy by, const QString& text, bool fuzzy);
// The entries of one issue.
query::SqlCondition ofIssue(const QString& name, const QString& issue);

// Opens `ds` on the entries of `where` (empty: every entry), every column, posting to 期刊目录;
// without a condition (and with `inIssueOrder`) in the order of 期刊名称 and 期刊刊次. Throws
// DbError.
void open(DataSet& ds, const query::SqlCondition& where, bool inIssueOrder = false);

// The entry form's record: a new entry of issue `name`/`issue` (appended, ready to edit; a
// null text leaves its column empty) or the entry `id` in edit state. Throws DbError (also when the entry is gone).
void startNew(DataSet& entry, const QString& name, const QString& issue);
void startEdit(DataSet& entry, const QVariant& id);

}  // namespace contentsstore
