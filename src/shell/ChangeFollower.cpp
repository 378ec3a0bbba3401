/*
 * Links a list window to its connection's ChangeNotifier and decides when the refresh runs: at
 * once, once per event through a queued call, or at shown() when the list was hidden. changed(),
 * listed() and shown() share pending_, stale_ and noted_.
 */
#include "shell/ChangeFollower.h"

#include <QWidget>

#include "core/DataSet.h"
#include "core/Db.h"
#include "shell/Messages.h"

ChangeFollower::ChangeFollower(QWidget* list, changes::Kind kind, Refresh refresh, Pace pace)
    : ChangeFollower(list, [kind](const changes::Change& c) { return c.kind == kind; }, std::move(refresh), pace) {}

ChangeFollower::ChangeFollower(QWidget* list, Concerns concerns, Refresh refresh, Pace pace)
    : QObject(list), list_(list), concerns_(std::move(concerns)), refresh_(std::move(refresh)), pace_(pace) {}

ChangeFollower::Refresh ChangeFollower::rereading(DataSet* rows, QWidget* window) {
    return [rows, window](const changes::Change&) {
        // A closed data set has nothing to reread; one being edited is skipped so the edit is not
        // lost.
        if (!rows->isActive() || rows->isEditing()) return;
        try {
            rows->refresh();
        } catch (const DbError& e) {
            msg::error(e.message(), window);
        }
    };
}

void ChangeFollower::follow(const Connection& c) {
    // A connection that ended took the subscription with it, even when a new one took its place.
    if (followed_ == &c.changes() && subscription_) return;
    disconnect(subscription_);
    subscription_ = connect(&c.changes(), &ChangeNotifier::changed, this, &ChangeFollower::changed);
    followed_ = &c.changes();
}

void ChangeFollower::listed() {
    pending_ = false;
    stale_ = false;
}

void ChangeFollower::shown() {
    if (!stale_) return;
    stale_ = false;
    refresh_(noted_);
}

void ChangeFollower::changed(const changes::Change& change) {
    // Inside a Quiet scope quiet_ is above 0, so announcements are dropped, not deferred.
    if (quiet_ > 0 || !concerns_(change)) return;
    // A read that stands for several changes knows their rows no more one by one.
    noted_ = change;
    noted_.ids.clear();
    // A hidden list only notes the change; shown() reads once, however many changes came.
    if (!list_->isVisible()) {
        stale_ = true;
        return;
    }
    if (pace_ == Pace::AtOnce) {
        refresh_(change);
        return;
    }
    // While a queued read waits, further changes add nothing: three returns in one event give one
    // read.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // listed() in the meantime clears pending_, and the queued read is skipped as already
            // covered.
            if (!pending_) return;
            pending_ = false;
            refresh_(noted_);
        },
        Qt::QueuedConnection);
}
