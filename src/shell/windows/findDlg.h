#pragma once
// The search window of list windows whose searchable columns are fixed in code: one line each
// for text, numeric and date columns; the rows are joined into one condition.
//
//   auto* f = windows::instance<TfrmFind>();
//   f->setFields(QStringLiteral("读者充押金"), {"读者编号", "读者姓名"}, {"充押金额"}, {"充值日期"});
//   f->setWindowTitle(QStringLiteral("读者充押金查询"));
//   windows::execModal(f);
//   if (f->Ok) ds->open("select * from [读者充押金] where " + f->Condition.sql, f->Condition.params);

#include <QVector>

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TfrmFind : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmFind(QWidget* parent = nullptr);

    // Fills the three column choosers with columns of `table` (names that the table lacks are
    // left out). A typed column name is accepted when it is a column of this table.
    void setFields(const QString& table, const QStringList& text, const QStringList& numbers,
                   const QStringList& dates);

    bool Ok = false;
    // The joined condition in parentheses with its bound values, without the word where.
    query::SqlCondition Condition;
    const QVector<query::ConditionRow>& rows() const { return rows_; }

protected:
    void FormShow() override;

private:
    QComboBox* textColumn = nullptr;  // ComboBox1: text column
    QComboBox* textComparison = nullptr;  // ComboBox2
    QLineEdit* textValue = nullptr;  // Edit1
    QComboBox* textRelation = nullptr;  // ComboBox4
    QPushButton* addTextButton = nullptr;  // BitBtn3: 添加条件(&A)
    QComboBox* numberColumn = nullptr;  // ComboBox3: numeric column
    QComboBox* numberComparison = nullptr;  // ComboBox5
    QLineEdit* numberValue = nullptr;  // Edit2
    QComboBox* numberRelation = nullptr;  // ComboBox6
    QPushButton* addNumberButton = nullptr;  // BitBtn4: 添加条件(&B)
    QComboBox* dateColumn = nullptr;  // ComboBox7: date column
    QComboBox* dateComparison = nullptr;  // ComboBox8
    QDateEdit* dateValue = nullptr;  // DateTimePicker1
    QComboBox* dateRelation = nullptr;  // ComboBox9
    QPushButton* addDateButton = nullptr;  // BitBtn5: 添加条件(&C)
    QTreeWidget* conditionRows = nullptr;  // ListView1
    QPushButton* removeRowButton = nullptr;  // BitBtn6: 删除条件(&D)
    QPushButton* removeAllButton = nullptr;  // BitBtn7: 删除全部(&F)
    QPushButton* okButton = nullptr;  // BitBtn1: 确定查询
    QPushButton* cancelButton = nullptr;  // BitBtn2: 取消返回

    void addRow(query::Line line);
    void confirm();
    void showRows();

    QString table_;
    QVector<query::ConditionRow> rows_;
};

