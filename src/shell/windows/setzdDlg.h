#pragma once
// "设置数据字典": the nine dictionary tables behind the drop-downs of the entry windows.

#include "shell/DlgKit.h"
#include <QString>

class DataSet;
class DataSetModel;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmSetZd : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSetZd(QWidget* parent = nullptr);

    void FormShow() override;
    // Opens the dictionary of a tree node (the root closes the grid).
    void nodeClicked(QTreeWidgetItem* item);
    void SpeedButton1Click();  // 添加
    bool SpeedButton2Click();  // 保存; false when the row was refused
    void SpeedButton3Click();  // 删除

    DataSet* dataSet() const { return ds_; }
    // The dictionary table open in the grid (empty when none).
    const QString& dictionary() const { return table_; }

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void commitEditor();
    // Posts a pending row; an empty value is refused. Throws DbError for other failures.
    bool postPending(bool showRefusal);

    DataSet* ds_;
    DataSetModel* model_;
    QTreeWidget* dictionaryTree;  // TreeView1
    QTableView* valueGrid;  // DBGridEh1
    QString table_;
};

