#pragma once
// A list window's subscription to the changes of one kind of record (core/Changes.h): the list
// follows the connection it reads and, while it is shown, refreshes itself when records of its
// kind are announced added, changed or removed. A hidden list does nothing: it reads anew when
// it is shown. A command of the list that lists again anyway holds the announcements off while
// it runs:
//
//   follower_ = new ListFollower(this, changes::Kind::Book, [this](const changes::Change& c) { refresh(c); });
//   follower_->follow(app::session().connection());   // at each showing
//   { ListFollower::Quiet quiet(*follower_); ...write and list again... }

#include <QObject>
#include <functional>

#include "core/Changes.h"

class Connection;
class QWidget;

class ListFollower : public QObject {
    Q_OBJECT
public:
    using Refresh = std::function<void(const changes::Change&)>;
    ListFollower(QWidget* list, changes::Kind kind, Refresh refresh);

    // Follows the announcements of `c` (a second call for the same connection changes nothing).
    void follow(const Connection& c);

    // While one lives the list hears no announcement.
    class Quiet {
    public:
        explicit Quiet(ListFollower& f) : f_(f) { ++f_.quiet_; }
        ~Quiet() { --f_.quiet_; }
        Quiet(const Quiet&) = delete;
        Quiet& operator=(const Quiet&) = delete;

    private:
        ListFollower& f_;
    };

private:
    void changed(const changes::Change& change);

    QWidget* list_;
    changes::Kind kind_;
    Refresh refresh_;
    const Connection* followed_ = nullptr;
    QMetaObject::Connection subscription_;
    int quiet_ = 0;
};
