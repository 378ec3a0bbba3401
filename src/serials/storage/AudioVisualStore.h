#pragma once
// The statements of the audio-visual catalogue (音像制品): the list's searches, the row a
// copy is made from. Values are bound.

#include <QString>
#include <QVariantMap>

#include "core/Db.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace audiovisualstore {

// Opens `ds` on the items of `where` (empty: every item) in the order of 编号; the dataset
// posts to the table. Throws DbError.
void openList(DataSet& ds, const query::SqlCondition& where);
// Items whose 编号 is `number` as typed (an empty text finds none).
query::SqlCondition numberIs(const QString& number);
// Items whose 名称 holds `part` as typed, "%" and "_" included (an empty text: every item
// with a 名称).
query::SqlCondition nameHolds(const QString& part);

// Deletes item `id` unless an open loan (音像借阅清单) names it, in one transaction, and
// announces it. Returns false when it is lent (nothing deleted). Throws DbError.
bool removeUnlent(const Connection& c, const QVariant& id);
// Deletes every marked item (选中) in one transaction, unless one of them is lent: then nothing
// is deleted. Throws DbError (nothing deleted).
struct MarkedRemoval {
    int deleted = 0;
    int lent = 0;  // the marked items lent out, when nothing was deleted for them
};
MarkedRemoval removeMarkedUnlent(const Connection& c);

// The columns 复制当前信息 carries into the next item, in the order of the window.
const QStringList& copiedColumns();
// Those columns of the first item numbered `number` (empty when there is none). Throws DbError.
QVariantMap copySource(const Connection& c, const QString& number);

// The columns the statistics group by: 名称, 分类名称, 商品类型, 主演, 导演, 区域类型, 出版社名,
// 所属语种.
const QStringList& groupColumns();
// One row per value of `column` (one of groupColumns()): 统计名, 总价格 (价格 × 总数量, NULL
// when no row of the group has both) and 总数量; NULL and the empty text are one group, first.
// Throws DbError.
void openGroups(DataSet& ds, const QString& column);

// The open loans (音像借阅清单) or the returns (音像归还清单) with their item and reader; a loan
// whose item or reader row is gone is not listed.
enum class History { Loans, Returns };
// The grid's columns of each.
const QStringList& historyColumns(History h);
// The table the condition builder offers: "音像制品,读者资料,音像借阅清单" (or 音像归还清单).
QString historyTables(History h);
// Opens `ds` on the rows of `where` (empty: every row). Throws DbError.
void openHistory(DataSet& ds, History h, const query::SqlCondition& where);
// By the item's 编号 or the reader's 读者编号, as typed.
query::SqlCondition itemNumberIs(const QString& number);
query::SqlCondition readerNumberIs(const QString& number);

// The edited item takes the type chosen in the type tree (分类号, 分类名称).
void setType(DataSet& item, const QString& code, const QString& name);
// The edited item takes the publisher chosen in the publisher list (出版社名, 出版地点, ISBN).
void setPublisher(DataSet& item, const QString& name, const QString& place, const QString& isbn);

}  // namespace audiovisualstore
