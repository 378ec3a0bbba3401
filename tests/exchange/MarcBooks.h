#pragma once
// CNMARC book records for the import and export tests, written byte by byte apart from the
// code under test (GBK texts, lengths counted here).

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include "MarcSamples.h"
#include "exchange/rules/GbkCodec.h"

namespace marcbooks {

// A subfield: the mark, the code and the value.
inline QString sf(char code, const QString& value) { return QChar(0x1F) + QLatin1Char(code) + value; }

// A record of (tag, text) fields; a data field's text starts with its two indicators.
inline QByteArray record(const QList<QPair<QByteArray, QString>>& fields) {
    std::vector<std::pair<QByteArray, QByteArray>> raw;
    for (const auto& [tag, text] : fields) raw.push_back({tag, gbk::encode(text)});
    return marcsamples::rawRecord(raw);
}

struct Book {
    QString title;
    QString cls;
    QString price = QStringLiteral("CNY25.80");
    QString numbers;  // 905 $b; empty: no 905
    QString isbn = QStringLiteral("978-7-02-000220-7");
    QString author = QStringLiteral("路遥著");
};

// A book as a cataloguer's record holds it: 001, 010 $a $d, 200 $a $f, 210, 690 $a, 905 $b.
inline QByteArray book(const Book& b, const QByteArray& id = "0001") {
    QList<QPair<QByteArray, QString>> f = {
        {"001", QString::fromLatin1(id)},
        {"010", QStringLiteral("  ") + sf('a', b.isbn) + sf('d', b.price)},
        {"200", QStringLiteral("1 ") + sf('a', b.title) + sf('f', b.author)},
        {"210", QStringLiteral("  ") + sf('a', QStringLiteral("北京")) + sf('c', QStringLiteral("人民文学出版社")) + sf('d', QStringLiteral("2005"))},
    };
    if (!b.cls.isEmpty()) f.append({"690", QStringLiteral("  ") + sf('a', b.cls)});
    if (!b.numbers.isEmpty()) f.append({"905", QStringLiteral("  ") + sf('b', b.numbers)});
    return record(f);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace marcbooks
