#pragma once
// A clock for tests: time moves only when the test advances it. Timers fire and reply timeouts expire
// in time order, and after every step the clock lets the workers settle (serving their window-message
// hand-overs) before it goes on, so a test sees every effect of a moment before it looks.

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sys/Scheduler.h"

class TVirtualClock : public TScheduler {
public:
    TVirtualClock();
    ~TVirtualClock() override;

    int64_t Counter() override;
    int64_t CounterFrequency() override { return 1000000; } // microseconds
    TWaitResult Wait(const TWaitItem* items, size_t count, uint32_t timeoutMs) override;
    std::unique_ptr<TTimerBackend> NewTimer(std::function<void()> onFire) override;
    void ThreadStarting() override;
    void ThreadEntered() override;
    void ThreadEnded() override;

    // GUI thread: moves time forward by ms, firing timers and expiring waits in order.
    void Advance(uint64_t ms);
    // Moves time without firing anything or settling (a slow handler, seen from the clock).
    void Skip(uint64_t ms);
    // GUI thread, busy elsewhere for ms: moves time forward and lets the workers' waits run out in
    // order, while it serves nothing (no hand-over, no posted message, no timer, no toolkit event). It
    // first lets every worker reach its wait (or a hand-over that this thread has not served: one is
    // pending). After each run-out it waits until every worker woken has decided: it waits again, or
    // waits on a hand-over that this thread has not served. Fails the process after kvtest::kHangLimit of
    // looking (kvtest::HangClock), which only a hang would take.
    void PassBusy(uint64_t ms);
    // GUI thread: serves hand-overs and posted messages until every worker waits with nothing ready.
    // Fails the process after kvtest::kHangLimit of looking (kvtest::HangClock), which only a hang would
    // take.
    void Settle();
    // Whether settling also handles the toolkit's pending events (on by default). Off, a step of the
    // clock is one message of its own: a timer fires, the workers' hand-overs are served, and nothing
    // queued behind it runs inside it.
    void SetServesToolkitEvents(bool on) { toolkitEvents_ = on; }

    uint64_t Ms() const;

private:
    struct Waiter;
    struct Timer;
    class Backend;

    // Whether every worker waits with nothing ready and nothing is pending; if not, and `why` is given,
    // what is not quiet.
    bool Quiet(std::string* why = nullptr);
    bool NextDue(uint64_t limit, uint64_t& due);

    mutable std::mutex m_;
    int64_t nowUs_ = 0;
    int starting_ = 0;
    std::vector<Waiter*> waiters_;
    std::map<int, Timer*> timers_;
    int nextTimer_ = 1;
    bool toolkitEvents_ = true;
};
