#pragma once
// The two single-row tables of the database: 系统信息 (library name, reservation days,
// numbering rules and counters, SMS account) and 参数设置 (the system parameters).
// Every statement on them lives here.

#include <QString>

#include "core/Db.h"

namespace systemtablestore {

// The numbering rule of books, periodicals or readers in 系统信息.
enum class NumberKind { Book, Periodical, Reader };

struct NumberColumns {
    QString width, prefix, suffix, counter;
};
// The four columns of a kind's rule, e.g. 编号宽度, 前置字符, 后置字符, 编号值 for books.
const NumberColumns& numberColumns(NumberKind k);

struct NumberRuleText {
    QString width, prefix, suffix, counter;  // as stored (NULL = "")
};
// The rule of a kind as text (the numbering window shows it as it is). Throws DbError; an
// empty table gives empty texts.
NumberRuleText readNumberRule(const Connection& c, NumberKind k);

struct NumberRuleUpdate {
    int width = 0;
    QString prefix, suffix;
};
// Writes width, prefix and suffix of the three kinds, never the counters: a number another
// workstation drew meanwhile stays drawn. An empty table gets its row (counters 1).
void writeNumberRules(const Connection& c, const NumberRuleUpdate (&rules)[3]);
// Sets one counter (the numbering window's 编号数值 when the librarian changed it).
void writeCounter(const Connection& c, NumberKind k, qint64 value);
// Raises a counter by one; false when the table has no row.
bool raiseCounter(const Connection& c, NumberKind k);

// 系统信息.图书馆名称 / 预约天数 / 短信用户名 / 短信密码, the text columns the settings windows
// edit. The SMS password column holds the password as its owner stores it (encrypted).
enum class InfoText { LibraryName, ReserveDays, SmsUser, SmsPassword };
QString readInfo(const Connection& c, InfoText which);
void writeInfo(const Connection& c, InfoText which, const QString& value);

// 参数设置, first row.
struct Parameters {
    bool exists = false;
    bool hasKindColumns = false;  // an older database may lack 种类条件
    QString bookFine, periodicalFine;  // as stored, shown in the hidden boxes
    QString validYears, pageSize, showOverdue, kindColumns, oneToOne, returnMode;  // as stored
};
Parameters readParameters(const Connection& c);

struct ParameterUpdate {
    QString bookFine, periodicalFine;  // written only into a new row
    int validYears = 0;
    int pageSize = 100;
    QString showOverdue;
    QString kindColumns;
    int oneToOne = 1;
    int returnMode = 1;
};
void writeParameters(const Connection& c, const ParameterUpdate& p);

}  // namespace systemtablestore
