#pragma once
// Waiting for what another thread does (a worker, the simulated unit, the kernel). A test waits for
// the event itself; the bound only stops a hang and never decides a result, since on a loaded machine
// a thread can wait seconds for a core, and longer under the sanitizers.

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace kvtest {

// Longer than any wait of a working program on a loaded machine, and well within the test main's
// watchdog, so that a hang fails its own test with its own message.
inline constexpr std::chrono::milliseconds kHangLimit{std::chrono::seconds(60)};
// The same in the milliseconds of the waits that Qt offers.
inline constexpr int kHangMs = static_cast<int>(kHangLimit.count());

// The time a thread has been looking for an event, up to a limit. A stretch between two looks far longer
// than a look and its pause is time the looking thread was given no core (a loaded machine leaves a
// thread without one for a minute at times): it counts as one such look, so that only time in which
// the thread looked, and what it waits for could have run as well, makes a hang.
class HangClock {
public:
    explicit HangClock(std::chrono::milliseconds limit = kHangLimit) : left_(limit) {}
    // One look; true once the limit has passed.
    bool Expired() {
        constexpr std::chrono::steady_clock::duration kLongestLook = std::chrono::seconds(1);
        const auto now = std::chrono::steady_clock::now();
        left_ -= std::min(now - last_, kLongestLook);
        last_ = now;
        return left_ < std::chrono::steady_clock::duration::zero();
    }

private:
    std::chrono::steady_clock::duration left_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Looks at `done` until it holds, pausing between looks; false once `limit` has passed (see HangClock).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit) {
    HangClock clock(limit);
    while (!done()) {
        if (clock.Expired())
            return false;
        // A short sleep, not a yield: on a loaded core a yield waits behind every busy thread.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace kvtest
