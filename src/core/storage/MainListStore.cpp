/*
 * Builds the SQL, bound parameters and captions that the main window's lists run, without touching
 * the database: the today lists come from kToday by action name, and the expiry list from one
 * fixed query. prepareNewRow works on a DataSet instead: it reopens the set and appends a row
 * carrying the preset values.
 */
#include "core/storage/MainListStore.h"

#include "core/DataSet.h"
#include "core/Day.h"

namespace mainliststore {

namespace {

// Both list queries bind the day through this, so they always get the same text form of it.
QString iso(const QDate& d) { return Day(d).toString(); }

// One today-list entry: its action name, a statement with a single ? for the day, and the words
// shown after the day in the caption.
struct TodayList {
    const char* entry;
    const char* sql;
    const char* caption;
};

// Each statement compares one date column with the bound day.
const TodayList kToday[] = {
    {"actTodayBooks", "select * from [书籍资料] where [入库时间]=? order by [书籍编号]", "入库书籍"},
    {"actTodayQikan", "select * from [期刊资料] where [入库时间]=? order by [期刊编号]", "入库期刊"},
    {"actTodayReaders", "select * from [读者资料] where [办证日期]=? order by [读者编号]", "办证读者"},
    {"actTodayBookLend",
     "select * from [书籍资料],[读者资料],[书籍借阅清单] where [书籍资料].[ID]=[书籍借阅清单].[书籍索引] and "
     "[读者资料].[读者编号]=[书籍借阅清单].[读者索引] and [借阅日期]=? order by [读者编号]",
     "借出图书"},
    {"actTodayBookReturn",
     "select * from [书籍资料],[读者资料],[书籍归还清单] where [书籍资料].[ID]=[书籍归还清单].[书籍索引] and "
     "[读者资料].[读者编号]=[书籍归还清单].[读者索引] and [归还日期]=? order by [读者编号]",
     "归还图书"},
    {"actTodayQikanLend",
     "select * from [期刊资料],[读者资料],[期刊借阅清单] where [期刊资料].[ID]=[期刊借阅清单].[期刊索引] and "
     "[读者资料].[读者编号]=[期刊借阅清单].[读者索引] and [借阅日期]=? order by [读者编号]",
     "借出期刊"},
    {"actTodayQikanReturn",
     "select * from [期刊资料],[读者资料],[期刊归还清单] where [期刊资料].[ID]=[期刊归还清单].[期刊索引] and "
     "[读者资料].[读者编号]=[期刊归还清单].[读者索引] and [归还日期]=? order by [读者编号]",
     "归还期刊"},
};

}  // namespace

ListQuery today(const QString& entry, const QDate& day) {
    for (const auto& t : kToday) {
        if (entry != QLatin1String(t.entry)) continue;
        const QString d = iso(day);
        // The caption puts the bound day text in 【】 before the entry's words. For example, the
        // books entry gives 【d】 入库书籍, where d is the text bound to the ?.
        return {QString::fromUtf8(t.sql), {d},
                QStringLiteral("【") + d + QStringLiteral("】 ") + QString::fromUtf8(t.caption)};
    }
    // An unknown action name gives an empty ListQuery: no sql, no params and no caption.
    return {};
}

ListQuery expiredCards(const QDate& day) {
    // Only cards marked 无限制 = '否' can be listed, and the comparison is strict: a card whose 截止日期
    // equals `day` is not yet expired.
    return {QStringLiteral("select * from [读者资料] where [无限制]='否' and [截止日期]<? order by [读者编号]"),
            {iso(day)},
            QStringLiteral("读者借阅证到期查询")};
}

void prepareNewRow(DataSet& ds, NewRow kind, const QDate& day) {
    // Closing first drops whatever the list window was showing before the kind's table is opened.
    ds.close();
    switch (kind) {
    case NewRow::Book:
        ds.openTable(QStringLiteral("书籍资料"), QStringLiteral("[ID]=0"));
        ds.append();
        ds.setValue(QStringLiteral("入库时间"), day);
        ds.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
        // A new book starts as one copy, all of it in the library. Periodicals keep their total in
        // 馆藏总量 rather than 藏书总量.
        ds.setValue(QStringLiteral("藏书总量"), 1);
        ds.setValue(QStringLiteral("馆内剩余"), 1);
        break;
    case NewRow::Periodical:
        ds.openTable(QStringLiteral("期刊资料"), QStringLiteral("[期刊编号]=?"), {QStringLiteral("0")});
        ds.append();
        ds.setValue(QStringLiteral("入库时间"), day);
        ds.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
        ds.setValue(QStringLiteral("馆藏总量"), 1);
        ds.setValue(QStringLiteral("馆内剩余"), 1);
        break;
    case NewRow::Reader:
        ds.openTable(QStringLiteral("读者资料"), QStringLiteral("[读者编号]=?"), {QStringLiteral("0")});
        ds.append();
        ds.setValue(QStringLiteral("办证日期"), day);
        ds.setValue(QStringLiteral("读者状态"), QStringLiteral("正常"));
        ds.setValue(QStringLiteral("押金金额"), 0);
        // A new reader starts with no deposit and 无限制 '是', so expiredCards leaves them out until
        // that is changed.
        ds.setValue(QStringLiteral("无限制"), QStringLiteral("是"));
        break;
    }
}

QString newRowCaption(NewRow kind) {
    switch (kind) {
    case NewRow::Book: return QStringLiteral("添加新书籍资料");
    case NewRow::Periodical: return QStringLiteral("添加新期刊资料");
    case NewRow::Reader: return QStringLiteral("添加新读者");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

}  // namespace mainliststore
