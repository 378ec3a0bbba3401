/*
 * Shows rows in a read-only table view whose model holds no cells. The window gives a row count
 * and a function returning a cell's text, and the model calls it only when the view asks for a
 * cell. setColumns replaces the titles and drops the rows and the reader; setRows replaces both in
 * one model reset.
 */
#include "exchange/windows/PreviewList.h"

#include <QAbstractTableModel>
#include <QHeaderView>

class PreviewModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Flat table: only the root index has rows and columns.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(titles_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        // Without a reader (after setColumns or clearRows) every cell is empty.
        if (role != Qt::DisplayRole || !cell_ || !index.isValid()) return {};
        return cell_(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Horizontal) return titles_.value(section);
        // Row headers number the rows from 1.
        return section + 1;
    }

    void setColumns(const QStringList& titles) {
        beginResetModel();
        titles_ = titles;
        rows_ = 0;
        // New columns drop the reader, so the rows must be given again after them.
        cell_ = {};
        endResetModel();
    }
    void setRows(int rows, PreviewList::CellText cell) {
        beginResetModel();
        rows_ = rows;
        // The reader is kept and called for as long as these rows stand, so whatever it captures
        // must outlive them.
        cell_ = std::move(cell);
        endResetModel();
    }
    QString title(int column) const { return titles_.value(column); }
    // A row at or past the count gives an empty string without calling the reader.
    QString text(int row, int column) const { return cell_ && row < rows_ ? cell_(row, column) : QString(); }

private:
    QStringList titles_;
    int rows_ = 0;
    PreviewList::CellText cell_;
};

PreviewList::PreviewList(QWidget* parent) : QTableView(parent), model_(new PreviewModel(this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows one text line plus 6 pixels high, so the rows are never measured.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void PreviewList::setColumns(const QStringList& titles, const QVector<int>& widths) {
    model_->setColumns(titles);
    // A missing width becomes 100 pixels: three titles with widths {80} get 80, 100 and 100.
    for (int i = 0; i < titles.size(); ++i) setColumnWidth(i, widths.value(i, 100));
}

void PreviewList::clearColumns() { model_->setColumns({}); }

void PreviewList::setRows(int rows, CellText cell) { model_->setRows(rows, std::move(cell)); }

int PreviewList::rowCount() const { return model_->rowCount(); }
int PreviewList::columnCount() const { return model_->columnCount(); }
QString PreviewList::title(int column) const { return model_->title(column); }
QString PreviewList::text(int row, int column) const { return model_->text(row, column); }
