#pragma once
// The statements on a class hierarchy: 图书类型 for books and periodicals, 音像制品类型 for
// audio-visual items. Each row is one class with its number, name and parent (父号, 0 for a
// top-level class).

#include <QString>
#include <QVector>

#include "core/Db.h"

namespace booktypestore {

// The tables of class hierarchies.
enum class ClassTable { Books, AudioVisual };
// 图书类型 or 音像制品类型.
QString tableName(ClassTable t);

struct ClassRow {
    int id = 0;
    QString code;  // 分类号
    QString name;  // 分类名称
    int parent = 0;
};

// Every class, ordered by 分类号. Throws DbError.
QVector<ClassRow> allClasses(const Connection& c, ClassTable t = ClassTable::Books);
// Stores a new class under `parent` (0: top level) and returns the ID the database gave it.
// Throws DbError (nothing stored).
int addClass(const Connection& c, int parent, const QString& code, const QString& name,
             ClassTable t = ClassTable::Books);
// Sets number and name of a class together; false when the class no longer exists.
// Throws DbError (nothing changed).
bool renameClass(const Connection& c, int id, const QString& code, const QString& name,
                 ClassTable t = ClassTable::Books);
// Deletes a class with every class below it, in one transaction; returns the rows deleted.
// Books keep their class numbers. Throws DbError (nothing deleted).
int deleteClassTree(const Connection& c, int id, ClassTable t = ClassTable::Books);

}  // namespace booktypestore
