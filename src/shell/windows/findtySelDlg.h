#pragma once
// The value picker of the condition builder: lists the distinct values of one column and
// hands the chosen one back.

#include <QDialog>
#include <QPoint>
#include <QVariant>

class DataSet;
class DataSetModel;
class QLabel;
class QTableView;
class QToolButton;

class TfrmFindTySel : public QDialog {
    Q_OBJECT
public:
    explicit TfrmFindTySel(QWidget* parent = nullptr);

    // Shows the values of `field` of `values` (an open dataset) with the window's top-left
    // corner at `topLeft`; returns Ok. The dataset's current row is the chosen value.
    bool pick(DataSet* values, const QString& field, const QPoint& topLeft);
    QVariant chosen() const;

    bool Ok = false;

protected:
    void showEvent(QShowEvent* e) override;  // FormShow

private:
    QTableView* valueGrid = nullptr;  // DBGridEh1
    QLabel* footer = nullptr;  // counts the rows under the grid
    QToolButton* okButton = nullptr;  // SpeedButton1: 确定
    QToolButton* cancelButton = nullptr;  // SpeedButton2: 取消

    void choose();

    DataSet* values_ = nullptr;
    DataSetModel* model_ = nullptr;
    QString field_;
};

