#pragma once
// The statements on 图书类型, the class hierarchy of books and periodicals: each row one class
// with its number, name and parent (父号, 0 for a top-level class).

#include <QString>
#include <QVector>

#include "core/Db.h"

namespace booktypestore {

struct ClassRow {
    int id = 0;
    QString code;  // 分类号
    QString name;  // 分类名称
    int parent = 0;
};

// Every class, ordered by 分类号. Throws DbError.
QVector<ClassRow> allClasses(const Connection& c);
// Stores a new class under `parent` (0: top level) and returns the ID the database gave it.
// Throws DbError (nothing stored).
int addClass(const Connection& c, int parent, const QString& code, const QString& name);
// Sets number and name of a class together; false when the class no longer exists.
// Throws DbError (nothing changed).
bool renameClass(const Connection& c, int id, const QString& code, const QString& name);
// Deletes a class with every class below it, in one transaction; returns the rows deleted.
// Books keep their class numbers. Throws DbError (nothing deleted).
int deleteClassTree(const Connection& c, int id);

}  // namespace booktypestore
