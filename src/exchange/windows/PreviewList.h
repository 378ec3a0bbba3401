#pragma once
// The preview list of the import windows: many rows of text in titled columns, read-only,
// whole rows selected, as a list in report style shows them. The window keeps its rows and
// tells the list how many there are and how to read a cell; only the rows in sight are read.

#include <QTableView>
#include <QVector>
#include <functional>

class PreviewModel;

class PreviewList : public QTableView {
    Q_OBJECT
public:
    using CellText = std::function<QString(int row, int column)>;

    explicit PreviewList(QWidget* parent = nullptr);

    // Columns with their titles and widths in pixels (rows are cleared).
    void setColumns(const QStringList& titles, const QVector<int>& widths);
    void clearColumns();
    // `rows` rows whose cells `cell` reads (kept until the next call).
    void setRows(int rows, CellText cell);
    void clearRows() { setRows(0, {}); }

    int rowCount() const;
    int columnCount() const;
    QString title(int column) const;
    QString text(int row, int column) const;

private:
    PreviewModel* model_;
};
