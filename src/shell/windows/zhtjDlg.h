#pragma once
// The saved conditions of one table list (table 查询条件): the librarian opens or deletes one.

#include "shell/DlgKit.h"

class DataSet;
class DataSetModel;
class QTableView;
class QToolButton;

class TfrmZhtj : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmZhtj(QWidget* parent = nullptr);

    // Set by the builder before showing: the conditions offered are those saved for it.
    QString TableName;
    bool Ok = false;
    // The current row's 条件内容 (when Ok).
    QString content() const;

protected:
    void FormShow() override;

private:
    DataSet* savedConditions = nullptr;  // ADOQuery1
    QTableView* conditionGrid = nullptr;  // DBGridEh1
    QToolButton* openButton = nullptr;  // SpeedButton7: 打开
    QToolButton* deleteButton = nullptr;  // SpeedButton5: 删除
    QToolButton* closeButton = nullptr;  // SpeedButton4: 关闭

    void openCurrent();
    void deleteCurrent();

    DataSetModel* model_ = nullptr;
};


