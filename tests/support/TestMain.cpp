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

namespace {

// Seconds a test case may take: about four times the longest case under the sanitizers on a loaded
// two-core machine. KV_TEST_CASE_LIMIT overrides it (kv_test's CASE_LIMIT sets it for a program whose
// cases take longer).
constexpr int kDefaultCaseLimit = 180;

class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(std::chrono::seconds limit) : FLimit(limit), FThread([this] { Watch(); }) {}
    ~Watchdog() override {
        {
            std::lock_guard lock(FMutex);
            FQuit = true;
        }
        FWake.notify_all();
        FThread.join();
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
    using Clock = std::chrono::steady_clock;

    void Arm(std::string what) {
        {
            std::lock_guard lock(FMutex);
            FRunning = std::move(what);
            FDeadline = Clock::now() + FLimit;
        }
        FWake.notify_all();
    }
    void Disarm() {
        std::lock_guard lock(FMutex);
        FRunning.clear();
    }
    void Watch() {
        std::unique_lock lock(FMutex);
        while (!FQuit) {
            if (FRunning.empty()) {
                FWake.wait(lock);
                continue;
            }
            FWake.wait_until(lock, FDeadline);
            if (!FQuit && !FRunning.empty() && Clock::now() >= FDeadline) {
                std::fprintf(stderr, "\n[ WATCHDOG ] %s still runs after %lld s: stopping the program\n",
                             FRunning.c_str(), static_cast<long long>(FLimit.count()));
                std::fflush(stdout);
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds FLimit;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::string FRunning;
    Clock::time_point FDeadline;
    bool FQuit = false;
    std::thread FThread;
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
