#pragma once
// The rows of a dataset in a compact form: each row is one block of bytes holding its cells
// one after another (a type tag, then the value: integers as varints, texts of Latin-1 letters
// one byte a character, other texts in UTF-16, money as its cents, bytes as they are). A page
// of 100,000 wide rows takes a fraction of what one QVariant per cell would take; cells become
// QVariants again only when they are read. Values of other types (dates, ...) are kept beside
// the rows as they are.

#include <QByteArray>
#include <QVariant>
#include <QVector>

#include "core/Db.h"

class RowStore {
public:
    int size() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    void clear();
    void reserve(int rows) { rows_.reserve(rows); origins_.reserve(rows); }

    QVariant value(int row, int column) const;
    Row row(int row) const;
    void append(const Row& r);
    // Appends every row of `from` after these, in its order, and empties it.
    void take(RowStore& from);

    // A row appended cell by cell, from a database's own values (no QVariant made for them):
    // beginRow(), one add… per cell in column order, endRow(). A cell then reads back as the
    // QVariant of the same value would (an integer as qlonglong, a text as QString, ...).
    void beginRow();
    void addNull(QMetaType type);
    void addInteger(qint64 v);
    void addDouble(double v);
    void addCents(qint64 cents);  // a Money
    void addText(QByteArrayView utf8);
    void addBytes(QByteArrayView bytes);
    void endRow();
    void setRow(int row, const Row& r);
    void setValue(int row, int column, const QVariant& v);
    void remove(int row);

    // The position at which a row was added (its place in the result as it was read);
    // sorting falls back on it for equal values.
    int origin(int row) const { return origins_[row]; }
    // Puts the rows in the order given: order[i] is the current index of the row that
    // becomes row i.
    void reorder(const QVector<int>& order);

private:
    QByteArray pack(const Row& r);
    QByteArray building_;  // the row being appended cell by cell

    QVector<QByteArray> rows_;
    QVector<int> origins_;
    QVector<QVariant> others_;  // values of other types, referred to by index from the rows
    int nextOrigin_ = 0;
};
