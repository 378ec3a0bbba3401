#pragma once
// "出版社设置": the publishers (出版社) with search, add, edit and delete. From the main window it
// maintains the list; an entry window makes it a picker (setPicking(true)), shows it modally
// and, with Ok, takes the chosen publisher from the current row. 增加 and 修改 open the entry
// window on a record of its own; the list refreshes itself when publishers are added, changed
// or removed (core/Changes.h).

#include "core/Changes.h"
#include "shell/DlgKit.h"

class ChangeFollower;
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
    DataSet* dataSet() const { return publishers_; }
    QString chosenName() const;   // 出版社名称 of the current row
    QString chosenPlace() const;  // 出版地 of the current row

private:
    // Lists the publishers whose ISBN (`byIsbn`) or name holds `text`; every publisher with
    // `all`.
    void filter(bool all, bool byIsbn, const QString& text);
    // Opens the entry window on a new publisher (no id) or on the publisher `id`.
    void openEntry(const QVariant& id);
    void publishersChanged(const changes::Change& change);

    ChangeFollower* follower_;
    DataSet* publishers_;       // ADOQuery1
    ListGrid* grid_;            // DBGridEh1
    QLineEdit* isbnSearch_;     // Edit1
    QLineEdit* nameSearch_;     // Edit2
    QPushButton* pickButton_;   // Button1 选中出版社(&S)
    bool widthsSet_ = false;
};
