#pragma once
// The switches of 参数设置 that are read once when the operator logs in and kept for the
// run. The system parameters window refreshes ReturnMode and KindColumns at once when it
// saves; the others take a saved change at the next start.

#include <QString>
#include <QStringList>

class Connection;

// The title columns (种类条件): the book columns whose equal values make one title. They
// come only from a fixed list, so the text can be used as a GROUP BY list.
namespace kindcolumns {

// The columns that may stand in the list, in the order of the window's check boxes.
const QStringList& choices();
// "书籍名称,出版社名,作者信息,标准ISBN"
QString defaultText();
// The columns of a comma-separated text ("书籍名称, [出版社名]" is allowed); empty when the
// text is empty, has an empty item (a stray comma) or names a column not in choices().
QStringList parse(const QString& text);
// The parsed columns joined with "," (no brackets); empty for a malformed text.
QString normalize(const QString& text);
// "[书籍名称],[出版社名]" for a GROUP BY; a malformed text gives the default columns.
QString groupBy(const QString& text);

}  // namespace kindcolumns

class ParamCache {
public:
    QString ShowOverdue = QStringLiteral("否");  // 显示超期: "是" opens the overdue list at start
    int OneToOne = 1;      // 一对一: 1 = one row per copy, 0 = copies counted
    int ValidPeriod = 3;   // 有效期: years of a new reader card
    int ReturnMode = 1;    // 还书: 1 all loans listed, 0 reader then books, 2 one scan returns
    QString KindColumns = kindcolumns::defaultText();  // 种类条件

    // Reads the row of 参数设置. A missing row or value keeps the value above; 种类条件 that
    // cannot be read (or is malformed) gives the default columns, 还书 that cannot be read 1.
    // A database error leaves the defaults in place.
    void load(const Connection& c);
};

// The one cache of the run.
ParamCache& paramCache();
