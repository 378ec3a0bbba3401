#pragma once
// "读者类型设置": the reader types with their lending rules. The main menu opens it to maintain
// the types (选中读者类型 hidden); the reader entry window opens it as a picker and reads Ok
// and the chosen name. 增加 and 修改 open the entry window on a record of its own; the list
// refreshes itself when a reader type is added, changed or removed (core/Changes.h).

#include <QString>

#include "shell/DlgKit.h"

#include "core/Changes.h"

class Connection;
class DataSet;
class ListGrid;
class QPushButton;

class Tfrmreadertype : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit Tfrmreadertype(QWidget* parent = nullptr);

    bool Ok = false;  // true when left with 选中读者类型
    // The 类型名称 of the current row.
    QString chosenName() const;
    // Shows or hides 选中读者类型(&S) (picker or maintenance).
    void setPicking(bool on);

    DataSet* dataSet() const { return ADOQuery1; }

    DataSet* ADOQuery1;
    ListGrid* DBGridEh1;
    QPushButton* Button2;  // 增加读者类型(&A)
    QPushButton* Button4;  // 修改读者类型(&E)
    QPushButton* Button5;  // 删除读者类型(&D)
    QPushButton* Button1;  // 选中读者类型(&S)
    QPushButton* Button6;  // 退出类型操作(&Q)

    void FormShow() override;
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button6Click();

private:
    // Opens the entry window on a new type (no id) or on the type `id`.
    void openEntry(const QString& caption, const QVariant& id);
    // Follows the changes of `c`, the connection the list reads (once per connection).
    void follow(Connection& c);
    void typesChanged(const changes::Change& change);

    Connection* followed_ = nullptr;
    QMetaObject::Connection subscription_;
};
