#pragma once
// What every outside source of the entry windows answers with: records in one shape, whatever
// the source (the book-data service, the national library, Z39.50, the book-information API,
// the cover site). A record is the list of columns of 书籍资料 or 期刊资料 it fills, in the
// order they are written, plus a cover address and a price of its own; the entry windows show
// records in the result picker (pickerRow) and write the chosen one into the edited row
// (RowFill.h).

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace lookup {

enum class Table { Books, Periodicals };

struct Record {
    Table table = Table::Books;
    // Column name and value, in writing order. Prices stay texts as the source gave them; the
    // row fill turns them into amounts.
    QList<QPair<QString, QString>> columns;
    QString coverUrl;  // the cover picture's address; empty when the source gave none
    QString price;     // a price besides the record's own (the price-and-cover request)
    // 索书号 and 种次号 follow the 中图分类 written (the next 种次号 of that class).
    bool callNumber = false;
    // The record came from an answer of several records (the picker's path), not alone.
    bool listed = false;

    bool has(const QString& column) const;
    QString value(const QString& column) const;
    // Replaces the column's value, or appends the column.
    void set(const QString& column, const QString& value);
    // 书籍名称 or 期刊名称.
    QString title() const;
};
using Records = QVector<Record>;

// The 13 columns of a book or periodical record in the order of the book-data service's
// fields, which is also the order the result picker shows them in.
const QStringList& recordColumns(Table t);

// The column captions of the result picker, and the texts of a record under them (its
// recordColumns; a periodical's under the book captions).
const QStringList& pickerCaptions();
QStringList pickerRow(const Record& r);

}  // namespace lookup

Q_DECLARE_METATYPE(lookup::Record)
Q_DECLARE_METATYPE(lookup::Records)
