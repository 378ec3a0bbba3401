/*
 * Holds the book list's rules that need no screen: it turns the statistics setting into a mode,
 * keeps the fixed column list for counts-only mode, and passes row colouring to the shared
 * item-list rule with the mode reduced to a flag.
 */
#include "catalogue/rules/BookList.h"

namespace booklist {

Mode modeOf(const QString& statisticsMode) {
    // Only the exact text "0" selects counts-only; " 0", an empty setting or any other text gives
    // Full.
    return statisticsMode == QStringLiteral("0") ? Mode::CountsOnly : Mode::Full;
}

const QStringList& countsOnlyColumns() {
    // A function-local static is built once on the first call, so callers may keep the returned
    // reference for the whole run.
    static const QStringList l = {
        QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"), QStringLiteral("作者信息"),
        QStringLiteral("书籍价格"), QStringLiteral("中图分类"), QStringLiteral("当前本数"), QStringLiteral("分类名称"),
        QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"), QStringLiteral("书籍页码"),
        QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("存放位置"), QStringLiteral("书籍开本"),
        QStringLiteral("所属语种"), QStringLiteral("配送物品"), QStringLiteral("书籍版次"), QStringLiteral("所属丛书"),
        QStringLiteral("印刷版面"), QStringLiteral("入库时间"), QStringLiteral("备注信息"), QStringLiteral("在馆状态"),
        QStringLiteral("书籍流水"), QStringLiteral("借出次数"), QStringLiteral("内容简介"), QStringLiteral("图片"),
        QStringLiteral("密级"),     QStringLiteral("索书号"),   QStringLiteral("种次号"),   QStringLiteral("拼音"),
        QStringLiteral("选中"),     QStringLiteral("馆藏地"),   QStringLiteral("ID"),
    };
    return l;
}

Tint rowTint(int recordNumber, Mode mode, const QString& state, const QVariant& remaining) {
    // The shared rule only needs to know whether the mode is Full.
    return itemlist::rowTint(recordNumber, mode == Mode::Full, state, remaining);
}

QString allBooksNode() { return QStringLiteral("全部图书"); }

}  // namespace booklist
