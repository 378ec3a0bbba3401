#pragma once
// The periodical entry window without its screen: the checks of a save, the presets of a new
// issue, the columns passed from issue to issue (the previous issue, a picked issue, a hit of
// the reference catalogue) and the save itself.
//
// A save in add mode stores the row and raises the periodical counter (期刊编号值) in one
// transaction — a number typed by hand raises it just as a proposed one — so a refused save
// leaves no row, the counter where it was and the row pending as it was typed. A save in edit
// mode stores the row and never touches the counter.

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "core/Day.h"

class Connection;
class DataSet;

namespace periodicalentry {

// ---- Checks ---------------------------------------------------------------------------

enum class Field { Number, Title };
struct Refusal {
    Field field;
    QString text;  // "提示", warning icon
};
// The first refusal of a save: an empty number, then an empty title (blanks only count as
// empty); nothing when the row may be stored.
std::optional<Refusal> check(const QString& number, const QString& title);

// ---- New issues and copies ------------------------------------------------------------

// A new issue's presets: 入库时间 `today`, 在馆状态 "在馆", one copy in all and on the shelf.
void preset(DataSet& issue, const Day& today);

// "复制上本信息": the 15 columns whose texts, as the boxes showed them when the save began, the
// next new issue takes.
const QStringList& copyPreviousColumns();
using Texts = QVector<QPair<QString, QString>>;  // column, text
// Sets the remembered texts into the new issue; a text that 期刊价格 does not take (no amount)
// leaves that column empty.
void applyPrevious(DataSet& issue, const Texts& remembered);

// "复制其他书刊": the 17 columns taken from a picked issue, in this order; the issue also gets
// 入库时间 `today` and 在馆状态 "在馆". 期刊编号 and 图片 are never copied. Throws DbError.
const QStringList& copyFromColumns();
void copyFrom(DataSet& issue, const DataSet& picked, const Day& today);

// The reference catalogue's hit (a row of masterdbqk as periodicalreferencestore::open reads
// it) into the edited issue: 期刊资料 column and hit field, in the order of the copy. 期刊编号,
// the counts and 入库时间 stay.
const QVector<QPair<QString, QString>>& referenceColumns();
// Writes every column of the copy or, when one of them is refused, none (DbError, with the
// issue as it was).
void copyReference(DataSet& issue, const DataSet& hit);

// ---- The store ------------------------------------------------------------------------

struct Outcome {
    enum class Kind { Stored, Duplicate, Failed };
    Kind kind = Kind::Stored;
    QString message;  // Failed: what the database said
    bool ok() const { return kind == Kind::Stored; }
};
// The text of a duplicate number ("警告", error icon).
QString duplicateText();

// `issue`: a dataset on 期刊资料 (every column) whose current row is being added or changed.
// Add mode: the row and the counter step in one transaction; on a refusal nothing is stored
// and the row is pending again with what was typed. Edit mode: the row; on a refusal it stays
// in edit state. A refusal is a duplicate only when another issue holds the number.
Outcome storeNew(DataSet& issue);
Outcome storeChange(DataSet& issue);

}  // namespace periodicalentry
