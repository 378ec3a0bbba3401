/*
 * Builds the uniform result row from a record's subfields, then turns that row into a book Record.
 * resultRow reads each wanted subfield through the caller's reader into a map keyed by tag and
 * code, such as "200a". A read that throws is stored as empty. The map is then laid out as a
 * caption and fixed item positions. resultFill reads those positions back by index. Whether the
 * class number is shortened is chosen by the ClassRule, and callNumber is set so the row filler
 * can derive 索书号 and 种次号.
 */
#include "exchange/rules/ResultRow.h"

#include <QHash>
#include <exception>

#include "catalogue/rules/BookNumbering.h"
#include "exchange/rules/IsbnText.h"

namespace lookup {

// The order of this list is the order in which the client library is asked for its subfields.
const QVector<Subfield>& clientSubfields() {
    static const QVector<Subfield> s = {
        {"010", 'a'}, {"200", 'a'}, {"200", 'd'}, {"200", 'e'}, {"200", 'h'}, {"200", 'f'}, {"210", 'a'},
        {"210", 'c'}, {"210", 'd'}, {"010", 'd'}, {"215", 'a'}, {"010", 'b'}, {"690", 'a'}, {"215", 'd'},
        {"225", 'a'}, {"330", 'a'}, {"606", 'a'}, {"101", 'a'}, {"205", 'a'}, {"200", 'g'}, {"215", 'e'},
    };
    return s;
}

ResultRow resultRow(const SubfieldReader& read, bool marc) {
    QHash<QString, QString> v;
    // The key joins tag and code, so ("210", 'c') becomes "210c"; an exception from the reader
    // leaves that key empty.
    auto take = [&](const char* tag, char code) {
        const QString key = QLatin1String(tag) + QLatin1Char(code);
        try {
            v.insert(key, read(QLatin1String(tag), QLatin1Char(code)));
        } catch (const std::exception&) {
            v.insert(key, QString());
        }
    };
    for (const Subfield& s : clientSubfields()) take(s.tag, s.code);
    // Without `marc` these keys are never inserted, and v.value gives empty texts for them.
    if (marc)
        for (const Subfield& s : QVector<Subfield>{{"011", 'a'}, {"011", 'd'}, {"210", 'b'}, {"326", 'a'}, {"327", 'a'}})
            take(s.tag, s.code);
    auto price = [&](const QString& key) {
        const QString text = v.value(key);
        // An empty price becomes "0"; otherwise getJG reduces the text to its amount.
        return text.isEmpty() ? QStringLiteral("0") : booknumbering::getJG(text);
    };
    const QChar blank(QLatin1Char(' '));
    ResultRow row;
    // The blanks are joined in even when parts are empty, for example "Title  " for a title alone.
    // resultFill trims the caption.
    row.caption = v.value("200a") + blank + v.value("200d") + blank + v.value("200e");
    // These positions are the indices that resultFill and the periodical maps read, so reordering
    // this list moves every column.
    row.items = {v.value("210c"), v.value("200f") + blank + v.value("200g"), v.value("210a"), v.value("210d"),
                 price("010d"),   v.value("215a"), v.value("215d"), v.value("101a"), v.value("205a"), v.value("690a"),
                 v.value("606a"), v.value("330a"), v.value("200h"), v.value("225a"), v.value("010b"), v.value("215e"),
                 v.value("010a"), v.value("011a"), price("011d"), v.value("210b"), v.value("326a"), v.value("327a")};
    return row;
}

Record resultFill(const ResultRow& row, ClassRule rule, int fenleishu) {
    // Columns taken from the items as they are (trimmed), in writing order, with the class
    // between them.
    static const QList<QPair<const char*, int>> before = {
        {"出版社名", 0}, {"作者信息", 1}, {"出版地点", 2}, {"出版日期", 3}, {"书籍价格", 4},
        {"书籍页码", 5}, {"书籍开本", 6}, {"所属语种", 7}, {"书籍版次", 8},
    };
    static const QList<QPair<const char*, int>> after = {
        {"分类名称", 10}, {"内容简介", 11}, {"当前本数", 12}, {"所属丛书", 13}, {"印刷版面", 14}, {"配送物品", 15},
    };
    const QStringList& s = row.items;
    Record r;
    // Tells fillRow to compute 索书号 and 种次号 once the class is written.
    r.callNumber = true;
    r.set(QStringLiteral("标准ISBN"), ean13IfHyphenated(s.value(16).trimmed()));
    r.set(QStringLiteral("书籍名称"), row.caption.trimmed());
    for (const auto& [column, i] : before) r.set(QString::fromUtf8(column), s.value(i).trimmed());
    // Shortened classes pass through getFenleishu with the setting, and Whole classes are only
    // trimmed. Items 17 to 21 are not read for books.
    r.set(QStringLiteral("中图分类"), rule == ClassRule::Shortened ? booknumbering::getFenleishu(s.value(9), fenleishu)
                                                                   : s.value(9).trimmed());
    for (const auto& [column, i] : after) r.set(QString::fromUtf8(column), s.value(i).trimmed());
    return r;
}

}  // namespace lookup
