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

// The mode the user's umask gives a new file. Linux tells the umask in /proc; umask() reads it only by
// setting it for the whole process, so a file another thread creates in that moment gets the stand-in
// mask: that is the fallback, with a stand-in that errs on the private side.
mode_t NewFileMode() {
    if (const auto status = ReadFileBytes("/proc/self/status", 64 * 1024)) {
        const size_t at = status->find("\nUmask:");
        if (at != std::string::npos) {
            const char* begin = status->c_str() + at + 7;
            char* end = nullptr;
            const unsigned long mask = std::strtoul(begin, &end, 8);
            if (end != begin && mask <= 0777)
                return 0666 & ~static_cast<mode_t>(mask);
        }
    }
    const mode_t mask = ::umask(0077);
    ::umask(mask);
    return 0666 & ~mask;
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
    // An existing file keeps its mode; a new one gets what the user's umask gives.
    struct stat st {};
    const mode_t mode =
        ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? st.st_mode & 07777 : NewFileMode();

    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = TemporaryName(folder);
        // Owner only until the data are whole: the folder may be open to others, and a descriptor
        // they opened on a half-written file would keep reading it after the mode changed.
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (raw < 0 && errno != EEXIST)
            break;
    }
    if (raw < 0) {
        SetError(error, "cannot create a file in " + folder, errno);
        return false;
    }
    Fd fd(raw);
    auto fail = [&](const std::string& what, int err) {
        SetError(error, what, err);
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
    // The final mode, now that the data are written; before the flush, so that it is flushed too. Best
    // effort, the data matter more: a failure leaves the file owner-only, which shows nobody anything,
    // and a disk that keeps no modes (FAT) may refuse it where the save must still succeed.
    static_cast<void>(::fchmod(fd.get(), mode));
    if (::fsync(fd.get()) != 0)
        return fail("cannot write " + path, errno);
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
