#pragma once
// Statements on 期刊资料 that are not the rows of one list page: the duplicate check of an
// issue number, one issue by its number, the picker's lists and the query window's result.

#include <QString>
#include <QStringList>

#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace periodicalstore {

// True when an issue other than the row `exceptId` (0: none) carries `number` (letter case
// ignored, as the unique index does). Throws DbError.
bool numberTaken(const Connection& c, const QString& number, qint64 exceptId = 0);

// Opens `ds` with every column on the issue numbered `number` (none when there is no such
// issue); the dataset posts to 期刊资料. Throws DbError.
void openByNumber(DataSet& ds, const QString& number);

// The columns the periodical picker lists, in its grid's order, and the columns it searches.
const QStringList& pickerColumns();
const QStringList& pickerSearchColumns();
// Opens `ds` on the issues matching `where` (none: every issue), ordered by 期刊编号, with the
// picker's columns and ID; at most `limit` rows when `limit` > 0. Throws DbError.
void openPickerList(DataSet& ds, const query::SqlCondition& where, int limit);

// Opens `ds` on the issues of `where` (empty: every issue), ordered by 期刊编号 when `byNumber`,
// with every column; the whole result at once. Throws DbError.
void openFind(DataSet& ds, const query::SqlCondition& where, bool byNumber);
// The issues received on `day` (入库时间).
query::SqlCondition receivedOn(const Day& day);

}  // namespace periodicalstore
