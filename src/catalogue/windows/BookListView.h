#pragma once
// The pieces the book list and the book query window show alike: the quick-search bar, the
// grid's row colours, its fixed cells and the big tool buttons — the catalogue lists' pieces
// (ItemListView.h) on 书籍资料.

#include <QStyle>

#include <functional>

#include "catalogue/rules/BookList.h"
#include "catalogue/windows/ItemListView.h"

class ListGrid;
class QCheckBox;
class QDialog;
class QTreeWidget;
class QTreeWidgetItem;
class QHBoxLayout;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace booklistview {

// The list's cells: the row's background by the book's state and record number, the figures
// of some columns in colour, the price as "￥,0.00" and the 选中 mark as a tick.
class RowDelegate : public itemlistview::RowDelegate {
public:
    RowDelegate(std::function<booklist::Mode()> mode, ListGrid* grid);
};

using itemlistview::categoryTree;
using itemlistview::colourFixedCells;
using itemlistview::dressWindow;
using itemlistview::toolButton;

// The quick-search bar: what to search by (RadioButton1-4, by ISBN at first), 模糊查询
// (CheckBox1, on), the text (Edit1) and its button; Enter in the text searches as the button
// does. The window owns the widgets once it lays out `layout`.
struct SearchBar {
    QRadioButton* byNumber;  // 按书籍编号
    QRadioButton* byPinyin;  // 按书名拼音
    QRadioButton* byTitle;   // 按书籍名称
    QRadioButton* byIsbn;    // 按ISBN
    QCheckBox* fuzzy;        // 模糊查询
    QLineEdit* text;
    QToolButton* search;     // 查询
    QHBoxLayout* layout;
};
SearchBar searchBar(QWidget* w, const std::function<void()>& onSearch);
// What the bar's checked button searches by (by ISBN when none of the other three).
bookliststore::SearchBy searchBy(const QRadioButton* byNumber, const QRadioButton* byPinyin, const QRadioButton* byTitle);

}  // namespace booklistview
