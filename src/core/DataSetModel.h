#pragma once
// An item model over a DataSet for the grids: one column per field (or per chosen field),
// titles by field name unless given, read-only unless made editable.

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include "core/DataSet.h"

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(DataSet* ds, QObject* parent = nullptr);

    DataSet* dataSet() const { return ds_; }

    // Shows only these fields, in this order (empty: every field of the result).
    void setColumns(const QStringList& fields);
    const QStringList& columns() const { return shown_; }
    QString fieldAt(int column) const;
    int columnOf(const QString& field) const;
    void setTitle(const QString& field, const QString& title);
    void setEditable(bool on) { editable_ = on; }
    bool isEditable() const { return editable_; }
    void setReadOnlyField(const QString& field, bool ro = true);
    // A number field shown with `decimals` places between `prefix` and `suffix` ("12.50%",
    // "￥25.80"); an empty cell stays empty.
    void setNumberFormat(const QString& field, int decimals, const QString& prefix = {}, const QString& suffix = {});

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The roles a delegate asks for at once, from one read of the cell.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Changes whenever the columns are built anew (another result's fields, other columns
    // chosen): delegates that keep column indexes resolve them again when it differs. Unique
    // across models, so a new model never repeats an old one's figure.
    quint64 columnsGeneration() const { return generation_; }

private:
    // One cell's value by role, the value read once.
    QVariant roleData(int column, const QVariant& v, int role) const;

private:
    void rebuild();
    // Resolves the per-column mark and number format of the columns built.
    void resolveColumns();
    // A new result of the dataset or its rows in another order: with the columns of the one
    // before (the next page, the same statement read again, a sort) the rows are told changed, so the views keep their columns' order,
    // widths and visibility instead of building them anew; otherwise the model is reset.
    void resultOpened();
    int dsColumn(int column) const;

    QPointer<DataSet> ds_;
    QStringList shown_;
    QStringList wanted_;
    QVector<int> map_;
    QHash<QString, QString> titles_;
    QSet<QString> readOnly_;
    struct NumberFormat {
        int decimals = 0;
        QString prefix, suffix;
    };
    QHash<QString, NumberFormat> formats_;  // by lower-case field
    // By column: the row mark 选中 (0/1), shown as "√"; its number format (-1: none), an
    // index into formatOf_.
    QVector<bool> mark_;
    QVector<int> formatIndex_;
    QVector<NumberFormat> formatOf_;
    quint64 generation_ = 0;
    bool editable_ = false;
    QStringList fields_;  // the dataset's fields the columns were built for
    int rows_ = 0;        // the rows the views were last told of
    int telling_ = -1;    // the row count told while rows are added or removed for a new result
};
