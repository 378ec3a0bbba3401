#pragma once
// What the periodical list and the periodical query window show alike: the category tree under
// its root "全部期刊", the quick-search bar's three kinds, and the grid's columns, widths and
// footers.

#include <QString>
#include <QStringList>
#include <QVector>

#include "catalogue/windows/ItemListView.h"

class Connection;
class ListGrid;
class QTreeWidget;

namespace periodicallistview {

// The tree's root: a click lists every issue.
QString allNode();
// The cached category tree (excel/tree.txt, built from 图书类型 and written when missing)
// under the root "全部期刊", opened one level. Throws DbError when the classes cannot be read.
void fillTree(QTreeWidget* tree, const Connection& c);

// The quick search by 期刊编号 (checked first), 拼音 and 期刊名称 (RadioButton1..3).
const QVector<itemlistview::SearchChoice>& searchChoices();

// The grid's columns from 在馆状态 on (the list puts 选中 before them), its footers (a text
// and the count of rows where `footer` says, the sums of price, copies and loans), its row
// colours, and the widths that fit the usual contents.
const QStringList& gridColumns();
struct Footer {
    QString textField, text;  // 期刊编号 "本页合计", 在馆状态 "合计"
    QString countField;
};
void setupGrid(ListGrid* grid, const QStringList& columns, const Footer& footer);
void setWidths(ListGrid* grid);

}  // namespace periodicallistview
