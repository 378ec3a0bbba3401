/*
 * Checks the distribution window's input, looks books up by number or key, and writes the
 * hand-out. commit builds its select and insert from one column list, then for each line reads the
 * book, lowers its shelf count under a guard and inserts the 书籍发放 row, all under one Transaction;
 * a missing or short book returns before the commit. openRegister maps each search kind to a
 * condition on 书籍发放, ordered by book number.
 */
#include "circulation/storage/DistributionStore.h"

#include <QStringList>

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace distributionstore {

Quantity parseQuantity(const QString& text, int* copies) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return Quantity::Empty;
    bool ok = false;
    const int n = t.toInt(&ok);
    // Non-numbers and values of 0 or below are Invalid: "0", "-2" and "3本" all fail, while " 4 "
    // gives Ok with 4 copies; copies is only written on Ok and may be null.
    if (!ok || n <= 0) return Quantity::Invalid;
    if (copies) *copies = n;
    return Quantity::Ok;
}

int listedCopies(const QVector<Line>& lines, int bookId) {
    int n = 0;
    // Sums every line of the book, so two lines of 2 and 3 copies give 5.
    for (const Line& l : lines)
        if (l.bookId == bookId) n += l.quantity;
    return n;
}

namespace {

const QString kBookColumns = QStringLiteral("[ID],[书籍编号],[书籍名称],[分类名称],[书籍价格],[出版社名],[馆内剩余]");

// Reads the first row by the positions of kBookColumns (0 ID through 6 馆内剩余); no rows give
// nothing.
std::optional<Book> bookOf(const Connection& c, const QVector<Row>& rows) {
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    Book b;
    b.line.bookId = r[0].toInt();
    b.line.number = asText(r[1]);
    b.line.title = asText(r[2]);
    b.line.className = asText(r[3]);
    if (!r[4].isNull()) b.line.price = Money::fromDb(r[4], c.dialect());
    b.line.publisher = asText(r[5]);
    b.onShelf = r[6].toInt();
    return b;
}

}  // namespace

std::optional<Book> findBook(const Connection& c, const QString& number) {
    return bookOf(c, c.rows(QStringLiteral("select ") + kBookColumns + QStringLiteral(" from [书籍资料] where [书籍编号]=?"), {number}));
}

std::optional<Book> bookById(const Connection& c, int id) {
    return bookOf(c, c.rows(QStringLiteral("select ") + kBookColumns + QStringLiteral(" from [书籍资料] where [ID]=?"), {id}));
}

Outcome commit(const Connection& c, const Recipient& r, const QVector<Line>& lines, const QString& operatorName,
               const Day& day, const std::function<void(int)>& progress) {
    static const QStringList copied = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("书籍价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"),
    };
    // The copied columns head both the select and the insert in the same order, so a book row's
    // values fill the first marks one for one; the seven recipient and hand-out columns follow.
    QStringList select, insertCols, marks;
    for (const QString& col : copied) {
        select << QLatin1Char('[') + col + QLatin1Char(']');
        insertCols << QLatin1Char('[') + col + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    for (const char* col : {"读者编号", "读者姓名", "读者类型", "发放数量", "价值金额", "发放日期", "操作员"}) {
        insertCols << QStringLiteral("[%1]").arg(QString::fromUtf8(col));
        marks << QStringLiteral("?");
    }
    const QString readBook = QStringLiteral("select ") + select.join(',') + QStringLiteral(" from [书籍资料] where [ID]=?");
    const QString insert = QStringLiteral("insert into [书籍发放] (") + insertCols.join(',') + QStringLiteral(") values (") +
                           marks.join(',') + QLatin1Char(')');
    // The price's position among the copied columns, from which each row's value is computed.
    const int priceAt = copied.indexOf(QStringLiteral("书籍价格"));

    Transaction tx(c);
    QVector<qint64> books;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const QVector<Row> rows = c.rows(readBook, {line.bookId});
        if (rows.isEmpty()) return {false, line.number};  // the book was removed meanwhile
        // The shelf count guards the hand-out: it only goes down while it holds the copies.
        if (c.exec(QStringLiteral("update [书籍资料] set [馆内剩余]=[馆内剩余]-? where [ID]=? and [馆内剩余]>=?"),
                   {line.quantity, line.bookId, line.quantity}) != 1)
            return {false, line.number};
        Params values;
        for (const QVariant& v : rows.first()) values << v;
        values << r.number << r.name << r.type << line.quantity;
        const QVariant price = rows.first()[priceAt];
        // 价值金额 is price × quantity, e.g. 12.50 × 3 = 37.50, and stays NULL when the book has no
        // price.
        values << (price.isNull() ? QVariant() : (Money::fromDb(price, c.dialect()) * line.quantity).toDb(c.dialect()));
        values << QVariant::fromValue(day) << operatorName;
        c.exec(insert, values);
        // Each book is announced once, however many lines name it.
        if (!books.contains(line.bookId)) books << line.bookId;
        if (progress) progress(i + 1);
    }
    changes::announce(c, changes::Kind::Book, changes::Action::Changed, books);
    tx.commit();
    return {true, {}};
}

void openRegister(DataSet& ds, const RegisterSearch& s) {
    const QString table = QStringLiteral("书籍发放");
    const QString order = QStringLiteral("[书籍编号]");
    auto part = [&s](const char* column) { return query::contains(QString::fromUtf8(column), s.text); };
    auto openPart = [&](const query::SqlCondition& p) { ds.openTable(table, p.sql, p.params, order); };
    // All and BookNumber pass their conditions directly, the three part searches wrap s.text with
    // query::contains, and Builder uses the prepared condition as given.
    switch (s.by) {
    case RegisterSearch::By::All: ds.openTable(table, {}, {}, order); return;
    case RegisterSearch::By::BookNumber: ds.openTable(table, QStringLiteral("[书籍编号]=?"), {s.text}, order); return;
    case RegisterSearch::By::TitlePart: openPart(part("[书籍名称]")); return;
    case RegisterSearch::By::ReaderNumberPart: openPart(part("[读者编号]")); return;
    case RegisterSearch::By::ReaderNamePart: openPart(part("[读者姓名]")); return;
    case RegisterSearch::By::Builder: ds.openTable(table, s.condition.sql, s.condition.params, order); return;
    }
}

}  // namespace distributionstore
