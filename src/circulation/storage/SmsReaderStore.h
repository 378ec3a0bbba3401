#pragma once
// The readers' mobile numbers that the SMS sending window imports: every statement it runs on
// 读者资料.

#include <QString>
#include <QVector>
#include <optional>

#include "core/Day.h"

class Connection;

namespace smsreaderstore {

struct Phone {
    QString name;   // 读者姓名
    QString phone;  // 联系电话
};

// The groups of the five import buttons, each in 读者编号 order.
enum class Group {
    All,                // every reader
    Expired,            // 无限制 "否" and 截止日期 before today
    BirthdayThisMonth,  // 出生日期 in today's month (any year)
    BirthdayToday,      // 出生日期 on today's month and day
    ExpiringThisMonth,  // 无限制 "否" and 截止日期 in today's month of this year
};
QVector<Phone> phones(const Connection& c, Group g, const Day& today);

// The reader of a number (compared as the column compares); nothing when there is none.
std::optional<Phone> phoneOf(const Connection& c, const QString& readerNumber);

}  // namespace smsreaderstore
