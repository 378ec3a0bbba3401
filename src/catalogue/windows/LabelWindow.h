#pragma once
// The barcode and spine label window of a catalogue table (书籍条码书标打印, 打印期刊条形码):
// the labels of all items, of a class of the cached category tree or of a condition of the
// condition builder, previewed in the window with one of the table's layouts and printed.
// The layout is read again for every preview and before printing, so a change made in the
// layout editor meanwhile shows.

#include <QVector>
#include <memory>

#include "catalogue/storage/ItemListStore.h"
#include "catalogue/windows/BookLabels.h"
#include "shell/DlgKit.h"

class DataSet;
class PageView;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace report {
class DataSetRows;
class Report;
}  // namespace report

class LabelWindow : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Design {
        QString caption;
        QString allNode;                      // the tree's root: "全部图书"
        QVector<booklabels::Choice> layouts;  // one radio button each when there are several
        int defaultLayout = 0;
        // The object names of 高级查询, 显示全部, 开始打印, 退出操作.
        const char* toolNames[4] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4"};
    };

    ~LabelWindow() override;

    void FormShow() override;
    void advancedQuery();  // 高级查询
    void showAll();        // 显示全部
    void printLabels();    // 开始打印
    void TreeView1Click(QTreeWidgetItem* item);

    // The base name of the layout the checked radio button chooses.
    QString chosenLayout() const;
    // The report shown in the preview; nullptr when none is (no layout could be read).
    report::Report* shownReport() const { return report_.get(); }

protected:
    LabelWindow(const itemliststore::ListTable& table, const Design& design, QWidget* parent);

private:
    // The chosen layout over the items' rows, in the preview.
    void preview();
    void loadTree();
    // Opens the items of `where` in the order of their numbers; false after the message.
    bool list(const query::SqlCondition& where);

    const itemliststore::ListTable& table_;
    Design design_;
    DataSet* items_;                        // ADOQuery1: the items whose labels are shown
    QTreeWidget* classTree_;                // TreeView1
    PageView* preview_;                     // frPreview1: the labels' preview
    QVector<QRadioButton*> layoutButtons_;  // RadioButton1.. (several layouts only)
    std::unique_ptr<report::DataSetRows> rows_;
    std::unique_ptr<report::Report> report_;
};
