#pragma once
// The rules of the periodical entry window's look-ups that need no screen: the checks of its two
// search boxes, and the periodical record made from a result row of the national library's web
// catalogue or of a Z39.50 server (rows laid out as ResultRow.h says).

#include <QString>

#include "exchange/rules/LookupRecord.h"
#include "exchange/rules/ResultRow.h"

namespace lookup {

// A search box checked: the text to search with, or the warning that refuses it.
struct CheckedText {
    QString text;
    QString refusal;
    bool ok() const { return refusal.isEmpty(); }
};

// The ISSN box: trimmed; empty "请输入ISSN号！", under 6 characters "请输入正确的ISSN号码！", over 9
// "ISSN号码为8位数字，比如1003-0565"; without "-" it gets one after the fourth character
// (12345678 becomes 1234-5678). The characters are not checked further.
CheckedText checkIssn(const QString& typed);
// The title box: trimmed; empty "请输入期刊名称！", under 2 bytes of GBK "期刊名称太短！" (one Chinese
// character passes).
CheckedText checkPeriodicalTitle(const QString& typed);

// The record of the national library's web catalogue: 期刊名称 (caption), 标准ISSN (the ISSN as it
// was sent), 主编信息 (1), 期刊价格 (price of 011$d, 18), 中图分类 (9), 分类名称 (10), 出版社名 (0),
// 出版地点 (2), 期刊刊期 (20), 所属语种 (7), 期刊开本 (6), 备注信息 (11); every text trimmed.
Record periodicalFromCatalogue(const ResultRow& row, const QString& issn);

// The record of a Z39.50 server: 标准ISSN (011$a, 17, or the ISSN sent when that is empty),
// 期刊名称, 出版社名 (0), 主编信息 (1), 出版地点 (19), 期刊价格 (18), 期刊页数 (5), 期刊开本 (6),
// 所属语种 (7), 中图分类 (9), 分类名称 (10), 备注信息 (21), 期刊刊期 (20), 配送物品 (15); trimmed.
Record periodicalFromZ3950(const ResultRow& row, const QString& issn);

}  // namespace lookup
