// Change announcements: delivered at once outside a transaction, after the outermost commit
// inside one, dropped with an undone transaction or savepoint; a dataset on a table announces
// its posts and deletions.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/Changes.h"
#include "core/DataSet.h"
#include "core/Db.h"
#include "core/storage/SchemaStore.h"

using changes::Action;
using changes::Change;
using changes::Kind;

class TestChanges : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    std::unique_ptr<Connection> c_;
    QList<Change> seen_;

    void announce(Kind k, Action a, qint64 id) { changes::announce(*c_, k, a, {id}); }
    QList<qint64> seenIds() const {
        QList<qint64> ids;
        for (const Change& c : seen_) ids << c.ids.value(0);
        return ids;
    }

private slots:
    void init() {
        c_ = std::make_unique<Connection>(QStringLiteral("changes-test"));
        c_->openSqlite(dir_.filePath(QStringLiteral("t%1.db").arg(QDateTime::currentMSecsSinceEpoch())));
        schemastore::ensureSchema(*c_);
        seen_.clear();
        connect(&c_->changes(), &ChangeNotifier::changed, this, [this](const Change& ch) { seen_ << ch; });
    }
    void cleanup() { c_.reset(); }

    void transactions() {
        announce(Kind::Reader, Action::Removed, 1);
        QCOMPARE(seenIds(), QList<qint64>{1});  // no transaction: at once
        {
            Transaction outer(*c_);
            announce(Kind::Reader, Action::Added, 2);
            {
                Transaction kept(*c_);
                announce(Kind::Reader, Action::Added, 3);
                kept.commit();
            }
            {
                Transaction undone(*c_);
                announce(Kind::Reader, Action::Added, 4);
            }  // the savepoint is undone: 4 goes with it
            QCOMPARE(seenIds(), QList<qint64>{1});  // nothing before the outermost commit
            outer.commit();
        }
        QCOMPARE(seenIds(), (QList<qint64>{1, 2, 3}));
        {
            Transaction undone(*c_);
            announce(Kind::Loan, Action::Changed, 5);
        }
        QCOMPARE(seenIds(), (QList<qint64>{1, 2, 3}));
    }

    // A dataset on a table announces the key of the row it added, changed or removed; the
    // signal of each action carries the kind.
    void dataSet() {
        QSignalSpy added(&c_->changes(), &ChangeNotifier::objectAdded);
        QSignalSpy removed(&c_->changes(), &ChangeNotifier::objectRemoved);
        DataSet ds(c_.get());
        ds.openTable(QStringLiteral("读者类型"), QStringLiteral("1=0"));
        ds.append();
        ds.setValue(QStringLiteral("类型名称"), QStringLiteral("教师"));
        ds.post();
        const qint64 id = ds.value(QStringLiteral("ID")).toLongLong();
        QVERIFY(id > 0);
        ds.setValue(QStringLiteral("书籍借出册数"), 5);
        ds.post();
        ds.remove();
        QCOMPARE(seen_.size(), 3);
        for (const Change& ch : seen_) {
            QCOMPARE(ch.kind, Kind::ReaderType);
            QCOMPARE(ch.ids, QVector<qint64>{id});
        }
        QCOMPARE(seen_[0].action, Action::Added);
        QCOMPARE(seen_[1].action, Action::Changed);
        QCOMPARE(seen_[2].action, Action::Removed);
        QCOMPARE(added.size(), 1);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(added[0][0].value<Kind>(), Kind::ReaderType);

        // A table nobody listens to announces nothing.
        DataSet other(c_.get());
        other.openTable(QStringLiteral("单位部门"));
        other.append();
        other.setValue(QStringLiteral("单位部门"), QStringLiteral("一班"));
        other.post();
        QCOMPARE(seen_.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestChanges)
#include "test_changes.moc"
