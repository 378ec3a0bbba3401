/*
 * Rules of the periodical entry window, run on a DataSet over 期刊资料: check tests the typed text,
 * preset and the copy functions fill an issue, and storeNew and storeChange post it. storeNew
 * posts the row and raises the counter in one Transaction. On a refusal it rebuilds the pending
 * row from values captured before the post. Both store functions turn a DbError into an Outcome
 * through refused, which tells a duplicate number from other failures.
 */
#include "serials/rules/PeriodicalEntry.h"

#include "core/DataSet.h"
#include "core/Db.h"
#include "serials/rules/PeriodicalNumbering.h"
#include "serials/storage/PeriodicalStore.h"
#include "serials/storage/PeriodicalReferenceStore.h"

namespace periodicalentry {

namespace {

const QString kNumber = QStringLiteral("期刊编号");
const QString kPrice = QStringLiteral("期刊价格");

QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(n);
    return out;
}

// The values of the pending row, to put back after a refused save.
QVector<QPair<QString, QVariant>> pendingValues(const DataSet& ds) {
    QVector<QPair<QString, QVariant>> typed;
    for (const QString& f : ds.fieldNames()) {
        // ID is left out, since the database assigns it. Invalid and null values are left out too,
        // so a re-appended row sets only what was typed.
        if (f.compare(QStringLiteral("ID"), Qt::CaseInsensitive) == 0) continue;
        const QVariant v = ds.value(f);
        if (v.isValid() && !v.isNull()) typed.push_back({f, v});
    }
    return typed;
}

// Why a store was refused: a duplicate number, or the database's own reason.
Outcome refused(const Connection& c, const QString& number, qint64 id, const DbError& e) {
    bool taken = false;
    // If the duplicate check itself fails, taken stays false and the refusal is reported as Failed
    // with the original error's message.
    try {
        taken = periodicalstore::numberTaken(c, number, id);
    } catch (const DbError&) {
    }
    return {taken ? Outcome::Kind::Duplicate : Outcome::Kind::Failed, e.message()};
}

}  // namespace

std::optional<Refusal> check(const QString& number, const QString& title) {
    // Trimming makes a blank-only text count as empty. The number is checked first, so with both
    // empty the refusal names Field::Number.
    if (number.trimmed().isEmpty()) return Refusal{Field::Number, QStringLiteral("请输入期刊编号！")};
    if (title.trimmed().isEmpty()) return Refusal{Field::Title, QStringLiteral("请输入期刊名称！")};
    return std::nullopt;
}

void preset(DataSet& issue, const Day& today) {
    issue.setValue(QStringLiteral("入库时间"), QVariant::fromValue(today));
    issue.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    issue.setValue(QStringLiteral("馆藏总量"), 1);
    issue.setValue(QStringLiteral("馆内剩余"), 1);
}

const QStringList& copyPreviousColumns() {
    static const QStringList l = list({"期刊名称", "标准ISSN", "主编信息", "期刊价格", "中图分类", "分类名称", "出版社名",
                                       "出版地点", "期刊刊次", "总刊次数", "期刊刊期", "所属语种", "期刊开本", "期刊页数",
                                       "存放位置"});
    return l;
}

void applyPrevious(DataSet& issue, const Texts& remembered) {
    for (const auto& [column, text] : remembered) {
        // Each column is tried on its own, so one refused text leaves the other columns applied.
        try {
            issue.setValue(column, text);
        } catch (const DbError&) {
            // A price that is no amount: the column stays empty.
        }
    }
}

const QStringList& copyFromColumns() {
    static const QStringList l = list({"馆藏总量", "馆内剩余", "期刊名称", "标准ISSN", "主编信息", "期刊价格", "中图分类",
                                       "分类名称", "出版社名", "出版地点", "期刊刊次", "总刊次数", "期刊刊期", "所属语种",
                                       "期刊开本", "期刊页数", "存放位置"});
    return l;
}

void copyFrom(DataSet& issue, const DataSet& picked, const Day& today) {
    issue.setValue(QStringLiteral("入库时间"), QVariant::fromValue(today));
    issue.setValue(QStringLiteral("在馆状态"), QStringLiteral("在馆"));
    for (const QString& col : copyFromColumns()) issue.setValue(col, picked.value(col));
}

const QVector<QPair<QString, QString>>& referenceColumns() {
    static const QVector<QPair<QString, QString>> l = [] {
        QVector<QPair<QString, QString>> out;
        const char* const pairs[][2] = {
            {"期刊名称", "期刊名称"}, {"标准ISSN", "ISSN"},     {"主编信息", "主编信息"}, {"期刊价格", ""},
            {"中图分类", "中图分类"}, {"分类名称", "分类名称"}, {"出版社名", "出版社名"}, {"出版地点", "出版地点"},
            {"期刊刊期", "期刊刊期"}, {"所属语种", "所属语种"}, {"期刊开本", "期刊开本"}, {"统一刊号", "统一刊号"},
            {"订购号", "订购号"},     {"地址", "地址"},
        };
        for (const auto& p : pairs) {
            const QString to = QString::fromUtf8(p[0]);
            // The pair {"期刊价格", ""} gets its source name from priceField(). The others read the
            // pair's second name, e.g. 标准ISSN is taken from the hit's ISSN.
            out.push_back({to, to == kPrice ? periodicalreferencestore::priceField() : QString::fromUtf8(p[1])});
        }
        return out;
    }();
    return l;
}

void copyReference(DataSet& issue, const DataSet& hit) {
    QVector<QPair<QString, QVariant>> before;
    // Snapshots the issue's current value of every copied column, so a refused column can undo the
    // ones already written.
    for (const auto& [to, from] : referenceColumns()) before.push_back({to, issue.value(to)});
    try {
        for (const auto& [to, from] : referenceColumns()) {
            QVariant v = hit.value(from);
            // The reference catalogue keeps prices as numbers of yuan.
            if (to == kPrice && !v.isNull() && v.isValid()) v = QString::number(v.toDouble(), 'f', 2);
            issue.setValue(to, v);
        }
    } catch (const DbError&) {
        // Restores the snapshot and rethrows, so the caller gets the DbError with the issue as it
        // was before the copy.
        for (const auto& [column, value] : before) issue.setValue(column, value);
        throw;
    }
}

QString duplicateText() { return QStringLiteral("期刊编号已经存在！请重新输入！"); }

Outcome storeNew(DataSet& issue) {
    const Connection& c = *issue.connection();
    const QString number = issue.text(kNumber);
    const QVector<QPair<QString, QVariant>> typed = pendingValues(issue);
    std::optional<DbError> error;
    {
        Transaction tx(c);
        try {
            issue.post();
            // The counter is raised after the post and in the same transaction, so a failed post
            // never advances it.
            periodicalnumbering::incNum(c);
            tx.commit();
            return {};
        } catch (const DbError& e) {
            error = e;
        }
    }  // rolled back: whether another issue holds the number is told without this one
    Outcome out = refused(c, number, 0, *error);
    try {
        // A row still in edit state is left as it is. A row no longer editing has been posted, so
        // it is rebuilt as a new pending row with the captured values.
        if (!issue.isEditing()) {
            // The row was posted before the refusal: it is no longer in the table, so it is
            // pending again with what was typed.
            issue.refresh();
            issue.append();
            for (const auto& [field, value] : typed) issue.setValue(field, value);
        }
    } catch (const DbError& e) {
        out = {Outcome::Kind::Failed, e.message()};
    }
    return out;
}

Outcome storeChange(DataSet& issue) {
    const QString number = issue.text(kNumber);
    try {
        issue.post();
        return {};
    } catch (const DbError& e) {
        // The row's own ID is passed, so an edited issue that keeps its number is not counted as a
        // duplicate of itself.
        return refused(*issue.connection(), number, issue.value(QStringLiteral("ID")).toLongLong(), e);
    }
}

}  // namespace periodicalentry
