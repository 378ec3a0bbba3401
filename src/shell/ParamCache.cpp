/*
 * Loads the 参数设置 switches into the run-wide cache and checks the 种类条件 column list. kindcolumns
 * accepts only names from the fixed choices that are also columns of 书籍资料, so groupBy's result can
 * go straight into a query. load resets KindColumns and ReturnMode after the query opens. It keeps
 * the other members' current values when a field is missing or not a number, and it swallows
 * database errors.
 */
#include "shell/ParamCache.h"

#include <QVariant>

#include "shell/DataSet.h"
#include "shell/Db.h"
#include "shell/Schema.h"

namespace kindcolumns {

const QStringList& choices() {
    static const QStringList l = {QStringLiteral("书籍名称"), QStringLiteral("出版社名"), QStringLiteral("作者信息"),
                                  QStringLiteral("标准ISBN")};
    return l;
}

QString defaultText() { return choices().join(QLatin1Char(',')); }

QStringList parse(const QString& text) {
    QStringList out;
    if (text.trimmed().isEmpty()) return out;
    for (QString item : text.split(QLatin1Char(','))) {
        item = item.trimmed();
        // One pair of surrounding brackets is removed, so "[出版社名]" matches 出版社名.
        if (item.startsWith(QLatin1Char('[')) && item.endsWith(QLatin1Char(']'))) item = item.mid(1, item.size() - 2).trimmed();
        const int i = choices().indexOf(item);
        // One bad item rejects the whole list; the empty item left by a stray comma fails indexOf.
        // A repeated column is kept as many times as it is given.
        if (i < 0 || !schema::isColumn(QStringLiteral("书籍资料"), item)) return {};
        out << choices()[i];
    }
    return out;
}

QString normalize(const QString& text) { return parse(text).join(QLatin1Char(',')); }

QString groupBy(const QString& text) {
    QStringList cols = parse(text);
    // An empty or rejected text falls back to all four choices, in their fixed order.
    if (cols.isEmpty()) cols = choices();
    for (QString& c : cols) c = Dialect::ident(c);
    return cols.join(QLatin1Char(','));
}

}  // namespace kindcolumns

void ParamCache::load(const Connection& c) {
    try {
        DataSet ds(&c);
        ds.open(QStringLiteral("select * from [参数设置]"));
        // These resets come after the open, so if the open throws, both keep whatever they held
        // before.
        KindColumns = kindcolumns::defaultText();
        ReturnMode = 1;
        if (ds.isEmpty()) return;
        auto intOf = [&](const QString& f, int def) {
            if (!ds.hasField(f)) return def;
            bool ok = false;
            const int v = asText(ds.value(f)).trimmed().toInt(&ok);
            return ok ? v : def;
        };
        if (ds.hasField(QStringLiteral("显示超期")) && !ds.value(QStringLiteral("显示超期")).isNull())
            ShowOverdue = ds.text(QStringLiteral("显示超期"));
        OneToOne = intOf(QStringLiteral("一对一"), OneToOne);
        ValidPeriod = intOf(QStringLiteral("有效期"), ValidPeriod);
        // Unlike the other numbers, a 还书 value that cannot be read goes back to 1, not to the
        // current value.
        ReturnMode = intOf(QStringLiteral("还书"), 1);
        if (ds.hasField(QStringLiteral("种类条件"))) {
            const QString k = kindcolumns::normalize(ds.text(QStringLiteral("种类条件")));
            if (!k.isEmpty()) KindColumns = k;
        }
    } catch (const DbError&) {
        // The login goes on with the defaults.
    }
}

ParamCache& paramCache() {
    // A function-local static, made on the first call and shared by every caller.
    static ParamCache cache;
    return cache;
}
