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
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    void rebuild();
    int dsColumn(int column) const;
    // The row mark 选中 (0/1), shown as "√".
    bool isMarkField(int column) const;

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
    bool editable_ = false;
};
