#pragma once
// The grid of every list window: a table view over a DataSet with a totals footer, sorting by a
// click on a column title (ascending, descending, ascending, ...), read-only or editable, and
// its columns (order, visibility, width) kept in the window's layout file. A title click sorts
// the rows the grid holds, without reading them again. With a ListQuery the rows come page by
// page from the database and a title click sorts the page shown.
//
// Amounts and ISBNs show whole. The columns of amounts (money fields of the result, fields
// with a money or number format) and of ISBNs and ISSNs are widened to their widest text in
// the rows the grid holds, in bold figures (up to a third of the screen), and every column to
// its footer's text; never narrowed. A text that still has no room (a column made narrower
// by hand) is drawn in a smaller font: an amount is never cut or ended in "…".

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableView>

#include "core/DataSet.h"
#include "core/GridLayouts.h"
#include "core/Money.h"

class DataSetModel;
class ListQuery;
class QWidget;

class ListGrid : public QTableView {
    Q_OBJECT
public:
    enum class Sort { None, Ascending, Descending };
    struct Footer {
        enum class Kind { Text, Count, Sum } kind = Kind::Text;
        QString text;        // Text: the fixed text
        int decimals = 0;    // Sum: decimals shown (sums are exact to the cent)
    };

    explicit ListGrid(QWidget* parent = nullptr);

    // The rows; the grid makes its model over the dataset.
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return ds_; }
    DataSetModel* dataModel() const { return model_; }
    // Rows come page-wise through `q` (whose dataset must be this grid's); title clicks sort
    // the page through it.
    void setListQuery(ListQuery* q) { query_ = q; }
    ListQuery* listQuery() const { return query_; }

    // Fields shown, in order (empty: every field of the result); titles by field.
    void setColumns(const QStringList& fields);
    void setTitle(const QString& field, const QString& title);
    void setEditable(bool on);
    // A number column shown with `decimals` places between `prefix` and `suffix` ("12.50%");
    // it shows whole.
    void setNumberFormat(const QString& field, int decimals, const QString& prefix = {}, const QString& suffix = {});
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    // The column of a field with a money format is never made narrower than an amount of a page
    // in that format needs in bold figures (up to "￥9,999,999.99").
    void setFieldWidth(const QString& field, int width);
    // A column wide enough for `chars` digits in the grid's font, as a cell lays its text out.
    void setFieldChars(const QString& field, int chars);
    int fieldWidth(const QString& field) const;
    // Cells of a money field shown as `prefix` + the amount with thousands separators and
    // two decimals (the display format "￥,0.00"), and so its footer's sum; the print shows them
    // the same way. Its column is widened to that format where it is narrower.
    void setMoneyFormat(const QString& field, const QString& prefix);

    // The column titles (Qt::Horizontal) or the record numbers (Qt::Vertical) drawn on
    // `background`, in `text` when given and bold when `bold`.
    void setTitleColours(Qt::Orientation o, const QColor& background, const QColor& text = {}, bool bold = false);

    // Footer cells by field; the footer shows only when some cell is set. A sum has `decimals`
    // places, or the field's money format when it has one.
    void setFooterText(const QString& field, const QString& text);
    void setFooterCount(const QString& field);
    void setFooterSum(const QString& field, int decimals = 0);
    QString footerText(const QString& field) const;

    // The title click: sorts by `field`, toggling between ascending and descending. Errors
    // leave the rows as they were, without a message.
    void titleClick(const QString& field);
    Sort sortMarker(const QString& field) const { return markers_.value(field.toLower(), Sort::None); }

    // Columns in their shown order, with titles, visibility and widths.
    gridlayouts::Columns columnStates() const;
    void applyColumnStates(const gridlayouts::Columns& cols);
    // The list window's show step: loads database/<name>.txt when it exists (and renames it
    // to its working name). Returns true when a layout was loaded.
    bool loadLayout(const QString& name);

    // Fields of the visible columns in their shown order.
    QStringList visibleFields() const;
    // The text a cell shows, by row and field.
    QString cellText(int row, const QString& field) const;
    // `text` of the model's column `column` as the grid shows it (its money format).
    QString formatted(int column, const QString& text) const;
    // Whether the texts of `field`'s column show whole (amounts, numbers of a format, ISBNs).
    bool isWholeField(const QString& field) const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;

private:
    // Computes the footer's figures and paints it again when they (or, with `cellsChanged`,
    // its cells) changed. With `fromRow` > 0 only rows from there on are new (appended), and
    // the sums of the rows before are those of the last count.
    void refreshFooter(bool cellsChanged = false, int fromRow = 0);
    // A new result that no title click asked for (a search, another page order) drops the
    // sort markers.
    void resultOpened();
    void placeFooter();
    int logicalOf(const QString& field) const;
    // The width of a column whose cells show a text `advance` pixels long.
    int cellWidth(int advance) const;
    // The least width of a field's column (its money format's), 0 for any.
    int leastWidth(const QString& field) const;
    // Resolves each model column's money prefix and whether it shows whole, once per set of columns.
    void resolveColumns() const;
    bool isWholeColumn(int column) const;
    // Widens the whole columns to the texts of rows `first` to `last` (-1: the last row held),
    // or only column `only` when given.
    void widenWholeColumns(int first = 0, int last = -1, int only = -1);
    // Widens the columns to their footer's texts.
    void widenForFooters();
    // The widest a column is made for its texts.
    int widestWidth() const;
    // A whole column's cell drawn in a font its text has room in.
    void fitCell(QStyleOptionViewItem& o, int column) const;

    QPointer<DataSet> ds_;  // a picker's grid may outlive the caller's rows it was handed
    DataSetModel* model_ = nullptr;
    ListQuery* query_ = nullptr;
    QHash<QString, Sort> markers_;
    gridlayouts::Columns keptColumns_;  // the columns before the last new result
    bool choosingColumns_ = false;      // setColumns() is replacing the columns
    QHash<QString, Footer> footers_;
    QHash<QString, QString> footerValues_;
    QHash<QString, Money> sums_;  // the sums of the last count, by field
    int summedRows_ = 0;          // the rows they cover
    QHash<QString, int> hiddenWidths_;  // widths of hidden columns, by field
    QHash<QString, QString> moneyFormats_;  // prefix by field (lower case)
    QSet<QString> numberFormats_;           // fields with a number format (lower case)
    // Each model column's money prefix, whether it is money and whether it shows whole,
    // resolved once per set of columns.
    mutable QVector<QString> moneyPrefix_;
    mutable QVector<bool> moneyColumn_;
    mutable QVector<bool> wholeColumn_;
    mutable quint64 moneyResolvedFor_ = 0;  // the model's columns generation; 0: not resolved
    QWidget* footer_ = nullptr;
    friend class ListGridFooter;
    friend class GridCells;
};

// The cells of a ListGrid: its own delegate and every delegate a window sets on a grid derive
// from it, so that a text of a whole column (ListGrid::isWholeField) without room in its cell
// is drawn in a smaller font instead of being cut or ended in "…".
class GridCells : public QStyledItemDelegate {
public:
    explicit GridCells(ListGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override;

private:
    ListGrid* grid_;
};
