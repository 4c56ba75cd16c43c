// Threads that solve one wedge together.
//
// A relaxation sweep reads the new values of the row before and the old
// values of the row after each row, so a band of rows can be swept as soon as
// the band above it has been swept and the band below it has had the sweep
// before. A crew uses that: the thread that solves the wedge (the leader)
// sweeps alone until a helper has come, then opens the solve to the crew:
// the leader and the helpers there take a band of rows each, and every band is swept sweep after sweep, each sweep
// writing a field of its own (fields in a ring), a band one sweep behind the
// band above it at most. The bottom band tests each sweep in turn; the first
// that passes the test (or the sweep limit, or a stop) ends the solve and its
// field is the result. Every node is computed by the same operations on the
// same operands as in the solve of one thread, so the result has the same
// bits; sweeps started after the last one are dropped.
//
// A band waits only on bands and sweeps that members already hold, so the
// solve completes with the helpers that came, none included.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace talwen::pressure {

class Crew {
public:
    // `size`: the threads expected, the leader included (sets the ring).
    explicit Crew(unsigned size) : size_(size < 1 ? 1 : size) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;

    unsigned size() const { return size_; }

    // A helper: takes part in the leader's solves until finish().
    void help();
    // The leader: no more solves; helpers return.
    void finish();

    // For the solver: a solve open to the crew.
    class Solve {
    public:
        virtual void work() = 0;

    protected:
        ~Solve() = default;
    };
    // The helpers that have come; they stay until finish().
    unsigned helpers() const { return present_.load(); }
    // Opens `solve` to the helpers; each calls its work() once.
    void open(Solve& solve);
    // Waits until no helper is working on the open solve any more.
    void close();

private:
    const unsigned size_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Solve* open_ = nullptr;
    unsigned long long opened_ = 0;  // solves opened so far
    std::atomic<unsigned> present_{0};  // helpers in help()
    unsigned working_ = 0;           // helpers inside the open solve
    bool finished_ = false;
};

// Finishes the crew (if any) when the leader's work ends, however it ends.
class CrewLeader {
public:
    explicit CrewLeader(Crew* crew) : crew_(crew) {}
    ~CrewLeader() {
        if (crew_) crew_->finish();
    }
    CrewLeader(const CrewLeader&) = delete;
    CrewLeader& operator=(const CrewLeader&) = delete;

private:
    Crew* crew_;
};

}  // namespace talwen::pressure
