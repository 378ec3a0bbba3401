#pragma once
// "书籍条码书标打印": the labels of all books, of a class of the category tree or of a condition,
// previewed in the window with one of five layouts and printed.

#include <memory>

#include "shell/DlgKit.h"

class DataSet;
class PageView;
class QRadioButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace report {
class DataSetRows;
class Report;
}  // namespace report

class TfrmAllBook : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmAllBook(QWidget* parent = nullptr);
    ~TfrmAllBook() override;

    void FormShow() override;
    void ToolButton1Click();  // 高级查询
    void ToolButton2Click();  // 显示全部
    void ToolButton3Click();  // 开始打印
    void TreeView1Click(QTreeWidgetItem* item);

    // The base name of the layout the checked radio button chooses.
    QString chosenLayout() const;
    // The report shown in the preview; nullptr when none is (no layout could be read).
    report::Report* shownReport() const { return report_.get(); }

private:
    // The chosen layout over the books' rows, in the preview.
    void preview();
    void loadTree();

    DataSet* books_;                        // ADOQuery1: the books whose labels are shown
    QTreeWidget* classTree_;                // TreeView1
    PageView* preview_;                     // frPreview1: the labels' preview
    QVector<QRadioButton*> layoutButtons_;  // RadioButton1..5
    std::unique_ptr<report::DataSetRows> rows_;
    std::unique_ptr<report::Report> report_;
};
