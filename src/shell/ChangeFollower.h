#pragma once
// A list window following the announcements of its connection (core/Changes.h): when records
// the list shows are announced added, changed or removed, the list reads them again. Every list
// follows changes through it, so an entry window edits its own record and never reaches into a
// list.
//
//   follower_ = new ChangeFollower(this, changes::Kind::Book, [this](const changes::Change& c) { booksChanged(c); });
//   follower_->follow(app::session().connection());  // when the list takes its connection
//   follower_->listed();                             // the list was read anew (optional)
//   follower_->shown();                              // at the end of the window's showing (optional)
//   { ChangeFollower::Quiet quiet(*follower_); ...a command that writes and lists again itself... }
//
// A visible list reads at once, or with Pace::OncePerEvent once after the event that announced
// the changes (a return of three books is one read). A hidden list reads nothing: it notes the
// change and reads at shown(); a window that lists anew at each showing does not call it.

#include <QObject>
#include <functional>

#include "core/Changes.h"

class Connection;
class DataSet;
class QWidget;

class ChangeFollower : public QObject {
    Q_OBJECT
public:
    using Concerns = std::function<bool(const changes::Change&)>;
    using Refresh = std::function<void(const changes::Change&)>;
    enum class Pace { AtOnce, OncePerEvent };

    // Follows the changes of one kind of record.
    ChangeFollower(QWidget* list, changes::Kind kind, Refresh refresh, Pace pace = Pace::AtOnce);
    // Follows the changes `concerns` picks.
    ChangeFollower(QWidget* list, Concerns concerns, Refresh refresh, Pace pace = Pace::AtOnce);

    // A refresh that reads the rows of `rows` again when they are open and not being edited; a
    // failure is shown over `window`.
    static Refresh rereading(DataSet* rows, QWidget* window);

    // Follows the announcements of `c` (a second call for the same connection changes nothing).
    void follow(const Connection& c);
    // The list was read anew: changes noted before are in it.
    void listed();
    // The window was shown: the list reads again when its records changed while it was hidden.
    void shown();

    // While one lives the list hears no announcement (its own command lists again anyway).
    class Quiet {
    public:
        explicit Quiet(ChangeFollower& f) : f_(f) { ++f_.quiet_; }
        ~Quiet() { --f_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ChangeFollower& f_;
    };

private:
    void changed(const changes::Change& change);

    QWidget* list_;
    Concerns concerns_;
    Refresh refresh_;
    Pace pace_;
    const ChangeNotifier* followed_ = nullptr;
    QMetaObject::Connection subscription_;
    int quiet_ = 0;
    bool pending_ = false;     // a read waits for the event loop
    bool stale_ = false;       // changed while the list was hidden
    changes::Change noted_;    // what a read that waits, or a read at shown(), is told
};
