/*
 * Counts, bulk-inserts and deletes the free barcode labels of table barcode.
 */
#include "core/storage/BarcodeStore.h"

#include <QSqlError>
#include <QSqlQuery>

#include "core/Changes.h"
#include "core/rules/FreeBarcodes.h"

namespace barcodestore {

int count(const Connection& c) { return c.scalar(QStringLiteral("select count(*) from [barcode]")).toInt(); }

void append(const Connection& c, const FreeBarcodeRun& run, const std::function<void(int)>& progress) {
    // A zero or negative count writes nothing and reports no progress.
    if (run.count <= 0) return;
    Transaction tx(c);
    // One prepared statement for the whole run: a run may be a hundred thousand labels.
    const QString sql = QStringLiteral("insert into [barcode] ([条形码],[上方标题],[下方描述]) values (?,?,?)");
    QSqlQuery q(c.db());
    const bool sqlServer = c.dialect().isSqlServer();
    c.prepare(q, sql);
    for (int i = 0; i < run.count; ++i) {
        q.bindValue(0, run.barcode(i));
        q.bindValue(1, run.above);
        q.bindValue(2, run.below);
        // The first failing row throws before the commit, so the transaction is left uncommitted.
        if (!q.exec()) throw DbError::fromDriver(q.lastError(), sql, sqlServer);
        // Reports every 500 rows: a run of 1200 reports 500 and 1000, then 1200 after the commit.
        if (progress && (i + 1) % 500 == 0) progress(i + 1);
    }
    q.finish();
    tx.commit();
    if (progress) progress(run.count);
}

void clear(const Connection& c) { changes::write(c, QStringLiteral("delete from [barcode]")); }

}  // namespace barcodestore
