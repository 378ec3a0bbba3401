/*
 * Builds the search conditions on 期刊目录 and prepares the DataSet that an entry form edits. open
 * lists entries. startNew and startEdit first cancel any pending edit, so that the form's record
 * can be replaced.
 */
#include "serials/storage/ContentsStore.h"

#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace contentsstore {

namespace {
const QString kTable = QStringLiteral("期刊目录");
}  // namespace

query::SqlCondition search(SearchBy by, const QString& text, bool fuzzy) {
    QString col;
    switch (by) {
    case SearchBy::Title: col = QStringLiteral("[标题]"); break;
    case SearchBy::Keywords: col = QStringLiteral("[关键词]"); break;
    case SearchBy::Author: col = QStringLiteral("[作者]"); break;
    case SearchBy::Issue: col = QStringLiteral("[期刊刊次]"); break;
    }
    // A fuzzy search defers to query::contains; otherwise the column must equal the text exactly.
    if (fuzzy) return query::contains(col, text);
    return {col + QStringLiteral("=?"), {text}};
}

query::SqlCondition ofIssue(const QString& name, const QString& issue) {
    // Parenthesised so it can be joined with other conditions without changing their meaning.
    return {QStringLiteral("([期刊名称]=? and [期刊刊次]=?)"), {name, issue}};
}

void open(DataSet& ds, const query::SqlCondition& where, bool inIssueOrder) {
    ds.openTable(kTable, where.sql, where.params, inIssueOrder ? QStringLiteral("[期刊名称],[期刊刊次]") : QString());
}

void startNew(DataSet& entry, const QString& name, const QString& issue) {
    if (entry.isEditing()) entry.cancel();
    entry.openEmpty(kTable);
    entry.append();
    // A null name leaves the column untouched, while an empty but non-null text is set.
    if (!name.isNull()) entry.setValue(QStringLiteral("期刊名称"), name);
    if (!issue.isNull()) entry.setValue(QStringLiteral("期刊刊次"), issue);
}

void startEdit(DataSet& entry, const QVariant& id) {
    if (entry.isEditing()) entry.cancel();
    entry.openRecord(kTable, id);
    // An empty dataset after openRecord means the row is gone, so this throws instead of editing
    // nothing.
    if (entry.isEmpty()) throw DbError(QStringLiteral("这条期刊目录已经被删除了！"));
    entry.edit();
}

}  // namespace contentsstore
