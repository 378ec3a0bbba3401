#pragma once
// The statements of the MARC export: the books one by one, the titles (equal values in the
// title's columns) with their number of copies, and the copies of a title.

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

#include "core/Db.h"

namespace marcexportstore {

// The columns of a book the per-copy export reads, in the order its rows give them.
const QStringList& bookColumns();
// The columns whose equal values make one title of the per-title export (16), in order.
const QStringList& titleColumns();

int countBooks(const Connection& c);
int countTitles(const Connection& c);

// Every book's values (bookColumns(); money as Money, NULL as a null value) in key order.
// Throws DbError.
void forEachBook(const Connection& c, const std::function<void(const Row&)>& row);
// Every title's values (titleColumns(), then the number of copies as 册数). Throws DbError.
void forEachTitle(const Connection& c, const std::function<void(const Row&)>& row);

// The copies of a title, in key order: their numbers and the summary (内容简介) of the first.
struct Copies {
    QStringList numbers;
    QString summary;
};

// Finds the copies of titles: by 索书号 when the title has one (every book with that 索书号,
// gathered in one pass over the books when first asked), else by 标准ISBN and 书籍名称 (two
// empty values are equal). Throws DbError.
class CopyFinder {
public:
    explicit CopyFinder(const Connection& c);
    Copies find(const QVariant& callNumber, const QVariant& isbn, const QVariant& title);

private:
    struct Gathered {
        QStringList numbers;
        qint64 first = 0;  // the key of the first copy
    };
    QString key(const QString& callNumber) const;
    QString summaryOf(qint64 id);

    const Connection& c_;
    bool gathered_ = false;
    QHash<QString, Gathered> byCallNumber_;
    QSqlQuery byTitle_;
    QSqlQuery summary_;
    QString byTitleSql_, summarySql_;
};

}  // namespace marcexportstore
