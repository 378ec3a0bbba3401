// The follower every list uses: the kind it follows, a visible list read at once or once per
// event, a hidden one read when it is shown again, and a list's own command not heard.

#include <QTest>
#include <QWidget>

#include "core/Changes.h"
#include "core/Db.h"
#include "shell/ChangeFollower.h"

using changes::Action;
using changes::Change;
using changes::Kind;

class TestChangeFollower : public QObject {
    Q_OBJECT

    // One connection of its own: announcements outside a transaction are delivered at once.
    Connection c_{QStringLiteral("follower-test")};
    void announce(Kind k, qint64 id) { changes::announce(c_, k, Action::Changed, {id}); }

private slots:
    void followsItsKindWhileShown() {
        QWidget list;
        list.show();
        QList<Change> reads;
        ChangeFollower f(&list, Kind::Book, [&](const Change& c) { reads << c; });
        f.follow(c_);
        f.follow(c_);  // once per connection
        announce(Kind::Book, 7);
        announce(Kind::Reader, 8);
        QCOMPARE(reads.size(), 1);
        QCOMPARE(reads[0].ids, QVector<qint64>{7});

        {
            const ChangeFollower::Quiet quiet(f);
            announce(Kind::Book, 9);
        }
        QCOMPARE(reads.size(), 1);

        // Hidden: noted, read once when shown, without the rows one by one.
        list.hide();
        announce(Kind::Book, 10);
        announce(Kind::Book, 11);
        QCOMPARE(reads.size(), 1);
        list.show();
        f.shown();
        f.shown();
        QCOMPARE(reads.size(), 2);
        QCOMPARE(reads[1].kind, Kind::Book);
        QVERIFY(reads[1].ids.isEmpty());

        // Listed anew while hidden: nothing left to read.
        list.hide();
        announce(Kind::Book, 12);
        f.listed();
        list.show();
        f.shown();
        QCOMPARE(reads.size(), 2);
    }

    // Once per event: the changes one action announces are one read, after it.
    void oncePerEvent() {
        QWidget list;
        list.show();
        int reads = 0;
        ChangeFollower f(
            &list, [](const Change& c) { return c.kind == Kind::Loan && c.action == Action::Changed; },
            [&](const Change&) { ++reads; }, ChangeFollower::Pace::OncePerEvent);
        f.follow(c_);
        for (qint64 id : {1, 2, 3}) announce(Kind::Loan, id);
        changes::announce(c_, Kind::Loan, Action::Added, {4});
        QCOMPARE(reads, 0);
        QCoreApplication::processEvents();
        QCOMPARE(reads, 1);
        QCoreApplication::processEvents();
        QCOMPARE(reads, 1);

        // A list read anew before the event loop came round reads nothing more.
        announce(Kind::Loan, 5);
        f.listed();
        QCoreApplication::processEvents();
        QCOMPARE(reads, 1);
    }
};

QTEST_MAIN(TestChangeFollower)
#include "test_changefollower.moc"
