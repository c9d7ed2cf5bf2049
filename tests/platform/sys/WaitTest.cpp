// Events, waits, the virtual clock and timers.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/sys/Scheduler.h"
#include "platform/sys/Thread.h"
#include "tests/platform/sys/SysTestApp.h"
#include "tests/support/VirtualClock.h"

// The three items are event a, the read end of a pipe, and event b. Their indices 0, 1 and 2 are
// what the results report.
TEST(Wait, EventsResetWhenReportedAndLowestIndexWins) {
    TEvent a, b;
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const TWaitItem items[3] = {TWaitItem::Of(a), TWaitItem::Port(p[0]), TWaitItem::Of(b)};
    // Nothing is ready, so PollItems returns Timeout at once.
    EXPECT_EQ(PollItems(items, 3).kind, TWaitResult::Timeout);

    b.Set();
    ASSERT_EQ(write(p[1], "x", 1), 1);
    // All three items are ready now. Only the lowest index, the event a, is reported, and
    // reporting it resets a.
    a.Set();
    TWaitResult r = PollItems(items, 3);
    EXPECT_EQ(r.kind, TWaitResult::Ready);
    EXPECT_EQ(r.index, 0);
    // The descriptor is level-triggered: reported until read.
    EXPECT_EQ(PollItems(items, 3).index, 1);
    EXPECT_EQ(PollItems(items, 3).index, 1);
    char c;
    ASSERT_EQ(read(p[0], &c, 1), 1);
    // Once the byte has been read, the pipe is no longer ready, so event b at index 2 is reported.
    // The next poll finds b reset as well.
    EXPECT_EQ(PollItems(items, 3).index, 2);
    EXPECT_EQ(PollItems(items, 3).kind, TWaitResult::Timeout);

    // Closing the write end turns the read end into a hang-up, which is reported at index 1
    // instead of Ready.
    close(p[1]);
    r = PollItems(items, 3);
    EXPECT_EQ(r.kind, TWaitResult::Hangup);
    EXPECT_EQ(r.index, 1);
    close(p[0]);
}

TEST(Wait, RealSchedulerTimesOutAndWakesOnEvent) {
    TEvent e;
    const TWaitItem item = TWaitItem::Of(e);
    TScheduler& s = TScheduler::Real();
    const uint64_t t0 = s.NowMs();
    // The real scheduler uses the wall clock, so a 30 ms timeout must take at least 30 ms.
    EXPECT_EQ(s.Wait(&item, 1, 30).kind, TWaitResult::Timeout);
    EXPECT_GE(s.NowMs() - t0, 30u);

    // The setter may run before or after Wait begins. Either way the result is Ready, because an
    // event stays set until a wait reports it.
    std::thread setter([&] { e.Set(); });
    const TWaitResult r = s.Wait(&item, 1, INFINITE_WAIT);
    setter.join();
    EXPECT_EQ(r.kind, TWaitResult::Ready);
    EXPECT_EQ(s.Wait(&item, 1, 0).kind, TWaitResult::Timeout); // reset by the wait that reported it

    // A port whose far side goes away during a blocking wait ends it as a hang-up.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    const TWaitItem port = TWaitItem::Port(p[0]);
    std::thread closer([&] { close(p[1]); });
    // The 5000 ms ceiling bounds the wait, so the test cannot block forever if the hang-up is not
    // seen.
    const TWaitResult h = s.Wait(&port, 1, 5000);
    closer.join();
    EXPECT_EQ(h.kind, TWaitResult::Hangup);
    close(p[0]);
}

TEST(Wait, RealTimersArePreciseAndFireFromTheEventLoop) {
    EnsureApp();
    // The keep-alive and the watchdogs are held to the millisecond: a coarse timer may drift by 5 %.
    TTimer timer;
    EXPECT_TRUE(timer.Precise());
    int fired = 0;
    timer.SetInterval(20);
    timer.OnTimer = [&] { ++fired; };
    // PumpUntil runs the event loop until three ticks have arrived. The 20 ms interval keeps this
    // short.
    EXPECT_TRUE(PumpUntil([&] { return fired >= 3; }));
    timer.SetEnabled(false);
    const int stoppedAt = fired;
    // Processes events for up to 50 ms, more than two intervals, and expects no tick while the
    // timer is disabled.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(fired, stoppedAt);
}

// Trace: the timer fires every 50 ms (50, 100, 150) and the worker's 70 ms wait times out at 70
// and 140. After 69 + 81 = 150 ms the log holds all five entries in time order.
TEST(VirtualClock, WorkerTimeoutsAndTimersFireInTimeOrder) {
    EnsureApp();
    TVirtualClock clock;
    TEvent stop;
    std::mutex m;
    std::vector<std::string> log;
    auto note = [&](std::string what) {
        std::lock_guard lock(m);
        log.push_back(std::to_string(clock.Ms()) + " " + what);
    };
    TThread worker;
    ASSERT_TRUE(worker.Start(
        [&] {
            const TWaitItem item = TWaitItem::Of(stop);
            while (clock.Wait(&item, 1, 70).kind == TWaitResult::Timeout)
                note("timeout");
        },
        &clock));
    TTimer timer(&clock);
    timer.SetInterval(50);
    timer.OnTimer = [&] { note("timer"); };

    clock.Advance(69);
    // After 69 ms, the test accepts the 50 ms tick as either logged or not yet logged.
    EXPECT_TRUE(log.empty() || log == std::vector<std::string>{"50 timer"});
    clock.Advance(81);
    EXPECT_EQ(log,
              (std::vector<std::string>{"50 timer", "70 timeout", "100 timer", "140 timeout", "150 timer"}));

    // A disabled timer stays quiet; re-enabling starts a full interval.
    timer.SetEnabled(false);
    log.clear();
    clock.Advance(60);
    // With the timer off, only the worker's timeout at 140 + 70 = 210 appears.
    EXPECT_EQ(log, (std::vector<std::string>{"210 timeout"}));
    timer.SetEnabled(true);
    log.clear();
    clock.Advance(50);
    // Re-enabled at 210, the timer next fires at 260, a full interval later, not at 250.
    EXPECT_EQ(log, (std::vector<std::string>{"260 timer"}));

    stop.Set();
    // kHangMs bounds how long the test waits for the worker to leave its loop once stop is set.
    ASSERT_TRUE(worker.Wait(kvtest::kHangMs));
}

TEST(VirtualClock, SkipMovesTimeWithoutExpiringWaitsUntilTheNextAdvance) {
    EnsureApp();
    TVirtualClock clock;
    TEvent stop;
    std::atomic<int> timeouts{0};
    TThread worker;
    ASSERT_TRUE(worker.Start(
        [&] {
            const TWaitItem item = TWaitItem::Of(stop);
            while (clock.Wait(&item, 1, 100).kind == TWaitResult::Timeout)
                ++timeouts;
        },
        &clock));
    clock.Settle();
    // Skip moves the clock 500 ms, five of the worker's 100 ms timeouts, yet no wait expires.
    clock.Skip(500);
    EXPECT_EQ(timeouts, 0);
    clock.Advance(0);
    // The zero-length Advance expires the overshot wait exactly once, not once per 100 ms skipped.
    EXPECT_EQ(timeouts, 1);
    stop.Set();
    ASSERT_TRUE(worker.Wait(kvtest::kHangMs));
}

namespace {
std::vector<std::string> gTimerErrors;
// A handler that throws something other than a std::exception arrives here as a null pointer and
// is logged as "?".
void NoteTimerError(const std::exception* e) noexcept {
    gTimerErrors.push_back(e ? e->what() : "?");
}
} // namespace

// Trace: 30 ms at a 10 ms interval gives three ticks. The first throws a runtime_error, the second
// throws an int, and the third returns normally, so the timer goes on after each failure.
TEST(VirtualClock, ATimerHandlerThatThrowsIsReportedAndTheTimerGoesOn) {
    EnsureApp();
    TVirtualClock clock;
    TTimer timer(&clock);
    timer.SetInterval(10);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 1)
            throw std::runtime_error("tick failed");
        if (ticks == 2)
            throw 7;
    };
    gTimerErrors.clear();
    TTimer::SetErrorSink(&NoteTimerError);
    clock.Advance(30);
    // The sink is cleared again so that later tests do not write into gTimerErrors.
    TTimer::SetErrorSink(nullptr);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(gTimerErrors, (std::vector<std::string>{"tick failed", "?"}));
}
