#include "core/Changes.h"

#include <QHash>

#include "core/Db.h"

namespace changes {

std::optional<Kind> kindOfTable(const QString& table) {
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

void announce(const Connection& c, Kind kind, Action action, QVector<qint64> ids) {
    c.changes().announce(Change{kind, action, std::move(ids)}, c.transactionDepth() > 0);
}

}  // namespace changes

void ChangeNotifier::announce(const changes::Change& change, bool inTransaction) {
    if (inTransaction) held_.push_back(change);
    else deliver(change);
}

void ChangeNotifier::dropSince(int mark) {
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
