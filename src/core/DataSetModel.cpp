/*
 * Presents a DataSet as a flat Qt table model. rebuild maps each shown column to a dataset field
 * index in map_, and resolveColumns derives per-column mark and number-format lookups from shown_,
 * so data, multiData and roleData read one cell value and format it by role. Dataset signals
 * become insert, remove, change or reset notices, and while rows are announced telling_ overrides
 * rowCount so the view sees the count before and then after the change. Edits go through setData,
 * which moves the dataset to the row and sets the field by name.
 */
#include "core/DataSetModel.h"

#include <QByteArray>

DataSetModel::DataSetModel(DataSet* ds, QObject* parent) : QAbstractTableModel(parent), ds_(ds) {
    connect(ds, &DataSet::opened, this, &DataSetModel::resultOpened);
    connect(ds, &DataSet::reordered, this, &DataSetModel::resultOpened);
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        // A row outside the current count is ignored rather than turned into an index.
        if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds, &DataSet::rowInserted, this, [this](int row) {
        beginInsertRows({}, row, row);
        endInsertRows();
        // rows_ keeps the count the views were last told, which resultOpened compares against the
        // next result.
        rows_ = rowCount();
    });
    connect(ds, &DataSet::rowsAppended, this, [this](int first, int count) {
        // The view hears of the rows while the model still counts those before them.
        telling_ = first;
        beginInsertRows({}, first, first + count - 1);
        // Example: 5 rows appended at 10 means the view sees 10 rows during beginInsertRows for
        // rows 10..14, then 15 at endInsertRows.
        telling_ = first + count;
        endInsertRows();
        telling_ = -1;
        rows_ = rowCount();
    });
    connect(ds, &DataSet::rowRemoved, this, [this](int row) {
        beginRemoveRows({}, row, row);
        endRemoveRows();
        rows_ = rowCount();
    });
    rebuild();
}

void DataSetModel::resultOpened() {
    const int now = ds_ ? ds_->recordCount() : 0;
    // map_ is built for fields_, so a different field list, an empty one or a vanished dataset
    // forces a full reset instead of row notices.
    if (!ds_ || ds_->fieldNames().isEmpty() || ds_->fieldNames() != fields_) {
        beginResetModel();
        rebuild();
        endResetModel();
        return;
    }
    // Example: rows_ is 50 and now is 20, so rows 20..49 are removed; rowCount reports 50 during
    // begin and 20 at end.
    telling_ = rows_;
    if (now < rows_) {
        beginRemoveRows({}, now, rows_ - 1);
        telling_ = now;
        endRemoveRows();
    } else if (now > rows_) {
        beginInsertRows({}, rows_, now - 1);
        telling_ = now;
        endInsertRows();
    }
    telling_ = -1;
    rows_ = now;
    // A new result may hold other values in every kept row, so all cells are reported changed.
    if (now > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(now - 1, columnCount() - 1));
}

void DataSetModel::rebuild() {
    map_.clear();
    shown_.clear();
    fields_.clear();
    // Taken from the dataset now because a reset tells the views everything anew.
    rows_ = ds_ ? ds_->recordCount() : 0;
    if (ds_) {
        const QStringList& all = ds_->fieldNames();
        fields_ = all;
        // With nothing chosen every field is shown in order; otherwise chosen names the dataset
        // lacks are dropped, so there may be fewer columns than wanted_ entries.
        if (wanted_.isEmpty()) {
            for (int i = 0; i < all.size(); ++i) {
                map_ << i;
                shown_ << all[i];
            }
        } else {
            for (const auto& f : wanted_) {
                const int i = ds_->fieldIndex(f);
                if (i < 0) continue;
                map_ << i;
                shown_ << all[i];
            }
        }
    }
    resolveColumns();
    static quint64 generations = 0;
    generation_ = ++generations;
}

void DataSetModel::resolveColumns() {
    // Sized to shown_ so roleData can index both by any valid column.
    mark_.fill(false, shown_.size());
    formatIndex_.fill(-1, shown_.size());
    formatOf_.clear();
    for (int c = 0; c < shown_.size(); ++c) {
        // The mark column is matched by exact, case-sensitive name, while formats are matched by
        // lower-case name.
        mark_[c] = shown_[c] == QStringLiteral("选中");
        const auto f = formats_.constFind(shown_[c].toLower());
        if (f == formats_.cend()) continue;
        // Example: columns a, price, b, rate with formats for price and rate give formatIndex_ -1,
        // 0, -1, 1.
        formatIndex_[c] = formatOf_.size();
        formatOf_ << *f;
    }
}

void DataSetModel::setColumns(const QStringList& fields) {
    beginResetModel();
    wanted_ = fields;
    rebuild();
    endResetModel();
}

QString DataSetModel::fieldAt(int column) const { return column >= 0 && column < shown_.size() ? shown_[column] : QString(); }

int DataSetModel::columnOf(const QString& field) const {
    for (int i = 0; i < shown_.size(); ++i)
        if (shown_[i].compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void DataSetModel::setTitle(const QString& field, const QString& title) {
    // Keyed in lower case, as headerData looks titles up.
    titles_.insert(field.toLower(), title);
    const int c = columnOf(field);
    if (c >= 0) emit headerDataChanged(Qt::Horizontal, c, c);
}

void DataSetModel::setNumberFormat(const QString& field, int decimals, const QString& prefix, const QString& suffix) {
    formats_.insert(field.toLower(), {decimals, prefix, suffix});
    // formatOf_ holds copies, so the new format takes effect only once the columns are resolved
    // again; only this column's cells are then reported changed.
    resolveColumns();
    const int c = columnOf(field);
    if (c >= 0 && rowCount() > 0) emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void DataSetModel::setReadOnlyField(const QString& field, bool ro) {
    // Keyed in lower case, as flags looks fields up.
    if (ro) readOnly_.insert(field.toLower());
    else readOnly_.remove(field.toLower());
}

int DataSetModel::dsColumn(int column) const { return column >= 0 && column < map_.size() ? map_[column] : -1; }

int DataSetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !ds_) return 0;
    return telling_ >= 0 ? telling_ : ds_->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return map_.size();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // A row past the dataset's current count yields no value.
    if (!ds_ || !index.isValid() || index.row() >= ds_->recordCount()) return {};
    const int c = dsColumn(index.column());
    if (c < 0) return {};
    return roleData(index.column(), ds_->valueAt(index.row(), c), role);
}

void DataSetModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
    // Same checks as data, but the cell is read once and every requested role is filled from that
    // one value.
    const int c = ds_ && index.isValid() && index.row() < ds_->recordCount() ? dsColumn(index.column()) : -1;
    if (c < 0) {
        for (QModelRoleData& d : roleDataSpan) d.clearData();
        return;
    }
    const QVariant v = ds_->valueAt(index.row(), c);
    for (QModelRoleData& d : roleDataSpan) d.setData(roleData(index.column(), v, d.role()));
}

QVariant DataSetModel::roleData(int column, const QVariant& v, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        // Byte arrays show a fixed placeholder text instead of their content.
        if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("(图片)");
        // A row's mark shows as a tick in every grid, nothing when it is not marked.
        if (mark_[column]) return !v.isNull() && v.toBool() ? QStringLiteral("√") : QString();
        if (formatIndex_[column] >= 0 && !v.isNull()) {
            const NumberFormat& f = formatOf_[formatIndex_[column]];
            const QString n = isMoney(v) ? v.value<Money>().toString(f.decimals) : QString::number(v.toDouble(), 'f', f.decimals);
            return f.prefix + n + f.suffix;
        }
        return asText(v);
    // The raw value, so an editor receives the stored type.
    case Qt::EditRole: return v;
    case Qt::TextAlignmentRole:
        if (mark_[column]) return QVariant(Qt::AlignCenter);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || isMoney(v))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, o, role);
    // Row headers show 1-based numbers.
    if (o == Qt::Vertical) return section + 1;
    const QString f = fieldAt(section);
    // Falls back to the field name when no title was set.
    return titles_.value(f.toLower(), f);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // An out-of-range column gives an empty field name, which is checked like any other.
    if (editable_ && !readOnly_.contains(fieldAt(index.column()).toLower())) f |= Qt::ItemIsEditable;
    return f;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!ds_ || role != Qt::EditRole || !index.isValid() || !editable_) return false;
    // Called from the view's event handling: a refused post (leaving a pending row) must not
    // escape into Qt; the edit is then not taken.
    try {
        ds_->moveTo(index.row());
        // If the dataset did not end on the requested row, the edit is refused rather than written
        // to another record.
        if (ds_->recNo() != index.row()) return false;
        ds_->setValue(fieldAt(index.column()), value);
    } catch (const DbError&) {
        return false;
    }
    return true;
}
