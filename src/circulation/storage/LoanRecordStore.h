#pragma once
// Artificial finished loans for the return history (书籍归还清单): random readers, days and
// books drawn within filters, each written as a loan lent and returned. Books, readers and
// their counters are not touched.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <random>

#include "core/Day.h"
#include "core/Db.h"
#include "core/rules/QueryCondition.h"

namespace loanrecordstore {

struct Settings {
    int maxPerReader = 1;   // 每人最多借出数量 (0 counts as 1)
    int count = 0;          // 要生成的借还数量
    int days = 5;           // 每人借出天数
    Day from, to;           // 借书时间
    bool noWeekends = true; // 周六日不借书
    query::SqlCondition readers;  // a condition on 读者资料 (empty: every reader)
    query::SqlCondition books;    // a condition on 书籍资料 (empty: every book)
    QString operatorName;
};

// The days of the range on which a loan may fall, in order.
QVector<Day> loanDays(const Day& from, const Day& to, bool noWeekends);

// A filter of the readers or the books as the window shows it and as the generation uses it.
struct Filter {
    QString shown;                  // "读者类型='教师'", " left([中图分类],1)='I'"
    query::SqlCondition condition;
};
// The readers whose 读者类型 (`byType`) or 单位部门 equals `value`; the department shows under
// `label` (学生班级 or 单位部门).
Filter readerGroupFilter(bool byType, const QString& label, const QString& value);
// The books of the class `code` and of every class whose number begins with it.
Filter classFilter(const Dialect& d, const QString& code);

struct Outcome {
    enum class Kind { Done, NoDay, NoReader, NoBook } kind = Kind::Done;
    int written = 0;  // rows written
};
// The message of a generation that could not start ("" for Done).
QString message(Outcome::Kind k);

// Writes `s.count` loans (each of 1 to maxPerReader books) in one transaction, drawing from
// `rng`, in the order of their loan days; `progress` is called after each loan written with
// its 1-based number. A range without a
// loan day, or filters that leave no reader or no book, write nothing. Throws DbError
// (nothing written).
Outcome generate(const Connection& c, const Settings& s, std::mt19937& rng, const std::function<void(int)>& progress = {});

}  // namespace loanrecordstore
