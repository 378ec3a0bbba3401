#pragma once
// "选择搜索到的信息": the librarian chooses one of several records a remote look-up found. The
// window knows nothing of the sources; a caller:
//
//     auto* picker = windows::instance<TfrmSelWebBook>();
//     picker->clear();
//     for (const auto& r : records) picker->addItem(title, {author, publisher, ...});
//     if (picker->count() > 1) windows::open<TfrmSelWebBook>();   // else: the only item
//     if (picker->Ok) ... picker->selectedIndex() ...
//
// OK (SpeedButton5), a double-click on the list or Return choose the selected row; without a
// selected row "请选中一条记录！" and the window stays. Cancel (SpeedButton1) or closing the
// window leaves Ok false. The items stay until the next caller clears them.

#include <QStringList>

#include "shell/DlgKit.h"

class QLabel;
class QToolButton;
class QTreeWidget;

class TfrmSelWebBook : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmSelWebBook(QWidget* parent = nullptr);

    void clear();
    // One record: its title, and the further fields under the captions 作者信息 ... 简介.
    void addItem(const QString& caption, const QStringList& subItems);
    int count() const;
    // The selected item, -1 when none.
    int selectedIndex() const;
    void select(int index);
    // The caption and a sub-item of an item, as listed.
    QString caption(int index) const;
    QString subItem(int index, int column) const;

    void FormShow() override;
    void SpeedButton5Click();  // OK
    void SpeedButton1Click();  // cancel

    bool Ok = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTreeWidget* records;  // ListView1
    QLabel* countLabel;    // Label2
};
