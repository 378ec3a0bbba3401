#pragma once
// The rules of a reader record that hold without a screen: the reader numbers (the shell's
// one numbering routine on the reader columns of 系统信息), the card's validity, dates as the
// entry window and the identity card give them, the presets of a new reader, and the save of
// the record being edited with its checks in order.

#include <QString>

#include "core/Day.h"

class Connection;
class DataSet;

namespace readerrecord {

// The next reader number: prefix + counter + suffix to the width (GBK bytes, never cut). It
// does not raise the counter. Throws DbError.
QString nextNumber(const Connection& c);
// The width of generated reader numbers.
int numberWidth(const Connection& c);
// Raises the reader counter by one.
void raiseCounter(const Connection& c);

// The last day of a card issued for `years` years from `from`: `years` × 365 days later
// (leap days are not counted: 2024-01-10 + 1 → 2025-01-09).
Day validUntil(const Day& from, int years);

// A date typed or read from an identity card: "yyyy-mm-dd", "yyyymmdd", "yyyy/m/d",
// "yyyy.m.d" or "yyyy年m月d日". An invalid or empty text gives no day.
Day readDate(const QString& text);

// True when `number` can name a picture file in bookpic/: no "/", "\", ".." and not empty.
bool isFileSafeNumber(const QString& number);

// The presets of a new reader row (the dataset must be inserting): 办证日期 `day`, 读者状态
// "正常", 押金金额 0, 无限制 "是".
void presetNew(DataSet& ds, const Day& day);

enum class Save {
    Saved,
    NoNumber,        // "请输入读者编号！"
    NoName,          // "请输入读者名称！"
    NoType,          // "请选择读者类型！"
    BadDate,         // a date field that is no date (`field` names it)
    NumberTaken,     // a changed number that another reader has: nothing written
    WriteRefused,    // the write failed because the number exists
    WriteFailed,     // the write failed otherwise (`error`)
};
struct SaveOutcome {
    Save result = Save::Saved;
    QString field;  // BadDate: the date column
    QString error;  // WriteFailed: the database's message
};

// Saves the reader being edited in `ds` (inserting or editing). The number is trimmed once
// and that value is checked, stored and given to the loans: a changed number of an existing
// reader moves the six loan and return tables to it in the same transaction as the row; a new
// reader raises the reader counter in the same transaction as the insert. Nothing is written
// when a check fails or the write fails; the record stays open.
SaveOutcome save(const Connection& c, DataSet& ds);

}  // namespace readerrecord
