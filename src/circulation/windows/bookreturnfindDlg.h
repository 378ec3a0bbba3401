#pragma once
// "书籍归还查询": the return history (书籍归还清单) with its book and reader, searched like the
// loan query, with the rent and fine of each return and their sums. Every search selects the
// grid's columns in the order the grid shows them at the window's show.

#include <QString>
#include <QStringList>

#include "circulation/windows/LoanFindWindow.h"

class Tfrmbookreturnfind : public LoanFindWindow {
    Q_OBJECT
public:
    explicit Tfrmbookreturnfind(QWidget* parent = nullptr);

    static void openFromMenu();  // 书籍归还查询
    static void openToday();     // 今日归还图书
    static void openForReader(const QString& readerNumber);
    static void openForBook(const QString& bookNumber);

    void FormShow() override;
    // The fields the searches select.
    const QStringList& selectList() const { return selectList_; }

protected:
    QStringList selectFields() const override;

private:
    QStringList gridFields() const;
    void rebuildSelectList();
    QStringList selectList_;
};
