#pragma once
// One editor per user and display: the running editor listens on a local socket named after the
// program title, the user and the display (or session) it shows on; a second start on the same display
// finds it there, asks it to come forward, says so on standard error and ends without showing a
// window. Editors on other displays or sessions of the same user run side by side.
//
// The socket lives in the user's runtime folder (XDG_RUNTIME_DIR) when there is one that only the user
// can enter; without one in a folder of the user's own in the temporary folder, made 0700 and refused
// when another account made it or it is open to others, so that no other account can take its name
// first or answer in its place. Either way a start defers only to an editor of the same user: the
// peer's credentials are read from the connected socket.

#include <sys/types.h>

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

    // The socket name of a program title: the title's letters and digits, the user's ID and the
    // display (DisplayOf).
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
    // The user's runtime folder when it is an absolute path to a folder of this user that nobody
    // else may enter (mode 0700); empty otherwise.
    static std::string RuntimeFolder();
    // The folder of this user in the temporary folder ("korvane-editor-<uid>"), used without a
    // runtime folder.
    static std::string TemporaryFolder();
    // Where this user's sockets live: the runtime folder, else the temporary folder's one of this
    // user, made when missing; empty when that is not a folder of this user closed to others.
    static std::string SocketFolder();
    // Where the socket of a key lives: a key with a '/' is a path already; a name goes into the
    // socket folder; empty when there is none.
    static std::string PlaceOf(const std::string& key);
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
    // onComeForward runs on the GUI thread for every later start of the same user. False when
    // listening failed or there is no socket folder (standard error then says so).
    bool Listen(const std::string& key, std::function<void()> onComeForward);
    bool Listening() const;

private:
    // A real folder (no link) of this user that nobody else may enter.
    static bool IsOwnClosedFolder(const std::string& path);

    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onComeForward_;
};
