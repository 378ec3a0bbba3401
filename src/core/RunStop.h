#pragma once
// The librarian's stop of a long run (an import, a typed statement, a print), shared by the
// thread that asks the question and the work, which may run on another thread.
//
// The asking thread opens the question with asking() and closes it with answer(); the work
// looks with requested() as it goes, which waits while the question is open, so that the work
// neither ends nor keeps what it did behind a question not yet answered. Before it keeps what it
// did (a commit), the work takes its last look with lastLook(): from then on no question is
// asked, so a 是 can never come after the work was kept.
//
//     RunStop stop;                          // the window's thread
//     ... if (stop.asking()) stop.answer(msg::ask(question, over));
//
//     if (stop.requested()) return stopped;  // the work, as it goes
//     if (stop.lastLook()) return stopped;   // the work, just before its commit
//     tx.commit();

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

class RunStop {
public:
    // The work: true once the stop was confirmed. Cheap while no question is open; waits for the
    // answer while one is.
    bool requested() const;
    // requested() as a function to hand to the work.
    std::function<bool()> asker() const {
        return [this] { return requested(); };
    }
    // The work, before it keeps what it did: true when the stop was confirmed (after waiting for
    // an open question's answer); otherwise the run can no longer be stopped.
    bool lastLook();

    // The asking thread: the question opens; false when one is open already, the run was
    // stopped or took its last look (nothing is to be asked then).
    bool asking();
    // The question's answer: true stops the run, false lets it go on.
    void answer(bool stop);
    // True once 是 was answered.
    bool confirmed() const { return state_.load() == kStopped; }

private:
    static constexpr int kRunning = 0;
    static constexpr int kAsking = 1;
    static constexpr int kStopped = 2;
    static constexpr int kKept = 3;  // past the last look
    mutable std::mutex mutex_;
    mutable std::condition_variable answered_;
    std::atomic<int> state_{kRunning};
};
