// The test programs' main: GoogleTest with a watchdog. A test case that hangs stops the program within
// a limit, with its name printed; CTest's own limit would kill the program without saying which case
// ran, and much later. SIGPIPE is ignored: a simulated unit or a scripted peer that writes after the
// editor's side closed gets EPIPE instead of ending the program and every test after it.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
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
    // The line the watchdog writes when `running` overruns, made when the case starts: when it fires,
    // the hung case may hold any lock of the program, the allocator's and the standard streams' too.
    std::string alarm;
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
            FState->alarm = "\n[ WATCHDOG ] " + what + " still runs after " +
                            std::to_string(FState->limit.count()) + " s: stopping the program\n";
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
                // What the case printed comes first, when its stream is free; the line goes straight to
                // the file descriptor: stdio would wait for a stream lock the hung case holds.
                if (::ftrylockfile(stdout) == 0) {
                    ::fflush_unlocked(stdout);
                    ::funlockfile(stdout);
                }
                WriteAll(STDERR_FILENO, s.alarm);
                std::abort();
            }
        }
    }
    static void WriteAll(int fd, const std::string& text) {
        const char* p = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            p += n;
            left -= static_cast<std::size_t>(n);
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
    // Before any thread starts, so that every thread of the program inherits it.
    std::signal(SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest(&argc, argv);
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* watchdog = new Watchdog(std::chrono::seconds(CaseLimit()));
    listeners.Append(watchdog);
    int result = RUN_ALL_TESTS();
    delete listeners.Release(watchdog);
    return result;
}
