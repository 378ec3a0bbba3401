#pragma once
// Settings of an embedded database's connection changed for a while (the statements of a long
// step), then set back as they were.

#include <QString>
#include <QVariant>

#include "core/Db.h"

// A connection setting (a pragma from the fixed list below) changed while it lives, then set
// back as it was.
class PragmaWhile {
public:
    PragmaWhile(const Connection& conn, const char* pragma, const char* value) : c(conn), name(QLatin1String(pragma)) {
        before = c.scalar(QStringLiteral("PRAGMA %1").arg(name));
        c.exec(QStringLiteral("PRAGMA %1 = %2").arg(name, QLatin1String(value)));
    }
    ~PragmaWhile() {
        try {
            c.exec(QStringLiteral("PRAGMA %1 = %2").arg(name).arg(before.toInt()));
        } catch (const DbError&) {
        }
    }
    PragmaWhile(const PragmaWhile&) = delete;
    PragmaWhile& operator=(const PragmaWhile&) = delete;

private:
    const Connection& c;
    QString name;
    QVariant before;
};

// Frees pages without zeroing them while it lives: the system library deletes securely, which
// would double the writes of dropping a large table or index whose content stays in the file
// anyway (the rows copied, the values in other indexes, the figures counted anew).
struct FastFree : PragmaWhile {
    explicit FastFree(const Connection& conn) : PragmaWhile(conn, "secure_delete", "FAST") {}
};
