/*
 * Maps table names to record kinds, turns writing statements into announcements and keeps a
 * connection's notifier. write() runs a statement on its connection and announces each kind it
 * touched: on the embedded database by the engine's report of the tables written, on SQL Server by
 * matching the head of the statement. announce() hands each change to the connection's
 * ChangeNotifier. The notifier delivers it at once, or holds it while a transaction is open until
 * the transaction delivers or drops it.
 */
#include "core/Changes.h"

#include <QHash>
#include <QRegularExpression>

#include "core/Db.h"

namespace changes {

std::optional<Kind> kindOfTable(const QString& table) {
    // Built once; the three loan tables share Kind::Loan, and a name not listed here gives no
    // kind.
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("书籍资料"), Kind::Book},          {QStringLiteral("期刊资料"), Kind::Periodical},
        {QStringLiteral("音像制品"), Kind::AudioVisual},   {QStringLiteral("读者资料"), Kind::Reader},
        {QStringLiteral("读者类型"), Kind::ReaderType},    {QStringLiteral("书籍借阅清单"), Kind::Loan},
        {QStringLiteral("期刊借阅清单"), Kind::Loan},      {QStringLiteral("音像借阅清单"), Kind::Loan},
        {QStringLiteral("出版社"), Kind::Publisher},
        {QStringLiteral("图书类型"), Kind::BookClass},     {QStringLiteral("管理员"), Kind::Operator},
    };
    const auto it = kinds.constFind(table);
    if (it == kinds.constEnd()) return std::nullopt;
    return *it;
}

// The change is held back when the connection has a transaction open, and delivered now otherwise.
void announce(const Connection& c, Kind kind, Action action, QVector<qint64> ids) {
    c.changes().announce(Change{kind, action, std::move(ids)}, c.transactionDepth() > 0);
}

void announceTable(const Connection& c, const QString& table, Action action, QVector<qint64> ids) {
    QString name = table.trimmed();
    // Only a name wrapped at both ends is unwrapped: "[读者资料]" becomes "读者资料", while a name with a
    // lone "[" is kept and matches no kind.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) name = name.mid(1, name.size() - 2);
    if (const auto kind = kindOfTable(name)) announce(c, *kind, action, std::move(ids));
}

namespace {

struct Written {
    Change change;
    bool definition = false;  // alter, create or drop table: no rows counted
};

std::optional<Written> written(const QString& sql) {
    // Matches only at the start, after spaces: the verb, then the table bare or in brackets.
    // "delete from [读者资料] where ..." gives capture 2 "[读者资料]". A statement led by a comment or a
    // WITH does not match.
    static const QRegularExpression head(
        QStringLiteral("^\\s*(insert\\s+into|update|delete\\s+from|alter\\s+table|create\\s+table|drop\\s+table(?:\\s+if\\s+exists)?)"
                       "\\s+(\\[[^\\]]+\\]|\\w+)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = head.match(sql);
    if (!m.hasMatch()) return std::nullopt;
    QString table = m.captured(2);
    if (table.startsWith(QLatin1Char('['))) table = table.mid(1, table.size() - 2);
    const auto kind = kindOfTable(table);
    if (!kind) return std::nullopt;
    const QString verb = m.captured(1).toLower();
    Written w;
    w.change.kind = *kind;
    w.change.action = verb.startsWith(QLatin1String("insert"))   ? Action::Added
                      : verb.startsWith(QLatin1String("delete")) ? Action::Removed
                      : verb.startsWith(QLatin1String("drop"))   ? Action::Removed
                                                                 : Action::Changed;
    // The table verbs end in "table", and "drop table if exists" ends in "exists"; insert into,
    // update and delete from end otherwise, so only they count rows.
    w.definition = verb.endsWith(QLatin1String("table")) || verb.endsWith(QLatin1String("exists"));
    return w;
}

}  // namespace

std::optional<Change> ofStatement(const QString& sql) {
    const auto w = written(sql);
    if (!w) return std::nullopt;
    return w->change;
}

int write(const Connection& c, const QString& sql, const QVariantList& params) {
    if (c.dialect().isSqlServer()) {
        // The driver cannot say what a statement wrote: its text says it.
        const int n = c.exec(sql, params);
        // A definition counts no rows; a driver that cannot count them reports -1.
        if (const auto w = written(sql); w && (n != 0 || w->definition)) announce(c, w->change.kind, w->change.action);
        return n;
    }
    TableWrites w;
    const int n = c.exec(sql, params, w);
    // One announcement per kind and action: the three loan tables are one kind.
    static constexpr std::pair<quint8, Action> actions[] = {
        {TableWrites::Inserted, Action::Added},  {TableWrites::Updated, Action::Changed}, {TableWrites::Defined, Action::Changed},
        {TableWrites::Deleted, Action::Removed}, {TableWrites::Dropped, Action::Removed},
    };
    quint64 said = 0;  // a bit per kind and action
    for (const TableWrites::Table& t : w.tables) {
        const auto kind = kindOfTable(t.name);
        if (!kind) continue;
        for (const auto& [what, action] : actions) {
            // There are three actions per kind: Reader (3) with Removed (2) is bit 3*3+2 = 11, and
            // the highest kind, 8, uses bits up to 26, well within 64.
            const quint64 bit = quint64(1) << (int(*kind) * 3 + int(action));
            if (!(t.what & what) || (said & bit)) continue;
            said |= bit;
            announce(c, *kind, action);
        }
    }
    return n;
}

}  // namespace changes

void ChangeNotifier::announce(const changes::Change& change, bool inTransaction) {
    if (inTransaction) held_.push_back(change);
    else deliver(change);
}

void ChangeNotifier::dropSince(int mark) {
    // A mark at or past the current size keeps everything; the vector is only ever shrunk here.
    if (mark < held_.size()) held_.resize(mark);
}

void ChangeNotifier::deliverHeld() {
    // A listener may write (and announce) again while these are delivered: take them first.
    const QVector<changes::Change> now = std::exchange(held_, {});
    for (const changes::Change& c : now) deliver(c);
}

void ChangeNotifier::deliver(const changes::Change& change) {
    emit changed(change);
    switch (change.action) {
    case changes::Action::Added: emit objectAdded(change.kind, change.ids); break;
    case changes::Action::Changed: emit objectModified(change.kind, change.ids); break;
    case changes::Action::Removed: emit objectRemoved(change.kind, change.ids); break;
    }
}
