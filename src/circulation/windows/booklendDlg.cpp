/*
 * Fills a LendSetup with everything particular to books: the kind, the captions and warnings, the
 * ISBN-fragment search box, the F1 switch target and the book pickers. It then hands the setup to
 * LendWindow, which does the lending.
 */
#include "circulation/windows/booklendDlg.h"

#include <QLineEdit>

#include "circulation/windows/CounterPickers.h"

namespace {

LendSetup bookLending() {
    LendSetup s;
    s.kind = &counter::books();
    s.objectName = "frmbookLend";
    s.noun = QStringLiteral("书籍");
    // The caption follows the oneLend value: 1 gives the one-key caption, 0 gives the caption that
    // asks for the confirm button, and any other value gives the plain title.
    s.caption = [](int oneLend) {
        if (oneLend == 1) return QStringLiteral("书籍借阅-先扫读者编号，然后扫书籍条码一键借阅");
        if (oneLend == 0) return QStringLiteral("书籍借阅-先扫读者编号，然后扫书籍条码，然后点借阅确认");
        return QStringLiteral("书籍借阅");
    };
    s.numberCaption = QStringLiteral("书籍编号【F3】");
    s.numberNotFound = QStringLiteral("没有找到该书籍编号！");
    s.searches = {{"Edit9", QStringLiteral("标准ISBN"), counter::ScanBy::IsbnFragment, {}, QStringLiteral("没有找到该书籍！")}};
    s.switchEntry = QStringLiteral("actBookReturn");
    s.banner = QStringLiteral("您正在操作：【借书】,按F1键可以直接切换到【还书】");
    s.pickItem = [](QLineEdit* under) { return counterpickers::pickBook(under); };
    s.chooseItem = [](const QVector<counter::Item>& items, QLineEdit* under) { return counterpickers::chooseBook(items, under); };
    s.choosePartItem = [](const QString& part, QLineEdit* under) { return counterpickers::chooseBookOfIsbnPart(part, under); };
    return s;
}

}  // namespace

TfrmbookLend::TfrmbookLend(QWidget* parent) : LendWindow(bookLending(), parent) {}
