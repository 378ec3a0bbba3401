#pragma once
// The figures of a list's statistics bar, read away from the interface thread: on the embedded
// database a worker thread reads them on a connection of its own (its reads see what is
// committed), so the list's page shows at once and the window stays usable while a million
// books are summed. A newer request supersedes the one running, which is stopped; cancel()
// (the window closed) stops it too. The figures come back on the requester's thread through
// its event loop. Elsewhere (SQL Server, a database in memory) the figures are read on the
// list's own connection at the next turn of the event loop, after the page is painted. The
// worker and its connection end after ten idle seconds. The whole collection's figures, where
// the database keeps them (itemliststore::keptStats), are one small row read at the request.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "catalogue/storage/ItemListStore.h"

class Connection;

class StatsFetcher : public QObject {
public:
    using Done = std::function<void(const itemliststore::Stats&)>;
    using Failed = std::function<void(const QString& message)>;

    // `done` and `failed` run on this object's thread, for the newest request only.
    StatsFetcher(Done done, Failed failed, QObject* parent = nullptr);
    ~StatsFetcher() override;

    // Reads the figures of `items` of `t` as itemliststore::readStats does. `items` must not
    // name the connection's own tables (keepKeys): the worker reads on another connection.
    void request(const Connection& c, const itemliststore::ListTable& t, const itemliststore::Filter& items,
                 bool oneToOne, const QString& kindColumns = {});
    // Drops the request waiting or running; no figures come for it.
    void cancel();
    // True from a request until its figures (or its failure) are delivered or it is cancelled.
    bool pending() const { return pending_; }

private:
    struct Job {
        quint64 serial = 0;
        QString path;
        const itemliststore::ListTable* table = nullptr;
        itemliststore::Filter items;
        bool oneToOne = false;
        QString kindColumns;
    };
    void work();
    void deliver(quint64 serial, const itemliststore::Stats& s, const QString& error, bool ok);

    Done done_;
    Failed failed_;
    bool pending_ = false;
    quint64 latest_ = 0;  // the serial of the newest request (interface thread)

    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> next_;         // waiting for the worker
    quint64 wanted_ = 0;              // the serial whose figures are still wanted (0: none)
    const Connection* running_ = nullptr;  // the worker's connection while it reads
    bool stop_ = false;
    bool leaving_ = false;  // the worker is ending after an idle while
    std::thread worker_;
};
