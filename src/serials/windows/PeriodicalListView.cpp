/*
 * Builds the pieces that the periodical list and the periodical query window share. fillTree puts
 * the cached category classes under one root node and opens it. The search choices and the grid
 * columns are fixed tables, built once in function-local statics and returned by reference, so
 * both windows read the same lists. setupGrid then applies the column list, footers, money format,
 * sums and row delegate, and setWidths sets widths by field name.
 */
#include "serials/windows/PeriodicalListView.h"

#include <QTreeWidget>

#include "catalogue/rules/CategoryTree.h"
#include "catalogue/windows/CategoryTreeWidget.h"
#include "shell/ListGrid.h"

namespace periodicallistview {

// The same text labels the tree's root in fillTree.
QString allNode() { return QStringLiteral("全部期刊"); }

void fillTree(QTreeWidget* tree, const Connection& c) {
    // The root gets id 0 and the cached classes as its children. It is the first node passed to
    // fill, so the expand below acts on it.
    categorytree::Node root{0, allNode(), categorytree::loadCached(c)};
    categorytree::fill(tree, {root});
    tree->topLevelItem(0)->setExpanded(true);
}

const QVector<itemlistview::SearchChoice>& searchChoices() {
    // Built on the first call and shared after that. The order gives RadioButton1..3, and each
    // entry holds the button's object name, its label and the column it searches.
    static const QVector<itemlistview::SearchChoice> l = {
        {"RadioButton1", QStringLiteral("按期刊编号"), QStringLiteral("期刊编号")},
        {"RadioButton2", QStringLiteral("按期刊拼音"), QStringLiteral("拼音")},
        {"RadioButton3", QStringLiteral("按期刊名称"), QStringLiteral("期刊名称")},
    };
    return l;
}

const QStringList& gridColumns() {
    // The order here is the grid's column order. 选中 is not listed because the list puts it in
    // front itself.
    static const QStringList l = {
        QStringLiteral("在馆状态"), QStringLiteral("期刊编号"), QStringLiteral("期刊名称"), QStringLiteral("标准ISSN"),
        QStringLiteral("主编信息"), QStringLiteral("期刊价格"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
        QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("期刊刊次"), QStringLiteral("出版社名"),
        QStringLiteral("出版地点"), QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("存放位置"),
        QStringLiteral("期刊开本"), QStringLiteral("期刊刊期"), QStringLiteral("总刊次数"), QStringLiteral("期刊页数"),
        QStringLiteral("统一刊号"), QStringLiteral("订购号"),   QStringLiteral("借出次数"), QStringLiteral("入库时间"),
        QStringLiteral("备注信息"),
    };
    return l;
}

void setupGrid(ListGrid* grid, const QStringList& columns, const Footer& footer) {
    grid->setColumns(columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setFooterText(footer.textField, footer.text);
    grid->setFooterCount(footer.countField);
    // The price shows with a ￥ sign and is summed to 2 decimals. The three counts below are summed
    // with setFooterSum's default.
    grid->setMoneyFormat(QStringLiteral("期刊价格"), QStringLiteral("￥"));
    grid->setFooterSum(QStringLiteral("期刊价格"), 2);
    for (const QString& f : {QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) grid->setFooterSum(f);
    grid->setItemDelegate(new itemlistview::RowDelegate(itemliststore::periodicals(), [] { return true; }, grid));
    itemlistview::colourFixedCells(grid);
}

void setWidths(ListGrid* grid) {
    const std::pair<const char*, int> widths[] = {
        {"选中", 36},      {"在馆状态", 60}, {"期刊编号", 90}, {"期刊名称", 180}, {"标准ISSN", 90},
        {"主编信息", 100}, {"期刊价格", 80}, {"中图分类", 70}, {"分类名称", 100}, {"馆藏总量", 60},
        {"馆内剩余", 60},  {"期刊刊次", 70}, {"出版社名", 140},
    };
    // Names are UTF-8 literals and are converted before use. Columns not listed, from 出版地点 on, get
    // no width here.
    for (const auto& [field, width] : widths) grid->setFieldWidth(QString::fromUtf8(field), width);
}

}  // namespace periodicallistview
