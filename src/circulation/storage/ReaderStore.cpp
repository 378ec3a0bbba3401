/*
 * Runs bound statements on 读者资料 and the loan tables for the reader windows: single-reader
 * look-ups, renumbering of loan rows, open-loan counts, state changes and deletes, selection
 * marks, pinyin writes, and the conditions and DataSet queries of the lists and picker. Each
 * function here that changes reader rows reports Kind::Reader through announce with no row keys,
 * while renumber reports Kind::Loan. A Condition carries its where text and params together for
 * openWhole. openPickerSearch puts a column name into its SQL only when it is one of pickerFields,
 * and accepts only three operators.
 */
#include "circulation/storage/ReaderStore.h"

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace readerstore {

namespace {

// Readers changed, added or removed (rows not named: a reader's key is its number).
void announce(const Connection& c, changes::Action action) { changes::announce(c, changes::Kind::Reader, action); }

// The six tables whose 读者索引 holds a reader's number.
const char* const kLoanTables[] = {"书籍借阅清单", "书籍归还清单", "期刊借阅清单", "期刊归还清单", "音像借阅清单", "音像归还清单"};

}  // namespace

// Columns are read by position, so the select list must stay in the order of the r[i] reads below.
std::optional<Reader> find(const Connection& c, const QString& number) {
    const auto rows = c.rows(QStringLiteral("select [读者编号],[读者姓名],[读者类型],[读者性别],[单位部门],[读者状态],"
                                            "[无限制],[截止日期],[身份证号],[押金金额],[借阅次数] from [读者资料] "
                                            "where [读者编号]=?"),
                             {number});
    if (rows.isEmpty()) return std::nullopt;
    const Row& r = rows.first();
    Reader out;
    out.number = asText(r[0]);
    out.name = asText(r[1]);
    out.type = asText(r[2]);
    out.sex = asText(r[3]);
    out.department = asText(r[4]);
    out.state = asText(r[5]);
    out.unlimited = asText(r[6]);
    out.validTo = Day::fromDb(r[7]);
    out.idNumber = asText(r[8]);
    // Money::fromDb is given the dialect for the conversion of 押金金额.
    out.deposit = Money::fromDb(r[9], c.dialect());
    // A null 借阅次数 reads as 0.
    out.loans = r[10].toInt();
    return out;
}

bool exists(const Connection& c, const QString& number) {
    return c.scalar(QStringLiteral("select count(*) from [读者资料] where [读者编号]=?"), {number}).toInt() > 0;
}

QString numberByIdCard(const Connection& c, const QString& idNumber) {
    // selectTop lets the dialect place the limit. Ordering by number makes the lowest number win
    // when several readers share an identity number.
    return asText(c.scalar(c.dialect().selectTop(1, QStringLiteral("[读者编号] from [读者资料] where [身份证号]=? order by [读者编号]")),
                           {idNumber}));
}

QByteArray photo(const Connection& c, const QString& number) {
    return c.scalar(QStringLiteral("select [Image] from [读者资料] where [读者编号]=?"), {number}).toByteArray();
}

// Updates the reader's rows in all six loan and return tables, including audio-visual, inside one
// Transaction; 读者资料 itself is not touched here. The loans are announced before the commit.
void renumber(const Connection& c, const QString& oldNumber, const QString& newNumber) {
    Transaction tx(c);
    for (const char* t : kLoanTables)
        c.exec(QStringLiteral("update [%1] set [读者索引]=? where [读者索引]=?").arg(QString::fromUtf8(t)), {newNumber, oldNumber});
    changes::announce(c, changes::Kind::Loan, changes::Action::Changed);
    tx.commit();
}

// Any list other than Books or Periodicals counts the audio-visual loans.
int openLoans(const Connection& c, LoanList list, const QString& number) {
    const QString table = list == LoanList::Books         ? QStringLiteral("书籍借阅清单")
                          : list == LoanList::Periodicals ? QStringLiteral("期刊借阅清单")
                                                          : QStringLiteral("音像借阅清单");
    return c.scalar(QStringLiteral("select count(*) from [%1] where [读者索引]=?").arg(table), {number}).toInt();
}

int setState(const Connection& c, const QString& number, const QString& state) {
    // A number that matches no row changes nothing, returns 0 and announces nothing.
    const int n = c.exec(QStringLiteral("update [读者资料] set [读者状态]=? where [读者编号]=?"), {state, number});
    if (n > 0) announce(c, changes::Action::Changed);
    return n;
}

int remove(const Connection& c, const QString& number) {
    const int n = c.exec(QStringLiteral("delete from [读者资料] where [读者编号]=?"), {number});
    if (n > 0) announce(c, changes::Action::Removed);
    return n;
}

// Announces even when there are no readers.
void markAll(const Connection& c) {
    c.exec(QStringLiteral("update [读者资料] set [选中]=1"));
    announce(c, changes::Action::Changed);
}

void unmarkAll(const Connection& c) {
    // Only rows already marked are updated, so the count tells whether anything actually changed.
    if (c.exec(QStringLiteral("update [读者资料] set [选中]=0 where [选中]=1")) > 0) announce(c, changes::Action::Changed);
}

int removeMarked(const Connection& c) {
    const int n = c.exec(QStringLiteral("delete from [读者资料] where [选中]=1"));
    if (n > 0) announce(c, changes::Action::Removed);
    return n;
}

QVector<QPair<QString, QString>> numbersAndNames(const Connection& c) {
    QVector<QPair<QString, QString>> out;
    for (const Row& r : c.rows(QStringLiteral("select [读者编号],[读者姓名] from [读者资料] order by [读者编号]")))
        out.push_back({asText(r[0]), asText(r[1])});
    return out;
}

void setPinyin(const Connection& c, const QString& number, const QString& pinyin) {
    if (c.exec(QStringLiteral("update [读者资料] set [拼音]=? where [读者编号]=?"), {pinyin, number}) > 0)
        announce(c, changes::Action::Changed);
}

// Runs one update per pair and calls progress after each. It announces once at the end, and only
// if the list is not empty.
void setPinyins(const Connection& c, const QVector<QPair<QString, QString>>& pinyins, const std::function<void(int)>& progress) {
    Transaction tx(c);
    for (int i = 0; i < pinyins.size(); ++i) {
        c.exec(QStringLiteral("update [读者资料] set [拼音]=? where [读者编号]=?"), {pinyins[i].second, pinyins[i].first});
        if (progress) progress(i + 1);
    }
    if (!pinyins.isEmpty()) announce(c, changes::Action::Changed);
    tx.commit();
}

Condition search(SearchField field, bool fuzzy, const QString& text) {
    // Any field other than Number or Pinyin searches 读者姓名.
    const QString column = field == SearchField::Number   ? QStringLiteral("[读者编号]")
                           : field == SearchField::Pinyin ? QStringLiteral("[拼音]")
                                                          : QStringLiteral("[读者姓名]");
    // Fuzzy search uses the SQL and params of query::contains. An exact search binds the text
    // unchanged: Number with A01 gives where [读者编号]=? bound to A01.
    if (fuzzy) {
        const query::SqlCondition part = query::contains(column, text);
        return {QStringLiteral("where ") + part.sql, part.params};
    }
    return {QStringLiteral("where ") + column + QStringLiteral("=?"), {text}};
}

Condition byType(const QString& type) { return {QStringLiteral("where [读者类型]=?"), {type}}; }

Condition byDepartment(const QString& department) { return {QStringLiteral("where [单位部门]=?"), {department}}; }

Condition expiredOn(const Day& day) {
    // Only limited cards (无限制 '否') are included. The comparison is strict, so a card ending on
    // `day` itself is not yet listed.
    return {QStringLiteral("where [无限制]='否' and [截止日期]<?"), {QVariant::fromValue(day)}};
}

Condition registeredOn(const Day& day) { return {QStringLiteral("where [办证日期]=?"), {QVariant::fromValue(day)}}; }

Condition marked() { return {QStringLiteral("where [选中]=1"), {}}; }

Condition builderCondition(const QString& sql, const Params& params) {
    // Blank or whitespace-only SQL gives an empty Condition, and its params are dropped with it.
    if (sql.trimmed().isEmpty()) return {};
    return {QStringLiteral("where ") + sql, params};
}

void openWhole(DataSet& ds, const Condition& c) {
    ds.setTable(QStringLiteral("读者资料"));
    // A non-empty where is joined to the select with one space, and the rows always come by
    // number.
    ds.open(QStringLiteral("select * from [读者资料]") + (c.where.isEmpty() ? QString() : QLatin1Char(' ') + c.where) +
                QStringLiteral(" order by [读者编号]"),
            c.params);
}

// Starts from the book-loan tables, and each case overrides only what differs. The join then keeps
// the reader's rows that have both an item and a reader row.
void openLoanTab(DataSet& ds, LoanTab tab, const QString& number) {
    // The item table, the loan or return table and the column that links them.
    const char* items = "书籍资料";
    const char* list = "书籍借阅清单";
    const char* link = "书籍索引";
    switch (tab) {
    case LoanTab::BookLoans: break;
    case LoanTab::BookReturns: list = "书籍归还清单"; break;
    case LoanTab::PeriodicalLoans:
        items = "期刊资料";
        list = "期刊借阅清单";
        link = "期刊索引";
        break;
    case LoanTab::PeriodicalReturns:
        items = "期刊资料";
        list = "期刊归还清单";
        link = "期刊索引";
        break;
    }
    const QString i = QString::fromUtf8(items), l = QString::fromUtf8(list), k = QString::fromUtf8(link);
    ds.open(QStringLiteral("select * from [%1],[读者资料],[%2] where [%1].[ID]=[%2].[%3] and "
                           "[读者资料].[读者编号]=[%2].[读者索引] and [读者资料].[读者编号]=?")
                .arg(i, l, k),
            {number});
}

const QStringList& pickerFields() {
    static const QStringList f = {QStringLiteral("读者编号"), QStringLiteral("读者姓名"), QStringLiteral("拼音"),
                                  QStringLiteral("读者性别"), QStringLiteral("读者类型"), QStringLiteral("单位部门"),
                                  QStringLiteral("联系电话"), QStringLiteral("电子邮件"), QStringLiteral("联系地址")};
    return f;
}

void openAllByNumber(DataSet& ds) {
    ds.setTable(QString());
    ds.open(QStringLiteral("select * from [读者资料] order by [读者编号]"));
}

bool openPickerSearch(DataSet& ds, const QString& field, const QString& op, const QString& value) {
    // The field is checked against pickerFields before it is bracketed into the SQL, so no other
    // text reaches the statement.
    if (!pickerFields().contains(field)) return false;
    const QString column = QLatin1Char('[') + field + QLatin1Char(']');
    QString where;
    QString bound = value;
    if (op == QStringLiteral("模糊匹配")) {
        const query::SqlCondition part = query::contains(column, value);
        where = part.sql;
        // Only the first parameter of contains is bound, replacing the raw value with the value
        // contains built. This relies on contains producing a single parameter.
        bound = part.params.value(0).toString();
    } else if (op == QStringLiteral("=") || op == QStringLiteral("<>")) {
        where = column + op + QLatin1Char('?');
    } else {
        // Any other operator returns before the DataSet is touched.
        return false;
    }
    ds.setTable(QString());
    ds.open(QStringLiteral("select * from [读者资料] where ") + where + QStringLiteral(" order by [读者编号]"), {bound});
    return true;
}

}  // namespace readerstore
