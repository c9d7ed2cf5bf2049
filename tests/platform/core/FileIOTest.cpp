#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <ostream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "platform/core/FileIO.h"
#include "tests/support/InChild.h"
#include "tests/support/TempFiles.h"

namespace fs = std::filesystem;

namespace {

// One look at a file the writer holds, right after a call that made it, named it or changed its
// permissions.
struct Look {
    std::string step;
    ino_t inode = 0;
    nlink_t links = 0;
    mode_t mode = 0;
    off_t size = 0;
};

// While a test points this at a spy, the program's calls that make, name or give permissions to a file
// are looked at, umask counts its calls, and with `refuseUnnamed` the file system makes no file without
// a name.
struct WriterSpy {
    bool refuseUnnamed = false;
    std::vector<Look> looks;
    int umaskCalls = 0;
    void LookAt(const char* step, const struct stat& st) {
        looks.push_back({step, st.st_ino, st.st_nlink, st.st_mode & 07777, st.st_size});
    }
    void LookAt(const char* step, int fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0)
            LookAt(step, st);
    }
};
std::atomic<WriterSpy*> gWriterSpy{nullptr};

template <class F> F NextDefinition(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

bool MakesUnnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

} // namespace

// Defined in the program, these win over the C library's (and over a sanitizer's interceptors, which
// are weak) and hand every call on to the next definition: the writer is watched at each step, with no
// hook in the product.
extern "C" int open(const char* path, int flags, ...) {
    static const auto next = NextDefinition<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || MakesUnnamed(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    WriterSpy* spy = gWriterSpy.load();
    if (spy && spy->refuseUnnamed && MakesUnnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = next(path, flags, mode);
    if (spy && fd >= 0 && ((flags & O_CREAT) != 0 || MakesUnnamed(flags)))
        spy->LookAt("create", fd);
    return fd;
}

extern "C" int fchmod(int fd, mode_t mode) noexcept {
    static const auto next = NextDefinition<int (*)(int, mode_t)>("fchmod");
    const int result = next(fd, mode);
    if (WriterSpy* spy = gWriterSpy.load())
        spy->LookAt("fchmod", fd);
    return result;
}

extern "C" int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) noexcept {
    static const auto next = NextDefinition<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr");
    const int result = next(fd, name, value, size, flags);
    if (WriterSpy* spy = gWriterSpy.load())
        spy->LookAt("fsetxattr", fd);
    return result;
}

extern "C" int fremovexattr(int fd, const char* name) noexcept {
    static const auto next = NextDefinition<int (*)(int, const char*)>("fremovexattr");
    const int result = next(fd, name);
    if (WriterSpy* spy = gWriterSpy.load())
        spy->LookAt("fremovexattr", fd);
    return result;
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
    static const auto next = NextDefinition<int (*)(int, const char*, int, const char*, int)>("linkat");
    const int result = next(fromFolder, from, toFolder, to, flags);
    struct stat st {};
    if (WriterSpy* spy = gWriterSpy.load();
        spy && result == 0 && ::fstatat(toFolder, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        spy->LookAt("linkat", st);
    return result;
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

// ACLs as the system keeps them (system.posix_acl_access and _default): a version, then entries of a
// tag, permissions and an id, in the order of the tags below and, within a tag, of the ids.
constexpr uint32_t kAclVersion = 2;
constexpr uint32_t kNoId = UINT32_MAX;
const struct {
    char letter;
    uint16_t tag;
} kAclTags[] = {{'u', 0x01}, {'U', 0x02}, {'g', 0x04}, {'G', 0x08}, {'m', 0x10}, {'o', 0x20}};
const char kAccessAcl[] = "system.posix_acl_access";
const char kDefaultAcl[] = "system.posix_acl_default";

template <class T> void Put(std::string& out, T value) {
    for (size_t i = 0; i < sizeof value; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}
template <class T> T Get(const std::string& in, size_t at) {
    T value = 0;
    for (size_t i = 0; i < sizeof value; ++i)
        value |= static_cast<T>(static_cast<T>(static_cast<uint8_t>(in[at + i])) << (8 * i));
    return value;
}

// An ACL from setfacl's short text ("u::rw-,u:nobody:r--,g::r--,m::r--,o::---"), its entries in the
// system's order.
std::string AclFromText(const std::string& text) {
    std::vector<std::tuple<uint16_t, uint32_t, uint16_t>> entries;
    std::istringstream in(text);
    for (std::string entry; std::getline(in, entry, ',');) {
        const size_t colon = entry.find(':', 2);
        const std::string who = entry.substr(2, colon - 2), perms = entry.substr(colon + 1);
        const char letter = who.empty() ? entry[0] : static_cast<char>(std::toupper(entry[0]));
        const auto tag = std::find_if(std::begin(kAclTags), std::end(kAclTags),
                                      [&](const auto& t) { return t.letter == letter; });
        uint32_t id = kNoId;
        if (const passwd* user = letter == 'U' ? ::getpwnam(who.c_str()) : nullptr)
            id = user->pw_uid;
        else if (const group* group = letter == 'G' ? ::getgrnam(who.c_str()) : nullptr)
            id = group->gr_gid;
        else if (!who.empty())
            throw std::runtime_error("no account " + who);
        const uint16_t bits =
            (perms[0] == 'r' ? 4 : 0) | (perms[1] == 'w' ? 2 : 0) | (perms[2] == 'x' ? 1 : 0);
        entries.emplace_back(tag->tag, id, bits);
    }
    std::sort(entries.begin(), entries.end());
    std::string acl;
    Put(acl, kAclVersion);
    for (const auto& [tag, id, bits] : entries) {
        Put(acl, tag);
        Put(acl, bits);
        Put(acl, id);
    }
    return acl;
}

std::string AclText(const std::string& acl) {
    std::string text;
    for (size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const uint16_t tag = Get<uint16_t>(acl, at), bits = Get<uint16_t>(acl, at + 2);
        const uint32_t id = Get<uint32_t>(acl, at + 4);
        const auto known = std::find_if(std::begin(kAclTags), std::end(kAclTags),
                                        [&](const auto& t) { return t.tag == tag; });
        text += text.empty() ? "" : ",";
        text += known == std::end(kAclTags) ? '?' : static_cast<char>(std::tolower(known->letter));
        text += ":" + (id == kNoId ? "" : std::to_string(id)) + ":";
        text += std::string(bits & 4 ? "r" : "-") + (bits & 2 ? "w" : "-") + (bits & 1 ? "x" : "-");
    }
    return text;
}

// A file's mode and access ACL, as text to compare and show.
std::string PermissionsOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "missing";
    std::string acl(1024, '\0');
    const ssize_t size = ::getxattr(path.c_str(), kAccessAcl, acl.data(), acl.size());
    acl.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return Octal(st.st_mode & 07777) + (acl.empty() ? "" : " " + AclText(acl));
}

// A folder that others may enter, with a default ACL, and a umask.
struct Folder {
    const char* name;
    const char* defaultAcl; // none when empty
    mode_t umask;
};

const Folder kFolders[] = {
    {"NoDefaultAclUmask022", "", 022},
    {"NoDefaultAclUmask002", "", 002},
    // What `setfacl -d -m u::rwx,g::rwx,o::---,u:nobody:rw-` sets: a folder shut to others where one
    // account named in it may write.
    {"NamedUserOthersShutOut", "u::rwx,u:nobody:rw-,g::rwx,m::rwx,o::---", 022},
    // A team's shared folder, whatever the member's own umask.
    {"SharedFolderUmask077", "u::rwx,g::rwx,o::r-x", 077},
};

void PrintTo(const Folder& folder, std::ostream* out) {
    *out << folder.name;
}

class FileIOPermissions : public testing::TestWithParam<Folder> {};

// A saved file is closed to others until its data are whole, an account that the folder's ACL names
// included: it has no name (nobody can open it), or it is its owner's alone (no group-class bits means
// an ACL's mask gives named accounts nothing). Then it gets what it is to have: a new file what a
// plain create of mode 0666 in its folder gives (the umask, or the default ACL: mode, mask and named
// entries), an existing one its own mode and ACL. The same where the file system makes no file
// without a name. The writer never calls umask(), which sets the mask for the whole process.
TEST_P(FileIOPermissions, ClosedUntilWholeThenWhatAPlainCreateGivesOrWhatTheFileHad) {
    const Folder& folder = GetParam();
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const bool acls = *folder.defaultAcl != '\0';
    if (acls) {
        const std::string acl = AclFromText(folder.defaultAcl);
        if (::setxattr(dir.path().c_str(), kDefaultAcl, acl.data(), acl.size(), 0) != 0) {
            if (errno == EOPNOTSUPP)
                GTEST_SKIP() << "the file system under " << dir.path() << " takes no ACL";
            FAIL() << "cannot give " << dir.path() << " a default ACL: " << std::strerror(errno);
        }
    }
    struct UmaskKept {
        const mode_t old;
        ~UmaskKept() { ::umask(old); }
    } const kept{::umask(folder.umask)};
    const std::string path = dir / "f.prs";
    const int plain = ::open((dir / "plain").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(plain, 0);
    ::close(plain);
    const std::string created = PermissionsOf(dir / "plain");
    fs::remove(dir / "plain");

    const struct {
        const char* name;
        bool exists;
        const char* acl; // an existing file's own ACL; none when empty
    } targets[] = {
        {"new", false, ""},
        {"existing without an ACL", true, ""},
        {"existing with an ACL", true, "u::rw-,u:nobody:r--,g::r--,m::r--,o::---"},
    };
    for (const bool refuseUnnamed : {false, true})
        for (const auto& target : targets) {
            if (*target.acl && !acls)
                continue;
            SCOPED_TRACE(std::string(target.name) + (refuseUnnamed ? ", no file without a name" : ""));
            fs::remove(path);
            if (target.exists) {
                kvtest::WriteAll(path, "old");
                ::removexattr(path.c_str(), kAccessAcl);
                ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
                const std::string acl = AclFromText(target.acl);
                if (*target.acl) {
                    ASSERT_EQ(::setxattr(path.c_str(), kAccessAcl, acl.data(), acl.size(), 0), 0);
                }
            }
            const std::string expected = target.exists ? PermissionsOf(path) : created;
            WriterSpy spy;
            spy.refuseUnnamed = refuseUnnamed;
            gWriterSpy = &spy;
            std::string error;
            const bool saved = kv::WriteFileAtomic(path, kBinary, &error);
            gWriterSpy = nullptr;
            ASSERT_TRUE(saved) << error;
            EXPECT_EQ(PermissionsOf(path), expected);
            EXPECT_EQ(ReadAll(path), kBinary);
            EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"f.prs"});
            EXPECT_EQ(spy.umaskCalls, 0) << "umask() sets the mask for every thread to read it";

            // The saved file's looks, from its making on (the number of a file made and removed
            // before may come again).
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            const auto made = std::find_if(spy.looks.rbegin(), spy.looks.rend(), [&](const Look& look) {
                return look.step == "create" && look.inode == st.st_ino;
            });
            ASSERT_NE(made, spy.looks.rend()) << "the saved file was made where the test did not see it";
            for (auto look = made.base() - 1; look != spy.looks.end(); ++look) {
                if (look->inode != st.st_ino || look->size >= static_cast<off_t>(kBinary.size()))
                    continue;
                const bool closed = look->links == 0 || (look->mode & (S_IRWXG | S_IRWXO)) == 0;
                EXPECT_TRUE(closed) << "after " << look->step << ", at " << look->size << " bytes: mode "
                                    << Octal(look->mode) << ", " << look->links << " name(s)";
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Folders, FileIOPermissions, testing::ValuesIn(kFolders),
                         [](const auto& row) { return std::string(row.param.name); });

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
