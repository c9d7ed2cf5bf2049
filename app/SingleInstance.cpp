#include "app/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <cstdio>
#include <cstdlib>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string gKeyOverride;
constexpr char kComeForward[] = "come-forward\n";
// A start that finds a running editor waits this long at most for it to take the request.
constexpr int kAskTimeoutMs = 2000;
} // namespace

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

bool TSingleInstance::IsOwnClosedFolder(const std::string& path) {
    // lstat: a link there could lead into a folder that others share.
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 077) == 0;
}

std::string TSingleInstance::RuntimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/' || !IsOwnClosedFolder(dir))
        return {};
    return dir;
}

std::string TSingleInstance::TemporaryFolder() {
    return QFile::encodeName(QDir::tempPath()).toStdString() + "/korvane-editor-" + std::to_string(getuid());
}

std::string TSingleInstance::SocketFolder() {
    if (std::string runtime = RuntimeFolder(); !runtime.empty())
        return runtime;
    // Any account may create names in the temporary folder: a folder of that name that is already
    // there counts only when it is this user's own and closed to others, as a new one is.
    const std::string folder = TemporaryFolder();
    mkdir(folder.c_str(), 0700);
    return IsOwnClosedFolder(folder) ? folder : std::string();
}

std::string TSingleInstance::PlaceOf(const std::string& key) {
    if (key.find('/') != std::string::npos)
        return key;
    const std::string folder = SocketFolder();
    if (folder.empty())
        return {};
    return folder + (folder.back() == '/' ? "" : "/") + key;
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
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(place));
    if (!socket.waitForConnected(kAskTimeoutMs))
        return false;
    // Another account listening under the name keeps nobody from starting.
    if (!PeerIsUser(static_cast<int>(socket.socketDescriptor()), user)) {
        socket.abort();
        return false;
    }
    socket.write(kComeForward);
    socket.waitForBytesWritten(kAskTimeoutMs);
    socket.disconnectFromServer();
    std::fprintf(stderr,
                 "korvane-editor: an editor is already running on this display; it was brought forward.\n");
    return true;
}

bool TSingleInstance::Listen(const std::string& key, std::function<void()> onComeForward) {
    onComeForward_ = std::move(onComeForward);
    const std::string place = PlaceOf(key);
    if (place.empty()) {
        // Another account made the folder, or it is open to others: a socket there could be taken or
        // answered by them. This editor runs without being found by the next start.
        std::fprintf(stderr,
                     "korvane-editor: %s is not a folder of this user closed to others; a second start on "
                     "this display will not find this editor.\n",
                     TemporaryFolder().c_str());
        return false;
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(place);
    if (!server_->listen(name)) {
        // No editor of this user answered under this name a moment ago: what is there was left by an
        // editor that ended without closing it.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            server_.reset();
            return false;
        }
    }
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
