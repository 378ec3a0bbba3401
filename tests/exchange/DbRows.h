#pragma once
// The rows of a select on the test's database as texts, to compare whole tables of cases.

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "core/Money.h"
#include "shell/dmdal.h"

// Every row of `sql` as texts: money columns (named in `money`) as "25.80", NULL as "<NULL>".
inline QList<QStringList> rowsOf(const QString& sql, const QStringList& money = {}) {
    const Connection& c = dm->ADOConnection1;
    QList<QStringList> out;
    QSqlQuery q = c.query(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            row << (v.isNull() ? QString("<NULL>")
                    : money.contains(q.record().fieldName(i)) ? Money::fromDb(v, c.dialect()).toString()
                                                               : v.toString());
        }
        out << row;
    }
    return out;
}
