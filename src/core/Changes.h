#pragma once
// What changed in the database, as the storage layer announces it: a kind of record (a book,
// a reader, a loan, ...), what happened to it (added, changed, removed) and the keys of the
// rows. Each connection has one notifier; a list window subscribes to it and refreshes itself
// when records of its kind change, so an entry window edits its own record and never reaches
// into a list.
//
//   // storage, after its statement:
//   changes::announce(c, changes::Kind::Reader, changes::Action::Removed, {id});
//   // a list window:
//   connect(&c.changes(), &ChangeNotifier::changed, this, [this](const changes::Change& ch) {
//       if (ch.kind == changes::Kind::ReaderType) refresh(ch);
//   });
//
// An announcement made inside a transaction waits for the outermost commit; when its
// transaction (or the savepoint it was made in) is undone, it is dropped. A dataset opened on
// a table (DataSet::openTable) announces its own posts and deletions.

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <optional>

class Connection;

namespace changes {

enum class Kind {
    Book,         // 书籍资料
    Periodical,   // 期刊资料
    AudioVisual,  // 音像制品
    Reader,       // 读者资料
    ReaderType,   // 读者类型
    Loan,         // the open loans: 书籍借阅清单, 期刊借阅清单, 音像借阅清单
    Publisher,    // 出版社
    BookClass,    // 图书类型
    Operator,     // 管理员
};
enum class Action { Added, Changed, Removed };

struct Change {
    Kind kind = Kind::Book;
    Action action = Action::Changed;
    QVector<qint64> ids;  // the rows' keys ([ID]); empty: rows of the kind, not known one by one
};

// The kind of record a table holds, or nothing for a table nobody listens to.
std::optional<Kind> kindOfTable(const QString& table);

// Announces a change made on `c` (see above).
void announce(const Connection& c, Kind kind, Action action, QVector<qint64> ids = {});
// The same for the rows of `table` (its name bare or in brackets): nothing for a table of no kind.
void announceTable(const Connection& c, const QString& table, Action action, QVector<qint64> ids = {});

// The change a writing statement makes to the rows of its table as its text tells it (insert
// into: added; update, alter table, create table: changed; delete from, drop table: removed),
// or nothing for a statement that writes no table of a kind. The rows are not known one by one.
// Only SQL Server's connections go by the text (see write).
std::optional<Change> ofStatement(const QString& sql);

// Runs a writing statement and announces what it changed: the storage layer writes through
// it, so no write goes unannounced. On the embedded database the engine says which tables the
// statement wrote, its triggers' writes included, however its text is written (an insert or
// replace, a statement led by a comment or a WITH, a name quoted or with its schema); each kind
// of record written is announced once per action, its rows not known one by one. On SQL
// Server the statement's text says it (ofStatement), when rows were changed.
// Returns the number of rows it changed. Throws DbError.
int write(const Connection& c, const QString& sql, const QVariantList& params = {});

}  // namespace changes

Q_DECLARE_METATYPE(changes::Change)

// The announcements of one connection. Only Connection and Transaction hold announcements
// back; everyone else connects to the signals.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ChangeNotifier(QObject* parent = nullptr) : QObject(parent) {}

    // Delivers `change` now, or holds it while a transaction is open on the connection.
    void announce(const changes::Change& change, bool inTransaction);

signals:
    // Every change, then the one signal of its action.
    void changed(const changes::Change& change);
    void objectAdded(changes::Kind kind, const QVector<qint64>& ids);
    void objectModified(changes::Kind kind, const QVector<qint64>& ids);
    void objectRemoved(changes::Kind kind, const QVector<qint64>& ids);

private:
    friend class Transaction;
    // The number of announcements held back: a transaction notes it when it begins.
    int held() const { return static_cast<int>(held_.size()); }
    // Drops the announcements made since `mark` (their transaction was undone).
    void dropSince(int mark);
    // Delivers the held announcements (the outermost transaction committed).
    void deliverHeld();
    void deliver(const changes::Change& change);

    QVector<changes::Change> held_;
};
