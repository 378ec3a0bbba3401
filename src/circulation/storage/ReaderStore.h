#pragma once
// Every statement on 读者资料 that is not "the rows of the reader list": look-ups by number
// and identity number, the renumbering of a reader's loans and returns, the open-loan counts
// that guard a delete, the card services, the selection marks, the batch pinyin, and the
// conditions and joined queries of the reader windows. Every value is bound. What changes
// readers is announced (core/Changes.h: Kind::Reader; the readers' keys are their numbers, so
// the announcements name no rows).

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/Money.h"

class DataSet;

namespace readerstore {

// One reader as the windows that look a reader up read it.
struct Reader {
    QString number;      // 读者编号 as stored
    QString name;        // 读者姓名
    QString type;        // 读者类型
    QString sex;         // 读者性别
    QString department;  // 单位部门
    QString state;       // 读者状态: "正常", "挂失", "注销"
    QString unlimited;   // 无限制: "是" = the card never expires
    Day validTo;         // 截止日期 (no day when not set)
    QString idNumber;    // 身份证号
    Money deposit;       // 押金金额
    int loans = 0;       // 借阅次数
};

// The reader whose number equals `number` (compared as the column compares: letter case
// ignored), or nothing.
std::optional<Reader> find(const Connection& c, const QString& number);
bool exists(const Connection& c, const QString& number);
// The number of the first reader whose 身份证号 equals `idNumber`, or an empty text.
QString numberByIdCard(const Connection& c, const QString& idNumber);
// The reader's photo (the bytes stored in Image), empty when there is none.
QByteArray photo(const Connection& c, const QString& number);

// Moves a reader's loans and returns of books, periodicals and audio-visual items (读者索引 of
// the six tables) from `oldNumber` (as stored) to `newNumber`, and announces the loans changed.
// The caller's transaction keeps it together with the reader's own row.
void renumber(const Connection& c, const QString& oldNumber, const QString& newNumber);

// Open loans that stop a delete: the reader's rows in the loan list of books, periodicals or
// audio-visual items.
enum class LoanList { Books, Periodicals, AudioVisual };
int openLoans(const Connection& c, LoanList list, const QString& number);

// Card services: sets 读者状态 ("挂失", "正常", "注销") / deletes the reader's row. Return the
// rows changed.
int setState(const Connection& c, const QString& number, const QString& state);
int remove(const Connection& c, const QString& number);

// Selection marks of the reader list.
void markAll(const Connection& c);
void unmarkAll(const Connection& c);
int removeMarked(const Connection& c);

// Number and name of every reader, by number, for the batch pinyin.
QVector<QPair<QString, QString>> numbersAndNames(const Connection& c);
void setPinyin(const Connection& c, const QString& number, const QString& pinyin);
// The batch pinyin: each (number, pinyin) written in one transaction and announced once;
// `progress` is called after each with its 1-based position.
void setPinyins(const Connection& c, const QVector<QPair<QString, QString>>& pinyins,
                const std::function<void(int)>& progress = {});

// A condition of the reader lists: empty, or "where ..." with its bound values.
struct Condition {
    QString where;
    Params params;
};
// The column a quick search looks in.
enum class SearchField { Number, Pinyin, Name };
// `text` as typed; `fuzzy`: the column contains it, otherwise equals it.
Condition search(SearchField field, bool fuzzy, const QString& text);
Condition byType(const QString& type);
Condition byDepartment(const QString& department);
// Limited cards whose 截止日期 lies before `day`.
Condition expiredOn(const Day& day);
// Cards issued on `day`.
Condition registeredOn(const Day& day);
Condition marked();
// A condition of the condition builder (without "where").
Condition builderCondition(const QString& sql, const Params& params);
// Every reader of a condition, by number, in one result (prints, exports and reports of a
// list that shows its rows page by page).
void openWhole(DataSet& ds, const Condition& c);

// The tabs of the reader list: the reader's open loans and returns with their books or
// periodicals.
enum class LoanTab { BookLoans, PeriodicalLoans, BookReturns, PeriodicalReturns };
void openLoanTab(DataSet& ds, LoanTab tab, const QString& number);

// The reader picker's rows: every reader by number, or those where `field` (one of
// pickerFields()) compares with `value` by `op` ("=", "<>" or "模糊匹配"). Returns false
// (nothing opened) for a field or operator not in the lists.
void openAllByNumber(DataSet& ds);
bool openPickerSearch(DataSet& ds, const QString& field, const QString& op, const QString& value);
const QStringList& pickerFields();

}  // namespace readerstore
