/*
 * Configures ReturnWindow for books: a caption for each return mode, the F3 and F2 keys for the
 * reader and book boxes, the F1 switch target and every warning text. ReturnWindow does the
 * returning.
 */
#include "circulation/windows/bookreturnDlg.h"

using counter::ReturnMode;

namespace {

ReturnSetup bookReturn() {
    ReturnSetup s;
    s.kind = &counter::books();
    s.objectName = "frmbookreturn";
    s.noun = QStringLiteral("书籍");
    // A mode value outside the three cases falls through to the plain title.
    s.caption = [](ReturnMode m) {
        switch (m) {
        case ReturnMode::AllLoans: return QStringLiteral("书籍归还-输入读者编号后显示出所有已借图书，点归还确认。");
        case ReturnMode::ReaderThenScans: return QStringLiteral("书籍归还-先输入读者编号，在扫书籍条码，点归还确认");
        case ReturnMode::OneKey: return QStringLiteral("书籍归还-扫书籍条码一键还书");
        }
        return QStringLiteral("书籍归还");
    };
    s.readerCaption = QStringLiteral("读者编号【F3】");
    s.itemCaption = QStringLiteral("书籍编号【F2】");
    // These keys match the 【F3】 and 【F2】 shown in the two captions above.
    s.readerKey = Qt::Key_F3;
    s.itemKey = Qt::Key_F2;
    s.switchEntry = QStringLiteral("actBookLend");
    s.banner = QStringLiteral("您正在操作：【还书】,按F1键可以直接切换到【借书】");
    s.noLoans = QStringLiteral("该读者还未借阅书籍！");
    s.emptyList = QStringLiteral("该读者没有借阅图书！");
    s.noReaderOrItem = QStringLiteral("请先输入读者编号或书籍编号！");
    s.notFound = QStringLiteral("没有找到该书籍！");
    s.notOnLoan = QStringLiteral("此书还没有借出！");
    s.alreadyListed = QStringLiteral("此书已经在归还列表中！");
    return s;
}

}  // namespace

Tfrmbookreturn::Tfrmbookreturn(QWidget* parent) : ReturnWindow(bookReturn(), parent) {}
