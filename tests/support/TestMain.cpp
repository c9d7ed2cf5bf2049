// The test programs' main: GoogleTest with a watchdog. A test case that hangs stops the program within
// a limit, with its name printed; CTest's own limit would kill the program without saying which case
// ran, and much later.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Seconds a test case may take: about four times the longest case under the sanitizers on a loaded
// two-core machine. KV_TEST_CASE_LIMIT overrides it (kv_test's CASE_LIMIT sets it for a program whose
// cases take longer).
constexpr int kDefaultCaseLimit = 180;

// What the watchdog's thread shares with the listener. Never freed in a forked child (a death test
// that ends with exit()): the child has no watchdog thread, so its condition variable and thread must
// not be touched there; the pointer below keeps it reachable for the leak checker.
struct WatchState {
    using Clock = std::chrono::steady_clock;

    explicit WatchState(std::chrono::seconds caseLimit) : limit(caseLimit) {}
    const std::chrono::seconds limit;
    const pid_t owner = ::getpid();
    std::mutex mutex;
    std::condition_variable wake;
    std::string running;
    Clock::time_point deadline;
    bool quit = false;
    std::thread thread;
};
WatchState* gWatchState = nullptr;

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds limit) : FState(new WatchState(limit)) {
        gWatchState = FState;
        FState->thread = std::thread([s = FState] { Watch(*s); });
    }
    ~Watchdog() override {
        if (::getpid() != FState->owner)
            return;
        {
            std::lock_guard lock(FState->mutex);
            FState->quit = true;
        }
        FState->wake.notify_all();
        FState->thread.join();
        gWatchState = nullptr;
        delete FState;
    }

    void OnEnvironmentsSetUpStart(const ::testing::UnitTest&) override { Arm("the global set-up"); }
    void OnEnvironmentsSetUpEnd(const ::testing::UnitTest&) override { Disarm(); }
    void OnTestStart(const ::testing::TestInfo& t) override {
        Arm(std::string(t.test_suite_name()) + "." + t.name());
    }
    void OnTestEnd(const ::testing::TestInfo&) override { Disarm(); }
    void OnEnvironmentsTearDownStart(const ::testing::UnitTest&) override { Arm("the global tear-down"); }
    void OnEnvironmentsTearDownEnd(const ::testing::UnitTest&) override { Disarm(); }

private:
    void Arm(std::string what) {
        if (::getpid() != FState->owner)
            return;
        {
            std::lock_guard lock(FState->mutex);
            FState->running = std::move(what);
            FState->deadline = WatchState::Clock::now() + FState->limit;
        }
        FState->wake.notify_all();
    }
    void Disarm() {
        if (::getpid() != FState->owner)
            return;
        std::lock_guard lock(FState->mutex);
        FState->running.clear();
    }
    static void Watch(WatchState& s) {
        std::unique_lock lock(s.mutex);
        while (!s.quit) {
            if (s.running.empty()) {
                s.wake.wait(lock);
                continue;
            }
            s.wake.wait_until(lock, s.deadline);
            if (!s.quit && !s.running.empty() && WatchState::Clock::now() >= s.deadline) {
                std::fprintf(stderr, "\n[ WATCHDOG ] %s still runs after %lld s: stopping the program\n",
                             s.running.c_str(), static_cast<long long>(s.limit.count()));
                std::fflush(stdout);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    WatchState* const FState;
};

int CaseLimit() {
    const char* v = std::getenv("KV_TEST_CASE_LIMIT");
    int seconds = v ? std::atoi(v) : 0;
    return seconds > 0 ? seconds : kDefaultCaseLimit;
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* watchdog = new Watchdog(std::chrono::seconds(CaseLimit()));
    listeners.Append(watchdog);
    int result = RUN_ALL_TESTS();
    delete listeners.Release(watchdog);
    return result;
}
