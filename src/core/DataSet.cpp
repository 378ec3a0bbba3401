/*
 * Keeps the rows of one query in memory, with a current row, an edit buffer and an optional sort,
 * and writes edits of the current row back to the table it was opened on. open() reads every row
 * at once through the connection's query. For a shared SQLite file with firstRows_ set and no
 * sort, it reads the first rows on a separate reader connection and the rest in 20 ms slices from
 * a zero-interval timer, reported in batches. Navigation, locate, append and sort read pending
 * rows when they need them. post() and remove() build statements from the schema's table and key,
 * then announce the change.
 */
#include "core/DataSet.h"

#include "core/Changes.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <sqlite3.h>

#include "core/Day.h"
#include "core/GridSort.h"
#include "core/Schema.h"

namespace {

// The form in which a value is stored in a column of the given kind.
QVariant storageValue(const schema::Column* c, const QVariant& v) {
    // A null or invalid value, or a column the schema does not know, passes through unchanged.
    if (!c || v.isNull() || !v.isValid()) return v;
    switch (c->kind) {
    case schema::Kind::Boolean:
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
        return v;
    case schema::Kind::Date:
        // A date becomes Day's text, and a date with a time loses its time in a Date column.
        if (v.typeId() == QMetaType::QDate) return Day(v.toDate()).toString();
        if (v.typeId() == QMetaType::QDateTime) return Day(v.toDateTime().date()).toString();
        return v;
    case schema::Kind::DateTime:
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime t = v.toDateTime();
            // A DateTime column gets the day's text, then a space and the clock time, such as "
            // 14:05:09".
            return Day(t.date()).toString() + t.toString(QStringLiteral(" HH:mm:ss"));
        }
        return v;
    case schema::Kind::Money: {
        // Typed text must be an amount; a number from code is yuan, kept to the cent.
        if (isMoney(v)) return v;
        if (v.typeId() == QMetaType::QString) {
            // Empty typed text clears the amount to a null value instead of failing.
            if (v.toString().trimmed().isEmpty()) return {};
            if (const auto m = Money::parse(v.toString())) return QVariant::fromValue(*m);
        } else if (bool ok = false; v.canConvert<double>()) {
            const double yuan = v.toDouble(&ok);
            // The 9e15 bound keeps yuan*100 within qint64 before rounding; 25.8 yuan becomes
            // llround(2579.99…) = 2580 cents.
            if (ok && std::isfinite(yuan) && std::abs(yuan) < 9e15)
                return QVariant::fromValue(Money::fromCents(std::llround(yuan * 100.0)));
        }
        // Text that Money::parse rejects, a value that is neither text nor a number, and an
        // infinite or out-of-range number all end here.
        throw DbError(QStringLiteral("%1必须是金额，例如 25.80！").arg(c->name));
    }
    default: return v;
    }
}

// Texts in the order of the Chinese dictionary (pinyin), digits within a text by their number
// ("第2版" before "第10版").
const QCollator& chineseOrder() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::Chinese, QLocale::China));
        k.setNumericMode(true);
        return k;
    }();
    return c;
}

bool isNumberType(int typeId) {
    switch (typeId) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// How the values of one field are ordered.
enum class SortAs { Number, Text, Value };

// A value prepared for comparing: NULLs first, then the values.
struct SortCell {
    // null starts as true, so a cell that applySort skips for a NULL value ranks first.
    bool null = true;
    double number = 0;
    std::optional<QCollatorSortKey> text;
    QVariant value;  // dates, times and other types, compared as values
};

}  // namespace

void DataSet::setMoneyFields(const QStringList& fields) {
    moneyFields_.clear();
    // Names are kept lower-cased so that isMoneyField matches them whatever their case.
    for (const auto& f : fields) moneyFields_.insert(f.toLower());
}

bool DataSet::isMoneyField(const QString& field) const {
    // Checks in order: fields named by setMoneyFields, then the schema column's kind when the
    // table has that column, then the name alone.
    if (moneyFields_.contains(field.toLower())) return true;
    if (const schema::Table* t = schema::findTable(table_))
        if (const schema::Column* c = t->column(field)) return c->kind == schema::Kind::Money;
    return schema::isMoneyName(field);
}

QVariant DataSet::readMoney(const QVariant& v) const {
    if (v.isNull() || !v.isValid()) return v;
    // The stored form of money depends on the dialect, so Money::fromDb is given the connection's
    // dialect.
    return QVariant::fromValue(Money::fromDb(v, conn_->dialect()));
}

DataSet::DataSet(QObject* parent) : QObject(parent) {}
DataSet::DataSet(const Connection* c, QObject* parent) : QObject(parent), conn_(c) {}

void DataSet::setSql(const QString& sql, const Params& params) {
    // A different statement drops the sort, since its field may be missing from the new result;
    // the same text keeps it, and open() sorts again.
    if (sql != sql_) sortField_.clear();
    sql_ = sql;
    params_ = params;
}

void DataSet::openTable(const QString& table, const QString& where, const Params& params, const QString& orderBy) {
    const schema::Table* t = schema::findTable(table);
    if (!t) throw DbError(QStringLiteral("不是数据库中的表：") + table);
    // The table name comes from the schema rather than the caller; the where text is used as
    // written.
    QString sql = QStringLiteral("select * from ") + Dialect::ident(t->name);
    if (!where.isEmpty()) sql += QStringLiteral(" where ") + where;
    if (!orderBy.isEmpty()) {
        // Columns of the table only, each optionally followed by "desc".
        QStringList parts;
        for (const QString& item : orderBy.split(QLatin1Char(','))) {
            // simplified() collapses the spaces, so " [ID]  desc " splits into exactly two words.
            QStringList words = item.simplified().split(QLatin1Char(' '));
            QString col = words.value(0);
            if (col.startsWith(QLatin1Char('[')) && col.endsWith(QLatin1Char(']'))) col = col.mid(1, col.size() - 2);
            const schema::Column* column = t->column(col);
            const bool desc = words.size() == 2 && words[1].compare(QStringLiteral("desc"), Qt::CaseInsensitive) == 0;
            // An unknown column, a third word, or a second word other than desc throws before
            // anything is read; "ID asc" is refused too.
            if (!column || words.size() > 2 || (words.size() == 2 && !desc))
                throw DbError(QStringLiteral("排序列不正确：") + orderBy);
            parts << Dialect::ident(column->name) + (desc ? QStringLiteral(" desc") : QString());
        }
        sql += QStringLiteral(" order by ") + parts.join(QLatin1Char(','));
    }
    // table_ is set before open() so that isMoneyField can use the schema's column kinds while the
    // rows are read.
    table_ = t->name;
    setSql(sql, params);
    open();
}

void DataSet::openRecord(const QString& table, const QVariant& key) {
    const schema::Table* t = schema::findTable(table);
    if (!t || t->keyColumn().isEmpty()) throw DbError(QStringLiteral("不是有关键字段的表：") + table);
    // The key is bound as a parameter, and the result holds the rows with that key.
    openTable(table, Dialect::ident(t->keyColumn()) + QStringLiteral("=?"), {key});
}

// The condition 1=0 gives the table's columns with no rows, ready for append().
void DataSet::openEmpty(const QString& table) { openTable(table, QStringLiteral("1=0")); }

void DataSet::setTable(const QString& table) {
    const schema::Table* t = schema::findTable(table);
    // An unknown table clears table_, so post() and remove() then refuse to write.
    table_ = t ? t->name : QString();
}

// The statement of a reading in steps, on the read connection: stepped through SQLite itself,
// each cell packed straight from the engine's value (the rows of a long result are read at
// about the pace of the statement alone).
struct DataSet::Cursor {
    sqlite3_stmt* stmt = nullptr;
    // sqlite3_finalize on a null statement does nothing, so a Cursor whose prepare failed can
    // still be destroyed.
    ~Cursor() { sqlite3_finalize(stmt); }
};

namespace {

DbError engineError(sqlite3* h, const QString& driverText, const QString& sql) {
    // SQLite's extended error code is passed as the native code text, next to SQLite's own
    // message.
    return DbError::fromDriver(QSqlError(driverText, QString::fromUtf8(sqlite3_errmsg(h)), QSqlError::StatementError,
                                         QString::number(sqlite3_extended_errcode(h))),
                               sql, false);
}

// A bound value in the form the connection's driver binds it: a Money as its column holds it, a
// Day as its text.
void bindValue(sqlite3_stmt* st, int i, QVariant v, const Dialect& d) {
    // Money and Day are converted first, so the switch below sees only plain types.
    if (isMoney(v)) v = v.value<Money>().toDb(d);
    else if (isDay(v)) v = v.value<Day>().toDb();
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, i, v.toLongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray is gone after
        // the break.
        sqlite3_bind_blob64(st, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text64(st, i, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

}  // namespace

DataSet::~DataSet() = default;

void DataSet::open() {
    if (!conn_) throw DbError(QStringLiteral("数据库没有连接"), sql_);
    // An open edit is discarded, not posted, when the dataset is reopened.
    if (isEditing()) cancel();
    stopReading();
    // A sorted result is shown only once every row is read.
    const Connection* reader = firstRows_ > 0 && sortField_.isEmpty() ? stepReader() : nullptr;
    QStringList fields;
    QVector<bool> money;
    auto takeFields = [&] {
        for (const QString& f : fields) money << isMoneyField(f);
    };
    RowStore rows;
    bool whole = true;
    std::unique_ptr<Cursor> cursor;
    if (reader) {
        sqlite3* h = reader->sqliteHandle();
        cursor = std::make_unique<Cursor>();
        const QByteArray text = sql_.toUtf8();
        // Only the first statement in the text is compiled, because the tail pointer is not asked
        // for.
        if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &cursor->stmt, nullptr) != SQLITE_OK)
            throw engineError(h, QStringLiteral("Unable to execute statement"), sql_);
        // SQLite numbers its parameters from 1, hence i + 1.
        for (int i = 0; i < params_.size(); ++i) bindValue(cursor->stmt, i + 1, params_[i], conn_->dialect());
        for (int i = 0; i < sqlite3_column_count(cursor->stmt); ++i) fields << QString::fromUtf8(sqlite3_column_name(cursor->stmt, i));
        takeFields();
        // Reads at most firstRows_ rows with no time limit; false means rows remain, and the
        // cursor is then kept for readStep.
        whole = readRows(*cursor, money, rows, firstRows_, -1);
    } else {
        QSqlQuery q = conn_->query(sql_, params_);
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) fields << rec.fieldName(i);
        takeFields();
        readRows(q, money, rows);
    }
    fields_ = fields;
    rows_ = std::move(rows);
    // Only an unfinished cursor is kept; a finished one is destroyed at the end of open(), which
    // finalizes its statement.
    if (!whole) {
        pending_ = std::move(cursor);
        pendingMoney_ = money;
    }
    if (!sortField_.isEmpty()) {
        try {
            applySort();
        } catch (const DbError&) {
            sortField_.clear();  // the field is gone from the new result: read order
        }
    }
    changed_.clear();
    insertRow_ = -1;
    state_ = State::Browse;
    // The first row becomes current, or -1 for an empty result; bof_ is set either way.
    cur_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    emit opened();
    emit stateChanged(state_);
    emit currentChanged(cur_);
    if (pending_) {
        // shown_ times the interval since rows were last reported, and readStep decides by it when
        // to report.
        shown_.start();
        if (!stepper_) {
            stepper_ = new QTimer(this);
            stepper_->setSingleShot(true);
            stepper_->setInterval(0);
            // The timer is made once and reused by later open() calls; restarting a single-shot
            // timer after each slice lets other events run between slices.
            connect(stepper_, &QTimer::timeout, this, &DataSet::readStep);
        }
        stepper_->start();
    }
}

void DataSet::readRows(QSqlQuery& q, const QVector<bool>& money, RowStore& into) const {
    const int n = money.size();
    // A single Row is filled in place for every row read and then handed to append.
    Row r(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i) r[i] = money[i] ? readMoney(q.value(i)) : q.value(i);
        into.append(r);
    }
    // An error while stepping ends the loop just as the last row does, so it is checked after the
    // loop.
    if (q.lastError().isValid()) throw DbError::fromDriver(q.lastError(), sql_, conn_->dialect().isSqlServer());
}

bool DataSet::readRows(Cursor& c, const QVector<bool>& money, RowStore& into, int rows, int budgetMs) const {
    QElapsedTimer clock;
    if (budgetMs >= 0) clock.start();
    sqlite3_stmt* st = c.stmt;
    const int n = money.size();
    // A negative rows means no limit; rows counts the rows in the store, not the rows read in this
    // call.
    for (int read = 0; rows < 0 || into.size() < rows; ++read) {
        // The clock is looked at every few rows only.
        if (budgetMs >= 0 && read % 64 == 63 && clock.elapsed() >= budgetMs) return false;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) throw engineError(sqlite3_db_handle(st), QStringLiteral("Unable to fetch row"), sql_);
        into.beginRow();
        for (int i = 0; i < n; ++i) {
            // The values as the connection's driver gives them (a NULL as a text's).
            const int type = sqlite3_column_type(st, i);
            if (type == SQLITE_NULL) {
                into.addNull(QMetaType::fromType<QString>());
            } else if (money[i] && type == SQLITE_INTEGER) {
                into.addCents(sqlite3_column_int64(st, i));  // the embedded database keeps money in cents
            } else if (money[i]) {
                // Money stored as a real or as text is converted to cents through Money::fromDb,
                // as readMoney does for the other reads.
                const QVariant v = type == SQLITE_FLOAT ? QVariant(sqlite3_column_double(st, i))
                                                        : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
                into.addCents(Money::fromDb(v, conn_->dialect()).cents());
            } else if (type == SQLITE_INTEGER) {
                into.addInteger(sqlite3_column_int64(st, i));
            } else if (type == SQLITE_FLOAT) {
                into.addDouble(sqlite3_column_double(st, i));
            } else if (type == SQLITE_BLOB) {
                const char* bytes = static_cast<const char*>(sqlite3_column_blob(st, i));
                into.addBytes(QByteArrayView(bytes, sqlite3_column_bytes(st, i)));
            } else {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
                into.addText(QByteArrayView(text, sqlite3_column_bytes(st, i)));
            }
        }
        into.endRow();
    }
    // Reaching the row limit also returns false, since the statement may still have rows.
    return false;
}

const Connection* DataSet::stepReader() {
    // A server's connection serves one result at a time; a database in memory is its
    // connection's alone; a transaction's writes are seen by its own connection only.
    if (!conn_->dialect().isSqlite() || conn_->recording() || conn_->transactionDepth() > 0) return nullptr;
    const QString file = conn_->sharedFile();
    if (file.isEmpty()) return nullptr;
    // The reader is reused while it is open on the same file; otherwise a new connection replaces
    // it.
    if (reader_ && reader_->isOpen() && reader_->db().databaseName() == file) return reader_.get();
    static std::atomic<int> serial{0};
    // The serial keeps the names of readers distinct across the datasets of one connection.
    reader_ = std::make_unique<Connection>(QStringLiteral("%1-reader%2").arg(conn_->name()).arg(++serial));
    try {
        reader_->openSqlite(file);
    } catch (const DbError&) {
        reader_.reset();  // read at once on the dataset's connection, as ever
        return nullptr;
    }
    return reader_.get();
}

void DataSet::readPending(int rows, int budgetMs) {
    if (!pending_) return;
    // first marks where the new rows start, for the range that rowsAppended reports.
    const int first = rows_.size();
    // Rows that readStep read ahead but has not yet reported are moved in first, so the rows keep
    // their order.
    rows_.take(ahead_);
    bool end = false;
    try {
        end = readRows(*pending_, pendingMoney_, rows_, rows, budgetMs);
    } catch (const DbError&) {
        stopReading();
        // Rows read before the error are kept and reported before the error is rethrown.
        if (rows_.size() > first) emit rowsAppended(first, rows_.size() - first);
        throw;
    }
    if (end) stopReading();
    shown_.start();
    if (rows_.size() > first) emit rowsAppended(first, rows_.size() - first);
}

void DataSet::showAhead() {
    shown_.start();
    if (ahead_.isEmpty()) return;
    const int first = rows_.size();
    rows_.take(ahead_);
    emit rowsAppended(first, rows_.size() - first);
}

void DataSet::readStep() {
    // A slice short enough that a key or a click waiting meanwhile is hardly delayed; the rows
    // are reported (and so painted, with the footer's figures) a few times a second only: a
    // paint after every slice took longer than the reading itself.
    constexpr int kStepMs = 20;
    constexpr int kShowEveryMs = 250;
    if (!pending_) return;
    bool end = false;
    try {
        end = readRows(*pending_, pendingMoney_, ahead_, -1, kStepMs);
    } catch (const DbError& e) {
        endStatement();  // the rows read stay
        showAhead();
        // The error goes out as a signal, because no caller is on the stack to catch it.
        emit readFailed(e.message());
        return;
    }
    if (end) endStatement();
    // Rows are reported at the end, or once 250 ms have passed since the last report; with 20 ms
    // slices that is about every 13th slice.
    if (end || shown_.elapsed() >= kShowEveryMs) showAhead();
    // The next slice is queued only while the statement still has rows.
    if (pending_) stepper_->start();
}

void DataSet::readAll() { readPending(-1, -1); }

void DataSet::endStatement() {
    pending_.reset();
    if (stepper_) stepper_->stop();
}

void DataSet::stopReading() {
    endStatement();
    // Rows that were read ahead and not yet shown are dropped together with the statement.
    ahead_.clear();
}

void DataSet::close() {
    if (isEditing()) cancel();
    stopReading();
    rows_.clear();
    fields_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    setState(State::Inactive);
    // opened() is emitted on close as well, so its listeners see the empty result.
    emit opened();
}

void DataSet::refresh() {
    const QString key = keyField();
    QVariant keyValue;
    // The key value is remembered so that the same record can be found again after the reread.
    if (!key.isEmpty() && cur_ >= 0) keyValue = value(key);
    const int oldRow = cur_;
    open();
    if (keyValue.isValid() && locate(key, keyValue)) return;
    // When the old row is not among the rows read so far, enough rows are read to reach it, and a
    // shrunken result falls back to its last row. With old row 500 and 200 rows read, reading goes
    // on to 501 rows.
    if (oldRow >= recordCount()) readPending(oldRow + 1, -1);
    moveTo(std::min(oldRow, recordCount() - 1));
}

void DataSet::setState(State s) {
    if (state_ == s) return;
    state_ = s;
    emit stateChanged(s);
}

void DataSet::setCurrent(int row) {
    // Moving off a row posts its edit first, so a post that fails leaves the current row where it
    // was.
    if (isEditing()) post();
    cur_ = row;
    emit currentChanged(cur_);
}

void DataSet::first() {
    bof_ = true;
    // first() reads no pending rows; eof_ is true only for an empty result.
    eof_ = rows_.isEmpty();
    if (!rows_.isEmpty()) setCurrent(0);
}

void DataSet::last() {
    // The last row is known only once every row has been read.
    readAll();
    eof_ = true;
    bof_ = rows_.isEmpty();
    if (!rows_.isEmpty()) setCurrent(rows_.size() - 1);
}

void DataSet::next() {
    bof_ = false;
    // Reads up to cur_ + 2 rows in all, one past the next row, so the next row exists if the
    // statement has one.
    if (cur_ + 1 >= rows_.size()) readPending(cur_ + 2, -1);
    if (cur_ + 1 >= rows_.size()) {
        // At the end, next() posts an open edit but leaves the current row unchanged.
        if (isEditing()) post();
        eof_ = true;
        return;
    }
    eof_ = false;
    setCurrent(cur_ + 1);
}

void DataSet::prior() {
    eof_ = false;
    if (cur_ <= 0) {
        if (isEditing()) post();
        bof_ = true;
        return;
    }
    bof_ = false;
    setCurrent(cur_ - 1);
}

bool DataSet::moveTo(int row) {
    if (row < 0 || row >= rows_.size()) return false;
    bof_ = eof_ = false;
    if (row != cur_) setCurrent(row);
    return true;
}

bool DataSet::locate(const QString& field, const QVariant& v) {
    const int idx = fieldIndex(field);
    if (idx < 0) return false;
    // Rows are searched in order, and pending rows are read only once the rows read so far run
    // out; the first match becomes current.
    const QString want = asText(v);
    for (int r = 0;; ++r) {
        if (r == rows_.size()) readAll();
        if (r == rows_.size()) return false;
        if (asText(rows_.value(r, idx)).compare(want, Qt::CaseInsensitive) == 0) return moveTo(r);
    }
}

int DataSet::fieldIndex(const QString& field) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void DataSet::requireField(int idx, const QString& name) const {
    if (idx < 0) throw DbError(QStringLiteral("字段不存在：") + name, sql_);
}

QVariant DataSet::value(const QString& field) const {
    const int idx = fieldIndex(field);
    requireField(idx, field);
    // While editing, values come from the edit buffer, so unsaved values can be seen.
    if (isEditing()) return buffer_[idx];
    if (cur_ < 0) return {};
    return rows_.value(cur_, idx);
}

QVariant DataSet::valueAt(int row, int column) const {
    // Only the current row is edited, so every other row comes from the store.
    if (isEditing() && row == cur_) return buffer_[column];
    return rows_.value(row, column);
}

void DataSet::setValue(const QString& field, const QVariant& v) {
    const int idx = fieldIndex(field);
    requireField(idx, field);
    const schema::Table* t = schema::findTable(table_);
    // The value is converted before edit() starts, so a bad amount throws while the dataset is
    // still in Browse.
    QVariant stored = storageValue(t ? t->column(fields_[idx]) : nullptr, v);
    if (state_ == State::Browse) edit();
    if (!isEditing()) throw DbError(QStringLiteral("数据集没有打开"), sql_);
    buffer_[idx] = std::move(stored);
    // post() writes only the fields marked here.
    changed_.insert(idx);
    emit rowChanged(cur_);
}

void DataSet::append() {
    if (!isActive()) throw DbError(QStringLiteral("数据集没有打开"), sql_);
    // Every row is read first, so the new row comes last and stays last.
    readAll();
    if (isEditing()) post();
    buffer_ = Row(fields_.size());
    // The blank row goes into the store at once; cancel() finds it again through insertRow_.
    rows_.append(buffer_);
    insertRow_ = rows_.size() - 1;
    cur_ = insertRow_;
    changed_.clear();
    eof_ = bof_ = false;
    emit rowInserted(cur_);
    setState(State::Insert);
    emit currentChanged(cur_);
}

void DataSet::edit() {
    if (isEditing()) return;
    if (!isActive() || cur_ < 0) throw DbError(QStringLiteral("没有可以修改的记录"), sql_);
    // The buffer is a copy of the row; the store changes only in post().
    buffer_ = rows_.row(cur_);
    changed_.clear();
    setState(State::Edit);
}

QString DataSet::keyField() const {
    const schema::Table* t = schema::findTable(table_);
    if (!t) return {};
    const QString key = t->keyColumn();
    // The schema's key counts only when the result has that column.
    return fieldIndex(key) >= 0 ? key : QString();
}

void DataSet::reloadRow(int row, const QVariant& key) {
    const schema::Table* t = schema::findTable(table_);
    QStringList cols;
    QVector<int> idx;
    for (int i = 0; i < fields_.size(); ++i) {
        // Only the columns the table has are reread; other fields of the result keep their values.
        if (const auto* c = t->column(fields_[i])) {
            cols << Dialect::ident(c->name);
            idx << i;
        }
    }
    const QString sql = QStringLiteral("select %1 from %2 where %3=?")
                            .arg(cols.join(QLatin1Char(',')), Dialect::ident(t->name), Dialect::ident(t->keyColumn()));
    const auto found = conn_->rows(sql, {key});
    // When the row is not found, the local copy is left as it is.
    if (found.isEmpty()) return;
    Row r = rows_.row(row);
    for (int i = 0; i < idx.size(); ++i) {
        const QVariant& v = found.first()[i];
        r[idx[i]] = isMoneyField(fields_[idx[i]]) ? readMoney(v) : v;
    }
    rows_.setRow(row, r);
}

void DataSet::post() {
    if (!isEditing()) return;
    const schema::Table* t = schema::findTable(table_);
    if (!t) throw DbError(QStringLiteral("不能保存：未知的数据表"), sql_);
    const QString key = t->keyColumn();
    QStringList cols;
    Params values;
    for (int i : changed_) {
        const schema::Column* c = t->column(fields_[i]);
        // Columns the table does not know, and an auto key, are never written.
        if (!c || c->isAutoKey()) continue;
        cols << Dialect::ident(c->name);
        values << buffer_[i];
    }
    if (state_ == State::Insert) {
        QString sql;
        if (cols.isEmpty()) {
            // With nothing changed, an insert still adds a row with the table's default values.
            sql = QStringLiteral("insert into %1 default values").arg(Dialect::ident(t->name));
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i) marks << QStringLiteral("?");
            sql = QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(Dialect::ident(t->name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        }
        QVariant id = conn_->insert(sql, values);
        rows_.setRow(cur_, buffer_);
        const schema::Column* kc = t->column(key);
        // For a key that the caller supplies, the buffer's value is the id rather than what insert
        // returned.
        if (kc && !kc->isAutoKey()) id = buffer_[fieldIndex(key)];
        if (!key.isEmpty() && id.isValid()) {
            if (fieldIndex(key) >= 0) rows_.setValue(cur_, fieldIndex(key), id);
            // Rereading the row brings in the defaults and the key that the database assigned.
            reloadRow(cur_, id);
        }
    } else {
        if (!cols.isEmpty()) {
            const int ki = fieldIndex(key);
            // An update needs the key in the result to find its row; this is checked only when
            // something changed.
            if (key.isEmpty() || ki < 0) throw DbError(QStringLiteral("不能保存：没有关键字段"), sql_);
            QStringList sets;
            for (const auto& c : cols) sets << c + QStringLiteral("=?");
            // The key is taken from the stored row, not the buffer, so an edited key still finds
            // the old row.
            values << rows_.value(cur_, ki);
            conn_->exec(QStringLiteral("update %1 set %2 where %3=?")
                            .arg(Dialect::ident(t->name), sets.join(QLatin1Char(',')), Dialect::ident(key)),
                        values);
        }
        // An edit with no changed columns writes nothing but still copies the buffer back into the
        // store.
        rows_.setRow(cur_, buffer_);
    }
    const bool inserted = state_ == State::Insert;
    const bool written = inserted || !cols.isEmpty();
    changed_.clear();
    insertRow_ = -1;
    // The state goes back to Browse before the announcement, so a listener that reopens the
    // dataset finds no edit open.
    setState(State::Browse);
    emit rowChanged(cur_);
    if (written) {
        const int ki = fieldIndex(key);
        announce(inserted ? changes::Action::Added : changes::Action::Changed, ki >= 0 ? rows_.value(cur_, ki) : QVariant());
    }
}

void DataSet::announce(changes::Action action, const QVariant& key) const {
    const std::optional<changes::Kind> kind = changes::kindOfTable(table_);
    if (!kind || !conn_) return;
    bool isNumber = false;
    // A key that is not a number announces the kind with no ids, its rows not known one by one.
    const qint64 id = key.toLongLong(&isNumber);
    changes::announce(*conn_, *kind, action, isNumber ? QVector<qint64>{id} : QVector<qint64>{});
}

void DataSet::cancel() {
    if (!isEditing()) return;
    const bool inserting = state_ == State::Insert;
    changed_.clear();
    if (inserting && insertRow_ >= 0) {
        const int r = insertRow_;
        rows_.remove(r);
        insertRow_ = -1;
        // The row that took the removed row's place becomes current, or the new last row; removing
        // row 4 of 5 rows makes row 3 current.
        cur_ = rows_.isEmpty() ? -1 : std::min(r, int(rows_.size()) - 1);
        eof_ = rows_.isEmpty();
        setState(State::Browse);
        emit rowRemoved(r);
        emit currentChanged(cur_);
        return;
    }
    setState(State::Browse);
    // Cancelling an edit only drops the buffer, and rowChanged lets its listeners show the stored
    // values again.
    emit rowChanged(cur_);
}

bool DataSet::sort(const QString& field, bool desc) {
    const int idx = fieldIndex(field);
    if (idx < 0) return false;
    // Every row must be in memory before the rows can be ordered.
    readAll();
    if (isEditing()) post();
    const QString oldField = sortField_;
    const bool oldDesc = sortDesc_;
    sortField_ = fields_[idx];
    sortDesc_ = desc;
    try {
        applySort();
    } catch (const DbError&) {
        // A failed sort restores the previous field and direction and rethrows; the rows are
        // untouched, since reorder is the last step.
        sortField_ = oldField;
        sortDesc_ = oldDesc;
        throw;
    }
    // The statement reads the same rows in this order, should it run again elsewhere.
    const QString ordered = gridsort::orderedSql(sql_, sortField_, desc, fields_);
    // When orderedSql returns nothing, the statement text stays unchanged.
    if (!ordered.isEmpty()) sql_ = ordered;
    cur_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    emit reordered();
    emit currentChanged(cur_);
    return true;
}

void DataSet::applySort() {
    const int idx = fieldIndex(sortField_);
    if (idx < 0) throw DbError(QStringLiteral("字段不存在：") + sortField_, sql_);
    const int n = rows_.size();
    // The kind of the column when it is one of the table's, else the type of its values.
    std::optional<SortAs> how;
    const schema::Table* t = schema::findTable(table_);
    // The column's kind in the schema decides how every value is compared; a field outside the
    // table falls back to the type of its first non-null value.
    if (const schema::Column* c = t ? t->column(sortField_) : nullptr) {
        switch (c->kind) {
        case schema::Kind::Picture: throw DbError(QStringLiteral("图片字段不能排序：") + sortField_, sql_);
        case schema::Kind::Integer:
        case schema::Kind::Money:
        case schema::Kind::Real:
        case schema::Kind::Boolean: how = SortAs::Number; break;
        case schema::Kind::Date:
        case schema::Kind::DateTime: how = SortAs::Value; break;
        case schema::Kind::Text: how = SortAs::Text; break;
        }
    }
    QVector<SortCell> cells(n);
    const QCollator& order = chineseOrder();
    for (int r = 0; r < n; ++r) {
        const QVariant v = rows_.value(r, idx);
        if (v.isNull()) continue;
        if (v.typeId() == QMetaType::QByteArray) throw DbError(QStringLiteral("图片字段不能排序：") + sortField_, sql_);
        // The first non-null value fixes how, so an integer there makes the whole column numeric.
        if (!how) how = isNumberType(v.typeId()) ? SortAs::Number : v.typeId() == QMetaType::QString ? SortAs::Text : SortAs::Value;
        SortCell& cell = cells[r];
        cell.null = false;
        if (*how == SortAs::Number) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            // A value that does not convert to a number falls through to the text or value forms,
            // and so ranks after the numbers.
            if (ok) {
                cell.number = d;
                continue;
            }
        }
        // The collator's sort key is built once per cell, so the sort compares keys instead of
        // collating the texts again.
        if (*how != SortAs::Value && v.canConvert<QString>()) cell.text = order.sortKey(v.toString());
        else cell.value = v;
    }
    // Numbers before texts before other values, should a column hold several kinds.
    auto rank = [](const SortCell& c) { return c.null ? 0 : c.text ? 2 : c.value.isValid() ? 3 : 1; };
    auto less = [&](const SortCell& a, const SortCell& b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        switch (ra) {
        case 1: return a.number < b.number;
        case 2: return a.text->compare(*b.text) < 0;
        // Values that QVariant cannot order compare as not less, so they count as equal and fall
        // to the tie-break.
        case 3: return QVariant::compare(a.value, b.value) == QPartialOrdering::Less;
        default: return false;
        }
    };
    QVector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    const bool desc = sortDesc_;
    std::sort(perm.begin(), perm.end(), [&](int a, int b) {
        // Descending order swaps the arguments rather than negating the result, so equal cells
        // still reach the tie-break.
        if (desc ? less(cells[b], cells[a]) : less(cells[a], cells[b])) return true;
        if (desc ? less(cells[a], cells[b]) : less(cells[b], cells[a])) return false;
        return rows_.origin(a) < rows_.origin(b);  // equal values: in the order they were read
    });
    rows_.reorder(perm);
}

void DataSet::remove() {
    // Removing an unsaved new row only cancels it, and nothing is deleted in the database.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (cur_ < 0) return;
    // An open edit is dropped, not posted, before the row is deleted.
    if (state_ == State::Edit) cancel();
    const schema::Table* t = schema::findTable(table_);
    const QString key = keyField();
    if (!t || key.isEmpty()) throw DbError(QStringLiteral("不能删除：没有关键字段"), sql_);
    const QVariant keyValue = rows_.value(cur_, fieldIndex(key));
    // The delete runs in the database first; if it throws, the row stays in memory.
    conn_->exec(QStringLiteral("delete from %1 where %2=?").arg(Dialect::ident(t->name), Dialect::ident(key)), {keyValue});
    const int r = cur_;
    rows_.remove(r);
    cur_ = rows_.isEmpty() ? -1 : std::min(r, int(rows_.size()) - 1);
    eof_ = rows_.isEmpty();
    emit rowRemoved(r);
    emit currentChanged(cur_);
    // The removal is announced after the local row is gone, with the deleted row's key.
    announce(changes::Action::Removed, keyValue);
}
