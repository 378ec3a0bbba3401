#pragma once
// "书籍统计": five figures of the books a list shows: copies held, lent and on the shelf,
// titles and total value. The opener sets the list's condition and the title columns, then
// shows the window modally:
//
//   windows::open<TfrmbookTj>({}, [&](TfrmbookTj* w) {
//       w->setCondition(BookCondition(), app::settings()->KindColumns);
//   });
//
// The figures are read only on "开始统计"; each showing starts at "0".

#include "core/rules/QueryCondition.h"
#include "shell/DlgKit.h"

class QLabel;

class TfrmbookTj : public dlgkit::FormDialog {
    Q_OBJECT
public:
    explicit TfrmbookTj(QWidget* parent = nullptr);

    // The books counted: a condition on 书籍资料 without the word "where" (empty: every book)
    // with its bound values, and the columns whose equal values make one title (a text as
    // 种类条件 holds it; a malformed text counts by the default columns).
    void setCondition(const query::SqlCondition& condition, const QString& groupColumns);

    void FormShow() override;
    void BitBtn1Click();  // 开始统计

private:
    query::SqlCondition condition_;
    QString groupColumns_;
    QLabel* copies_;     // Label2  馆藏总量
    QLabel* lent_;       // Label4  借出数量
    QLabel* remaining_;  // Label6  剩余数量
    QLabel* titles_;     // Label8  书籍种类
    QLabel* value_;      // Label10 图书总价
};
