#pragma once
// The service thread shared by the wire adapters: it waits on the adapter's descriptors, hands what
// they deliver to the adapter, and pumps the unit's due replies every few milliseconds, so that
// delayed and split replies leave on time whatever clock the unit runs on.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "tests/sim/SimUnit.h"

namespace kv::sim {

class SimLoop {
public:
    SimLoop(const SimLoop&) = delete;
    SimLoop& operator=(const SimLoop&) = delete;

    // Whether the service thread has taken in everything its descriptors hold and finished with it
    // (what the unit answered is on the wire), with no pass under way. `served` is set to the number
    // of passes that had input: two looks with the same number saw nothing come in between them.
    bool Drained(std::uint64_t& served);
    // Whether everything the unit wrote has reached the other end's descriptor, where the program's
    // own looks find it. Only a network connection carries bytes on after the write: a pseudo-terminal's
    // poll takes in what its buffer still holds, and a socket pair's write reaches the other end at once.
    virtual bool Delivered() const { return true; }

protected:
    explicit SimLoop(SimUnit& unit);
    virtual ~SimLoop();

    // Derived constructors call Start() once their descriptors exist; derived destructors call Stop()
    // before they close them.
    void Start();
    void Stop();

    virtual std::vector<int> WatchedFds() = 0; // read interest; asked afresh on every pass
    virtual void OnReadable(int fd) = 0;

    SimUnit& unit_;

private:
    void Run();

    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> inPass_{false};
    std::atomic<std::uint64_t> served_{0};
    int wakeFd_ = -1;
};

// Tells when the unit has nothing more to say: at one look its wires held nothing for it and it had no
// answer due, and at the next look nothing new had come in. A test that lets its side take what was on
// its way between two looks (its event loop, its workers) then knows that an answer still awaited will
// not come, however long the unit's thread waited for a core. What the unit wrote can still be on its
// way to the program (in the kernel, or a reader woken but not yet run), where the looks do not reach:
// so the unit also counts as done only once it has had kAnswerTime since the first look to answer.
class UnitAtRest {
public:
    static constexpr std::chrono::milliseconds kAnswerTime{100};

    UnitAtRest(SimUnit& unit, std::vector<SimLoop*> wires) : unit_(unit), wires_(std::move(wires)) {}
    bool Look();

private:
    SimUnit& unit_;
    std::vector<SimLoop*> wires_;
    const std::chrono::steady_clock::time_point since_ = std::chrono::steady_clock::now();
    bool restedBefore_ = false;
    std::uint64_t servedBefore_ = 0;
};

// Writes all of `data`, waiting up to `timeoutMs` in all for room; false on error or time-out.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t n, int timeoutMs = 2000);

} // namespace kv::sim
