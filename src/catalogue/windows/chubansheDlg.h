#pragma once
// "出版社设置": the publishers (出版社) with search, add, edit and delete. From the main window it
// maintains the list; an entry window makes it a picker (setPicking(true)), shows it modally
// and, with Ok, takes the chosen publisher from the current row.

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QLineEdit;
class QPushButton;

class Tfrmchubanshe : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmchubanshe(QWidget* parent = nullptr);

    void FormShow() override;
    void Button2Click();  // 增加出版社(&A)
    void Button4Click();  // 修改出版社(&E)
    void Button5Click();  // 删除出版社(&D)
    void Button1Click();  // 选中出版社(&S)
    void Button6Click();  // 退出操作  (&Q)

    // The picker button "选中出版社(&S)" shown (entry windows) or hidden (the main window).
    void setPicking(bool on);
    bool isPicking() const;

    bool Ok = false;
    // The list (ADOQuery1); its current row is the chosen publisher.
    DataSet* dataSet() const { return ADOQuery1; }
    QString chosenName() const;   // 出版社名称 of the current row
    QString chosenPlace() const;  // 出版地 of the current row

private:
    void filter(const QString& column, const QString& text);

    DataSet* ADOQuery1;
    ListGrid* DBGridEh1;
    QLineEdit* isbnSearch;  // Edit1
    QLineEdit* nameSearch;  // Edit2
    QPushButton* pickButton;  // Button1
    bool widthsSet_ = false;
};
