#pragma once
// The statements of the MARC imports: the field maps ([marc] for books, [marcqk] for
// periodicals) and the title look-up that keeps the 种次号 of an import exact without counting
// a class's titles again for every record.

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "core/Db.h"

namespace marcimportstore {

// One row of a field map.
struct MapRow {
    int order = 0;   // 序号
    QString tag;     // marc字段, trimmed
    QString code;    // 标识, trimmed ("@": the piece that opens a field)
    QString title;   // the preview column's title (图书字段 or 期刊字段)
    int width = 0;   // 列宽, pixels
    QString target;  // 导入数据库字段, trimmed; empty: the column is only shown
};

// The rows of a field map in 序号 order. `mapTable` is "marc" (titles in 图书字段) or "marcqk"
// (期刊字段). Throws DbError, also for another table.
QVector<MapRow> readMap(const Connection& c, const QString& mapTable);
// Sets each row's 导入标识 to its place in 序号 order (0 for the first), in one transaction.
void renumber(const Connection& c, const QString& mapTable);

// The number of titles of every class (中图分类) that has books: per class, the groups of its
// books with equal values in the title columns `kindColumns` (checked by kindcolumns::groupBy),
// as bookstore::countTitlesInClass counts one class; in one pass over the books. Throws DbError.
QHash<QString, int> titlesByClass(const Connection& c, const QString& kindColumns);

// Whether a book of a class already has a title: a row of 书籍资料 with that 中图分类 and the
// same values in the title columns, compared as the database groups them (the count of
// titles behind 种次号 groups so). Prepared once per import.
class TitleProbe {
public:
    // `titleColumns`: the title columns (columns of 书籍资料). Throws DbError.
    TitleProbe(const Connection& c, const QStringList& titleColumns);
    const QStringList& columns() const { return columns_; }
    // `values`: one per title column, as the new row will store them (null: the column's
    // default, or no value). Throws DbError.
    bool exists(const QString& cls, const QVariantList& values);

private:
    const Connection& c_;
    QStringList columns_;
    QSqlQuery query_;
    QString sql_;
    int binds_ = 1;  // parameters per value
};

}  // namespace marcimportstore
