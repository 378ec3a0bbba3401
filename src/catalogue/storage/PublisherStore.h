#pragma once
// The publishers (出版社) as the publisher list shows them.

#include <QString>

class DataSet;

namespace publisherstore {

// The column a search of the list looks in.
enum class SearchBy { Isbn, Name };

// Opens `ds` on the publishers (every column; it posts to 出版社), ordered by ISBN: all of them,
// or those whose ISBN or 出版社名称 holds `text` as typed. Throws DbError.
void openAll(DataSet& ds);
void openMatching(DataSet& ds, SearchBy by, const QString& text);

}  // namespace publisherstore
