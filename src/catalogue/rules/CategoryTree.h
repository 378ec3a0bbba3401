#pragma once
// A category tree: the classes of 图书类型 (books) or 音像制品类型 (audio-visual items) as a
// tree of nodes whose text is 分类号 + "*" + 分类名称, and its cache file (excel/tree.txt,
// excel/treeyx.txt), which the list windows load instead of reading the table node by node.
//
// The file: text in GBK, one line per node in tree order (a node, its descendants, then its
// next sibling), each line as many tabs as the node's depth, the node text and CR LF.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <optional>

#include "catalogue/storage/BookTypeStore.h"

class Connection;

namespace categorytree {

struct Node {
    int id = 0;  // the class's row; 0 for a node read from the file
    QString text;
    QVector<Node> children;
};
using Forest = QVector<Node>;

// code + "*" + name
QString nodeText(const QString& code, const QString& name);
struct CodeName {
    QString code, name;
};
// A node text split at its first "*": the class number before, the name after (a text
// without "*" is all class number).
CodeName split(const QString& text);

// The tree of the rows: the top-level classes (父号 0) and below each its children, siblings
// in 分类号 order. Rows whose parent is missing belong to no tree.
Forest fromRows(const QVector<booktypestore::ClassRow>& rows);
// The tree of 图书类型 (or of another class table). Throws DbError.
Forest fromTable(const Connection& c, booktypestore::ClassTable t = booktypestore::ClassTable::Books);

// The file's bytes for a tree.
QByteArray toFile(const Forest& forest);
// The tree of a file's bytes; nothing when they are not such a file (bytes that are no GBK
// text, a first line that is indented, a line more than one level below the one before).
// Empty lines are skipped.
std::optional<Forest> fromFile(const QByteArray& bytes);

// excel/tree.txt (excel/treeyx.txt for audio-visual types) in the program folder.
QString cachePath(booktypestore::ClassTable t = booktypestore::ClassTable::Books);
// Writes the file whole or not at all (an old file stays until the new one is complete);
// false when it could not be written.
bool writeCache(const Forest& forest, const QString& path = cachePath());
// The largest file taken as a cache: a real library's class tree (tens of thousands of
// classes) stays far below it; a larger file is not read at all.
inline constexpr qint64 kMaxCacheBytes = 8 * 1024 * 1024;
// The tree of the file; nothing when it is missing, unreadable, malformed, holds no class
// or is larger than kMaxCacheBytes.
std::optional<Forest> readCache(const QString& path = cachePath());
// What the book windows show: the file's tree, or else the table's, which is then written
// to the file for the next window. Throws DbError when the table cannot be read.
Forest loadCached(const Connection& c, const QString& path = cachePath());
// The same for another class table and its file.
Forest loadCached(const Connection& c, booktypestore::ClassTable t);
Forest loadCached(const Connection& c, booktypestore::ClassTable t, const QString& path);

}  // namespace categorytree
