#pragma once
// One editor per user and display: the running editor listens on a local socket named after the
// program title, the user and the display (or session) it shows on; a second start on the same display
// finds it there, asks it to come forward, says so on standard error and ends without showing a
// window. Editors on other displays or sessions of the same user run side by side.
//
// The socket lives in a folder that only the user can enter, so that no other account can take its
// name first or answer in its place: the user's runtime folder (XDG_RUNTIME_DIR) when there is one,
// else a folder of the editor's under the user's home ($HOME/.cache/korvane-editor), else the user's
// folder in the shared temporary folder; the last two are made 0700 and refused when they are links,
// another account's or open to others. Nor is anything made in a folder another account could move
// away, and so switch the rule off: the folder each is made in (~/.cache, made in the home folder on
// the same terms), with its links followed, and every folder above it must be the user's or root's and
// not writable by others, unless sticky as the shared temporary folder is, where an entry is only its
// owner's to move. Its name is a short digest of the key, and a folder too deep for
// a socket address is reached through the process's descriptor of it, so the rule holds however long
// the folder's path. When no folder serves, the editor says why on standard error and runs all the
// same. A start defers only to an editor of the same user: the peer's credentials are read from the
// connected socket.

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

class TSingleInstance {
public:
    TSingleInstance();
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // The address of a local socket at a path of any length: the path itself when it fits, else the
    // same place reached through this process's descriptor of its folder ("/proc/self/fd/N/name"),
    // which stays open as long as the address does.
    class TAddress {
    public:
        explicit TAddress(const std::string& path);
        ~TAddress();
        TAddress(const TAddress&) = delete;
        TAddress& operator=(const TAddress&) = delete;
        // False when the folder cannot be opened or the name is too long; Error() says why.
        bool Valid() const { return error_.empty(); }
        const std::string& Error() const { return error_; }
        const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&address_); }
        socklen_t Size() const { return sizeof address_; }
        // The path as the system calls take it.
        const char* Path() const { return address_.sun_path; }

    private:
        sockaddr_un address_{};
        int folder_ = -1;
        std::string error_;
    };

    // The key of a program title: the title's letters and digits, the user's ID and the display
    // (DisplayOf).
    static std::string KeyOf(const std::string& title);
    // The same for a start running as `user`.
    static std::string KeyOf(const std::string& title, uid_t user);
    // What tells this desktop from the user's others: the X display without its screen number, else
    // the Wayland display, else the login session, other characters than letters, digits and '-'
    // as '_' ("x_0", "wwayland-0", "s3"); empty when there is none of them.
    static std::string DisplayOf();
    // Replaces the key of every title from now on (tests running side by side each take their own);
    // empty restores the keys made from titles.
    static void SetKeyOverride(const std::string& key);
    // The socket's name for a key: a digest of the key and this machine's name, short whatever the
    // key's length; two machines that share the user's home never share a name.
    static std::string NameOf(const std::string& key);
    // The user's runtime folder when it is an absolute path to a folder of this user that nobody
    // else may enter (mode 0700); empty otherwise.
    static std::string RuntimeFolder();
    // The editor's folder under the user's home ("$HOME/.cache/korvane-editor"); empty when HOME is
    // not an absolute path.
    static std::string HomeFolder();
    // The folder of this user in the temporary folder ("korvane-editor-<uid>").
    static std::string TemporaryFolder();
    // Where this user's sockets live: the runtime folder, else the home folder's, else the temporary
    // folder's, the last two made when missing, only in folders that no other account may change, and
    // reached through what their links lead to; the first that is a folder of this user closed to
    // others. Empty when none is; `why` then tells what is wrong with each.
    static std::string SocketFolder(std::string* why = nullptr);
    // Where the socket of a key lives: a key with a '/' is a path already; else the key's name in the
    // socket folder; empty when there is none (`why` tells why).
    static std::string PlaceOf(const std::string& key, std::string* why = nullptr);
    // Whether the process at the other end of a connected local socket runs as `uid`; false when
    // the descriptor tells no credentials.
    static bool PeerIsUser(int fd, uid_t uid);

    // True when an editor of this user listens under the key; it has been asked to come forward, and
    // standard error says that this start defers to it. A listener of another user is left alone;
    // without a socket folder nothing is asked.
    static bool AskRunningToComeForward(const std::string& key);
    // The same for a start running as `user`.
    static bool AskRunningToComeForward(const std::string& key, uid_t user);
    // Listens under the key (taking over a socket left behind by an editor that did not end cleanly);
    // onComeForward runs on the GUI thread for every later start of the same user. False, and standard
    // error says why, when there is no socket folder or listening failed.
    bool Listen(const std::string& key, std::function<void()> onComeForward);
    bool Listening() const;

private:
    // Declared before the server: the server's own address may lead through it until it closes.
    std::unique_ptr<TAddress> address_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onComeForward_;
};
