#pragma once
// A dataset over one prepared select: rows held in memory, a current row, fields by name and
// the editing states of a record (browse, edit, insert). A dataset that knows its table posts
// its own inserts and updates with bound values, so a window's code reads as "append, set the
// fields, post".

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "core/Changes.h"
#include "core/Db.h"
#include "core/RowStore.h"

#include <memory>

class QTimer;

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject* parent = nullptr);
    DataSet(const Connection* c, QObject* parent = nullptr);
    ~DataSet() override;

    void setConnection(const Connection* c) { conn_ = c; }
    const Connection* connection() const { return conn_; }

    // The select and its bound values (storage units only; windows use openTable). The
    // dataset posts to the table setTable names, or to none.
    void setSql(const QString& sql, const Params& params = {});
    const QString& sql() const { return sql_; }
    const Params& params() const { return params_; }
    // The table that post() and remove() write to; must be a table of the schema.
    void setTable(const QString& table);
    const QString& table() const { return table_; }
    // Fields of the select that hold money though no money column carries their name (an
    // amount the select computes, "(书籍价格*count(*)) as 价格"); read as Money like the others.
    void setMoneyFields(const QStringList& fields);
    // Whether `field` holds money: a money column of the table, a field named like one, or one
    // of setMoneyFields.
    bool isMoneyField(const QString& field) const;

    // Every column of a table of the schema, with an optional condition ("[序号]=?" with its
    // bound values) and order ("[编号]", "[序号] desc", columns of the table only). The
    // dataset then posts to that table. Throws DbError for a name not in the schema.
    void openTable(const QString& table, const QString& where = {}, const Params& params = {},
                   const QString& orderBy = {});
    // An entry window's own record: the row of `table` whose key is `key` (none when it is
    // gone), or no row at all, ready for append(). Throws DbError.
    void openRecord(const QString& table, const QVariant& key);
    void openEmpty(const QString& table);

    void open();
    void open(const QString& sql, const Params& params = {}) {
        setSql(sql, params);
        open();
    }
    void close();
    // Reading in steps, for results that may run to many thousand rows: with `firstRows` > 0,
    // open() and refresh() read that many rows and report the result (opened); the rest is read
    // in short slices at later turns of the event loop and reported a few times a second
    // (rowsAppended), so the first rows show before the whole result is read and the window
    // stays live meanwhile. The statement runs on a read connection of the dataset's own to the
    // same file (opened as every connection is), so a reading under way never holds a snapshot
    // on the connection that writes: saves go on beside it, also after another program has
    // written; it must therefore name no temporary table of the connection. A new open, a
    // refresh or close stops a reading under way, whose rows never mix with the new ones.
    // Sorting, locate(), last(), next() past the rows read and append() read the rest first;
    // recordCount() counts the rows reported so far. 0 (the default), on SQL Server, on a
    // database in memory and inside a transaction of the connection (whose writes only it
    // sees): every row at once, on the connection.
    void setReadInSteps(int firstRows) { firstRows_ = firstRows; }
    // True when every row of the result has been read.
    bool isComplete() const { return !pending_; }
    // The read connection of the readings in steps (null until the first).
    const Connection* readConnection() const { return reader_.get(); }
    // Reads what is left of the result now. Throws DbError (the reading is then given up).
    void readAll();
    // Runs the select again and returns to the row with the same key where there is one.
    void refresh();
    bool isActive() const { return state_ != State::Inactive; }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }

    int recordCount() const { return rows_.size(); }
    bool isEmpty() const { return rows_.isEmpty(); }
    int recNo() const { return cur_; }  // 0-based; -1 when empty
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int row);
    // Moves to the first row whose field equals `value` (texts ignoring case).
    bool locate(const QString& field, const QVariant& value);

    const QStringList& fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const;  // -1 when absent; case-insensitive
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }

    // The value of a field of the current row (the edit buffer while editing).
    // Money fields (money columns of the table, or fields named like one) hold a Money.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return asText(value(field)); }
    int integer(const QString& field) const { return value(field).toInt(); }
    QVariant valueAt(int row, int column) const;
    Row rowAt(int row) const { return rows_.row(row); }

    // Sets a field of the current row; a browsing dataset enters the edit state first.
    // A money field takes a Money, a number of yuan or typed text ("25.8"; empty = NULL) and
    // holds a Money; text that is no amount throws DbError and leaves the field as it was.
    void setValue(const QString& field, const QVariant& v);

    void append();
    void edit();
    void post();
    void cancel();
    // Deletes the current row from the table and from the dataset.
    void remove();
    bool isModified() const { return !changed_.isEmpty(); }

    // The dataset's own sort of the rows it holds, without reading them again: by one field,
    // ascending or descending; equal values keep the order in which the rows were read.
    // Texts in the order of the Chinese dictionary (pinyin; digits by their number), numbers
    // and money by value, dates in time order, NULLs first. A row being edited is written
    // first and the first row becomes the current one. The sort stays over refresh(); a new
    // statement drops it. Returns false (nothing changed) for a field not in the result;
    // throws DbError for a field that cannot be sorted (pictures).
    bool sort(const QString& field, bool desc);
    const QString& sortField() const { return sortField_; }
    bool sortDescending() const { return sortDesc_; }

signals:
    void opened();              // a new result (open, refresh, close)
    void currentChanged(int row);
    void rowChanged(int row);   // values of one row changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void stateChanged(DataSet::State state);
    void reordered();           // the same rows in another order (sort)
    void rowsAppended(int first, int count);  // rows read in a later step, at the end
    void readFailed(const QString& message);  // a later step failed: the rows read stay, the rest is given up

private:
    // Reads rows of the pending statement to the end, to `rows` rows in all or for about
    // `budgetMs` (<0: no limit); reports those it read and, at the end, the whole result.
    void readPending(int rows, int budgetMs);
    struct Cursor;
    // Reads every row of `q` into `into`. Throws DbError.
    void readRows(QSqlQuery& q, const QVector<bool>& money, RowStore& into) const;
    // Reads rows of a reading in steps into `into` until the end of the result (true), until
    // `into` holds `rows` rows or after about `budgetMs` (<0: no limit). Throws DbError.
    bool readRows(Cursor& c, const QVector<bool>& money, RowStore& into, int rows, int budgetMs) const;
    // One later step of a reading in steps.
    void readStep();
    // Reports the rows read ahead of those reported.
    void showAhead();
    // Ends the statement of a reading in steps; stopReading() also drops the rows not reported.
    void endStatement();
    void stopReading();
    // The connection a reading in steps runs on (the read connection), or null when the result
    // is read at once on the dataset's connection.
    const Connection* stepReader();
    void setState(State s);
    void setCurrent(int row);
    void requireField(int idx, const QString& name) const;
    QString keyField() const;
    void reloadRow(int row, const QVariant& key);
    void applySort();
    QVariant readMoney(const QVariant& v) const;
    // Announces a row of the table posted or removed (core/Changes.h).
    void announce(changes::Action action, const QVariant& key) const;

    const Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
    QString table_;
    QStringList fields_;
    RowStore rows_;
    int cur_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Inactive;
    Row buffer_;
    QSet<int> changed_;
    int insertRow_ = -1;
    QString sortField_;
    bool sortDesc_ = false;
    QSet<QString> moneyFields_;  // lower case
    int firstRows_ = 0;
    std::unique_ptr<Connection> reader_;  // the read connection of the readings in steps
    std::unique_ptr<Cursor> pending_;     // the statement of a reading in steps, until its end
    QVector<bool> pendingMoney_;          // its money fields
    RowStore ahead_;                      // rows it read that are not reported yet
    QElapsedTimer shown_;                 // since rows were last reported
    QTimer* stepper_ = nullptr;
};
