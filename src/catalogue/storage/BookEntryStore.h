#pragma once
// Statements of the book entry window: its own record (a new book with its presets), the
// publisher of an ISBN key, the class of a class number, the stored books that a new one may
// be copied from, the duplicate check of a book number and the copies a multi-record save
// writes from its first row.

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/Day.h"
#include "core/Db.h"

class DataSet;

namespace bookentrystore {

// Opens `ds` on no book of 书籍资料 and appends a new one with the presets of a new book:
// 入库时间 `today`, 在馆状态 "在馆", 藏书总量 and 馆内剩余 1. Throws DbError.
void openNew(DataSet& ds, const Day& today);

struct Publisher {
    QString name;   // 出版社名称
    QString place;  // 出版地
};
// The first publisher (by ID) whose ISBN key is `key` ("7-5006"). Throws DbError.
std::optional<Publisher> publisherByKey(const Connection& c, const QString& key);

struct ClassName {
    QString code;
    QString name;
};
// The class `code` in 图书类型 (分类号), else in the class table ztfl (ztcode); nothing when
// neither holds it. Throws DbError.
std::optional<ClassName> classByCode(const Connection& c, const QString& code);

// Opens `ds` with every column on the books whose 标准ISBN, 书籍名称 or 书籍编号 is `value`,
// ordered by 书籍编号. Throws DbError.
void openSameIsbn(DataSet& ds, const QString& isbn);
void openSameTitle(DataSet& ds, const QString& title);
void openByNumber(DataSet& ds, const QString& number);

// True when a book other than the row `exceptId` (0: none) carries `number` (letter case
// ignored, as the unique index does). Throws DbError.
bool numberTaken(const Connection& c, const QString& number, qint64 exceptId = 0);

// Stores a new book whose columns `copied` (columns of 书籍资料) are those of the stored book
// `sourceId` and whose other columns are `values`; returns the new row's ID. Runs in the
// caller's transaction. Throws DbError (for a column name not in 书籍资料 too).
qint64 insertCopy(const Connection& c, qint64 sourceId, const QStringList& copied, const QVariantMap& values);

}  // namespace bookentrystore
