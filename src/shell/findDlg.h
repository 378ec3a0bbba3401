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

#include "shell/DlgKit.h"
#include "shell/QueryCondition.h"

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

    QComboBox* ComboBox1 = nullptr;  // text column
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QComboBox* ComboBox4 = nullptr;
    QPushButton* BitBtn3 = nullptr;  // 添加条件(&A)
    QComboBox* ComboBox3 = nullptr;  // numeric column
    QComboBox* ComboBox5 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QComboBox* ComboBox6 = nullptr;
    QPushButton* BitBtn4 = nullptr;  // 添加条件(&B)
    QComboBox* ComboBox7 = nullptr;  // date column
    QComboBox* ComboBox8 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* ComboBox9 = nullptr;
    QPushButton* BitBtn5 = nullptr;  // 添加条件(&C)
    QTreeWidget* ListView1 = nullptr;
    QPushButton* BitBtn6 = nullptr;  // 删除条件(&D)
    QPushButton* BitBtn7 = nullptr;  // 删除全部(&F)
    QPushButton* BitBtn1 = nullptr;  // 确定查询
    QPushButton* BitBtn2 = nullptr;  // 取消返回

protected:
    void FormShow() override;

private:
    void addRow(query::Line line);
    void confirm();
    void showRows();

    QString table_;
    QVector<query::ConditionRow> rows_;
};

