#pragma once
// What the main window hands to the windows it opens, without a screen: the queries of the
// today lists and of the card-expiry list, and the new rows of 新增书籍, 新增期刊 and
// 新增读者 with their presets.

#include <QDate>
#include <QString>

#include "core/Db.h"

class DataSet;

namespace mainliststore {

struct ListQuery {
    QString sql;
    Params params;
    QString caption;
};

// The list of one 【今日信息】 entry (by its action name, e.g. "actTodayBooks"); an empty
// query for an unknown name.
ListQuery today(const QString& entry, const QDate& day);
// 读者借阅证到期查询: readers with a limited card whose 截止日期 lies before `day`.
ListQuery expiredCards(const QDate& day);

enum class NewRow { Book, Periodical, Reader };
// Reopens `ds` (the list window's query) on an empty result of the kind's table and appends
// a row with the presets; the add window then edits that row.
void prepareNewRow(DataSet& ds, NewRow kind, const QDate& day);
// The caption of the add window for a new row.
QString newRowCaption(NewRow kind);

}  // namespace mainliststore
