#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/FileIO.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// While a test points this at a spy, the program's fchmod first lets the spy look at the file that the
// writer holds at that moment, and umask counts its calls.
struct WriterSpy {
    std::function<void(int fd)> beforeFchmod;
    int umaskCalls = 0;
};
std::atomic<WriterSpy*> gWriterSpy{nullptr};

template <class F> F NextDefinition(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

// Defined in the program, these win over the C library's (and over a sanitizer's interceptors, which
// are weak) and hand every call on to the next definition: the writer is held where it gives the
// temporary file its mode, with no hook in the product.
extern "C" int fchmod(int fd, mode_t mode) noexcept {
    static const auto next = NextDefinition<int (*)(int, mode_t)>("fchmod");
    if (WriterSpy* spy = gWriterSpy.load())
        spy->beforeFchmod(fd);
    return next(fd, mode);
}

extern "C" mode_t umask(mode_t mask) noexcept {
    static const auto next = NextDefinition<mode_t (*)(mode_t)>("umask");
    if (WriterSpy* spy = gWriterSpy.load())
        ++spy->umaskCalls;
    return next(mask);
}

namespace {

using kvtest::FilesIn;
using kvtest::ReadAll;
using kvtest::TempDir;

const std::string kBinary("a\0b\r\n\xff\0", 7);

TEST(FileIOTest, ReadsRegularFilesUpToTheLimit) {
    TempDir dir;
    ASSERT_TRUE(kv::WriteFileAtomic(dir / "f", kBinary));
    const struct {
        size_t max;
        std::string expected;
    } cases[] = {{100, kBinary}, {7, kBinary}, {3, kBinary.substr(0, 3)}, {0, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::ReadFileBytes(dir / "f", c.max), c.expected) << c.max;
    EXPECT_EQ(kv::FileSize(dir / "f"), 7u);
    ASSERT_TRUE(kv::WriteFileAtomic(dir / "empty", ""));
    EXPECT_EQ(kv::ReadFileBytes(dir / "empty", 10), "");
    EXPECT_EQ(kv::FileSize(dir / "empty"), 0u);
}

// The limit bounds a read, it is not what the read takes: a small file under a limit of a gigabyte
// costs memory for its bytes, and a file whose size the system does not tell (as in /proc) is still
// read whole, or up to the limit.
TEST(FileIOTest, ReadsWhatTheFileHoldsNotWhatTheLimitAllows) {
    TempDir dir;
    const std::string small(100, 's');
    ASSERT_TRUE(kv::WriteFileAtomic(dir / "small", small));
    const size_t gigabyte = size_t(1) << 30;
    const auto growth = kvtest::PeakMemoryGrowthKiB([&] {
        if (kv::ReadFileBytes(dir / "small", gigabyte) != small)
            std::_Exit(1);
    });
    ASSERT_TRUE(growth);
    RecordProperty("peak_memory_growth_kib", static_cast<int>(*growth));
    EXPECT_LT(*growth, 64 * 1024) << "KiB";

    ASSERT_EQ(kv::FileSize("/proc/self/status"), 0u);
    const auto status = kv::ReadFileBytes("/proc/self/status", gigabyte);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    EXPECT_NE(status->find("\nVmRSS:"), std::string::npos) << "read to its end";
    EXPECT_EQ(kv::ReadFileBytes("/proc/self/status", 5), "Name:");
}

TEST(FileIOTest, RefusesWhatIsNotARegularFileWithAReason) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    // A pipe without a writer would block a plain read for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir / "missing", "No such file"},
        {dir / "sub", "not a regular file"},
        {dir / "pipe", "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(kv::ReadFileBytes(c.path, 10, &error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(kv::FileSize(c.path, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(FileIOTest, ReplacesTheWholeFileAndLeavesNoTemporaryFile) {
    TempDir dir;
    const std::string path = dir / "f.prs";
    ASSERT_TRUE(kv::WriteFileAtomic(path, std::string(1000, 'x')));
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string error;
    ASSERT_TRUE(kv::WriteFileAtomic(path, kBinary, &error)) << error;
    EXPECT_EQ(ReadAll(path), kBinary);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"f.prs"});

    // Through a symbolic link the file it points to is replaced and the link stays.
    fs::create_symlink(path, dir / "link");
    ASSERT_TRUE(kv::WriteFileAtomic(dir / "link", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(ReadAll(path), "new");
}

TEST(FileIOTest, FailedWritesAreReportedAndLeaveNothingBehind) {
    TempDir dir;
    fs::create_directory(dir / "taken");
    ASSERT_TRUE(kv::WriteFileAtomic(dir / "taken/inside", "keep"));
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {dir / "nowhere/f", "No such file"},
        {dir / "taken", "Is a directory"},
        {dir.path().string() + "/", "no file name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(kv::WriteFileAtomic(c.path, kBinary, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"taken"});
    EXPECT_EQ(ReadAll(dir / "taken/inside"), "keep");
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

// Whether another user (nobody, uid 65534, in no group of ours) can open the file behind `fd` for
// reading; nullopt where that cannot be tried: the tests do not run as root, or the folders on the way
// are closed to that user anyway.
std::optional<bool> OthersCanOpen(int fd) {
    if (::geteuid() != 0)
        return std::nullopt;
    char path[PATH_MAX] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    if (::readlink(link.c_str(), path, sizeof path - 1) <= 0)
        return std::nullopt;
    enum { kDenied = 10, kOpened, kCannotDrop, kCannotEnter, kOther };
    const pid_t pid = ::fork();
    if (pid == 0) {
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(kCannotDrop);
        struct stat st {};
        if (::stat(path, &st) != 0)
            ::_exit(errno == EACCES ? kCannotEnter : kOther);
        if (::open(path, O_RDONLY | O_CLOEXEC) >= 0)
            ::_exit(kOpened);
        ::_exit(errno == EACCES ? kDenied : kOther);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        ADD_FAILURE() << "the child that tries the file as another user did not end by itself";
        return std::nullopt;
    }
    switch (WEXITSTATUS(status)) {
    case kDenied:
        return false;
    case kOpened:
        return true;
    case kCannotDrop:
    case kCannotEnter:
        return std::nullopt;
    default:
        ADD_FAILURE() << "another user's look at " << path << " failed for another reason";
        return std::nullopt;
    }
}

// A save over a file that only its owner may read, in a folder that others may enter, shows them
// nothing: until the data are written whole the temporary file is the owner's alone (a descriptor
// opened before it would stay valid after), and only then gets its final mode: the target's, or for a
// new file the one the umask gives, read without setting the umask, which is the whole process's.
TEST(FileIOTest, TheSavedFileIsTheOwnersAloneUntilItIsWhole) {
    struct UmaskKept {
        const mode_t old = ::umask(022);
        ~UmaskKept() { ::umask(old); }
    } const kept;
    const struct {
        std::optional<mode_t> target;
        mode_t umask;
        mode_t saved;
    } cases[] = {
        {0600, 022, 0600},
        {0640, 022, 0640},
        {std::nullopt, 022, 0644},
        {std::nullopt, 002, 0664},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("target " + (c.target ? Octal(*c.target) : "none") + ", umask " + Octal(c.umask));
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        const std::string path = dir / "f.prs";
        if (c.target) {
            kvtest::WriteAll(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), *c.target), 0);
        }
        ::umask(c.umask);
        struct {
            bool seen = false;
            mode_t mode = 0;
            off_t size = 0;
            std::optional<bool> othersCanOpen;
        } held;
        WriterSpy spy;
        spy.beforeFchmod = [&](int fd) {
            struct stat st {};
            held.seen = ::fstat(fd, &st) == 0;
            held.mode = st.st_mode & 07777;
            held.size = st.st_size;
            held.othersCanOpen = OthersCanOpen(fd);
        };
        gWriterSpy = &spy;
        std::string error;
        const bool saved = kv::WriteFileAtomic(path, kBinary, &error);
        gWriterSpy = nullptr;
        ASSERT_TRUE(saved) << error;
        ASSERT_TRUE(held.seen) << "the temporary file never got its final mode";
        EXPECT_EQ(Octal(held.mode), "0600");
        EXPECT_EQ(held.size, static_cast<off_t>(kBinary.size())) << "held once the data are written";
        EXPECT_NE(held.othersCanOpen, true) << "another user opened the temporary file";
        EXPECT_EQ(spy.umaskCalls, 0) << "umask() sets the mask for every thread to read it";
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(Octal(st.st_mode & 07777), Octal(c.saved));
        EXPECT_EQ(ReadAll(path), kBinary);
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"f.prs"});
    }
}

// Under the user's file-size limit (ulimit -f) a file too large for it fails to write like one on a
// full disk: the reason told, the old file whole, no temporary file, and the process goes on, where the
// limit's signal would end it; what fits is written as before.
TEST(FileIODeathTest, FileSizeLimitFailsTheWriteAndTheProcessGoesOn) {
    TempDir dir;
    const std::string path = dir / "f.unt";
    const std::string old(3000, 'o');
    ASSERT_TRUE(kv::WriteFileAtomic(path, old));
    const auto save = [&] {
        std::string error;
        const bool tooLarge = kv::WriteFileAtomic(path, std::string(14514, 'n'), &error);
        std::fprintf(stderr, "%s\n", error.c_str());
        return !tooLarge && kv::WriteFileAtomic(dir / "small", kBinary);
    };
    kvtest::ExpectUnderFileSizeLimit(8192, save, "cannot write .*f\\.unt: File too large");
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"f.unt", "small"}));
    EXPECT_EQ(ReadAll(dir / "small"), kBinary);
}

} // namespace
