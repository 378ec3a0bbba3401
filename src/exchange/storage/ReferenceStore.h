#pragma once
// The statements of the reference catalogue (masterdb of the 澜瀚版 option, on its own
// connection). Every value is bound; the column searched comes from a fixed list.

#include <QString>

class DataSet;

namespace referencestore {

// What a search looks at: 条形码 (BarCode), 书名拼音 (TitleFirst), 书籍名称 (Title), ISBN.
enum class Criterion { BarCode, TitleFirst, Title, Isbn };

// Opens `ds` (on the reference catalogue's connection) with every column of masterdb on the
// books whose criterion column equals `text`, or with `fuzzy` holds it anywhere (a "%" or "_"
// the librarian typed stands for any characters, as in every fuzzy search). Throws DbError.
void openBooks(DataSet& ds, Criterion c, const QString& text, bool fuzzy);

}  // namespace referencestore
