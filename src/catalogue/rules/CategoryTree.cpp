/*
 * Turns the rows of a class table into a forest of code*name nodes, writes a forest as GBK lines
 * indented by tabs, and reads such lines back. loadCached is the entry point: it tries readCache
 * first, and only when that yields nothing does it build the tree from the table through fromRows
 * and write it back with writeCache. Nodes read from the file carry id 0; only trees built from
 * rows carry row ids.
 */
#include "catalogue/rules/CategoryTree.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <functional>

#include "core/AppPaths.h"
#include "core/rules/TextRoutines.h"

namespace categorytree {

namespace {

const QChar kStar = QLatin1Char('*');

// Tabs and line breaks inside a text would change the file's structure.
QString oneLine(QString text) {
    // Each tab, CR and LF becomes a space, so a node stays on one line and its leading tabs count
    // only its depth.
    for (QChar& ch : text)
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) ch = QLatin1Char(' ');
    return text;
}

// Each node is written before its children, and the children go one tab deeper, so the lines come
// in tree order.
void writeNodes(const Forest& nodes, int depth, QString& out) {
    for (const Node& n : nodes) {
        out += QString(depth, QLatin1Char('\t')) + oneLine(n.text) + QStringLiteral("\r\n");
        writeNodes(n.children, depth + 1, out);
    }
}

}  // namespace

QString nodeText(const QString& code, const QString& name) { return code + kStar + name; }

CodeName split(const QString& text) {
    const int star = text.indexOf(kStar);
    if (star < 0) return {text, QString()};
    return {text.left(star), text.mid(star + 1)};
}

Forest fromRows(const QVector<booktypestore::ClassRow>& rows) {
    QHash<int, QVector<const booktypestore::ClassRow*>> byParent;
    // Each row is filed under its parent in the order given, so every parent's list, and the
    // siblings built from it, keep that order.
    for (const auto& r : rows) byParent[r.parent].push_back(&r);  // rows come in 分类号 order
    QSet<int> placed;
    std::function<Forest(int)> build = [&](int parent) {
        Forest level;
        for (const booktypestore::ClassRow* r : byParent.value(parent)) {
            // placed also keeps a row out of a second branch. Rows reachable only through a loop,
            // or under a parent missing from rows, are never reached from 0.
            if (placed.contains(r->id)) continue;  // a parent link that loops
            placed.insert(r->id);
            level.push_back({r->id, nodeText(r->code, r->name), build(r->id)});
        }
        return level;
    };
    return build(0);
}

Forest fromTable(const Connection& c, booktypestore::ClassTable t) { return fromRows(booktypestore::allClasses(c, t)); }

QByteArray toFile(const Forest& forest) {
    QString text;
    writeNodes(forest, 0, text);
    return toGbk(text);
}

std::optional<Forest> fromFile(const QByteArray& bytes) {
    const QString text = fromGbk(bytes);
    if (text.contains(QChar(QChar::ReplacementCharacter))) return std::nullopt;
    Forest forest;
    QVector<Forest*> levels{&forest};  // levels[d]: where a node of depth d goes
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        int depth = 0;
        while (depth < line.size() && line[depth] == QLatin1Char('\t')) ++depth;
        const QString nodeText = line.mid(depth);
        // A line holding only tabs or spaces is skipped like an empty one; any other text keeps
        // its spaces.
        if (nodeText.trimmed().isEmpty()) continue;
        if (depth >= levels.size()) return std::nullopt;  // more than one level below the line before
        // The deeper entries are dropped before push_back because they point into the children of
        // this level's earlier nodes, which push_back may move. For lines A, \tB, \tC, D: B goes
        // under A, C replaces B as the depth-1 target, and D cuts levels back to the forest alone.
        levels.resize(depth + 1);
        Forest& level = *levels[depth];
        level.push_back({0, nodeText, {}});
        levels.push_back(&level.back().children);
    }
    return forest;
}

QString cachePath(booktypestore::ClassTable t) {
    return paths::file(t == booktypestore::ClassTable::AudioVisual ? QStringLiteral("excel/treeyx.txt")
                                                                   : QStringLiteral("excel/tree.txt"));
}

bool writeCache(const Forest& forest, const QString& path) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(toFile(forest));
    return f.commit();
}

std::optional<Forest> readCache(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxCacheBytes) return std::nullopt;
    // An empty file is a cache cut short (a full disk, a copy that stopped), not a library
    // without classes: the table decides.
    const QByteArray bytes = f.read(kMaxCacheBytes + 1);
    // Reading at most one byte over the limit also refuses a file that grew after the size check.
    if (bytes.size() > kMaxCacheBytes) return std::nullopt;
    std::optional<Forest> forest = fromFile(bytes);
    if (forest && forest->isEmpty()) return std::nullopt;
    return forest;
}

Forest loadCached(const Connection& c, const QString& path) {
    // When no table is given, the path belongs to the book classes.
    return loadCached(c, booktypestore::ClassTable::Books, path);
}

Forest loadCached(const Connection& c, booktypestore::ClassTable t) { return loadCached(c, t, cachePath(t)); }

Forest loadCached(const Connection& c, booktypestore::ClassTable t, const QString& path) {
    if (std::optional<Forest> cached = readCache(path)) return *cached;
    Forest built = fromTable(c, t);
    writeCache(built, path);  // a file that cannot be written is built again next time
    return built;
}

}  // namespace categorytree
