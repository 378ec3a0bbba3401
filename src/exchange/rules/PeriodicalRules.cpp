/*
 * Checks the two search boxes of the periodical look-up and turns a catalogue or Z39.50 result row
 * into a periodical Record. Each source has its own table of column names and row positions, and
 * fromRow walks that table in order. The catalogue mapping builds its Record in two passes so that
 * the ISSN is set between the title and the remaining columns. The Z39.50 mapping prefers the
 * row's own ISSN to the one that was searched for.
 */
#include "exchange/rules/PeriodicalRules.h"

#include "core/rules/TextRoutines.h"

namespace lookup {

namespace {

// Column and row position (-1: the caption), in writing order.
using Map = QList<QPair<const char*, int>>;

// A position of -1 takes the caption. Any other position takes that item, and QStringList::value
// gives an empty text for an index beyond the row.
Record fromRow(const ResultRow& row, const Map& map) {
    Record r;
    r.table = Table::Periodicals;
    for (const auto& [column, i] : map)
        r.set(QString::fromUtf8(column), (i < 0 ? row.caption : row.items.value(i)).trimmed());
    return r;
}

}  // namespace

CheckedText checkIssn(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return {{}, QStringLiteral("请输入ISSN号！")};
    if (t.size() < 6) return {{}, QStringLiteral("请输入正确的ISSN号码！")};
    if (t.size() > 9) return {{}, QStringLiteral("ISSN号码为8位数字，比如1003-0565")};
    // Any length from 6 to 9 without a hyphen gets one after the fourth character, so "1234567"
    // becomes "1234-567".
    if (!t.contains(QLatin1Char('-'))) return {t.left(4) + QLatin1Char('-') + t.mid(4), {}};
    return {t, {}};
}

CheckedText checkPeriodicalTitle(const QString& typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty()) return {{}, QStringLiteral("请输入期刊名称！")};
    if (gbkLength(t) < 2) return {{}, QStringLiteral("期刊名称太短！")};
    return {t, {}};
}

Record periodicalFromCatalogue(const ResultRow& row, const QString& issn) {
    static const Map before = {{"期刊名称", -1}};
    static const Map after = {
        {"主编信息", 1},  {"期刊价格", 18}, {"中图分类", 9}, {"分类名称", 10}, {"出版社名", 0}, {"出版地点", 2},
        {"期刊刊期", 20}, {"所属语种", 7},  {"期刊开本", 6}, {"备注信息", 11},
    };
    // The title is set first, then the ISSN, then the other columns copied one by one from a
    // second fromRow pass.
    Record r = fromRow(row, before);
    r.set(QStringLiteral("标准ISSN"), issn.trimmed());
    for (const auto& c : fromRow(row, after).columns) r.set(c.first, c.second);
    return r;
}

Record periodicalFromZ3950(const ResultRow& row, const QString& issn) {
    static const Map map = {
        {"期刊名称", -1}, {"出版社名", 0}, {"主编信息", 1},  {"出版地点", 19}, {"期刊价格", 18},
        {"期刊页数", 5},  {"期刊开本", 6}, {"所属语种", 7},  {"中图分类", 9},  {"分类名称", 10},
        {"备注信息", 21}, {"期刊刊期", 20}, {"配送物品", 15},
    };
    Record r;
    r.table = Table::Periodicals;
    // Item 17 is the row's own ISSN subfield. It is empty for rows from the client library, and
    // then the searched ISSN is used.
    const QString own = row.items.value(17).trimmed();
    r.set(QStringLiteral("标准ISSN"), own.isEmpty() ? issn.trimmed() : own);
    for (const auto& c : fromRow(row, map).columns) r.set(c.first, c.second);
    return r;
}

}  // namespace lookup
