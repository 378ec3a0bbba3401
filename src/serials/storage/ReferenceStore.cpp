#include "serials/storage/ReferenceStore.h"

#include "core/DataSet.h"
#include "core/rules/QueryCondition.h"

namespace referencestore {

query::SqlCondition search(Criterion by, const QString& text, bool fuzzy) {
    QString col;
    switch (by) {
    case Criterion::Issn: col = QStringLiteral("[ISSN]"); break;
    case Criterion::Pinyin: col = QStringLiteral("[拼音]"); break;
    case Criterion::Title: col = QStringLiteral("[期刊名称]"); break;
    case Criterion::UnifiedNumber: col = QStringLiteral("[统一刊号]"); break;
    }
    if (fuzzy) return query::contains(col, text);
    return {col + QStringLiteral("=?"), {text}};
}

QString priceField() { return QStringLiteral("参考价格"); }

void open(DataSet& ds, const query::SqlCondition& where) {
    // The reference catalogue is not a table of the main database: the hits are read, never
    // written. Its prices are numbers of yuan, so they are read as they stand, under a name
    // that no money column of the main database has.
    ds.setTable({});
    ds.open(QStringLiteral("select [ISSN],[期刊名称],[拼音],[统一刊号],[主编信息],[期刊价格] as [参考价格],[中图分类],[分类名称],"
                           "[出版社名],[出版地点],[期刊刊期],[所属语种],[期刊开本],[订购号],[地址] from [masterdbqk] where ") +
                where.sql,
            where.params);
}

}  // namespace referencestore
