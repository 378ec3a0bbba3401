#pragma once
// A withdrawal register's window (书籍注销, 期刊注销): the register rows with quick and advanced
// search, print, export and the column chooser. In management it also withdraws items, puts one
// back on the shelf and deletes register rows, and the columns the kind names can be edited in
// the list; the query mode only lists. The windows of each kind lay out their tool bar from the
// commands here and give the texts.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <functional>

#include "shell/DlgKit.h"

class DataSet;
class ListGrid;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

namespace itemwithdrawalstore {
struct Register;
}

class WithdrawalRegisterDlg : public dlgkit::FormDialog {
    Q_OBJECT
public:
    struct Kind {
        const itemwithdrawalstore::Register* reg;
        QStringList columns;         // the grid's columns, in order
        QStringList editable;        // the columns the librarian may change
        QString searchLead;          // a caption before the search caption, or empty
        QString searchCaption;       // 书籍编号或名称
        QString searchEmpty;         // 请输入书籍编号或书籍名称！
        QString restoreConfirm;      // 是否确定把当前书籍上架？
        QString restored;            // 书籍上架成功！
        QString numberTaken;         // 书籍编号【%1】已经存在！此书不能上架！
        QStringList findFields;      // the advanced query's text fields
        QString findTitle;           // 书籍注销查询
        QString reportTitle;         // 书籍注销报表
        std::function<void()> openEntry;  // opens the withdrawal window
    };

    WithdrawalRegisterDlg(Kind kind, QWidget* parent);

    // Before showing: management (true) or query mode.
    void setManagement(bool on);
    bool isManagement() const { return management_; }

    void FormShow() override;
    void SpeedButton1Click();  // quick search (Enter in the search box)

    // The register rows listed (ADOQuery1).
    DataSet* dataSet() const { return rows_; }

protected:
    void done(int r) override;

    // The commands of the tool bar.
    void showAll();
    void withdrawMore();
    void restoreCurrent();
    void deleteCurrent();
    void advancedQuery();
    void chooseGridColumns();
    void exportRows();
    void printRows();

    // Adds a tool button or a separator to the tool bar; endBar adds 退出操作.
    QToolButton* addTool(const char* name, const QString& text, QStyle::StandardPixmap icon, const std::function<void()>& run);
    QWidget* addSeparator();
    void endBar();
    // The tools and separators shown in management only.
    void setManagementOnly(const QList<QWidget*>& widgets) { managementOnly_ = widgets; }
    virtual void managementChanged() {}

    // Writes a change typed into the grid before a command reads or replaces the rows; false
    // (after the database's message) when it cannot be written.
    bool postPending();
    bool guarded(const std::function<void()>& work) { return dlgkit::guarded(this, work); }
    // A number already on the shelf.
    QString numberTaken(const QString& number) const { return kind_.numberTaken.arg(number); }

    const Kind& kind() const { return kind_; }
    ListGrid* grid() const { return grid_; }

private:
    Kind kind_;
    DataSet* rows_;           // ADOQuery1
    ListGrid* grid_;          // DBGridEh1
    QHBoxLayout* bar_;
    QLineEdit* searchText_;   // Edit1
    QList<QWidget*> managementOnly_;
    bool management_ = true;
};
