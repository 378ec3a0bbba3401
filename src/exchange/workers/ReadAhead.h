#pragma once
// Items made ahead on a worker thread while the caller works on the ones before: the worker
// calls `produce` until it returns false and keeps at most a few thousand items waiting. The
// caller takes them in order with next(), which hands the item it was given back to the worker
// to be freed there (memory goes back where it came from, without the two threads contending
// for the allocator). Whatever `produce` uses belongs to the worker until next() has returned
// false (or the queue is destroyed, which stops the worker).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include "exchange/rules/ItemFeed.h"

namespace workbook {

template <class Item>
class ReadAhead {
public:
    explicit ReadAhead(std::function<bool(Item&)> produce) : produce_(std::move(produce)) {
        worker_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "workbook-read");
            run();
        });
    }
    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next item; false when the worker has produced the last one.
    bool next(Item& item) {
        while (at_ >= current_.size()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !queue_.empty() || finished_; });
            if (queue_.empty()) return false;
            // The items taken are freed by the worker that made them, not here.
            spent_.push_back(std::move(current_));
            current_ = std::move(queue_.front());
            queue_.pop_front();
            at_ = 0;
            lock.unlock();
            changed_.notify_all();
        }
        std::swap(item, current_[at_++]);
        return true;
    }

private:
    static constexpr size_t kBatch = 256;
    static constexpr size_t kBatches = 16;

    void run() {
        bool more = true;
        while (more) {
            std::vector<Item> batch;
            batch.reserve(kBatch);
            Item item;
            while (batch.size() < kBatch && (more = produce_(item))) batch.push_back(std::move(item));
            std::deque<std::vector<Item>> spent;
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return queue_.size() < kBatches || stop_; });
            if (stop_) return;
            if (!batch.empty()) queue_.push_back(std::move(batch));
            finished_ = !more;
            spent.swap(spent_);
            lock.unlock();
            changed_.notify_all();
        }
    }

    std::function<bool(Item&)> produce_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<Item>> queue_;
    std::deque<std::vector<Item>> spent_;
    bool finished_ = false;
    bool stop_ = false;
    std::thread worker_;
    // The caller's side.
    std::vector<Item> current_;
    size_t at_ = 0;
};

// The feed of a rule (exchange/rules/ItemFeed.h) that makes its items ahead on a worker.
template <class Item>
itemfeed::Feed<Item> aheadOnWorker() {
    return [](itemfeed::Make<Item> make) -> itemfeed::Take<Item> {
        auto ahead = std::make_shared<ReadAhead<Item>>(std::move(make));
        return [ahead](Item& item) { return ahead->next(item); };
    };
}

}  // namespace workbook
