#pragma once
// The statements of the book entry window's ISBN look-up. Every value is bound.

#include <QString>

class DataSet;

namespace lookupstore {

// Opens `ds` with every column of 书籍资料 on one book for each distinct title and volume
// (书籍名称, 当前本数) that carries the ISBN: the one with the smallest ID. Throws DbError.
void openSameIsbnTitles(DataSet& ds, const QString& isbn);

// Opens `ds` with every column of 书籍预编 on the records of the ISBN. Throws DbError.
void openPrecatalogued(DataSet& ds, const QString& isbn);

}  // namespace lookupstore
