#pragma once
// The write-ahead log of an embedded database copied back into its file (a checkpoint) away
// from the threads that commit: one thread for each file the program writes, with a connection
// of its own opened for each round and closed after it. No commit of a window waits for the copy,
// and the log stays bounded at any rate of commits:
//
// - Each commit notes the log's length (committed(), from the connection's log hook; SQLite's
//   own checkpoint at a commit is off on every connection of the program). Once the log holds
//   Connection::kIdleCheckpointPages, the thread copies it (a passive checkpoint, which waits
//   for no reader and no writer) when no commit came for Connection::kIdleCheckpointMs, or at
//   once when the log reaches half of Connection::kWalLimitPages (commits that never pause).
//   The first transaction that begins after a whole copy writes the log from its start again.
// - Commits that never let a whole copy come before the next transaction begins (a save every
//   few milliseconds) would keep the log growing: a log past Connection::kWalLimitPages is
//   started anew by the thread itself after its copy, holding the write lock for the pages
//   committed meanwhile and for kRestartWaitMs at most while it waits for the lock and for
//   readers; commits of the program that end meanwhile wait for that, kLimitWaitMs at most
//   each. Commits that outpace a copy (the log a limit's length longer than when the copy
//   began) wait so for its end.
// - A log file left longer than Connection::kWalLimitPages (a large transaction) is cut to
//   nothing by the same round.
// A round that finds another checkpoint under way (another program on the file, a second desk,
// checkpoints as it likes) or readers in the way tries again kIdleCheckpointMs later, 50 times
// at most before the next commit. Nothing runs while nothing is committed.

#include <QByteArray>

namespace logcheckpoints {

// How long the thread waits for the write lock and for readers when it starts the log anew.
constexpr int kRestartWaitMs = 20;
// How long a commit waits at most for the thread's start of the log anew.
constexpr int kLimitWaitMs = 40;

// A commit of a connection of this program brought the log of `file` (SQLite's full name of the
// database file) to `frames` pages. Called by the connection's log hook on the committing thread,
// outside any transaction; returns at once, unless the log is being started anew (above).
void committed(const QByteArray& file, int frames);

// True while the log of `file` waits for its copy or is being copied (for tests and
// benchmarks that wait for the thread).
bool waiting(const QByteArray& file);

}  // namespace logcheckpoints
