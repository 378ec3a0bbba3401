#pragma once
// Database files as earlier versions of the program wrote them, for upgrade tests and
// benchmarks.

#include "core/Db.h"
#include "core/Schema.h"
#include "core/storage/SchemaStore.h"

namespace oldfiles {

// Every table and index of the schema as version 1 made them: money columns REAL (yuan); the
// tables of later versions left out.
// The caller fills rows and sets PRAGMA user_version.
inline void createVersion1Tables(const Connection& c) {
    for (const auto& t : schema::tables()) {
        if (t.since > 1) continue;
        QString ddl = schemastore::createTableSql(t, c.dialect());
        for (const auto& col : t.columns)
            if (col.kind == schema::Kind::Money)
                ddl.replace(Dialect::ident(col.name) + QStringLiteral(" INTEGER"), Dialect::ident(col.name) + QStringLiteral(" REAL"));
        c.exec(ddl);
        for (const auto& s : schemastore::createIndexSql(t, c.dialect())) c.exec(s);
    }
}

// Every table a file of `version` had, as the current version makes it, with the indexes that
// file had: those added since then left out, those retired since then made. No substring index.
inline void createTablesOfVersion(const Connection& c, int version) {
    for (const auto& t : schema::tables()) {
        if (t.since > version) continue;
        c.exec(schemastore::createTableSql(t, c.dialect()));
        schema::Table old = t;
        old.indexes.removeIf([version](const schema::Index& i) { return i.since > version; });
        for (const auto& r : t.retired)
            if (r.version > version) old.indexes.push_back(schema::Index{r.name, r.columns});
        for (const auto& s : schemastore::createIndexSql(old, c.dialect())) c.exec(s);
    }
}

}  // namespace oldfiles
