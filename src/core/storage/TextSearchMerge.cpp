#include "core/storage/TextSearchMerge.h"

#include <sqlite3.h>

#include <QHash>
#include <QMutex>
#include <QSet>

#include "core/storage/TextSearchStore.h"

namespace textsearchstore {

using schema::Table;
using schema::TextSearch;

namespace merging {

namespace {

// The indexes whose segments wait for their steps, by the connection's handle.
QMutex lock;
QHash<sqlite3*, QSet<QString>>& waiting() {
    static QHash<sqlite3*, QSet<QString>> w;
    return w;
}

}  // namespace

QString automergeSql(const TextSearch& ts, int pages) {
    return QStringLiteral("INSERT INTO %1(%1, rank) VALUES('automerge', %2)").arg(Dialect::ident(ts.name)).arg(pages);
}

void waitsFor(const Connection& c, const QString& index) {
    if (sqlite3* h = c.sqliteHandle()) {
        const QMutexLocker locked(&lock);
        waiting()[h].insert(index);
    }
}

void forget(sqlite3* h) {
    const QMutexLocker locked(&lock);
    waiting().remove(h);
}

}  // namespace merging

namespace {

template <typename F>
auto withState(sqlite3* h, F f) {
    const QMutexLocker locked(&merging::lock);
    return f(merging::waiting()[h]);
}

}  // namespace

using merging::automergeSql;
using merging::waitsFor;

void keepMergesApart(const Connection& c, const TextSearch& ts) {
    if (c.isReadOnly()) return;
    try {
        const QVariant pages = c.scalar(QStringLiteral("select v from %1 where k='automerge'").arg(Dialect::ident(ts.name + QStringLiteral("_config"))));
        if (!(pages.typeId() == QMetaType::LongLong && pages.toLongLong() == 0)) {
            const NoWait noWait(c);
            c.exec(automergeSql(ts, 0));
        }
    } catch (const DbError&) {
        // Another program writes, or the file is locked: the next start sets it.
    }
    waitsFor(c, ts.name);
}

void mergeLater(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return;
    withState(h, [](QSet<QString>& unmerged) {
        for (const Table& t : schema::tables())
            for (const TextSearch& ts : t.textSearches) unmerged.insert(ts.name);
    });
    c.mergeIndexesWhenIdle();
}

bool mergeWaiting(const Connection& c) {
    sqlite3* h = c.sqliteHandle();
    return h && withState(h, [](QSet<QString>& unmerged) { return !unmerged.isEmpty(); });
}

MergeStep mergeStep(const Connection& c, int pages) {
    sqlite3* h = c.sqliteHandle();
    if (!h) return MergeStep::Done;
    const auto done = [&](const QString& index) {
        return withState(h, [&](QSet<QString>& unmerged) {
            unmerged.remove(index);
            return unmerged.isEmpty();
        });
    };
    for (const Table& t : schema::tables())
        for (const TextSearch& ts : t.textSearches) {
            if (!withState(h, [&](QSet<QString>& unmerged) { return unmerged.contains(ts.name); })) continue;
            try {
                if (c.isReadOnly() || !usable(c, t, ts)) {
                    if (done(ts.name)) return MergeStep::Done;
                    continue;
                }
                const NoWait noWait(c);
                Transaction tx(c);
                const sqlite3_int64 before = sqlite3_total_changes64(h);
                c.exec(QStringLiteral("INSERT INTO %1(%1, rank) VALUES('merge', %2)").arg(Dialect::ident(ts.name)).arg(pages));
                // FTS5's own sign that nothing was left to merge: fewer than two rows written.
                const bool last = sqlite3_total_changes64(h) - before < 2 && done(ts.name);
                tx.commit();
                return last ? MergeStep::Done : MergeStep::More;
            } catch (const DbError& e) {
                // Another program writes: at a later moment. Anything else leaves this index's
                // segments to the next start (FTS5's crisis merge bounds them meanwhile).
                if (e.kind() == DbError::Kind::Busy) return MergeStep::Later;
                if (done(ts.name)) return MergeStep::Done;
            }
        }
    return MergeStep::Done;
}

}  // namespace textsearchstore
