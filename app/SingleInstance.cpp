#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {
std::string gKeyOverride;
constexpr char kComeForward[] = "come-forward\n";
// A start that finds a running editor waits this long at most for it to take the request.
constexpr int kAskTimeoutMs = 2000;

// Why `path` cannot hold this user's sockets; empty when it is a real folder (no link, which could lead
// into one that others share) of this user that nobody else may enter.
std::string Unfit(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    const char* what = S_ISLNK(st.st_mode)       ? "a link"
                       : !S_ISDIR(st.st_mode)    ? "not a folder"
                       : st.st_uid != getuid()   ? "another account's"
                       : (st.st_mode & 077) != 0 ? "open to others"
                                                 : nullptr;
    return what ? path + " is not a folder of this user closed to others (" + what + ")" : std::string();
}

// `path` with its links followed, when it and every folder above it is a real folder of this user or
// root that no other account may change: one that others may write to would let them move what is in
// it away, and with it the one-editor rule, unless its sticky bit keeps each entry to its owner (as in
// the shared temporary folder). Else empty, and `why` says what is wrong with `candidate`, the folder to
// be made in it.
std::string Settled(const std::string& path, const std::string& candidate, std::string& why) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        why = path + ": " + std::strerror(errno);
        return {};
    }
    const std::string real = resolved;
    // Each folder on the way down: "/", "/a", "/a/b".
    for (size_t end = 1;; end = real.find('/', end + 1)) {
        const std::string at = real.substr(0, end);
        struct stat st {};
        if (lstat(at.c_str(), &st) != 0) {
            why = at + ": " + std::strerror(errno);
            return {};
        }
        const bool openToOthers = (st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0;
        const char* what = S_ISLNK(st.st_mode)                       ? "a link"
                           : !S_ISDIR(st.st_mode)                    ? "not a folder"
                           : st.st_uid != getuid() && st.st_uid != 0 ? "another account's"
                           : openToOthers                            ? "writable by others"
                                                                     : nullptr;
        if (what) {
            why = candidate + " is not in folders only this user or root may change (" + at + " is " + what +
                  ")";
            return {};
        }
        if (end >= real.size())
            break;
    }
    return real;
}

std::string Inside(const std::string& folder, const std::string& name) {
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

// A listening socket at the address; -1 with errno set when there can be none. A name already there
// is taken over: no editor of this user answered under it a moment ago, so it was left by an editor
// that ended without closing it.
int ListenAt(const TSingleInstance::TAddress& address) {
    const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return -1;
    bool bound = bind(s, address.Get(), address.Size()) == 0;
    if (!bound && errno == EADDRINUSE)
        bound = unlink(address.Path()) == 0 && bind(s, address.Get(), address.Size()) == 0;
    // Only the user may connect, also where the folder is not closed (a path given as the key).
    if (bound && chmod(address.Path(), 0600) == 0 && listen(s, SOMAXCONN) == 0)
        return s;
    const int error = errno;
    close(s);
    errno = error;
    return -1;
}
} // namespace

TSingleInstance::TAddress::TAddress(const std::string& path) {
    address_.sun_family = AF_UNIX;
    std::string at = path;
    if (path.size() >= sizeof address_.sun_path) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path.substr(0, slash);
        folder_ = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_ < 0) {
            error_ = folder + ": " + std::strerror(errno);
            return;
        }
        at = "/proc/self/fd/" + std::to_string(folder_) + "/" + path.substr(slash + 1);
    }
    if (at.size() >= sizeof address_.sun_path) {
        error_ = path + ": " + std::strerror(ENAMETOOLONG);
        return;
    }
    at.copy(address_.sun_path, at.size());
}

TSingleInstance::TAddress::~TAddress() {
    if (folder_ >= 0)
        close(folder_);
}

TSingleInstance::TSingleInstance() = default;

TSingleInstance::~TSingleInstance() {
    if (server_)
        server_->close();
}

std::string TSingleInstance::KeyOf(const std::string& title) {
    return KeyOf(title, getuid());
}

std::string TSingleInstance::KeyOf(const std::string& title, uid_t user) {
    if (!gKeyOverride.empty())
        return gKeyOverride;
    std::string key;
    for (char c : title) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            key += c;
        else if (!key.empty() && key.back() != '-')
            key += '-';
    }
    key += "-" + std::to_string(user);
    const std::string display = DisplayOf();
    return display.empty() ? key : key + "-" + display;
}

std::string TSingleInstance::DisplayOf() {
    const auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    // ":0.1" and ":0" are one display: the screen number after the last '.' past the ':' goes.
    std::string x = env("DISPLAY");
    if (const auto colon = x.rfind(':'); colon != std::string::npos)
        if (const auto dot = x.find('.', colon); dot != std::string::npos)
            x.erase(dot);
    std::string display;
    if (!x.empty())
        display = "x" + x;
    else if (const std::string w = env("WAYLAND_DISPLAY"); !w.empty())
        display = "w" + w;
    else if (const std::string s = env("XDG_SESSION_ID"); !s.empty())
        display = "s" + s;
    // A socket name holds no '/' and stays short; other characters become '_'.
    std::string key;
    for (char c : display) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        key += plain ? c : '_';
    }
    return key.substr(0, 48);
}

void TSingleInstance::SetKeyOverride(const std::string& key) {
    gKeyOverride = key;
}

std::string TSingleInstance::NameOf(const std::string& key) {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(key + "\n" + host), QCryptographicHash::Sha256);
    return "korvane-editor-" + digest.toHex().left(16).toStdString();
}

std::string TSingleInstance::RuntimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/' || !Unfit(dir).empty())
        return {};
    return dir;
}

std::string TSingleInstance::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.cache/korvane-editor";
}

std::string TSingleInstance::TemporaryFolder() {
    return QFile::encodeName(QDir::tempPath()).toStdString() + "/korvane-editor-" + std::to_string(getuid());
}

std::string TSingleInstance::SocketFolder(std::string* why) {
    std::string reasons;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        reasons =
            std::string("XDG_RUNTIME_DIR is ") + (runtime && runtime[0] ? "not an absolute path" : "not set");
    else if (reasons = Unfit(runtime); reasons.empty())
        return runtime;
    // Folders made for this user alone: first under the home folder, where no other account can put a
    // name first, then in the shared temporary folder. A folder of that name already there counts only
    // when it is this user's own and closed to others, as a new one is; nothing is made, or used, in a
    // folder that another account could move away or change, and ~/.cache is made only in a home folder
    // that passes the same test. Each is reached through its links' targets, which were the ones tested.
    const auto made = [&reasons](const std::string& parent, const std::string& name) {
        const std::string folder = Inside(parent, name);
        mkdir(folder.c_str(), 0700);
        const std::string unfit = Unfit(folder);
        reasons += unfit.empty() ? "" : "; " + unfit;
        return unfit.empty() ? folder : std::string();
    };
    std::string unsettled;
    const std::string home = HomeFolder();
    if (home.empty()) {
        reasons += "; HOME is not set to an absolute path";
    } else {
        std::string cache = Settled(std::getenv("HOME"), home, unsettled);
        if (!cache.empty()) {
            cache = Inside(cache, ".cache");
            mkdir(cache.c_str(), 0700);
            cache = Settled(cache, home, unsettled);
        }
        if (cache.empty())
            reasons += "; " + unsettled;
        else if (std::string folder = made(cache, "korvane-editor"); !folder.empty())
            return folder;
    }
    const std::string temporary = TemporaryFolder();
    const auto slash = temporary.rfind('/');
    if (const std::string shared =
            Settled(temporary.substr(0, std::max<size_t>(slash, 1)), temporary, unsettled);
        shared.empty())
        reasons += "; " + unsettled;
    else if (std::string folder = made(shared, temporary.substr(slash + 1)); !folder.empty())
        return folder;
    if (why)
        *why = reasons;
    return {};
}

std::string TSingleInstance::PlaceOf(const std::string& key, std::string* why) {
    if (key.find('/') != std::string::npos)
        return key;
    const std::string folder = SocketFolder(why);
    if (folder.empty())
        return {};
    return folder + (folder.back() == '/' ? "" : "/") + NameOf(key);
}

bool TSingleInstance::PeerIsUser(int fd, uid_t uid) {
    struct ucred cred {};
    socklen_t length = sizeof cred;
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred)
        return false;
    return cred.uid == uid;
}

bool TSingleInstance::AskRunningToComeForward(const std::string& key) {
    return AskRunningToComeForward(key, getuid());
}

bool TSingleInstance::AskRunningToComeForward(const std::string& key, uid_t user) {
    // Without a folder of the user's own no editor of this user listens anywhere.
    const std::string place = PlaceOf(key);
    if (place.empty())
        return false;
    const TAddress address(place);
    const int s = address.Valid() ? socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (s < 0)
        return false;
    // A listener whose queue is full keeps a connect waiting: not for longer than this.
    const timeval limit{kAskTimeoutMs / 1000, (kAskTimeoutMs % 1000) * 1000};
    setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    constexpr auto kLength = static_cast<ssize_t>(sizeof kComeForward - 1);
    // Another account listening under the name keeps nobody from starting.
    const bool asked = connect(s, address.Get(), address.Size()) == 0 && PeerIsUser(s, user) &&
                       send(s, kComeForward, kLength, MSG_NOSIGNAL) == kLength;
    close(s);
    if (asked)
        std::fprintf(
            stderr,
            "korvane-editor: an editor is already running on this display; it was brought forward.\n");
    return asked;
}

bool TSingleInstance::Listen(const std::string& key, std::function<void()> onComeForward) {
    onComeForward_ = std::move(onComeForward);
    std::string why;
    const std::string place = PlaceOf(key, &why);
    if (place.empty()) {
        // A socket in a folder that another account made, or that is open to others, could be taken or
        // answered by them. This editor runs without being found by the next start.
        std::fprintf(stderr,
                     "korvane-editor: no folder of this user closed to others for its socket: %s. A second "
                     "start on this display will not find this editor.\n",
                     why.c_str());
        return false;
    }
    auto address = std::make_unique<TAddress>(place);
    const int s = address->Valid() ? ListenAt(*address) : -1;
    if (s < 0) {
        std::fprintf(stderr,
                     "korvane-editor: cannot listen at %s: %s. A second start on this display will not find "
                     "this editor.\n",
                     place.c_str(), address->Valid() ? std::strerror(errno) : address->Error().c_str());
        return false;
    }
    address_ = std::move(address);
    server_ = std::make_unique<QLocalServer>();
    server_->listen(static_cast<qintptr>(s));
    QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            if (!PeerIsUser(static_cast<int>(peer->socketDescriptor()), getuid())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            auto take = [this, peer] {
                const QByteArray line = peer->readAll();
                if (line.contains("come-forward") && onComeForward_)
                    onComeForward_();
            };
            QObject::connect(peer, &QLocalSocket::readyRead, peer, take);
            if (peer->bytesAvailable() > 0)
                take();
        }
    });
    return true;
}

bool TSingleInstance::Listening() const {
    return server_ && server_->isListening();
}
