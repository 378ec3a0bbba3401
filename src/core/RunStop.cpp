/*
 * Four states change under one mutex. asking() turns Running into Asking, and answer() turns
 * Asking into Stopped or back into Running. lastLook() waits out Asking and then turns any state
 * except Stopped into Kept. requested() takes the lock only while Asking.
 */
#include "core/RunStop.h"

bool RunStop::requested() const {
    const int state = state_.load();
    if (state != kAsking) return state == kStopped;
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return state_.load() != kAsking; });
    return state_.load() == kStopped;
}

bool RunStop::lastLook() {
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [this] { return state_.load() != kAsking; });
    if (state_.load() == kStopped) return true;
    state_ = kKept;
    return false;
}

bool RunStop::asking() {
    std::lock_guard lock(mutex_);
    if (state_.load() != kRunning) return false;
    state_ = kAsking;
    return true;
}

void RunStop::answer(bool stop) {
    {
        std::lock_guard lock(mutex_);
        if (state_.load() != kAsking) return;
        state_ = stop ? kStopped : kRunning;
    }
    answered_.notify_all();
}
