/*
 * Keeps one subscription to the notifier of the rows' connection. Announcements that concern the
 * rows become a single queued refresh while the window is visible, or a stale mark while it is
 * hidden, which shown() acts on.
 */
#include "circulation/windows/ChangeFollower.h"

#include <QWidget>

#include "core/DataSet.h"
#include "shell/Messages.h"

ChangeFollower::ChangeFollower(QWidget* window, DataSet* rows, Concerns concerns)
    : QObject(window), window_(window), rows_(rows), concerns_(std::move(concerns)) {}

void ChangeFollower::opened() {
    pending_ = false;
    stale_ = false;
    const Connection* c = rows_->connection();
    // On the same connection the subscription is kept; on another, the old one is dropped first so
    // announcements are not heard twice.
    if (!c || followed_ == &c->changes()) return;
    disconnect(subscription_);
    followed_ = &c->changes();
    subscription_ = connect(followed_, &ChangeNotifier::changed, this, &ChangeFollower::changed);
}

void ChangeFollower::shown() {
    if (!stale_) return;
    stale_ = false;
    reread();
}

void ChangeFollower::changed(const changes::Change& change) {
    if (!rows_->isActive() || !concerns_(change)) return;
    if (!window_->isVisible()) {
        stale_ = true;
        return;
    }
    // Further announcements before the queued call runs share its one read.
    if (pending_) return;
    pending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // When opened() cleared pending_ in the meantime, the queued read does nothing.
            if (!pending_) return;
            pending_ = false;
            reread();
        },
        Qt::QueuedConnection);
}

void ChangeFollower::reread() {
    // Rows being edited are not refreshed, so edits in progress are kept; the change is then not
    // read later, because no stale mark is set.
    if (!rows_->isActive() || rows_->isEditing()) return;
    try {
        rows_->refresh();
    } catch (const DbError& e) {
        msg::error(e.message(), window_);
    }
}
