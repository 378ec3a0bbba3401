#pragma once
// "选择书籍" with its own search: finds a book in 书籍资料 by one column, a comparison and a
// value, and returns its number. Shown, it lists the first 1000 books by number; a search
// lists every match.

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QComboBox;
class QLineEdit;
class QToolButton;

class TfrmSelBookLd : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelBookLd(QWidget* parent = nullptr);

    void FormShow() override;
    void SpeedButton3Click();  // search
    void SpeedButton1Click();  // choose
    void SpeedButton2Click();  // cancel

    bool Ok = false;
    QString BookNumber;  // 书籍编号 of the chosen book

    DataSet* dataSet() const { return books_; }
    // The columns a search may use, in the order of the column list.
    static const QStringList& searchColumns();
    // The books shown when the window opens.
    static constexpr int kFirstRows = 1000;

private:
    DataSet* books_;           // ADOQuery1: the books listed
    ListGrid* grid_;           // DBGridEh1
    QComboBox* columnList_;    // ComboBox1
    QComboBox* operatorList_;  // ComboBox2
    QLineEdit* value_;         // Edit1
};
