#pragma once
// The pieces the catalogue lists (books, periodical issues) and their query windows show
// alike: the quick-search bar, the grid's row colours and fixed cells, the category tree and
// the big tool buttons.

#include <QList>
#include <QStyle>
#include <QVector>

#include <functional>

#include "catalogue/storage/ItemListStore.h"
#include "shell/ListGrid.h"

class DataSetModel;
class QCheckBox;
class QLabel;
class QMenu;
class QDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace itemlistview {

// A list's cells: the row's background by the item's state and record number (odd rows only
// while `tintOdd` says so), the price and copies in red, the copies on the shelf and the state
// in blue, the price in the grid's money format where it has one (as its footer's sum and the
// print show it) and the 选中 mark as a tick.
class RowDelegate : public GridCells {
public:
    RowDelegate(const itemliststore::ListTable& table, std::function<bool()> tintOdd, ListGrid* grid);

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override;

private:
    // What a column shows, resolved once per set of columns of the model.
    enum class Kind : unsigned char { Plain, Mark, State, Price, Copies, Remaining };
    void resolve(const DataSetModel* model) const;

    const itemliststore::ListTable& table_;
    std::function<bool()> tintOdd_;
    ListGrid* grid_;
    mutable const DataSetModel* model_ = nullptr;
    mutable quint64 generation_ = 0;
    mutable int stateCol_ = -1, leftCol_ = -1, markCol_ = -1;  // in the dataset
    mutable QVector<Kind> kinds_;                              // by model column
};

// A list window: resizable to full screen, in the list's colour.
void dressWindow(QDialog* w);

// The category tree (TreeView1); a click opens the item and lists its class with `onClick`.
QTreeWidget* categoryTree(QWidget* w, const std::function<void(QTreeWidgetItem*)>& onClick);

// A grid's titles and fixed cells (the row numbers) in the list's colour.
void colourFixedCells(ListGrid* g);

// A tool-bar button: text under a large icon.
QToolButton* toolButton(const char* name, const QString& text, QStyle::StandardPixmap icon, QWidget* w);
// A click on `button` drops `menu` down under it.
void dropDown(QToolButton* button, QMenu* menu);
// The menu of "导出数据": the four formats of the grid export (shell/GridExport.h) of `grid`.
QMenu* exportMenu(const ListGrid* grid, QWidget* window);

// A figure of the statistics and paging bars: bold and blue.
QLabel* figureLabel(const char* name);

// The wait cursor while a page loads.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
};

// The quick-search bar: what to search by (one radio button per column), 模糊查询 (CheckBox1,
// on), the text (Edit1) and its button (SpeedButton1); Enter in the text searches as the button
// does. The window owns the widgets once it lays out `layout`.
struct SearchChoice {
    const char* name;  // the radio button's component name ("RadioButton1")
    QString caption;   // "按书籍编号"
    QString column;    // the column it searches
};
struct SearchBar {
    QList<QRadioButton*> by;  // in the order of the choices
    QCheckBox* fuzzy;         // 模糊查询
    QLineEdit* text;
    QToolButton* search;      // 查询
    QHBoxLayout* layout;
};
// The choice at `checked` is checked first.
SearchBar searchBar(QWidget* w, const QVector<SearchChoice>& choices, int checked, const std::function<void()>& onSearch);
// The column the checked button of a bar's buttons searches (the last one's when none is
// checked).
QString searchColumn(const QList<QRadioButton*>& by);

}  // namespace itemlistview
