/*
 * Provides the fixed column lists of book and periodical records and the lookups on a record's
 * ordered column pairs; pickerRow reads a record's columns through value in recordColumns order,
 * so a column the record lacks shows as an empty cell in the picker.
 */
#include "exchange/rules/LookupRecord.h"

namespace lookup {

// Both lists are built once, on first use; any table other than Books gets the periodical list,
// whose 13 names sit at the same positions so its values line up under the book captions.
const QStringList& recordColumns(Table t) {
    static const QStringList books = {
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("出版日期"), QStringLiteral("书籍价格"), QStringLiteral("书籍页码"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("所属丛书"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("内容简介"),
    };
    static const QStringList periodicals = {
        QStringLiteral("期刊名称"), QStringLiteral("主编信息"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
        QStringLiteral("期刊刊期"), QStringLiteral("期刊价格"), QStringLiteral("统一刊号"), QStringLiteral("期刊开本"),
        QStringLiteral("所属语种"), QStringLiteral("订购号"),   QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("备注信息"),
    };
    return t == Table::Books ? books : periodicals;
}

bool Record::has(const QString& column) const {
    for (const auto& c : columns)
        if (c.first == column) return true;
    return false;
}

QString Record::value(const QString& column) const {
    // A linear scan in which the first pair with the name wins; a missing column and an empty
    // value both give an empty string.
    for (const auto& c : columns)
        if (c.first == column) return c.second;
    return {};
}

void Record::set(const QString& column, const QString& value) {
    // Only the first pair with the name changes, so set adds no second pair for a name it finds; a
    // new column goes last, which is its writing order.
    for (auto& c : columns)
        if (c.first == column) {
            c.second = value;
            return;
        }
    columns.append({column, value});
}

QString Record::title() const {
    return value(table == Table::Books ? QStringLiteral("书籍名称") : QStringLiteral("期刊名称"));
}

const QStringList& pickerCaptions() {
    static const QStringList captions = {
        QStringLiteral("书籍名称"), QStringLiteral("作者信息"), QStringLiteral("出版社名"), QStringLiteral("出版地"),
        QStringLiteral("出版年"),   QStringLiteral("价格"),     QStringLiteral("页码"),     QStringLiteral("开本"),
        QStringLiteral("语种"),     QStringLiteral("丛书"),     QStringLiteral("分类号"),   QStringLiteral("分类名"),
        QStringLiteral("简介"),
    };
    return captions;
}

QStringList pickerRow(const Record& r) {
    QStringList row;
    for (const QString& c : recordColumns(r.table)) row << r.value(c);
    return row;
}

}  // namespace lookup
