#pragma once
// Books handed out to readers for good (书籍发放): the pending lines of the distribution
// window, the checks of a line, and the commit that writes the hand-out rows and lowers the
// shelf counts of the books in one transaction.

#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

#include "core/Day.h"
#include "core/Db.h"
#include "core/Money.h"
#include "core/rules/QueryCondition.h"

class DataSet;

namespace distributionstore {

// One pending line: a book and the copies to hand out.
struct Line {
    int bookId = 0;        // 书籍资料.ID
    QString number;        // 书籍编号
    QString title;         // 书籍名称
    int quantity = 0;      // 发放数量
    QString className;     // 分类名称 (empty when NULL)
    std::optional<Money> price;  // 书籍价格 (nothing when NULL)
    QString publisher;     // 出版社名 (empty when NULL)
};

// The quantity box: a whole number of copies above zero.
enum class Quantity { Ok, Empty, Invalid };
Quantity parseQuantity(const QString& text, int* copies);

// Copies of book `bookId` already in `lines`.
int listedCopies(const QVector<Line>& lines, int bookId);

// The book of a scanned or typed number with what a line needs, or nothing.
struct Book {
    Line line;        // quantity left 0
    int onShelf = 0;  // 馆内剩余
};
std::optional<Book> findBook(const Connection& c, const QString& number);
std::optional<Book> bookById(const Connection& c, int id);

struct Recipient {
    QString number, name, type;  // the texts of the three reader boxes
};

// What a commit did: every line written, or nothing because book `shortBook` had fewer
// copies on the shelf than the lines hand out.
struct Outcome {
    bool done = false;
    QString shortBook;  // 书籍编号 of the book that was short
};

// Writes one 书籍发放 row per line (book columns copied from the book's row, 价值金额 =
// quantity × price, empty without a price) and lowers each book's 馆内剩余 by the line's
// quantity, only while the shelf holds that many; all in one transaction, after which the
// books are announced changed. `progress` is called after each line with its 1-based
// position. Throws DbError (nothing written).
Outcome commit(const Connection& c, const Recipient& r, const QVector<Line>& lines, const QString& operatorName,
               const Day& day, const std::function<void(int)>& progress = {});

// ---- The register (书籍发放) ----

// How the register is searched: every row, a book number (exact), a part of a title, a part
// of a reader number or of a reader name, or the condition of the condition builder.
struct RegisterSearch {
    enum class By { All, BookNumber, TitlePart, ReaderNumberPart, ReaderNamePart, Builder } by = By::All;
    QString text;
    query::SqlCondition condition;  // with Builder
};
// Opens the register's rows (every column of 书籍发放, by 书籍编号) for editing in place.
void openRegister(DataSet& ds, const RegisterSearch& s);

}  // namespace distributionstore
