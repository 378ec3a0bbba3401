#pragma once
// A category tree in a tree control: each item shows a node's text and, in the editor,
// carries the ID of its class row.

#include "catalogue/rules/CategoryTree.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace categorytree {

// Replaces the control's items with the tree.
void fill(QTreeWidget* tree, const Forest& forest);
// The control's items as a tree, in the control's order.
Forest read(const QTreeWidget* tree);
// The class ID an item carries; 0 for none.
int idOf(const QTreeWidgetItem* item);
void setId(QTreeWidgetItem* item, int id);
// The selected item, or nullptr.
QTreeWidgetItem* selected(const QTreeWidget* tree);

}  // namespace categorytree
