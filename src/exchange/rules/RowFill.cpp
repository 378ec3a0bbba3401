/*
 * Writes look-up records and copied columns into the dataset row being edited. fillRow writes a
 * record's columns in their stored order and converts the two price columns to Money amounts. For
 * book records flagged with callNumber, it then calls setCallNumber, which reads back the 中图分类
 * just written and asks for that class's next 种次号 over the row's own connection. applyPrice and
 * copyColumns are separate entry points that write through the same dataset. The two static lists
 * fix the order of the columns that are copied.
 */
#include "exchange/rules/RowFill.h"

#include "catalogue/rules/BookNumbering.h"
#include "catalogue/rules/BookSave.h"
#include "core/DataSet.h"

namespace lookup {

namespace {

bool isPriceColumn(const QString& c) { return c == QStringLiteral("书籍价格") || c == QStringLiteral("期刊价格"); }

// getJG keeps the price's amount, and readPrice parses it into Money. Only the parsed value is
// used.
Money amountOf(const QString& price) { return booksave::readPrice(booknumbering::getJG(price)).value; }

}  // namespace

void fillRow(DataSet& row, const Record& r) {
    for (const auto& [column, value] : r.columns) {
        // A price is stored as a Money variant, and every other column as its text.
        if (isPriceColumn(column)) row.setValue(column, QVariant::fromValue(amountOf(value)));
        else row.setValue(column, value);
    }
    // This runs after the loop so that 中图分类 is already in the row. Periodical records never get a
    // call number.
    if (r.callNumber && r.table == Table::Books) setCallNumber(row);
}

bool applyPrice(DataSet& row, const QString& price) {
    if (price.isEmpty()) return false;
    const Money m = amountOf(price);
    // A zero amount, such as from a price text with no digits, leaves 书籍价格 untouched and reports
    // false.
    if (m.isZero()) return false;
    row.setValue(QStringLiteral("书籍价格"), QVariant::fromValue(m));
    return true;
}

void setCallNumber(DataSet& row) {
    const QString cls = row.text(QStringLiteral("中图分类"));
    // getSsh needs the row's database connection to find the next number in this class.
    const QString ssh = booknumbering::getSsh(*row.connection(), cls);
    row.setValue(QStringLiteral("索书号"), booknumbering::callNumber(cls, ssh));
    row.setValue(QStringLiteral("种次号"), ssh);
}

void copyColumns(DataSet& to, const DataSet& from, const QStringList& columns) {
    // Values are written in list order, each read from the current row of `from`.
    for (const QString& c : columns) to.setValue(c, from.value(c));
}

const QStringList& sameIsbnColumns() {
    static const QStringList c = {
        QStringLiteral("标准ISBN"), QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("书籍价格"),
        QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍页码"), QStringLiteral("存放位置"), QStringLiteral("密级"),
        QStringLiteral("当前本数"), QStringLiteral("书籍开本"), QStringLiteral("所属语种"), QStringLiteral("配送物品"),
        QStringLiteral("书籍版次"), QStringLiteral("所属丛书"), QStringLiteral("印刷版面"), QStringLiteral("备注信息"),
        QStringLiteral("内容简介"), QStringLiteral("图片"),     QStringLiteral("bookimage"), QStringLiteral("馆藏地"),
        QStringLiteral("索书号"),   QStringLiteral("种次号"),
    };
    return c;
}

const QStringList& precatalogueColumns() {
    static const QStringList c = {
        QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍价格"), QStringLiteral("书籍页码"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("书籍版次"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("内容简介"), QStringLiteral("当前本数"), QStringLiteral("所属丛书"), QStringLiteral("印刷版面"),
        QStringLiteral("配送物品"),
    };
    return c;
}

}  // namespace lookup
