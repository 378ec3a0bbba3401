/*
 * Reads and changes one class hierarchy table chosen by ClassTable, with the table's name
 * substituted into each statement text. Every change runs inside a Transaction. Deletion first
 * collects the whole subtree by parent links and only then removes the rows.
 */
#include "catalogue/storage/BookTypeStore.h"

#include <QSet>

namespace booktypestore {

QString tableName(ClassTable t) {
    return t == ClassTable::AudioVisual ? QStringLiteral("音像制品类型") : QStringLiteral("图书类型");
}

namespace {
// A statement with the table's name in place of "%1".
QString on(ClassTable t, const char* sql) { return QString::fromUtf8(sql).arg(tableName(t)); }
}  // namespace

QVector<ClassRow> allClasses(const Connection& c, ClassTable t) {
    QVector<ClassRow> out;
    // Rows with equal 分类号 come out in ID order.
    for (const Row& r : c.rows(on(t, "select [ID],[分类号],[分类名称],[父号] from [%1] order by [分类号],[ID]")))
        out.push_back({r[0].toInt(), asText(r[1]), asText(r[2]), r[3].toInt()});
    return out;
}

int addClass(const Connection& c, int parent, const QString& code, const QString& name, ClassTable t) {
    Transaction tx(c);
    const QVariant id = c.insert(on(t, "insert into [%1] ([父号],[分类号],[分类名称]) values (?,?,?)"),
                                 {parent, code, name});
    // An insert that yields no key throws before commit, so the new row is not kept.
    if (!id.isValid()) throw DbError(QStringLiteral("新类别的编号没有取到！"));
    tx.commit();
    return id.toInt();
}

bool renameClass(const Connection& c, int id, const QString& code, const QString& name, ClassTable t) {
    Transaction tx(c);
    const int n = c.exec(on(t, "update [%1] set [分类号]=?,[分类名称]=? where [ID]=?"), {code, name, id});
    tx.commit();
    // Zero affected rows means no class has this ID.
    return n > 0;
}

int deleteClassTree(const Connection& c, int id, ClassTable t) {
    if (id <= 0) return 0;  // 0 is the parent of the top level, not a class
    Transaction tx(c);
    // The class and its descendants, level by level; a parent link that loops ends the walk.
    QVector<int> level{id};
    // seen holds every visited ID, so a child reached twice, or a link looping back to an
    // ancestor, is taken only once.
    QSet<int> seen{id};
    while (!level.isEmpty()) {
        QVector<int> below;
        for (int parent : level)
            for (const Row& r : c.rows(on(t, "select [ID] from [%1] where [父号]=?"), {parent})) {
                const int child = r[0].toInt();
                if (!seen.contains(child)) {
                    seen.insert(child);
                    below.push_back(child);
                }
            }
        level = below;
    }
    int deleted = 0;
    // Rows are deleted one ID at a time after the walk, and the affected counts are summed; an ID
    // already gone adds 0.
    for (int i : seen) deleted += c.exec(on(t, "delete from [%1] where [ID]=?"), {i});
    tx.commit();
    return deleted;
}

}  // namespace booktypestore
