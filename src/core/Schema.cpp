/*
 * Describes the library database as data: each builder below chains calls on T into a Table of
 * columns, indexes, substring indexes and retired indexes, each part tagged with the schema
 * version that introduced it. tables() and referenceTables() build their lists once, on first
 * call, and keep them for the program's life. findTable(), isColumn() and isMoneyName() answer
 * from lookups built over tables() on first use, so the reference tables are never found through
 * them. currentVersion() is the highest version any part of tables() names, so a new since() or
 * retired() version raises it with no other change.
 */
#include "core/Schema.h"

#include <QHash>

namespace schema {

namespace {

// A small builder so that each table below reads like its column list.
class T {
public:
    // The table starts with no columns, so a since() called right after the constructor marks the
    // table itself, as marks() does.
    explicit T(const QString& name) { t_.name = name; }

    // The key column is named ID unless a name is given; the loan, return and dictionary tables
    // pass 序号 or 编号.
    T& key(const QString& n = QStringLiteral("ID")) { return col(n, Kind::Integer, PrimaryKey); }
    // The single-row tables' ID carries SingleRow instead of PrimaryKey.
    T& singleRow() { return col(QStringLiteral("ID"), Kind::Integer, SingleRow); }
    // Defaults are SQL expressions kept as text: a text default carries its own quotes, as '在馆',
    // while a number does not.
    T& text(const QString& n, unsigned f = None, const QString& def = {}) { return col(n, Kind::Text, f, def); }
    T& texts(const QStringList& names) {
        for (const auto& n : names) text(n);
        return *this;
    }
    T& integer(const QString& n, unsigned f = None, const QString& def = {}) { return col(n, Kind::Integer, f, def); }
    T& money(const QString& n, unsigned f = None, const QString& def = {}) { return col(n, Kind::Money, f, def); }
    // real(), date(), dateTime() and picture() take no flags or default; a Real column with a
    // default goes through col(), as in 书籍流通统计.
    T& real(const QString& n) { return col(n, Kind::Real); }
    T& date(const QString& n) { return col(n, Kind::Date); }
    T& dateTime(const QString& n) { return col(n, Kind::DateTime); }
    // Every boolean column is NotNull with default 0, so each right column of 管理员 starts at 0 in a
    // new row.
    T& boolean(const QString& n) { return col(n, Kind::Boolean, NotNull, QStringLiteral("0")); }
    T& picture(const QString& n) { return col(n, Kind::Picture); }
    // Every column method ends here; clearing lastWasIndex_ makes a following since() date this
    // column rather than an earlier index.
    T& col(const QString& n, Kind k, unsigned f = None, const QString& def = {}) {
        Column c;
        c.name = n;
        c.kind = k;
        c.flags = f;
        c.defaultValue = def;
        t_.columns.push_back(c);
        lastWasIndex_ = false;
        return *this;
    }
    // Copies columns of another table, except the ones named.
    T& columnsOf(const Table& other, const QStringList& except) {
        // Columns are copied by value, so clearing NotNull on 书籍编号 or 期刊编号 changes only the new
        // table's column. Each copy keeps its kind, other flags, default, fill and since from the
        // source. The source's indexes are not copied, and lastWasIndex_ is left as it was.
        for (Column c : other.columns) {
            if (except.contains(c.name, Qt::CaseInsensitive)) continue;
            if (c.name == QStringLiteral("书籍编号") || c.name == QStringLiteral("期刊编号"))
                c.flags &= ~NotNull;
            t_.columns.push_back(c);
        }
        return *this;
    }
    // An index is named from its table and columns: 书籍资料 with {中图分类, 在馆状态} gives
    // ix_书籍资料_中图分类_在馆状态.
    QString indexName(const QStringList& cols) const { return QStringLiteral("ix_") + t_.name + QLatin1Char('_') + cols.join(QLatin1Char('_')); }
    // Sets lastWasIndex_ so that a since() right after it dates this index, not the last column.
    T& index(const QStringList& cols, bool unique = false) {
        Index i;
        i.columns = cols;
        i.unique = unique;
        i.name = indexName(cols);
        t_.indexes.push_back(i);
        lastWasIndex_ = true;
        return *this;
    }
    // A unique index is named exactly like a plain one over the same columns.
    T& unique(const QStringList& cols) { return index(cols, true); }
    // An index of an older version that version `v` drops.
    T& retired(const QStringList& cols, int v) {
        // The name is built as index() builds it, so it matches the index an older version made
        // from the same columns. lastWasIndex_ is left alone, so since() after this still dates
        // whatever came before.
        t_.retired.push_back({indexName(cols), cols, v});
        return *this;
    }
    // A substring index of column `col`: ft_<table> for the first, ft_<table>_<column> after it.
    T& textSearch(const QString& col, int v) {
        // Only a table's first substring index leaves the column out: in books(), 书籍名称 gives
        // ft_书籍资料, then 书籍编号 gives ft_书籍资料_书籍编号 and 拼音 gives ft_书籍资料_拼音. The version is stored
        // directly; since() does not touch these.
        const QString name = QStringLiteral("ft_") + t_.name + (t_.textSearches.isEmpty() ? QString() : QLatin1Char('_') + col);
        t_.textSearches.push_back({name, {col}, v});
        return *this;
    }
    // What existing rows get when the column added last comes to an older table.
    T& filled(const QString& expr) {
        // Always takes the last column, whatever was added since, so it must follow at least one
        // column.
        t_.columns.back().fill = expr;
        return *this;
    }
    // Marks the column or index added last (before any, the table) as new in schema version v:
    // an older file gets it at its next start.
    T& since(int v) {
        // The checks run in order: an index just added wins, then an empty column list (the
        // table), then the last column. In marks(), since(7) comes before any column, so the whole
        // table is new in version 7.
        if (lastWasIndex_) t_.indexes.back().since = v;
        else if (t_.columns.isEmpty()) t_.since = v;
        else t_.columns.back().since = v;
        return *this;
    }
    T& belongsTo(const QString& table) {
        t_.belongsTo = table;
        return *this;
    }
    // Returns a copy of the table built so far.
    Table build() const { return t_; }

private:
    Table t_;
    bool lastWasIndex_ = false;
};

// Each name becomes a table of its own in buildTables(), with a 编号 key and one text column of the
// same name; dictionaryTables() returns this list.
const QStringList kDictionaries = {
    QStringLiteral("单位部门"), QStringLiteral("馆藏地"), QStringLiteral("存放位置"),
    QStringLiteral("所属语种"), QStringLiteral("书籍开本"), QStringLiteral("印刷版面"),
    QStringLiteral("区域类型"), QStringLiteral("商品类型"), QStringLiteral("密级"),
};

// Each name becomes a boolean column of 管理员, in this order, after its key, 用户名 and 密码;
// rightFlags() returns the same list.
const QStringList kRights = {
    QStringLiteral("系统设置"), QStringLiteral("书籍借还"), QStringLiteral("书籍管理"),
    QStringLiteral("系统查询"), QStringLiteral("统计分析"), QStringLiteral("报表打印"),
    QStringLiteral("读者管理"), QStringLiteral("期刊管理"), QStringLiteral("资料管理"),
    QStringLiteral("期刊借还"), QStringLiteral("资料借还"), QStringLiteral("添加图书"),
    QStringLiteral("添加期刊"), QStringLiteral("添加读者"), QStringLiteral("读者续费"),
    QStringLiteral("读者退卡"), QStringLiteral("读者挂失"), QStringLiteral("读者注销"),
    QStringLiteral("书籍注销"), QStringLiteral("期刊注销"), QStringLiteral("丢失罚款"),
    QStringLiteral("旧数据清理"), QStringLiteral("短信发送"), QStringLiteral("短信设置"),
    QStringLiteral("短信充值"),
};

// A grouping column of the book statistics with the figures they sum.
QStringList withFigures(const QString& column) {
    // The grouping column leads, so an index over this list is ordered by it first, then by the
    // four figure columns.
    return {column, QStringLiteral("书籍价格"), QStringLiteral("藏书总量"), QStringLiteral("馆内剩余"), QStringLiteral("借出次数")};
}

// 书籍注销 and 书籍预编 copy these columns in this order through columnsOf(), so a column added here
// appears in them too unless they exclude it. 收藏次数 has a fill of 0 but no since(), so it keeps the
// default since value.
Table books() {
    return T(QStringLiteral("书籍资料"))
        .key()
        .text(QStringLiteral("书籍编号"), NotNull | NoCase)
        .text(QStringLiteral("书籍名称"))
        .text(QStringLiteral("拼音"), NoCase)
        .text(QStringLiteral("标准ISBN"), NoCase)
        .texts({QStringLiteral("作者信息"), QStringLiteral("出版社名"), QStringLiteral("出版地点"),
                QStringLiteral("出版日期")})
        .money(QStringLiteral("书籍价格"))
        .texts({QStringLiteral("书籍页码"), QStringLiteral("书籍开本"), QStringLiteral("书籍版次"),
                QStringLiteral("印刷版面"), QStringLiteral("所属语种"), QStringLiteral("所属丛书"),
                QStringLiteral("配送物品"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
                QStringLiteral("种次号"), QStringLiteral("索书号"), QStringLiteral("当前本数"),
                QStringLiteral("密级"), QStringLiteral("存放位置"), QStringLiteral("馆藏地")})
        .integer(QStringLiteral("藏书总量"), None, QStringLiteral("1"))
        .integer(QStringLiteral("馆内剩余"), None, QStringLiteral("1"))
        .text(QStringLiteral("在馆状态"), None, QStringLiteral("'在馆'"))
        .date(QStringLiteral("入库时间"))
        .integer(QStringLiteral("借出次数"), None, QStringLiteral("0"))
        .boolean(QStringLiteral("选中"))
        .texts({QStringLiteral("内容简介"), QStringLiteral("备注信息"), QStringLiteral("图片")})
        .picture(QStringLiteral("bookimage"))
        .integer(QStringLiteral("收藏次数"), None, QStringLiteral("0"))
        .filled(QStringLiteral("0"))
        .texts({QStringLiteral("类型"), QStringLiteral("年龄"), QStringLiteral("书籍流水")})
        .unique({QStringLiteral("书籍编号")})
        .index({QStringLiteral("标准ISBN")})
        .index({QStringLiteral("书籍名称")})
        .index({QStringLiteral("拼音")})
        .index({QStringLiteral("中图分类")})
        .index({QStringLiteral("入库时间")})
        // The key alone, narrow: the paged list counts and finds a page's first key in it
        // without stepping over the wide rows before the page.
        .index({QStringLiteral("ID")})
        .since(3)
        // The book list's statistics bar: the figures of all books, or of a class and the
        // classes below it, are read from this index alone, never from the wide rows.
        .index({QStringLiteral("中图分类"), QStringLiteral("在馆状态"), QStringLiteral("藏书总量"),
                QStringLiteral("馆内剩余"), QStringLiteral("书籍价格")})
        .since(4)
        // Titles are counted in the order of the default title columns (参数设置.种类条件).
        .index({QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"),
                QStringLiteral("标准ISBN")})
        .since(4)
        // The statistics of books by a column (书籍资料分类统计) and the lending ranking read
        // these indexes alone, in their order, never the wide rows: each holds a grouping
        // column with the figures summed. The first also gives the titles of the ranking.
        // A loan writes each of them (借出次数); one index for all the columns would save
        // those writes but make each statistic sort the million books (seconds, not tenths).
        .index({QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"), QStringLiteral("标准ISBN"),
                QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("借出次数"), QStringLiteral("书籍价格"),
                QStringLiteral("藏书总量"), QStringLiteral("馆内剩余")})
        .since(5)
        .index(withFigures(QStringLiteral("作者信息"))).since(5)
        .index(withFigures(QStringLiteral("分类名称"))).since(5)
        .index(withFigures(QStringLiteral("出版社名"))).since(5)
        .index(withFigures(QStringLiteral("存放位置"))).since(5)
        .index(withFigures(QStringLiteral("书籍开本"))).since(5)
        .index(withFigures(QStringLiteral("所属语种"))).since(5)
        .index(withFigures(QStringLiteral("印刷版面"))).since(5)
        // Each book's class and title by its key: the statistics over returns (the lending
        // ranking of a period, the circulation of each class) look their books up here in the
        // order of the keys, never in the wide rows. A loan writes none of these columns.
        .index({QStringLiteral("ID"), QStringLiteral("中图分类"), QStringLiteral("书籍名称"), QStringLiteral("出版社名"),
                QStringLiteral("作者信息"), QStringLiteral("标准ISBN"), QStringLiteral("分类名称")})
        .since(6)
        // The quick search's part of a title (pairs of characters read as LIKE reads them, with
        // the index's own sealed copy of the text since version 11; version 10 kept the copy
        // in FTS5's own table, version 9 read the table's text, version 8 kept a copy, version
        // 6 had an index of three-character pieces under the same name), of a book number and
        // of the pinyin initials.
        .textSearch(QStringLiteral("书籍名称"), 11)
        .textSearch(QStringLiteral("书籍编号"), 11)
        .textSearch(QStringLiteral("拼音"), 11)
        .build();
}

// 期刊注销 copies these columns through columnsOf(), and 期刊编号 loses NotNull there. The only substring
// index has no column suffix: ft_期刊资料.
Table periodicals() {
    return T(QStringLiteral("期刊资料"))
        .key()
        .text(QStringLiteral("期刊编号"), NotNull | NoCase)
        .text(QStringLiteral("期刊名称"))
        .text(QStringLiteral("拼音"), NoCase)
        .text(QStringLiteral("标准ISSN"), NoCase)
        .text(QStringLiteral("主编信息"))
        .money(QStringLiteral("期刊价格"))
        .texts({QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
                QStringLiteral("出版地点"), QStringLiteral("期刊刊次"), QStringLiteral("总刊次数"),
                QStringLiteral("期刊刊期"), QStringLiteral("所属语种"), QStringLiteral("期刊开本"),
                QStringLiteral("配送物品"), QStringLiteral("期刊页数"), QStringLiteral("存放位置"),
                QStringLiteral("统一刊号"), QStringLiteral("订购号")})
        .integer(QStringLiteral("馆藏总量"), None, QStringLiteral("1"))
        .integer(QStringLiteral("馆内剩余"), None, QStringLiteral("1"))
        .text(QStringLiteral("在馆状态"), None, QStringLiteral("'在馆'"))
        .integer(QStringLiteral("借出次数"), None, QStringLiteral("0"))
        .date(QStringLiteral("入库时间"))
        .texts({QStringLiteral("备注信息"), QStringLiteral("图片")})
        .boolean(QStringLiteral("选中"))
        .text(QStringLiteral("地址"))
        .unique({QStringLiteral("期刊编号")})
        .index({QStringLiteral("期刊名称")})
        .index({QStringLiteral("拼音")})
        .index({QStringLiteral("标准ISSN")})
        .index({QStringLiteral("中图分类")})
        .index({QStringLiteral("入库时间")})
        // The key alone, narrow: the paged list counts and finds a page's first key in it
        // without stepping over the wide rows before the page.
        .index({QStringLiteral("ID")})
        .since(3)
        // The quick search's part of a title.
        .textSearch(QStringLiteral("期刊名称"), 11)
        .build();
}

// The marks (选中) of a catalogue list, its working selection: the key of each marked item, one
// row each, so that marking thousands of items writes small rows, never the wide item rows.
// 书籍选中 for 书籍资料, 期刊选中 for 期刊资料.
Table marks(const Table& items) {
    // The name takes the first two characters of the item table's name: 书籍资料 gives 书籍选中. The one
    // column is named like the item table's key column and carries ManualKey instead of
    // PrimaryKey.
    return T(items.name.left(2) + QStringLiteral("选中"))
        .since(7)
        .belongsTo(items.name)
        .col(items.keyColumn(), Kind::Integer, ManualKey)
        .build();
}

// Open loans of books, periodicals or audio-visual items: one row per lent item.
Table openLoans(const QString& name, const QString& itemIndex, bool renewals) {
    // renewals decides three things: whether 读者索引 and the item column are NotNull, whether the two
    // renewal columns exist, and whether the two date indexes are added beside the item and reader
    // ones.
    T t(name);
    t.key(QStringLiteral("序号"))
        .text(QStringLiteral("读者索引"), renewals ? (NotNull | NoCase) : NoCase)
        .integer(itemIndex, renewals ? NotNull : None)
        .date(QStringLiteral("借阅日期"))
        .date(QStringLiteral("应还日期"))
        .text(QStringLiteral("操作员"));
    // An open loan of an older file may be renewed once.
    if (renewals)
        t.integer(QStringLiteral("允许续借"))
            .filled(QStringLiteral("1"))
            .integer(QStringLiteral("已经续借"), None, QStringLiteral("0"))
            .filled(QStringLiteral("0"))
            .index({itemIndex})
            .index({QStringLiteral("读者索引")})
            .index({QStringLiteral("借阅日期")})
            .index({QStringLiteral("应还日期")});
    else
        t.index({itemIndex}).index({QStringLiteral("读者索引")});
    // Built in steps because the chain depends on renewals; build() runs once, after the branch.
    return t.build();
}

// Completed loans; books and periodicals also carry the overdue days, rent and fine.
Table returns(const QString& name, const QString& itemIndex, bool charges) {
    // With charges, 租金金额, 超期天数 and 罚款金额 come between 借出天数 and 操作员, so the column order depends on
    // the flag.
    T t(name);
    t.key(QStringLiteral("序号"))
        .text(QStringLiteral("读者索引"), NoCase)
        .integer(itemIndex)
        .date(QStringLiteral("借阅日期"))
        .date(QStringLiteral("归还日期"))
        .integer(QStringLiteral("借出天数"));
    if (charges)
        t.money(QStringLiteral("租金金额"))
            .text(QStringLiteral("超期天数"))
            .money(QStringLiteral("罚款金额"));
    t.text(QStringLiteral("操作员"));
    // Without charges (the audio-visual returns) the table keeps two single-column indexes and
    // returns here.
    if (!charges) {
        t.index({itemIndex}).index({QStringLiteral("读者索引")});
        return t.build();
    }
    // The statistics read these alone: the returns of a period with their item, reader and
    // charges (rankings, rent and fines); the loans of an item or of a reader by their loan
    // day; the readers and items of the loans of a period (circulation rates). They serve the
    // look-ups by item, by reader and by either day too, so no narrower index is kept beside
    // them: each index is written at every return.
    t.index({QStringLiteral("归还日期"), itemIndex, QStringLiteral("读者索引"), QStringLiteral("租金金额"), QStringLiteral("罚款金额")})
        .since(5)
        .index({itemIndex, QStringLiteral("借阅日期"), QStringLiteral("读者索引")})
        .since(5)
        .index({QStringLiteral("读者索引"), QStringLiteral("借阅日期")})
        .since(5)
        .index({QStringLiteral("借阅日期"), QStringLiteral("读者索引"), itemIndex})
        .since(6)
        .retired({itemIndex}, 6)
        .retired({QStringLiteral("读者索引")}, 6)
        .retired({QStringLiteral("归还日期")}, 6)
        .retired({QStringLiteral("借阅日期")}, 6);
    // Here the table holds four wide indexes (three of version 5, one of version 6) and four
    // retired names of version 6. Each retired name is what index() gives for one column, as
    // ix_书籍归还清单_书籍索引, matching the narrow indexes that older files built.
    return t.build();
}

QVector<Table> buildTables() {
    // In 参数设置 below, 种类条件 is filled with defaultKindColumns() inside single quotes, so older rows
    // get the SQL string '书籍名称,出版社名,作者信息,标准ISBN'.
    QVector<Table> v;

    // 1. Shell and settings
    v << T(QStringLiteral("参数设置"))
             .singleRow()
             .integer(QStringLiteral("有效期"))
             .money(QStringLiteral("书籍罚款"))
             .money(QStringLiteral("期刊罚款"))
             .integer(QStringLiteral("分页记录"))
             .text(QStringLiteral("显示超期"))
             .integer(QStringLiteral("一对一"))
             .text(QStringLiteral("种类条件"))
             .filled(QLatin1Char('\'') + defaultKindColumns() + QLatin1Char('\''))
             .integer(QStringLiteral("还书"))
             .build();

    // Three column groups, each with a width (NotNull, default 8), two texts and a value (NotNull,
    // default 1).
    v << T(QStringLiteral("系统信息"))
             .singleRow()
             .text(QStringLiteral("图书馆名称"))
             .integer(QStringLiteral("预约天数"))
             .integer(QStringLiteral("编号宽度"), NotNull, QStringLiteral("8"))
             .texts({QStringLiteral("前置字符"), QStringLiteral("后置字符")})
             .integer(QStringLiteral("编号值"), NotNull, QStringLiteral("1"))
             .integer(QStringLiteral("期刊编号宽度"), NotNull, QStringLiteral("8"))
             .texts({QStringLiteral("期刊前置字符"), QStringLiteral("期刊后置字符")})
             .integer(QStringLiteral("期刊编号值"), NotNull, QStringLiteral("1"))
             .integer(QStringLiteral("读者编号宽度"), NotNull, QStringLiteral("8"))
             .texts({QStringLiteral("读者前置字符"), QStringLiteral("读者后置字符")})
             .integer(QStringLiteral("读者编号值"), NotNull, QStringLiteral("1"))
             .texts({QStringLiteral("代理服务器地址"), QStringLiteral("代理服务器端口"),
                     QStringLiteral("短信用户名"), QStringLiteral("短信密码")})
             .build();

    {
        // Built in steps because the rights come from a loop: key ID, 用户名, 密码, then one boolean
        // for each of the 25 entries of kRights, then an index on 用户名.
        T admin(QStringLiteral("管理员"));
        admin.key().text(QStringLiteral("用户名"), NotNull).text(QStringLiteral("密码"));
        for (const auto& r : kRights) admin.boolean(r);
        v << admin.index({QStringLiteral("用户名")}).build();
    }

    // The unique pair lets a 条件名称 appear once for each 表名称, and again under another.
    v << T(QStringLiteral("查询条件"))
             .key()
             .text(QStringLiteral("条件名称"), NotNull)
             .text(QStringLiteral("条件内容"))
             .text(QStringLiteral("表名称"), NotNull)
             .unique({QStringLiteral("表名称"), QStringLiteral("条件名称")})
             .build();

    // Each dictionary table has 编号 as its key and a NotNull, NonEmpty text column named like the
    // table, as 馆藏地.馆藏地.
    for (const auto& d : kDictionaries)
        v << T(d).key(QStringLiteral("编号")).text(d, NotNull | NonEmpty).build();

    // barcode, like 书籍分类统计, bookinfo and NotFind below, has no key column.
    v << T(QStringLiteral("barcode"))
             .texts({QStringLiteral("条形码"), QStringLiteral("上方标题"), QStringLiteral("下方描述")})
             .build();

    // 2. Catalogue
    const Table b = books();
    v << b;
    v << marks(b);
    // key() first, then every book column except ID and 选中, in book order, with 书籍编号 no longer
    // NotNull; only the 书籍编号 index declared here applies, not the book indexes.
    v << T(QStringLiteral("书籍注销"))
             .key()
             .columnsOf(b, {QStringLiteral("ID"), QStringLiteral("选中")})
             .date(QStringLiteral("注销日期"))
             .texts({QStringLiteral("注销原因"), QStringLiteral("备注"), QStringLiteral("操作员")})
             // The 书籍资料.ID the row had: its open loans still point there and follow it back.
             .integer(QStringLiteral("书籍索引"))
             .index({QStringLiteral("书籍编号")})
             .build();

    // Its columns are listed here rather than copied from b, so a change to 书籍资料 does not reach
    // this table.
    v << T(QStringLiteral("书籍发放"))
             .key()
             .texts({QStringLiteral("书籍编号"), QStringLiteral("书籍名称"), QStringLiteral("标准ISBN"),
                     QStringLiteral("作者信息"), QStringLiteral("中图分类"), QStringLiteral("分类名称"),
                     QStringLiteral("出版社名"), QStringLiteral("出版地点"), QStringLiteral("出版日期"),
                     QStringLiteral("书籍页码")})
             .money(QStringLiteral("书籍价格"))
             .texts({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型")})
             .real(QStringLiteral("发放数量"))
             .money(QStringLiteral("价值金额"))
             .date(QStringLiteral("发放日期"))
             .text(QStringLiteral("操作员"))
             .index({QStringLiteral("书籍编号")})
             .build();

    // Here 选中 comes before the copied columns, and bookimage is left out as well as ID and 选中.
    v << T(QStringLiteral("书籍预编"))
             .key()
             .boolean(QStringLiteral("选中"))
             .columnsOf(b, {QStringLiteral("ID"), QStringLiteral("选中"), QStringLiteral("bookimage")})
             .index({QStringLiteral("标准ISBN")})
             .index({QStringLiteral("中图分类")})
             .build();

    v << T(QStringLiteral("出版社"))
             .key()
             .text(QStringLiteral("ISBN"), NotNull)
             .text(QStringLiteral("出版社名称"), NotNull)
             .text(QStringLiteral("出版地"))
             .index({QStringLiteral("ISBN")})
             .build();

    // The (父号, 分类号) index leads with 父号, so the children of one parent sit together in 分类号 order;
    // 分类号 alone has its own index too.
    v << T(QStringLiteral("图书类型"))
             .key()
             .text(QStringLiteral("分类号"), NotNull)
             .text(QStringLiteral("分类名称"))
             .integer(QStringLiteral("父号"), NotNull, QStringLiteral("0"))
             .index({QStringLiteral("父号"), QStringLiteral("分类号")})
             .index({QStringLiteral("分类号")})
             .build();

    // The key is a text column, so col() is used: key() always makes an Integer.
    v << T(QStringLiteral("ztfl"))
             .col(QStringLiteral("ztcode"), Kind::Text, PrimaryKey)
             .text(QStringLiteral("ztname"))
             .build();

    v << T(QStringLiteral("书籍分类统计"))
             .text(QStringLiteral("书籍类型"))
             .real(QStringLiteral("种类"))
             .real(QStringLiteral("总数量"))
             .real(QStringLiteral("比例"))
             .money(QStringLiteral("总价格"))
             .real(QStringLiteral("在馆数量"))
             .real(QStringLiteral("借出数量"))
             .build();

    // 3. Readers and circulation
    v << T(QStringLiteral("读者资料"))
             .col(QStringLiteral("读者编号"), Kind::Text, PrimaryKey | NotNull | NoCase)
             .text(QStringLiteral("读者姓名"))
             .text(QStringLiteral("拼音"), NoCase)
             .texts({QStringLiteral("读者类型"), QStringLiteral("读者性别"), QStringLiteral("单位部门")})
             .money(QStringLiteral("押金金额"), None, QStringLiteral("0"))
             .date(QStringLiteral("出生日期"))
             .date(QStringLiteral("办证日期"))
             .text(QStringLiteral("无限制"), None, QStringLiteral("'是'"))
             .date(QStringLiteral("截止日期"))
             .texts({QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址")})
             .text(QStringLiteral("读者状态"), None, QStringLiteral("'正常'"))
             .text(QStringLiteral("备注信息"))
             .text(QStringLiteral("身份证号"), NoCase)
             .text(QStringLiteral("照片"))
             .picture(QStringLiteral("Image"))
             .integer(QStringLiteral("借阅次数"), None, QStringLiteral("0"))
             .boolean(QStringLiteral("选中"))
             .index({QStringLiteral("读者姓名")})
             .index({QStringLiteral("拼音")})
             .index({QStringLiteral("身份证号")})
             .index({QStringLiteral("读者类型")})
             .index({QStringLiteral("单位部门")})
             .index({QStringLiteral("办证日期")})
             .index({QStringLiteral("无限制"), QStringLiteral("截止日期")})
             // The reader rankings and groups read this alone, whatever the photos weigh; a loan
             // changes 借阅次数, so one index holds it (the groups sort its entries).
             .index({QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("单位部门"), QStringLiteral("读者性别"),
                     QStringLiteral("押金金额"), QStringLiteral("借阅次数")})
             .since(6)
             .retired({QStringLiteral("读者姓名"), QStringLiteral("读者类型"), QStringLiteral("单位部门"), QStringLiteral("借阅次数")}, 6)
             .retired({QStringLiteral("读者性别"), QStringLiteral("押金金额"), QStringLiteral("借阅次数")}, 6)
             .retired({QStringLiteral("读者类型"), QStringLiteral("押金金额"), QStringLiteral("借阅次数")}, 6)
             .retired({QStringLiteral("单位部门"), QStringLiteral("押金金额"), QStringLiteral("借阅次数")}, 6)
             .build();

    // The renewal-days fills are expressions naming another column of the same row, [书籍借出天数] and
    // [杂志借出天数], not constants. 类型名称 is unique.
    v << T(QStringLiteral("读者类型"))
             .key()
             .text(QStringLiteral("类型名称"), NotNull)
             .integer(QStringLiteral("书籍借出册数"), None, QStringLiteral("0"))
             .integer(QStringLiteral("书籍借出天数"), None, QStringLiteral("0"))
             // A type of an older file renews once, for as many days as it lends.
             .integer(QStringLiteral("书籍续借次数"), None, QStringLiteral("0"))
             .filled(QStringLiteral("1"))
             .integer(QStringLiteral("书籍续借天数"), None, QStringLiteral("0"))
             .filled(QStringLiteral("[书籍借出天数]"))
             .money(QStringLiteral("书籍每日租金"), None, QStringLiteral("0"))
             .money(QStringLiteral("书籍超期罚款"), None, QStringLiteral("0"))
             .integer(QStringLiteral("杂志借出册数"), None, QStringLiteral("0"))
             .integer(QStringLiteral("杂志借出天数"), None, QStringLiteral("0"))
             .integer(QStringLiteral("期刊续借次数"), None, QStringLiteral("0"))
             .filled(QStringLiteral("1"))
             .integer(QStringLiteral("期刊续借天数"), None, QStringLiteral("0"))
             .filled(QStringLiteral("[杂志借出天数]"))
             .money(QStringLiteral("期刊每日租金"), None, QStringLiteral("0"))
             .money(QStringLiteral("期刊超期罚款"), None, QStringLiteral("0"))
             .text(QStringLiteral("无限制"), NotNull, QStringLiteral("'否'"))
             .unique({QStringLiteral("类型名称")})
             .build();

    v << T(QStringLiteral("读者充押金"))
             .key(QStringLiteral("序号"))
             .texts({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者类型")})
             .money(QStringLiteral("充押金额"))
             .date(QStringLiteral("充值日期"))
             .texts({QStringLiteral("操作员"), QStringLiteral("备注")})
             .index({QStringLiteral("充值日期")})
             .index({QStringLiteral("读者编号")})
             .build();

    v << T(QStringLiteral("读者预定"))
             .key()
             .texts({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("联系电话"),
                     QStringLiteral("当前本数"), QStringLiteral("书籍名称"), QStringLiteral("中图分类")})
             .integer(QStringLiteral("书籍索引"))
             .date(QStringLiteral("预定日期"))
             .date(QStringLiteral("终止日期"))
             .index({QStringLiteral("书籍索引")})
             .index({QStringLiteral("读者编号")})
             .index({QStringLiteral("终止日期")})
             .build();

    // 申请日期 is a DateTime, unlike the Date columns of the loan tables.
    v << T(QStringLiteral("申请归还"))
             .key(QStringLiteral("序号"))
             .texts({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("单位部门"),
                     QStringLiteral("联系电话"), QStringLiteral("书籍名称"), QStringLiteral("中图分类"),
                     QStringLiteral("书籍编号")})
             .integer(QStringLiteral("书籍索引"))
             .dateTime(QStringLiteral("申请日期"))
             .build();

    // Book loans take renewals: 读者索引 and 书籍索引 are NotNull, and the two date indexes exist.
    v << openLoans(QStringLiteral("书籍借阅清单"), QStringLiteral("书籍索引"), true);

    // Book returns take charges, and with them the wide statistics indexes and the retired narrow
    // ones.
    v << returns(QStringLiteral("书籍归还清单"), QStringLiteral("书籍索引"), true);

    v << T(QStringLiteral("丢失罚款"))
             .key()
             .texts({QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("读者性别"),
                     QStringLiteral("读者类型")})
             .money(QStringLiteral("罚款金额"))
             .text(QStringLiteral("书籍名称"))
             .date(QStringLiteral("罚款日期"))
             .text(QStringLiteral("备注"))
             .index({QStringLiteral("罚款日期")})
             .index({QStringLiteral("读者编号")})
             .build();

    // The rate columns go through col() because real() takes no default.
    v << T(QStringLiteral("书籍流通统计"))
             .key(QStringLiteral("序号"))
             .text(QStringLiteral("书籍类型"))
             .integer(QStringLiteral("总册数"))
             .integer(QStringLiteral("流通次数"))
             .integer(QStringLiteral("流通册数"))
             .integer(QStringLiteral("借阅人数"))
             .col(QStringLiteral("流通率"), Kind::Real, None, QStringLiteral("0"))
             .col(QStringLiteral("借阅率"), Kind::Real, None, QStringLiteral("0"))
             .col(QStringLiteral("占总流通率"), Kind::Real, None, QStringLiteral("0"))
             .build();

    // 4. Exchange
    v << T(QStringLiteral("marc"))
             .col(QStringLiteral("序号"), Kind::Integer, ManualKey)
             .text(QStringLiteral("marc字段"), NotNull)
             .text(QStringLiteral("标识"), NotNull)
             .text(QStringLiteral("图书字段"))
             .integer(QStringLiteral("列宽"))
             .integer(QStringLiteral("导入标识"))
             .text(QStringLiteral("导入数据库字段"))
             .build();
    // Has the same shape as marc, with 期刊字段 in place of 图书字段; both take 序号 as ManualKey.
    v << T(QStringLiteral("marcqk"))
             .col(QStringLiteral("序号"), Kind::Integer, ManualKey)
             .text(QStringLiteral("marc字段"), NotNull)
             .text(QStringLiteral("标识"), NotNull)
             .text(QStringLiteral("期刊字段"))
             .integer(QStringLiteral("列宽"))
             .integer(QStringLiteral("导入标识"))
             .text(QStringLiteral("导入数据库字段"))
             .build();
    // Every column here is text, Price included, so it counts as Money nowhere.
    v << T(QStringLiteral("bookinfo"))
             .texts({QStringLiteral("IsbnNo"), QStringLiteral("ISBN"), QStringLiteral("Title"),
                     QStringLiteral("Fjtitle"), QStringLiteral("Fctitle"), QStringLiteral("Author"),
                     QStringLiteral("PubPlace"), QStringLiteral("Publisher"), QStringLiteral("Pubdate"),
                     QStringLiteral("Price"), QStringLiteral("Page"), QStringLiteral("BindingMode"),
                     QStringLiteral("ClassCode"), QStringLiteral("Size"), QStringLiteral("SeriesName"),
                     QStringLiteral("Abstract"), QStringLiteral("Keywords"), QStringLiteral("Language")})
             .build();
    v << T(QStringLiteral("NotFind")).texts({QStringLiteral("ISBN"), QStringLiteral("GetTime")}).build();

    // 5. Periodicals and audio-visual items
    const Table p = periodicals();
    // p, like b, is built once, so marks(p) and the copy in 期刊注销 match 期刊资料.
    v << p;
    v << marks(p);
    // 期刊编号 loses NotNull in this copy, as 书籍编号 does in 书籍注销.
    v << T(QStringLiteral("期刊注销"))
             .key()
             .columnsOf(p, {QStringLiteral("ID"), QStringLiteral("选中")})
             .date(QStringLiteral("注销日期"))
             .texts({QStringLiteral("注销原因"), QStringLiteral("备注"), QStringLiteral("操作员")})
             // The 期刊资料.ID the row had: its open loans still point there and follow it back.
             .integer(QStringLiteral("期刊索引"))
             .index({QStringLiteral("期刊编号")})
             .build();

    v << T(QStringLiteral("期刊目录"))
             .key()
             .texts({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次"), QStringLiteral("标题"),
                     QStringLiteral("关键词"), QStringLiteral("作者"), QStringLiteral("备注"),
                     QStringLiteral("作者2"), QStringLiteral("作者3")})
             .index({QStringLiteral("期刊名称"), QStringLiteral("期刊刊次")})
             .build();

    // Periodical loans and returns take renewals and charges, like the books'.
    v << openLoans(QStringLiteral("期刊借阅清单"), QStringLiteral("期刊索引"), true);

    v << returns(QStringLiteral("期刊归还清单"), QStringLiteral("期刊索引"), true);

    // 音像制品 gets no marks table and no substring index, and its 在馆状态 is NotNull, unlike the books'
    // and the periodicals'.
    v << T(QStringLiteral("音像制品"))
             .key()
             .text(QStringLiteral("编号"), NotNull | NoCase)
             .text(QStringLiteral("名称"), NotNull)
             .texts({QStringLiteral("ISBN"), QStringLiteral("主演"), QStringLiteral("导演")})
             .money(QStringLiteral("价格"))
             .texts({QStringLiteral("分类号"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
                     QStringLiteral("出版地点"), QStringLiteral("出版日期")})
             .integer(QStringLiteral("总数量"), None, QStringLiteral("1"))
             .integer(QStringLiteral("剩余数量"), None, QStringLiteral("1"))
             .text(QStringLiteral("在馆状态"), NotNull, QStringLiteral("'在馆'"))
             .integer(QStringLiteral("借出次数"), None, QStringLiteral("0"))
             .texts({QStringLiteral("密级"), QStringLiteral("存放位置"), QStringLiteral("商品类型"),
                     QStringLiteral("区域类型"), QStringLiteral("所属语种"), QStringLiteral("印刷版面"),
                     QStringLiteral("配送物品")})
             .date(QStringLiteral("入库时间"))
             .texts({QStringLiteral("备注信息"), QStringLiteral("路径"), QStringLiteral("图片")})
             .boolean(QStringLiteral("选中"))
             .index({QStringLiteral("编号")})
             .index({QStringLiteral("分类号")})
             .build();

    // Shaped like 图书类型, but 分类名称 is NotNull and 分类号 has no index of its own.
    v << T(QStringLiteral("音像制品类型"))
             .key()
             .text(QStringLiteral("分类号"), NotNull)
             .text(QStringLiteral("分类名称"), NotNull)
             .integer(QStringLiteral("父号"), NotNull, QStringLiteral("0"))
             .index({QStringLiteral("父号"), QStringLiteral("分类号")})
             .build();

    // Audio-visual loans and returns take neither renewals nor charges.
    v << openLoans(QStringLiteral("音像借阅清单"), QStringLiteral("音像索引"), false);

    v << returns(QStringLiteral("音像归还清单"), QStringLiteral("音像索引"), false);

    // 6. Web front-end tables
    v << T(QStringLiteral("公告栏"))
             .key()
             .text(QStringLiteral("标题"), NotNull)
             .text(QStringLiteral("内容"), NotNull)
             .dateTime(QStringLiteral("日期"))
             .integer(QStringLiteral("阅读次数"), None, QStringLiteral("0"))
             .build();
    v << T(QStringLiteral("userlogin")).key().texts({QStringLiteral("username"), QStringLiteral("userpass")}).build();
    // Two tables of the same shape from one loop: a 序号 key, 读者编号 and 书籍索引.
    for (const auto& name : {QStringLiteral("我的借书车"), QStringLiteral("我的收藏")})
        v << T(name).key(QStringLiteral("序号")).text(QStringLiteral("读者编号")).integer(QStringLiteral("书籍索引")).build();
    v << T(QStringLiteral("我的评论"))
             .key(QStringLiteral("序号"))
             .text(QStringLiteral("读者编号"))
             .integer(QStringLiteral("索引号"))
             .dateTime(QStringLiteral("时间"))
             .integer(QStringLiteral("被顶次数"), None, QStringLiteral("0"))
             .texts({QStringLiteral("标题"), QStringLiteral("内容"), QStringLiteral("评论对象")})
             .build();
    // Each of these four tables has a text column named like the table itself.
    for (const auto& name : {QStringLiteral("关于我们"), QStringLiteral("加入我们"), QStringLiteral("联系我们"),
                             QStringLiteral("选书指南")})
        v << T(name).key().text(name).integer(QStringLiteral("阅读次数"), None, QStringLiteral("0")).build();
    // These two tables share the same column list.
    for (const auto& name : {QStringLiteral("阅读讲堂"), QStringLiteral("常见问题")})
        v << T(name)
                 .key()
                 .texts({QStringLiteral("标题"), QStringLiteral("标题2")})
                 .dateTime(QStringLiteral("日期"))
                 .dateTime(QStringLiteral("时间"))
                 .integer(QStringLiteral("阅读次数"), None, QStringLiteral("0"))
                 .text(QStringLiteral("内容"))
                 .build();
    return v;
}

// Kept apart from tables(): findTable(), isColumn(), isMoneyName() and currentVersion() never look
// at these. Prices here are Real, not Money, and neither table has a key.
QVector<Table> buildReferenceTables() {
    QVector<Table> v;
    v << T(QStringLiteral("masterdb"))
             .texts({QStringLiteral("BarCode"), QStringLiteral("Title"), QStringLiteral("ISBN"),
                     QStringLiteral("Author")})
             .real(QStringLiteral("Price"))
             .texts({QStringLiteral("ClassCode"), QStringLiteral("Keywords"), QStringLiteral("Publisher"),
                     QStringLiteral("PubPlace"), QStringLiteral("Pubdate"), QStringLiteral("Page"),
                     QStringLiteral("Abstract"), QStringLiteral("TitleFirst")})
             .index({QStringLiteral("BarCode")})
             .index({QStringLiteral("TitleFirst")})
             .index({QStringLiteral("Title")})
             .index({QStringLiteral("ISBN")})
             .build();
    v << T(QStringLiteral("masterdbqk"))
             .texts({QStringLiteral("ISSN"), QStringLiteral("期刊名称"), QStringLiteral("拼音"),
                     QStringLiteral("统一刊号"), QStringLiteral("主编信息")})
             .real(QStringLiteral("期刊价格"))
             .texts({QStringLiteral("中图分类"), QStringLiteral("分类名称"), QStringLiteral("出版社名"),
                     QStringLiteral("出版地点"), QStringLiteral("期刊刊期"), QStringLiteral("所属语种"),
                     QStringLiteral("期刊开本"), QStringLiteral("订购号"), QStringLiteral("地址"),
                     QStringLiteral("内容附注")})
             .index({QStringLiteral("ISSN")})
             .index({QStringLiteral("拼音")})
             .index({QStringLiteral("期刊名称")})
             .index({QStringLiteral("统一刊号")})
             .build();
    return v;
}

}  // namespace

// A linear, case-insensitive search in which the first match wins. Returns a pointer into this
// Table's columns, or null for an unknown name.
const Column* Table::column(const QString& n) const {
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// The first substring index whose column list holds col, compared case-insensitively; null when
// none does.
const TextSearch* Table::textSearchOf(const QString& col) const {
    for (const auto& ts : textSearches)
        if (ts.columns.contains(col, Qt::CaseInsensitive)) return &ts;
    return nullptr;
}

// The first column whose isKey() holds; an empty string when no column qualifies.
QString Table::keyColumn() const {
    for (const auto& c : columns)
        if (c.isKey()) return c.name;
    return {};
}

QStringList Table::columnNames() const {
    QStringList l;
    l.reserve(columns.size());
    for (const auto& c : columns) l << c.name;
    return l;
}

int currentVersion() {
    // The two named constants set a floor, and each table, column, index, retired index and
    // substring index can raise it. With the substring indexes of version 11 in books(), the
    // result is at least 11.
    int v = std::max(kMoneyInCentsVersion, kKeptBookFiguresVersion);
    for (const auto& t : tables()) {
        v = std::max(v, t.since);
        for (const auto& c : t.columns) v = std::max(v, c.since);
        for (const auto& i : t.indexes) v = std::max(v, i.since);
        for (const auto& r : t.retired) v = std::max(v, r.version);
        for (const auto& ts : t.textSearches) v = std::max(v, ts.since);
    }
    return v;
}

const QVector<Table>& tables() {
    // Built on first call; C++ initializes a function-local static once even when threads race,
    // and the vector lives until the program ends, so pointers into it stay valid.
    static const QVector<Table> all = buildTables();
    return all;
}

const QVector<Table>& referenceTables() {
    static const QVector<Table> all = buildReferenceTables();
    return all;
}

const Table* findTable(const QString& name) {
    // Maps lowercased names to positions in tables(). If two names lowercase alike, insert() keeps
    // the later table.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const auto& all = tables();
        for (int i = 0; i < all.size(); ++i) h.insert(all[i].name.toLower(), i);
        return h;
    }();
    const auto it = byName.constFind(name.toLower());
    // Null for an unknown name; otherwise a pointer into the static list from tables().
    return it == byName.constEnd() ? nullptr : &tables()[*it];
}

bool isColumn(const QString& table, const QString& column) {
    const Table* t = findTable(table);
    // False for an unknown table or column; both names compare case-insensitively.
    return t && t->column(column);
}

// The same list fills 参数设置.种类条件 for older rows.
QString defaultKindColumns() { return QStringLiteral("书籍名称,出版社名,作者信息,标准ISBN"); }

bool isMoneyName(const QString& column) {
    // A name counts as money only if every column of that name in tables() is Money. The first
    // time a name is seen, value() falls back to money itself, so the entry is just money. Each
    // later column ANDs its own kind in, so one non-Money column makes the entry false for good.
    static const QHash<QString, bool> byName = [] {
        QHash<QString, bool> h;
        for (const auto& t : tables())
            for (const auto& c : t.columns) {
                const QString n = c.name.toLower();
                const bool money = c.kind == Kind::Money;
                h.insert(n, h.value(n, money) && money);
            }
        return h;
    }();
    // Names no table uses give false.
    return byName.value(column.toLower(), false);
}

const QStringList& dictionaryTables() { return kDictionaries; }

const QStringList& rightFlags() { return kRights; }

}  // namespace schema
