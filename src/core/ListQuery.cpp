/*
 * Shows one table a page at a time, cutting pages by the table's key column instead of a row
 * offset. PageSql builds the statements: the row count, a page's keys, a walk over the key order
 * that flags rows meeting the condition, the key at a position, and the read of a page's rows.
 * setSource checks the table, condition and columns against the schema and builds a PageSql. open
 * counts the rows and loads the first page. setPage picks the cheapest route to a page from the
 * shown page's keys. load fetches the keys, opens the dataset on them and reapplies a grid sort.
 */
#include "core/ListQuery.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/DataSet.h"
#include "core/Schema.h"

PageSql::PageSql(const Dialect& d, const QString& table, const QString& key, const QString& selectList,
                 const QString& condition)
    : dialect_(d), table_(Dialect::ident(table)), key_(Dialect::ident(key)), selectList_(selectList) {
    // The condition without its leading "where", so that a key test can join it.
    static const QRegularExpression where(QStringLiteral("^\\s*where\\s+"), QRegularExpression::CaseInsensitiveOption);
    const auto m = where.match(condition);
    // Example: " where a=1" becomes "a=1"; an empty condition leaves condition_ empty.
    condition_ = m.hasMatch() ? condition.mid(m.capturedEnd()).trimmed() : condition.trimmed();
}

QString PageSql::where(const QString& keyTest) const {
    if (condition_.isEmpty()) return keyTest.isEmpty() ? QString() : QStringLiteral(" where ") + keyTest;
    if (keyTest.isEmpty()) return QStringLiteral(" where ") + condition_;
    // The condition is parenthesized so an "or" inside it cannot escape the key test: "(a=1 or
    // b=2) and [id]>?".
    return QStringLiteral(" where (%1) and %2").arg(condition_, keyTest);
}

QString PageSql::count() const { return QStringLiteral("select count(*) from %1%2").arg(table_, where()); }

// First and Last get no test and start from an end of the key order; the key's "?" comes after the
// condition's marks, and load() appends the key after params_ to match.
QString PageSql::keyTest(Keys which, const QString& key) {
    switch (which) {
    case Keys::After: return key + QStringLiteral(">?");
    case Keys::Before: return key + QStringLiteral("<?");
    case Keys::From: return key + QStringLiteral(">=?");
    default: return {};
    }
}

QString PageSql::keys(Keys which, int n) const {
    const bool backwards = which == Keys::Last || which == Keys::Before;
    const QString top = dialect_.selectTop(n, QStringLiteral("%1 from %2%3 order by %1%4")
                                                  .arg(key_, table_, where(keyTest(which, key_)), backwards ? QStringLiteral(" DESC") : QString()));
    // Keys read backwards are put in key order again.
    return backwards ? QStringLiteral("select * from (%1) as q order by %2").arg(top, key_) : top;
}

QString PageSql::walk(Keys which, int examined) const {
    const bool backwards = which == Keys::Last || which == Keys::Before;
    const QString test = keyTest(which, key_);
    // The condition is not a filter here: `examined` keys past the key test are read in key order,
    // each with a 1 or 0 telling whether its row meets the condition.
    return dialect_.selectTop(examined, QStringLiteral("%1,case when %2 then 1 else 0 end from %3%4 order by %1%5")
                                            .arg(key_, QStringLiteral("(") + condition_ + QLatin1Char(')'), table_,
                                                 test.isEmpty() ? QString() : QStringLiteral(" where ") + test,
                                                 backwards ? QStringLiteral(" DESC") : QString()));
}

QString PageSql::keyAt(int offset, bool fromEnd) const {
    // One key, at `offset` counted from the first key, or from the last when fromEnd is set.
    return dialect_.selectPage(QStringLiteral("%1 from %2%3 order by %1%4")
                                   .arg(key_, table_, where(), fromEnd ? QStringLiteral(" DESC") : QString()),
                               offset, 1);
}

QString PageSql::rows(int listed) const {
    // With keys listed, the page is read by an IN list of that many marks; otherwise by the
    // inclusive range between two bound keys within the condition.
    if (listed > 0) {
        QStringList marks;
        for (int i = 0; i < listed; ++i) marks << QStringLiteral("?");
        return QStringLiteral("select %1 from %2 where %3 in (%4) order by %3")
            .arg(selectList_, table_, key_, marks.join(QLatin1Char(',')));
    }
    return QStringLiteral("select %1 from %2%3 order by %4")
        .arg(selectList_, table_, where(QStringLiteral("%1>=? and %1<=?").arg(key_)), key_);
}

void ListQuery::setSource(const QString& table, const QStringList& columns, const QString& condition,
                          const Params& params, const QHash<QString, QString>& readAs) {
    const schema::Table* t = schema::findTable(table);
    if (!t) throw DbError(QStringLiteral("未知的数据表：") + table);
    if (t->keyColumn().isEmpty()) throw DbError(QStringLiteral("数据表没有关键字段：") + table);
    static const QRegularExpression where(QStringLiteral("^\\s*where\\s"), QRegularExpression::CaseInsensitiveOption);
    if (!condition.trimmed().isEmpty() && !where.match(condition).hasMatch())
        throw DbError(QStringLiteral("查询条件必须以 where 开头：") + condition);
    QStringList cols;
    for (const auto& c : columns) {
        const schema::Column* col = t->column(c);
        if (!col) throw DbError(QStringLiteral("数据表【%1】没有字段【%2】").arg(t->name, c));
        const auto expr = readAs.constFind(col->name);
        // Column names are resolved through the schema; a readAs expression replaces the read
        // value but keeps the column's name as its alias.
        cols << (expr == readAs.constEnd() ? Dialect::ident(col->name) : *expr + QStringLiteral(" as ") + Dialect::ident(col->name));
    }
    // The key is always read: pages are cut by it and the dataset posts edits by it.
    if (!cols.isEmpty() && !cols.contains(Dialect::ident(t->keyColumn()), Qt::CaseInsensitive))
        cols << Dialect::ident(t->keyColumn());
    table_ = t->name;
    key_ = t->keyColumn();
    sql_ = PageSql(conn_->dialect(), table_, key_, cols.isEmpty() ? QStringLiteral("*") : cols.join(QLatin1Char(',')), condition);
    params_ = params;
    keptTotal_ = {};
    sortField_.clear();
    sortDesc_ = false;
    firstKey_ = lastKey_ = QVariant();
}

int ListQuery::countRows() const {
    // keptTotal_ is used only without a condition; when it yields no value, the count statement
    // runs.
    if (!sql_.hasCondition() && keptTotal_)
        if (const std::optional<qint64> kept = keptTotal_(*conn_)) return int(*kept);
    return conn_->scalar(sql_.count(), params_).toInt();
}

void ListQuery::open() {
    if (ds_->isEditing()) ds_->post();
    total_ = countRows();
    sortField_.clear();
    sortDesc_ = false;
    page_ = 1;
    load(PageSql::Keys::First, pageSize_);
}

void ListQuery::setPage(int page) {
    if (ds_->isEditing()) ds_->post();  // another page must not drop the row being edited
    const int pages = pageCount();
    const int target = std::max(1, std::min(page, pages));
    // Example: 95 rows in 5 pages of 20 give lastRows = 95 - 4*20 = 15.
    const int lastRows = total_ - (pages - 1) * pageSize_;
    // Moves relative to the shown page need its first and last keys, so they are taken only while
    // a page is open.
    const bool shown = firstKey_.isValid() && ds_->isActive();
    if (target == 1) {
        load(PageSql::Keys::First, pageSize_);
    } else if (target == pages) {
        load(PageSql::Keys::Last, lastRows);
    } else if (shown && target == page_ + 1) {
        load(PageSql::Keys::After, pageSize_, lastKey_);
    } else if (shown && target == page_ - 1) {
        load(PageSql::Keys::Before, pageSize_, firstKey_);
    } else if (shown && target == page_) {
        load(PageSql::Keys::From, pageSize_, firstKey_);
    } else {
        // The page's first key, counted through the key index from the nearer end.
        const int offset = (target - 1) * pageSize_;
        const bool fromEnd = offset > total_ / 2;
        // Example: 95 rows, pages of 20, target 4: offset 60 is over 47, so the key at 95-1-60 =
        // 34 from the end in descending order is read, the 61st in ascending order.
        const QVariant key = conn_->scalar(sql_.keyAt(fromEnd ? total_ - 1 - offset : offset, fromEnd), params_);
        if (key.isValid()) load(PageSql::Keys::From, pageSize_, key);
        else load(PageSql::Keys::Last, lastRows);  // rows were deleted meanwhile
    }
    page_ = target;
}

void ListQuery::reload() {
    if (ds_->isEditing()) ds_->post();
    total_ = countRows();
    setPage(page_);
}

Params ListQuery::pageKeys(PageSql::Keys which, int rows, const Params& params) const {
    Params keys;
    // The walk is tried only with a condition and a page small enough to read by listed keys.
    if (sql_.hasCondition() && rows <= PageSql::kMaxListedKeys) {
        // Walk a stretch of the key order first; a condition that many rows meet fills the
        // page there. Otherwise the keys come from the condition's own index, sorted.
        const int examined = 20 * rows;
        const auto walked = conn_->rows(sql_.walk(which, examined), params);
        for (const Row& r : walked) {
            if (r[1].toInt() != 1) continue;
            keys << r[0];
            if (keys.size() == rows) break;
        }
        // The walk's keys are kept when the page is full, or when fewer than `examined` rows came
        // back, meaning the key order ended; backward walks come descending and are reversed.
        if (keys.size() == rows || walked.size() < examined) {
            if (which == PageSql::Keys::Last || which == PageSql::Keys::Before) std::reverse(keys.begin(), keys.end());
            return keys;
        }
        keys.clear();
    }
    for (const Row& r : conn_->rows(sql_.keys(which, rows), params)) keys << r[0];
    return keys;
}

void ListQuery::load(PageSql::Keys which, int rows, const QVariant& key) {
    if (ds_->isEditing()) ds_->post();
    Params p = params_;
    if (key.isValid()) p << key;
    // At least one key is asked for, so an empty last page still reads.
    const Params keys = pageKeys(which, std::max(rows, 1), p);
    // No keys leave both bounds invalid, and the range read below returns no rows.
    firstKey_ = keys.isEmpty() ? QVariant() : keys.first();
    lastKey_ = keys.isEmpty() ? QVariant() : keys.last();
    ds_->setConnection(conn_);
    ds_->setTable(table_);
    // With a condition the rows are read by their listed keys; without one, every key from first
    // to last belongs to the page, so the range read returns exactly its rows.
    if (sql_.hasCondition() && !keys.isEmpty() && keys.size() <= PageSql::kMaxListedKeys)
        ds_->open(sql_.rows(int(keys.size())), keys);
    else
        ds_->open(sql_.rows(0), Params(params_) << firstKey_ << lastKey_);  // no keys: NULL bounds match nothing
    if (!sortField_.isEmpty()) {
        try {
            // The grid's sort is applied again to the new page; a failing sort drops sortField_
            // without an error.
            if (!ds_->sort(sortField_, sortDesc_)) sortField_.clear();
        } catch (const DbError&) {
            sortField_.clear();
        }
    }
}

bool ListQuery::sortBy(const QString& field, bool desc) {
    if (field.isEmpty()) {
        sortField_.clear();
        sortDesc_ = false;
        // An empty field clears the grid sort and puts the page back in key order.
        return ds_->sort(key_, false);  // the page is held in key order
    }
    const int i = ds_->fieldIndex(field);
    if (i < 0) return false;
    if (!ds_->sort(field, desc)) return false;
    // The dataset's own spelling of the field is kept for later reloads.
    sortField_ = ds_->fieldNames()[i];
    sortDesc_ = desc;
    return true;
}
