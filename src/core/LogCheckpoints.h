#pragma once
// The write-ahead log of an embedded database copied back into its file (a checkpoint) away
// from the threads that commit: one thread for each file the program writes, with a connection
// of its own opened for each round and closed after it. No commit waits for the copy, and the
// log stays bounded at any rate of commits:
//
// - Each commit notes the log's length (committed(), from the connection's log hook; SQLite's
//   own checkpoint at a commit is off on every connection of the program). Once the log holds
//   Connection::kIdleCheckpointPages, the thread copies it (a passive checkpoint, which waits
//   for no reader and no writer) when no commit came for Connection::kIdleCheckpointMs, or at
//   once when the log reaches half of Connection::kWalLimitPages (commits that never pause).
//   The first transaction that begins after a whole copy writes the log from its start again.
// - Commits that never let a whole copy come before the next transaction begins (a save every
//   few milliseconds) would keep the log growing: a log past Connection::kWalLimitPages, once
//   copied, is started anew by the thread itself. Copies follow each other until one leaves
//   little behind; then the program's transactions that begin wait (beforeWrite(), kLimitWaitMs
//   at most) while that little is copied, and the log is started anew only when nothing is left
//   to copy, so that the write lock is never held for a copy or a flush (kRestartWaitMs at
//   most, for readers).
// - The log's file is never cut while the program runs (its truncation takes long on a busy
//   disk, and the freed space is flushed by the commits after it): it keeps the length of the
//   largest transaction, and goes with the program's last connection to the file.
// A round that finds another checkpoint under way (another program on the file, a second desk,
// checkpoints as it likes) or readers in the way tries again kIdleCheckpointMs later, 50 times
// at most before the next commit. Nothing runs while nothing is committed.

#include <QByteArray>

namespace logcheckpoints {

// How long the thread waits for the write lock and for readers when it starts the log anew.
constexpr int kRestartWaitMs = 20;
// How long a transaction waits at most for the thread's start of the log anew.
constexpr int kLimitWaitMs = 50;

// A commit of a connection of this program brought the log of `file` (SQLite's full name of the
// database file) to `frames` pages. Called by the connection's log hook on the committing thread;
// returns at once.
void committed(const QByteArray& file, int frames);

// A write transaction of the program is about to begin on `file` (Transaction, on its thread):
// returns at once, unless the log is being started anew (above).
void beforeWrite(const QByteArray& file);

// True while the log of `file` waits for its copy or is being copied (for tests and
// benchmarks that wait for the thread).
bool waiting(const QByteArray& file);

}  // namespace logcheckpoints
