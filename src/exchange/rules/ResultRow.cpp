#include "exchange/rules/ResultRow.h"

#include <QHash>
#include <exception>

#include "catalogue/BookNumbering.h"
#include "exchange/rules/IsbnText.h"

namespace lookup {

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
    auto take = [&](const char* tag, char code) {
        const QString key = QLatin1String(tag) + QLatin1Char(code);
        try {
            v.insert(key, read(QLatin1String(tag), QLatin1Char(code)));
        } catch (const std::exception&) {
            v.insert(key, QString());
        }
    };
    for (const Subfield& s : clientSubfields()) take(s.tag, s.code);
    if (marc)
        for (const Subfield& s : QVector<Subfield>{{"011", 'a'}, {"011", 'd'}, {"210", 'b'}, {"326", 'a'}, {"327", 'a'}})
            take(s.tag, s.code);
    auto price = [&](const QString& key) {
        const QString text = v.value(key);
        return text.isEmpty() ? QStringLiteral("0") : booknumbering::getJG(text);
    };
    const QChar blank(QLatin1Char(' '));
    ResultRow row;
    row.caption = v.value("200a") + blank + v.value("200d") + blank + v.value("200e");
    row.items = {v.value("210c"), v.value("200f") + blank + v.value("200g"), v.value("210a"), v.value("210d"),
                 price("010d"),   v.value("215a"), v.value("215d"), v.value("101a"), v.value("205a"), v.value("690a"),
                 v.value("606a"), v.value("330a"), v.value("200h"), v.value("225a"), v.value("010b"), v.value("215e"),
                 v.value("010a"), v.value("011a"), price("011d"), v.value("210b"), v.value("326a"), v.value("327a")};
    return row;
}

Record resultFill(const ResultRow& row, ClassRule rule, int fenleishu) {
    const QStringList& s = row.items;
    auto item = [&](int i) { return s.value(i).trimmed(); };
    Record r;
    r.callNumber = true;
    r.set(QStringLiteral("标准ISBN"), ean13IfHyphenated(item(16)));
    r.set(QStringLiteral("书籍名称"), row.caption.trimmed());
    r.set(QStringLiteral("出版社名"), item(0));
    r.set(QStringLiteral("作者信息"), item(1));
    r.set(QStringLiteral("出版地点"), item(2));
    r.set(QStringLiteral("出版日期"), item(3));
    r.set(QStringLiteral("书籍价格"), item(4));
    r.set(QStringLiteral("书籍页码"), item(5));
    r.set(QStringLiteral("书籍开本"), item(6));
    r.set(QStringLiteral("所属语种"), item(7));
    r.set(QStringLiteral("书籍版次"), item(8));
    r.set(QStringLiteral("中图分类"),
          rule == ClassRule::Shortened ? booknumbering::getFenleishu(s.value(9), fenleishu) : item(9));
    r.set(QStringLiteral("分类名称"), item(10));
    r.set(QStringLiteral("内容简介"), item(11));
    r.set(QStringLiteral("当前本数"), item(12));
    r.set(QStringLiteral("所属丛书"), item(13));
    r.set(QStringLiteral("印刷版面"), item(14));
    r.set(QStringLiteral("配送物品"), item(15));
    return r;
}

}  // namespace lookup
