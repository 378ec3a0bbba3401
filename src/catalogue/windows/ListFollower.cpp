#include "catalogue/windows/ListFollower.h"

#include <QWidget>

#include "core/Db.h"

ListFollower::ListFollower(QWidget* list, changes::Kind kind, Refresh refresh)
    : QObject(list), list_(list), kind_(kind), refresh_(std::move(refresh)) {}

void ListFollower::follow(const Connection& c) {
    // A connection that ended took the subscription with it, even when a new one took its place.
    if (followed_ == &c && subscription_) return;
    disconnect(subscription_);
    subscription_ = connect(&c.changes(), &ChangeNotifier::changed, this, &ListFollower::changed);
    followed_ = &c;
}

void ListFollower::changed(const changes::Change& change) {
    if (change.kind != kind_ || quiet_ > 0 || !list_->isVisible()) return;
    refresh_(change);
}
