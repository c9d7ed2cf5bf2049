#include "platform/core/FileIO.h"

#include "platform/core/Classes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pthread.h>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <system_error>
#include <unistd.h>

namespace kv {

namespace {

std::string Reason(int err) {
    return std::error_code(err, std::generic_category()).message();
}

void SetError(std::string* error, const std::string& what, int err) {
    if (error)
        *error = what + ": " + Reason(err);
}

// Closes a descriptor on every way out of a function.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result: a delayed write error can surface here.
    int CloseNow() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// Past the user's file-size limit (ulimit -f) a write fails with EFBIG, and the kernel also sends the
// writing thread SIGXFSZ, whose default action ends the process with everything not yet saved. Held
// back while the file is written and then discarded, the limit fails a save the way a full disk does.
class FileSizeSignalHeld {
public:
    FileSizeSignalHeld() {
        sigemptyset(&signal_);
        sigaddset(&signal_, SIGXFSZ);
        pthread_sigmask(SIG_BLOCK, &signal_, &old_);
        sigset_t pending;
        sigpending(&pending);
        // One that was already waiting is not ours to discard.
        pendingBefore_ = sigismember(&pending, SIGXFSZ) == 1;
    }
    ~FileSizeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (!pendingBefore_ && sigismember(&pending, SIGXFSZ) == 1) {
            const timespec now{};
            while (sigtimedwait(&signal_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    FileSizeSignalHeld(const FileSizeSignalHeld&) = delete;
    FileSizeSignalHeld& operator=(const FileSizeSignalHeld&) = delete;

private:
    sigset_t signal_;
    sigset_t old_;
    bool pendingBefore_ = false;
};

bool WriteAll(int fd, std::string_view data) {
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A name for the temporary file that no other writer picks, also across processes.
std::string TemporaryName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    static const unsigned long long seed = std::random_device{}();
    const unsigned long long n = seed ^ (static_cast<unsigned long long>(::getpid()) << 20) ^ counter++;
    static const char hex[] = "0123456789abcdef";
    std::string name = folder + "/.kv-save-";
    for (int shift = 60; shift >= 0; shift -= 4)
        name += hex[(n >> shift) & 0xF];
    return name + ".tmp";
}

// Runs `make` on fresh temporary names in `folder` until one is free; the name made, or an empty one
// with errno telling why.
template <class Make> std::string OnFreshName(const std::string& folder, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(folder);
        if (make(name))
            return name;
        if (errno != EEXIST)
            break;
    }
    return {};
}

// What a plain create of a data file asks for: read and write for everyone, narrowed by the umask or
// by the folder's default ACL.
constexpr mode_t kCreateMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
// A temporary file that others could find by its name holds its data for its owner alone.
constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// The part of a mode that chmod sets: the permissions, set-id and sticky bits.
constexpr mode_t kModeBits = 07777;
constexpr char kAccessAcl[] = "system.posix_acl_access";

// The mode and ACL a file has, to give to another.
struct Permissions {
    mode_t mode = 0;
    // The access ACL as the system stores it; empty where the file has none beyond its mode, or its
    // disk keeps none.
    std::string acl;
};

std::string AccessAcl(const std::string& path) {
    for (;;) {
        const ssize_t size = ::getxattr(path.c_str(), kAccessAcl, nullptr, 0);
        if (size <= 0)
            return {};
        std::string acl(static_cast<size_t>(size), '\0');
        const ssize_t got = ::getxattr(path.c_str(), kAccessAcl, acl.data(), acl.size());
        if (got >= 0) {
            acl.resize(static_cast<size_t>(got));
            return acl;
        }
        // It grew in between: ask again.
        if (errno != ERANGE)
            return {};
    }
}

std::optional<Permissions> PermissionsOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return Permissions{st.st_mode & kModeBits, AccessAcl(path)};
}

// What a plain create gives a new file in `folder`: the umask, or the folder's default ACL. The system
// tells it, from an empty file made and removed at once, so that its own rules hold, whatever the file
// system; nothing is worked out here. Nullopt when no file can be made there.
std::optional<Permissions> PlainCreateIn(const std::string& folder) {
    const std::string probe = OnFreshName(folder, [](const std::string& name) {
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kCreateMode);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    });
    if (probe.empty())
        return std::nullopt;
    const auto permissions = PermissionsOf(probe);
    ::unlink(probe.c_str());
    return permissions;
}

// Gives the file the mode and ACL. Best effort, the data matter more: a failure leaves the file as it
// was made, and a disk that keeps no modes (FAT) or no ACLs may refuse them where the save must still
// succeed.
void Give(int fd, const Permissions& permissions) {
    if (permissions.acl.empty())
        static_cast<void>(::fremovexattr(fd, kAccessAcl));
    else
        static_cast<void>(::fsetxattr(fd, kAccessAcl, permissions.acl.data(), permissions.acl.size(), 0));
    static_cast<void>(::fchmod(fd, permissions.mode));
}

std::string ProcPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// A file in `folder` without a name, so that nobody can open it, made with `mode` as a plain create
// makes a file (umask or default ACL); -1 where that cannot be done, or the file could not be named
// later.
int CreateUnnamed(const std::string& folder, mode_t mode) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd < 0)
        return -1;
    // On a file system without ACLs, older kernels gave an unnamed file its mode without the umask; and
    // without /proc it could not be linked.
    const bool takesAcls = ::fgetxattr(fd, kAccessAcl, nullptr, 0) >= 0 || errno != EOPNOTSUPP;
    if (!takesAcls || ::access(ProcPath(fd).c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::optional<std::string> ReadFileBytes(const std::string& path, size_t maxBytes, std::string* error) {
    // Non-blocking open, so that a named pipe without a writer cannot hang the caller before it is
    // recognised and refused below.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        SetError(error, "cannot open " + path, errno);
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        SetError(error, "cannot read " + path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = path + " is not a regular file";
        return std::nullopt;
    }
    // The buffer follows what the file holds, not the limit, so a small file costs a small buffer. One
    // byte past the size it has now shows the end without growing; a file that grows while read, or
    // one whose size is not told (as in /proc), grows the buffer in steps that never pass the limit.
    std::string data;
    data.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, static_cast<uint64_t>(st.st_size) + 1)));
    size_t got = 0;
    for (;;) {
        if (got == data.size()) {
            if (got >= maxBytes)
                break;
            data.resize(got + std::min(maxBytes - got, std::max<size_t>(got, 4096)));
        }
        const ssize_t n = ::read(fd.get(), data.data() + got, data.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, "cannot read " + path, errno);
            return std::nullopt;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    data.resize(got);
    return data;
}

std::optional<uint64_t> FileSize(const std::string& path, std::string* error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetError(error, "cannot open " + path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        if (error)
            *error = path + " is not a regular file";
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

bool WriteFileAtomic(const std::string& path, std::string_view data, std::string* error) {
    std::string target = path;
    // Saving over a symbolic link replaces the file it points to and keeps the link.
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) {
        if (error)
            *error = "cannot write " + path + ": no file name";
        return false;
    }
    // An existing file keeps its mode and ACL; a new one gets what a plain create in its folder gives.
    const std::optional<Permissions> kept = PermissionsOf(target);

    // Closed to others until the data are whole (a descriptor opened on a half-written file would keep
    // reading it after its permissions changed): a file without a name, named once whole, which for a
    // new file is made as a plain create makes it; or, where the file system makes none, a named file
    // that is its owner's alone until then and only then gets the permissions the file is to have.
    std::string temp;
    std::optional<Permissions> give = kept;
    int raw = CreateUnnamed(folder, kept ? kOwnerOnly : kCreateMode);
    const bool unnamed = raw >= 0;
    if (!unnamed) {
        if (!kept)
            give = PlainCreateIn(folder);
        temp = OnFreshName(folder, [&](const std::string& name) {
            raw = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kOwnerOnly);
            return raw >= 0;
        });
        if (raw < 0) {
            SetError(error, "cannot create a file in " + folder, errno);
            return false;
        }
    }
    Fd fd(raw);
    auto fail = [&](const std::string& what, int err) {
        SetError(error, what, err);
        if (!temp.empty())
            ::unlink(temp.c_str());
        return false;
    };
    int writeError = 0;
    {
        const FileSizeSignalHeld held;
        if (!WriteAll(fd.get(), data))
            writeError = errno;
    }
    if (writeError != 0)
        return fail("cannot write " + path, writeError);
    // The final permissions, now that the data are written; before the flush, so that they are flushed
    // too.
    if (give)
        Give(fd.get(), *give);
    if (::fsync(fd.get()) != 0)
        return fail("cannot write " + path, errno);
    if (unnamed) {
        // A link replaces nothing: the whole file gets a fresh name first, then replaces the target.
        const std::string self = ProcPath(fd.get());
        temp = OnFreshName(folder, [&](const std::string& name) {
            return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
        });
        if (temp.empty())
            return fail("cannot create a file in " + folder, errno);
    }
    if (fd.CloseNow() != 0)
        return fail("cannot write " + path, errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail("cannot replace " + path, errno);
    // Make the rename itself durable; a failure here does not undo the saved file.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        static_cast<void>(::fsync(dir.get()));
    return true;
}

bool AppendFileBytes(const std::string& path, std::string_view data, std::string* error) {
    // Non-blocking open, so that a named pipe without a reader cannot hang the caller.
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        SetError(error, "cannot open " + path, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (error)
            *error = path + " is not a regular file";
        return false;
    }
    int writeError = 0;
    {
        const FileSizeSignalHeld held;
        if (!WriteAll(fd.get(), data))
            writeError = errno;
    }
    if (writeError != 0) {
        SetError(error, "cannot write " + path, writeError);
        return false;
    }
    if (fd.CloseNow() != 0) {
        SetError(error, "cannot write " + path, errno);
        return false;
    }
    return true;
}

void WriteFileAtomicOrRaise(const std::string& path, std::string_view data) {
    std::string error;
    if (!WriteFileAtomic(path, data, &error))
        throw EKvError(error);
}

} // namespace kv
