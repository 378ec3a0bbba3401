#pragma once
// The statements of the reader and circulation statistics: the reader rankings (readers,
// reader types, departments), the reader groups (读者资料分类统计), the circulation figures of
// the books overall and per top-level class with the work table 书籍流通统计 (流通率、借阅率统计),
// and the rent and fine sums of a period (租金罚款统计). Every value is bound; grouping columns
// come from fixed lists.

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "core/Db.h"
#include "core/rules/DateRange.h"

class DataSet;

namespace circulationstatisticsstore {

// ---- Reader rankings ----

enum class ReaderRanking { Readers, Types, Departments };
// The grouping columns of a ranking: 读者姓名, 读者类型, 单位部门 / 读者类型 / 单位部门.
QStringList rankingColumns(ReaderRanking by);
// The first `top` groups by loans: over all time the sum of the readers' 借阅次数, over
// `period` the book returns whose 归还日期 lies in it (both days counted) of readers that
// exist. Fields: 借阅次数, then the grouping columns. Highest first. Throws DbError.
void openReaderRanking(DataSet& ds, ReaderRanking by, const std::optional<DateRange>& period, int top);

// ---- Reader groups ----

// The columns readers are counted by, in the order of the window's radio buttons.
const QStringList& readerGroupColumns();
// One row per value of `column` (NULL and the empty text are one group, first): 统计名,
// 合计数量 (readers), 押金金额 (money), 借阅次数.
// Throws DbError for a column not in readerGroupColumns(), or a database error.
void openReaderGroups(DataSet& ds, const QString& column);

// ---- Circulation figures ----

// Loans are the open ones (书籍借阅清单) and the returned ones (书籍归还清单), restricted by
// their 借阅日期 when a period is given; holdings and readers never are.
struct Circulation {
    qint64 events = 0;     // loans
    qint64 books = 0;      // distinct books lent
    qint64 borrowers = 0;  // distinct readers who borrowed
};

// Holdings: book rows with `oneToOne`, else the sum of 藏书总量; of one class when `classCode`
// is given (books whose 中图分类 begins with it). Throws DbError.
qint64 holdings(const Connection& c, bool oneToOne, const std::optional<QString>& classCode = std::nullopt);
qint64 readerCount(const Connection& c);
// The figures of all books, or of one class. Throws DbError.
Circulation circulation(const Connection& c, const std::optional<DateRange>& period);
Circulation classCirculation(const Connection& c, const QString& classCode, const std::optional<DateRange>& period);
// The figures of each class of `classCodes`, in their order: on the embedded database one pass
// over the loans, each book's class looked up by its key, when no code begins another (a book
// then belongs to one class at most); otherwise one classCirculation per class.
QVector<Circulation> classCirculations(const Connection& c, const QStringList& classCodes, const std::optional<DateRange>& period);

struct TopClass {
    QString code;  // 分类号
    QString name;  // 分类名称
};
// The top-level classes (父号 0) in the order of their rows. Throws DbError.
QVector<TopClass> topClasses(const Connection& c);

// One row of 书籍流通统计. A rate without a value (its divisor was 0) keeps the column's 0.
struct ClassRow {
    QString type;  // 分类号 + "-" + 分类名称
    qint64 holdings = 0, events = 0, books = 0, borrowers = 0;
    std::optional<double> circulationRate, borrowingRate, shareRate;
};
// Empties 书籍流通统计 and writes `rows` in one transaction. Throws DbError (table unchanged).
void refillCirculationTable(const Connection& c, const QVector<ClassRow>& rows);
// The rows of 书籍流通统计 in the order they were written.
void openCirculationTable(DataSet& ds);

// ---- Rent and fines ----

struct FineSums {
    Money bookFines, periodicalFines;  // 罚款金额 of book and periodical returns
    Money bookRents, periodicalRents;  // 租金金额
    Money lostFines;                   // 丢失罚款 by 罚款日期
    Money fines() const { return bookFines + periodicalFines; }
    Money rents() const { return bookRents + periodicalRents; }
    Money all() const { return fines() + rents() + lostFines; }
};
// The sums of the returns whose 归还日期, and of the lost fines whose 罚款日期, lies in
// `period` (both days counted); empty amounts add nothing. Throws DbError.
FineSums fineSums(const Connection& c, const DateRange& period);

}  // namespace circulationstatisticsstore
