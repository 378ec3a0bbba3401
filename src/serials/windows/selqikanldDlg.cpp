/*
 * Configures the generic NumberPicker for periodicals. It passes the table 期刊资料, the number column
 * 期刊编号, the store's search columns, the caption 选中 and the store's list opener. The constructor
 * sets up the grid's columns, selection, money format and footers. FormShow lets the base list the
 * issues, then sets column widths once.
 */
#include "serials/windows/selqikanldDlg.h"

#include <QFrame>

#include "core/DataSet.h"
#include "serials/storage/PeriodicalStore.h"
#include "shell/ListGrid.h"

// The settings are positional; openPickerList is what fills the list.
TfrmSelQikanLd::TfrmSelQikanLd(QWidget* parent)
    : NumberPicker({QStringLiteral("期刊资料"), QStringLiteral("期刊编号"), periodicalstore::pickerSearchColumns(), QStringLiteral("选中"),
                    &periodicalstore::openPickerList},
                   parent) {
    setObjectName(QStringLiteral("frmSelQikanLd"));
    setWindowTitle(QStringLiteral("选择期刊"));
    resize(683, 285);
    panel()->setObjectName(QStringLiteral("Panel1"));

    ListGrid* g = grid();
    g->setColumns(periodicalstore::pickerColumns());
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setMoneyFormat(QStringLiteral("期刊价格"), QStringLiteral("￥"));
    g->setFooterCount(QStringLiteral("期刊编号"));
    g->setFooterSum(QStringLiteral("期刊价格"), 2);
    for (const QString& f : {QStringLiteral("馆藏总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")}) g->setFooterSum(f);
}

void TfrmSelQikanLd::FormShow() {
    NumberPicker::FormShow();
    // Widths are set only the first time an open list is found; later showings leave them as they
    // are.
    if (!widthsSet_ && dataSet()->isActive()) {
        const std::pair<const char*, int> widths[] = {
            {"期刊编号", 120}, {"期刊名称", 200}, {"标准ISSN", 100}, {"主编信息", 100}, {"期刊价格", 100}, {"期刊刊次", 100},
            {"借出次数", 70},
        };
        // Every picker column starts at 80, and the listed columns then override it, so this loop
        // must run first.
        for (const QString& col : periodicalstore::pickerColumns()) grid()->setFieldWidth(col, 80);
        for (const auto& [field, width] : widths) grid()->setFieldWidth(QString::fromUtf8(field), width);
        widthsSet_ = true;
    }
}
