/*
 * Converts between a Node forest and QTreeWidget items, recursively in both directions. Each item
 * carries its class ID in column 0 under Qt::UserRole. An ID of 0 is never stored and reads back
 * as 0, so fill followed by read gives back the same texts, IDs and order.
 */
#include "catalogue/windows/CategoryTreeWidget.h"

#include <QTreeWidget>

namespace categorytree {

namespace {

QTreeWidgetItem* makeItem(const Node& n) {
    auto* item = new QTreeWidgetItem(QStringList{n.text});
    setId(item, n.id);
    // Children are built depth-first, in the node's order.
    for (const Node& c : n.children) item->addChild(makeItem(c));
    return item;
}

Node readItem(const QTreeWidgetItem* item) {
    Node n{idOf(item), item->text(0), {}};
    for (int i = 0; i < item->childCount(); ++i) n.children.push_back(readItem(item->child(i)));
    return n;
}

}  // namespace

void fill(QTreeWidget* tree, const Forest& forest) {
    tree->clear();
    QList<QTreeWidgetItem*> items;
    for (const Node& n : forest) items << makeItem(n);
    tree->addTopLevelItems(items);
}

Forest read(const QTreeWidget* tree) {
    Forest out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out.push_back(readItem(tree->topLevelItem(i)));
    return out;
}

// A null item, or an item with no stored ID, gives 0, because an empty QVariant converts to 0.
int idOf(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : 0; }

void setId(QTreeWidgetItem* item, int id) {
    // setId(item, 0) leaves any ID already stored on the item in place.
    if (id) item->setData(0, Qt::UserRole, id);
}

QTreeWidgetItem* selected(const QTreeWidget* tree) {
    const QList<QTreeWidgetItem*> s = tree->selectedItems();
    // With several items selected, the first in the selectedItems() list is returned.
    return s.isEmpty() ? nullptr : s.first();
}

}  // namespace categorytree
