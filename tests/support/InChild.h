#pragma once
// Test code run in a forked child process: under the user's file-size limit, or with the memory it
// takes measured. The child has only the forking thread, so nothing else of the test program runs
// or allocates beside it.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvtest {

// Runs `save` in a child whose file-size limit (ulimit -f) is `limitBytes` and expects the child to
// end by itself with `save`'s answer true, having written what `stderrPattern` matches to standard
// error. A write past the limit raises the limit's signal, which would end the child instead. Call it
// from a test whose suite name ends in DeathTest.
inline void ExpectUnderFileSizeLimit(rlim_t limitBytes, const std::function<bool()>& save,
                                     const std::string& stderrPattern) {
    const auto child = [&] {
        const rlimit limit{limitBytes, limitBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::exit(save() ? 0 : 1);
    };
    EXPECT_EXIT(child(), testing::ExitedWithCode(0), stderrPattern);
}

namespace detail {

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status, in KiB; -1 when not there.
inline long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0)
            return std::atol(line.c_str() + length);
    return -1;
}

} // namespace detail

// How far `f`'s run in a child raises the child's peak resident memory above what it held before,
// in KiB; nullopt when the child failed or the system does not tell.
inline std::optional<long> PeakMemoryGrowthKiB(const std::function<void()>& f) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // Writing 5 sets the peak to what the child holds now (Linux).
        if (std::FILE* reset = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", reset);
            std::fclose(reset);
        }
        const long before = detail::StatusKiB("VmRSS:");
        f();
        const long peak = detail::StatusKiB("VmHWM:");
        const long growth = before < 0 || peak < 0 ? -1 : peak - before;
        const bool sent = ::write(fds[1], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    long growth = -1;
    const bool read =
        pid > 0 && ::read(fds[0], &growth, sizeof growth) == static_cast<ssize_t>(sizeof growth);
    ::close(fds[0]);
    int status = 0;
    if (pid > 0)
        ::waitpid(pid, &status, 0);
    if (!read || growth < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return growth;
}

} // namespace kvtest
