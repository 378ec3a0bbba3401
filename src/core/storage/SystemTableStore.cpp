/*
 * Reads and writes the single rows of 系统信息 and 参数设置. Reads either select the needed columns
 * directly or open the table in a DataSet. Multi-column writes open the table in a DataSet inside
 * a transaction, edit the existing row or append one, then post and commit. Counter writes are
 * single update statements without a where clause, run through changes::write. Column names come
 * from numberColumns and infoColumn and are quoted with Dialect::ident.
 */
#include "core/storage/SystemTableStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Dialect.h"

namespace systemtablestore {

namespace {

const QString kInfo = QStringLiteral("系统信息");
const QString kParameters = QStringLiteral("参数设置");

// The single row of a single-row table, ready to be edited: the existing row, or a new one
// with its key.
void editSingleRow(DataSet& ds, const QString& table) {
    // If the table is empty, ds is left in Insert state with ID 1; otherwise it is left in Edit
    // state. Callers test state() == Insert to write the values only a new row gets.
    ds.openTable(table);
    if (ds.isEmpty()) {
        ds.append();
        ds.setValue(QStringLiteral("ID"), 1);
    } else {
        ds.edit();
    }
}

// LibraryName, and any value the switch does not list, map to 图书馆名称.
QString infoColumn(InfoText which) {
    switch (which) {
    case InfoText::ReserveDays: return QStringLiteral("预约天数");
    case InfoText::SmsUser: return QStringLiteral("短信用户名");
    case InfoText::SmsPassword: return QStringLiteral("短信密码");
    case InfoText::LibraryName: break;
    }
    return QStringLiteral("图书馆名称");
}

}  // namespace

// The three sets are built once, on the first call, so the returned reference stays valid
// afterwards. Book is also the fallback for any unlisted kind.
const NumberColumns& numberColumns(NumberKind k) {
    static const NumberColumns book{QStringLiteral("编号宽度"), QStringLiteral("前置字符"), QStringLiteral("后置字符"),
                                    QStringLiteral("编号值")};
    static const NumberColumns periodical{QStringLiteral("期刊编号宽度"), QStringLiteral("期刊前置字符"),
                                          QStringLiteral("期刊后置字符"), QStringLiteral("期刊编号值")};
    static const NumberColumns reader{QStringLiteral("读者编号宽度"), QStringLiteral("读者前置字符"),
                                      QStringLiteral("读者后置字符"), QStringLiteral("读者编号值")};
    switch (k) {
    case NumberKind::Periodical: return periodical;
    case NumberKind::Reader: return reader;
    case NumberKind::Book: break;
    }
    return book;
}

NumberRuleText readNumberRule(const Connection& c, NumberKind k) {
    const NumberColumns& n = numberColumns(k);
    const auto rows = c.rows(QStringLiteral("select %1,%2,%3,%4 from [系统信息]")
                                 .arg(Dialect::ident(n.width), Dialect::ident(n.prefix), Dialect::ident(n.suffix),
                                      Dialect::ident(n.counter)));
    // No row gives four empty texts. With several rows, only the first is read.
    if (rows.isEmpty()) return {};
    const Row& r = rows.first();
    return {asText(r[0]), asText(r[1]), asText(r[2]), asText(r[3])};
}

// The order of the three rules is fixed by kinds: rules[0] is books, [1] periodicals, [2] readers.
void writeNumberRules(const Connection& c, const NumberRuleUpdate (&rules)[3]) {
    Transaction tx(c);
    DataSet ds(&c);
    editSingleRow(ds, kInfo);
    const NumberKind kinds[] = {NumberKind::Book, NumberKind::Periodical, NumberKind::Reader};
    for (int i = 0; i < 3; ++i) {
        const NumberColumns& n = numberColumns(kinds[i]);
        ds.setValue(n.width, rules[i].width);
        ds.setValue(n.prefix, rules[i].prefix);
        ds.setValue(n.suffix, rules[i].suffix);
        // Counters are only set when the row is new. For an empty table, the new row gets ID 1 and
        // all three counters start at 1. An existing row keeps its counters.
        if (ds.state() == DataSet::State::Insert) ds.setValue(n.counter, 1);
    }
    ds.post();
    tx.commit();
}

void writeCounter(const Connection& c, NumberKind k, qint64 value) {
    // There is no where clause, so every row gets the value. On an empty table nothing is written
    // and no error is reported.
    changes::write(c, QStringLiteral("update [系统信息] set %1=?").arg(Dialect::ident(numberColumns(k).counter)), {value});
}

bool raiseCounter(const Connection& c, NumberKind k) {
    const QString col = Dialect::ident(numberColumns(k).counter);
    // The addition happens inside the update statement rather than as a read and then a write
    // here. The result is false only when no row was changed, i.e. the table is empty.
    return changes::write(c, QStringLiteral("update [系统信息] set %1=%1+1").arg(col)) > 0;
}

QString readInfo(const Connection& c, InfoText which) {
    return asText(c.scalar(QStringLiteral("select %1 from [系统信息]").arg(Dialect::ident(infoColumn(which)))));
}

void writeInfo(const Connection& c, InfoText which, const QString& value) {
    Transaction tx(c);
    DataSet ds(&c);
    editSingleRow(ds, kInfo);
    ds.setValue(infoColumn(which), value);
    ds.post();
    tx.commit();
}

Parameters readParameters(const Connection& c) {
    Parameters p;
    DataSet ds(&c);
    ds.openTable(kParameters);
    // An empty table returns exists = false with all texts empty.
    if (ds.isEmpty()) return p;
    // A column an older database lacks reads as empty.
    auto text = [&ds](const char16_t* col) {
        const QString name = QString::fromUtf16(col);
        return ds.hasField(name) ? ds.text(name) : QString();
    };
    p.exists = true;
    p.bookFine = text(u"书籍罚款");
    p.periodicalFine = text(u"期刊罚款");
    p.validYears = text(u"有效期");
    p.pageSize = text(u"分页记录");
    p.showOverdue = text(u"显示超期");
    p.kindColumns = text(u"种类条件");
    // This is tested separately because text() returns empty both for a missing column and for an
    // empty value.
    p.hasKindColumns = ds.hasField(QStringLiteral("种类条件"));
    p.oneToOne = text(u"一对一");
    p.returnMode = text(u"还书");
    return p;
}

void writeParameters(const Connection& c, const ParameterUpdate& p) {
    Transaction tx(c);
    DataSet ds(&c);
    editSingleRow(ds, kParameters);
    // Only a row being inserted takes the fines; they are trimmed first.
    if (ds.state() == DataSet::State::Insert) {
        // The two fines are shown only: an existing row keeps its values.
        ds.setValue(QStringLiteral("书籍罚款"), p.bookFine.trimmed());
        ds.setValue(QStringLiteral("期刊罚款"), p.periodicalFine.trimmed());
    }
    ds.setValue(QStringLiteral("有效期"), p.validYears);
    ds.setValue(QStringLiteral("分页记录"), p.pageSize);
    ds.setValue(QStringLiteral("显示超期"), p.showOverdue);
    ds.setValue(QStringLiteral("种类条件"), p.kindColumns);
    ds.setValue(QStringLiteral("一对一"), p.oneToOne);
    ds.setValue(QStringLiteral("还书"), p.returnMode);
    ds.post();
    tx.commit();
}

}  // namespace systemtablestore
