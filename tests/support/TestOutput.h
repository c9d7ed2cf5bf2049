#pragma once
// The test process's own folder for what its tests write to be looked at (rendered pictures, files):
// suites running side by side never overwrite each other's files, and a run leaves nothing behind in
// the shared temporary folder. Made at first use in the temporary folder ($TMPDIR, else /tmp), named
// after the program; removed when the process ends, unless a test failed or KV_KEEP_TEST_FILES=1, and
// then its path is printed.

#include "tests/support/TempFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace kvtest {

// Asked to keep what the tests write (KV_KEEP_TEST_FILES=1): tests may then also write what they
// would not otherwise spend the time on.
inline bool KeepingFiles() {
    const char* keep = std::getenv("KV_KEEP_TEST_FILES");
    return keep && std::strcmp(keep, "1") == 0;
}

namespace detail {
class ProcessFolder {
public:
    ProcessFolder() : dir_(std::string("kv-") + program_invocation_short_name) {}
    ~ProcessFolder() {
        if (::getpid() != owner_) {
            dir_.Keep(); // a forked child leaves the folder to the process that made it
        } else if (KeepingFiles() || ::testing::UnitTest::GetInstance()->Failed()) {
            dir_.Keep();
            std::fprintf(stderr, "test files kept in %s\n", dir_.path().c_str());
        }
    }
    ProcessFolder(const ProcessFolder&) = delete;
    ProcessFolder& operator=(const ProcessFolder&) = delete;
    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    pid_t owner_ = ::getpid();
};
} // namespace detail

// The process's folder.
inline const std::filesystem::path& OutputFolder() {
    static detail::ProcessFolder folder;
    return folder.Dir().path();
}

// The path of `name` in the process's folder.
inline std::string OutputFile(const std::string& name) {
    return (OutputFolder() / name).string();
}

} // namespace kvtest
