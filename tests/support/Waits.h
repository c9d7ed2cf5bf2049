#pragma once
// Waiting for what another thread does (a worker, the simulated unit, the kernel). A test waits for
// the event itself; the bound only stops a hang and never decides a result, since on a loaded machine
// a thread can wait seconds for a core, and longer under the sanitizers.

#include <chrono>
#include <functional>
#include <thread>

namespace kvtest {

// Longer than any wait of a working program on a loaded machine, and well within the test main's
// watchdog, so that a hang fails its own test with its own message.
inline constexpr std::chrono::milliseconds kHangLimit{std::chrono::seconds(60)};
// The same in the milliseconds of the waits that Qt offers.
inline constexpr int kHangMs = static_cast<int>(kHangLimit.count());

// Looks at `done` until it holds, pausing between looks; false once `limit` has passed.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kHangLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // A short sleep, not a yield: on a loaded core a yield waits behind every busy thread.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

} // namespace kvtest
