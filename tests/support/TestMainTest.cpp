// The test programs' watchdog, seen from outside: this program runs itself on a case that hangs.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Run only by the test below, in a child: hangs with both standard streams locked, as a case does that
// is stopped inside a print.
TEST(DISABLED_HangingCase, HoldsTheStandardStreams) {
    ::flockfile(stdout);
    ::flockfile(stderr);
    for (;;)
        ::pause();
}

struct ChildRun {
    std::string err;
    int status = 0;
    bool ended = false;
};

// This program on the hanging case, with a case limit of one second; what it wrote to standard error and
// how it ended. Killed after `boundSeconds` (only against a watchdog that never fires).
ChildRun RunHangingCase(int boundSeconds) {
    ChildRun run;
    int fds[2];
    if (::pipe(fds) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::setenv("KV_TEST_CASE_LIMIT", "1", 1);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execl("/proc/self/exe", "hanging", "--gtest_also_run_disabled_tests",
                "--gtest_filter=DISABLED_HangingCase.*", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    pollfd p{fds[0], POLLIN, 0};
    char buffer[4096];
    for (;;) {
        const int ready = ::poll(&p, 1, boundSeconds * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            break;
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            run.ended = true; // the pipe closes as the child ends
            break;
        }
        run.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!run.ended)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, &run.status, 0);
    return run;
}

TEST(WatchdogTest, StopsACaseThatHangsHoldingTheStandardStreamsAndNamesIt) {
    // A child still running after a minute was never going to stop.
    const ChildRun run = RunHangingCase(60);
    ASSERT_TRUE(run.ended) << "the watchdog never stopped the hung case; it wrote:\n" << run.err;
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) << "status " << run.status;
    EXPECT_NE(run.err.find("[ WATCHDOG ] DISABLED_HangingCase.HoldsTheStandardStreams still runs after 1 s: "
                           "stopping the program"),
              std::string::npos)
        << run.err;
}

// A write whose reader has gone fails with EPIPE and the program goes on to its next case: the test
// programs' main ignores SIGPIPE.
TEST(TestMainTest, AWriteWhoseReaderHasGoneEndsNothing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const char byte = 'x';
    errno = 0;
    EXPECT_EQ(::write(fds[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);
}

} // namespace
