/*
 * Fits the generic catalogue list pieces to books. RowDelegate gives the generic delegate the
 * books' column set, a test for full mode and a ￥ money format on the price column. searchBar
 * builds a bar with four search-by buttons, and searchBy maps whichever button is checked to a
 * SearchBy value.
 */
#include "catalogue/windows/BookListView.h"

#include <QRadioButton>

#include "shell/ListGrid.h"

namespace booklistview {

RowDelegate::RowDelegate(std::function<booklist::Mode()> mode, ListGrid* grid)
    : itemlistview::RowDelegate(itemliststore::books(), [mode] { return mode() == booklist::Mode::Full; }, grid) {
    grid->setMoneyFormat(itemliststore::books().price, QStringLiteral("￥"));
}

bookliststore::SearchBy searchBy(const QRadioButton* byNumber, const QRadioButton* byPinyin, const QRadioButton* byTitle) {
    using bookliststore::SearchBy;
    // The tests run in button order. Anything not matched falls to Isbn, which covers both 按ISBN
    // being checked and no button being checked.
    return byNumber->isChecked()   ? SearchBy::Number
           : byPinyin->isChecked() ? SearchBy::Pinyin
           : byTitle->isChecked()  ? SearchBy::Title
                                   : SearchBy::Isbn;
}

SearchBar searchBar(QWidget* w, const std::function<void()>& onSearch) {
    const itemlistview::SearchBar bar = itemlistview::searchBar(w,
                                                                {{"RadioButton1", QStringLiteral("按书籍编号"), QStringLiteral("书籍编号")},
                                                                 {"RadioButton2", QStringLiteral("按书名拼音"), QStringLiteral("拼音")},
                                                                 {"RadioButton3", QStringLiteral("按书籍名称"), QStringLiteral("书籍名称")},
                                                                 {"RadioButton4", QStringLiteral("按ISBN"), QStringLiteral("标准ISBN")}},
                                                                3, onSearch);
    // The generic bar's buttons are copied in the same order as the list above, so by[3] becomes
    // byIsbn.
    return {bar.by[0], bar.by[1], bar.by[2], bar.by[3], bar.fuzzy, bar.text, bar.search, bar.layout};
}

}  // namespace booklistview
