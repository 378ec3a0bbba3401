#pragma once
// The column chooser "选择输出列": lists the columns of a list window's grid with their width;
// a ticked column is shown, an unticked one hidden. Created at start-up and kept.

#include <QDialog>

class ListGrid;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;

class Tfmselectitem : public QDialog {
    Q_OBJECT
public:
    explicit Tfmselectitem(QWidget* parent = nullptr);

    ListGrid* Columns = nullptr;  // the caller's grid, set before showing (not owned)
    bool Ok = false;

    void FormShow();
    void LVDblClick();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidget* columnList;  // LV
    QToolButton* okButton;  // SpeedButton1: 确定
    QToolButton* cancelButton;  // SpeedButton2: 取消
    QToolButton* checkAllButton;  // SpeedButton3: 全选
    QToolButton* uncheckAllButton;  // SpeedButton4: 全不选
};


// The "设置列选" step of a list window: shows the chooser on `grid` and, when it ends with OK,
// saves the grid's columns to the working file of layout `layoutName` (empty: nothing saved).
// Returns the chooser's Ok.
bool chooseColumns(ListGrid* grid, const QString& layoutName);
