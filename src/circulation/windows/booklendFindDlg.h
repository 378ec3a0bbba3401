#pragma once
// "书籍借阅查询": the open book loans with their book and reader, searched by the filter panel,
// listed whole or only the overdue ones; a lost loan is written off from here (丢失处理).

#include <QString>

#include "circulation/windows/LoanFindWindow.h"

class TfrmbooklendFind : public LoanFindWindow {
    Q_OBJECT
public:
    explicit TfrmbooklendFind(QWidget* parent = nullptr);

    // The openers.
    static void openFromMenu();                    // 书籍借阅查询
    static void openToday();                       // 今日借出图书
    static void openForReader(const QString& readerNumber);
    // The book list's loan query of a lent book (the list refuses one on the shelf).
    static void openForBook(const QString& bookNumber);

    // The book-number search: Edit1 exactly ("请输入书籍编号！" when empty).
    bool searchBookNumber();
    void showOverdue();  // 显示超期
    void writeOff();     // 丢失处理
};
