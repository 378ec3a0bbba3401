#pragma once
// The title columns (参数设置.种类条件, cached as KindColumns): the book columns whose equal
// values make one title. Only columns of 书籍资料 in the schema are taken (pictures left out,
// a database cannot group by them), so the text can stand in a GROUP BY list.

#include <QString>
#include <QStringList>

namespace kindcolumns {

// The columns of the window's four check boxes, in their order.
const QStringList& choices();
// "书籍名称,出版社名,作者信息,标准ISBN"
QString defaultText();
// The columns of a comma-separated text ("书籍名称, [出版社名]" is allowed), named as the
// schema names them; empty when the text is empty, has an empty item (a stray comma) or names
// a column that 书籍资料 lacks or that holds a picture.
QStringList parse(const QString& text);
// The parsed columns joined with "," (no brackets); empty for a malformed text.
QString normalize(const QString& text);
// "[书籍名称],[出版社名]" for a GROUP BY; a malformed text gives the default columns.
QString groupBy(const QString& text);

}  // namespace kindcolumns
