#pragma once
// The figures of a list's statistics bar, read away from the interface thread: on the embedded
// database two worker threads read them, each on a connection of its own (its reads see what is
// committed), side by side: one the counts and sums, the other the number of titles. So the
// list's page shows at once and the window stays usable while a million books are summed, and
// the figures come in the time of the longer part. A newer request supersedes the one running,
// which is stopped; cancel() (the window closed) stops it too. The figures come back on the
// requester's thread through its event loop, all at once. Elsewhere (SQL Server, a database in
// memory) the figures are read on the list's own connection at the next turn of the event
// loop, after the page is painted. Each worker and its connection end after ten idle seconds.
// The whole collection's figures, where the database keeps them (itemliststore::keptStats),
// are one small row read at the request.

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
    // What a worker reads of a request.
    enum class Part { Figures, Titles };
    struct Job {
        quint64 serial = 0;
        QString path;
        const itemliststore::ListTable* table = nullptr;
        itemliststore::Filter items;
        bool oneToOne = false;
        QString kindColumns;
    };
    // A worker thread reading one part of the requests on its connection.
    struct Worker {
        explicit Worker(Part p) : part(p) {}
        const Part part;
        std::optional<Job> next;               // waiting for the worker
        const Connection* running = nullptr;  // the worker's connection while it reads
        bool leaving = false;                  // the worker is ending after an idle while
        std::thread thread;
    };
    void post(Worker& w, const Job& job);
    void work(Worker& w);
    void deliver(quint64 serial, const itemliststore::Stats& s, const QString& error, bool ok);
    void deliverPart(quint64 serial, Part part, const itemliststore::Stats& s, const QString& error, bool ok);

    Done done_;
    Failed failed_;
    bool pending_ = false;
    quint64 latest_ = 0;  // the serial of the newest request (interface thread)
    // The parts of the newest request come in (interface thread).
    int partsMissing_ = 0;
    itemliststore::Stats gathered_;

    std::mutex mutex_;
    std::condition_variable wake_;
    quint64 wanted_ = 0;  // the serial whose figures are still wanted (0: none)
    bool stop_ = false;
    Worker workers_[2] = {Worker(Part::Figures), Worker(Part::Titles)};
};
