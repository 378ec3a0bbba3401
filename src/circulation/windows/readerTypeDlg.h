#pragma once
// "读者类型设置": the reader types with their lending rules. The main menu opens it to maintain
// the types (选中读者类型 hidden); the reader entry window opens it as a picker and reads Ok
// and the chosen name. 增加 and 修改 open the entry window on a record of its own; the list
// refreshes itself when a reader type is added, changed or removed (core/Changes.h).

#include <QString>

#include "core/Changes.h"
#include "shell/DlgKit.h"

class ChangeFollower;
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

    // The types listed (ADOQuery1).
    DataSet* dataSet() const { return types_; }

    void FormShow() override;
    void Button2Click();
    void Button4Click();
    void Button5Click();
    void Button1Click();
    void Button6Click();

private:
    // Opens the entry window on a new type (no id) or on the type `id`.
    void openEntry(const QString& caption, const QVariant& id);
    void typesChanged(const changes::Change& change);

    DataSet* types_;
    ListGrid* grid_;             // DBGridEh1
    QPushButton* addButton_;     // Button2 增加读者类型(&A)
    QPushButton* editButton_;    // Button4 修改读者类型(&E)
    QPushButton* deleteButton_;  // Button5 删除读者类型(&D)
    QPushButton* chooseButton_;  // Button1 选中读者类型(&S)
    QPushButton* closeButton_;   // Button6 退出类型操作(&Q)
    ChangeFollower* follower_;
};
