// The TCP client socket and its loopback guard.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <thread>

#include "platform/sys/ClientSocket.h"
#include "platform/sys/Thread.h"
#include "tests/platform/sys/SysTestApp.h"

TEST(ClientSocket, LoopbackGuardAllowsOnlyLoopbackAddresses) {
    const struct {
        const char* address;
        bool loopback;
    } cases[] = {{"127.0.0.1", true},        {"127.255.1.2", true},    {"::1", true},
                 {"::ffff:127.0.0.1", true}, {"192.168.1.100", false}, {"10.0.0.1", false},
                 {"128.0.0.1", false},       {"0.0.0.0", false},       {"::", false},
                 {"fe80::1", false},         {"localhost", false},     {"", false},
                 {"unit.example", false}};
    const char* saved = std::getenv("KORVANE_LOOPBACK_ONLY");
    setenv("KORVANE_LOOPBACK_ONLY", "1", 1);
    for (const auto& c : cases) {
        EXPECT_EQ(TClientSocket::IsLoopbackAddress(c.address), c.loopback) << c.address;
        EXPECT_EQ(TClientSocket::AddressAllowed(c.address), c.loopback) << c.address;
    }
    setenv("KORVANE_LOOPBACK_ONLY", "0", 1);
    EXPECT_FALSE(TClientSocket::LoopbackOnly());
    EXPECT_TRUE(TClientSocket::AddressAllowed("192.168.1.100"));
    unsetenv("KORVANE_LOOPBACK_ONLY");
    EXPECT_FALSE(TClientSocket::LoopbackOnly());
    if (saved)
        setenv("KORVANE_LOOPBACK_ONLY", saved, 1);
    else
        setenv("KORVANE_LOOPBACK_ONLY", "1", 1); // the tests' own rule
}

// A server on a loopback port of its own, with the socket aimed at it.
struct LoopbackServer {
    QTcpServer server;
    TClientSocket socket;

    bool Listen() {
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        socket.Address = "127.0.0.1";
        socket.Port = server.serverPort();
        return true;
    }
    // Connects the socket (its handlers set first); the server's side of the connection, or none.
    QTcpSocket* Connect() {
        socket.SetActive(true);
        if (!PumpUntil([&] { return socket.Connected() && server.hasPendingConnections(); }))
            return nullptr;
        return server.nextPendingConnection();
    }
};

TEST(ClientSocket, ConnectsOnLoopbackAndWritesFromAWorker) {
    EnsureApp();
    LoopbackServer loop;
    ASSERT_TRUE(loop.Listen());
    TClientSocket& socket = loop.socket;
    std::vector<std::string> events;
    std::string received;
    socket.OnConnecting = [&](TClientSocket&) { events.push_back("connecting"); };
    socket.OnConnect = [&](TClientSocket& s) { events.push_back("connect " + s.RemoteAddress()); };
    socket.OnRead = [&](TClientSocket& s) {
        char buf[64];
        const int n = s.ReceiveBuf(buf, sizeof buf);
        received.append(buf, static_cast<size_t>(n));
    };
    EXPECT_EQ(socket.SendBuf("x", 1), -1); // not connected
    QTcpSocket* peer = loop.Connect();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"connecting", "connect 127.0.0.1"}));

    TThread worker;
    ASSERT_TRUE(worker.Start([&] { socket.SendBuf("from worker", 11); }));
    ASSERT_TRUE(worker.Wait(kvtest::kHangMs));
    QByteArray got;
    ASSERT_TRUE(PumpUntil([&] {
        got += peer->readAll();
        return got.size() >= 11;
    }));
    EXPECT_EQ(got.toStdString(), "from worker");

    peer->write("reply");
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 5; }));
    EXPECT_EQ(received, "reply");

    socket.SetActive(false);
    EXPECT_FALSE(socket.Connected());
}

// What has arrived stays unread, for any thread to see, until the read handler takes it: when the
// handler is raised the bytes are all still there. A peer that closes ends the connection through the
// same event path.
TEST(ClientSocket, ArrivedBytesStayUnreadUntilTheHandlerTakesThemAndAClosedPeerDisconnects) {
    EnsureApp();
    LoopbackServer loop;
    ASSERT_TRUE(loop.Listen());
    TClientSocket& socket = loop.socket;
    std::vector<int> unreadAtHandler;
    std::string received;
    int disconnects = 0;
    socket.OnRead = [&](TClientSocket& s) {
        unreadAtHandler.push_back(s.UnreadLength());
        char buf[64];
        const int n = s.ReceiveBuf(buf, sizeof buf);
        if (n > 0)
            received.append(buf, static_cast<size_t>(n));
    };
    socket.OnDisconnect = [&](TClientSocket&) { ++disconnects; };
    QTcpSocket* peer = loop.Connect();
    ASSERT_NE(peer, nullptr);
    peer->write("reply");
    ASSERT_TRUE(peer->waitForBytesWritten(kvtest::kHangMs));
    // Arrived, and nothing has run on this thread since: seen unread from here and from a worker.
    ASSERT_TRUE(kvtest::WaitUntil([&] { return socket.UnreadLength() == 5; }));
    int seenByWorker = -1;
    TThread worker;
    ASSERT_TRUE(worker.Start([&] { seenByWorker = socket.UnreadLength(); }));
    ASSERT_TRUE(worker.Wait(kvtest::kHangMs));
    EXPECT_EQ(seenByWorker, 5);
    ASSERT_TRUE(PumpUntil([&] { return received.size() >= 5; }));
    EXPECT_EQ(received, "reply");
    EXPECT_EQ(unreadAtHandler, std::vector<int>{5});
    EXPECT_EQ(socket.UnreadLength(), 0);

    peer->close();
    ASSERT_TRUE(PumpUntil([&] { return disconnects > 0; }));
    EXPECT_EQ(disconnects, 1);
    EXPECT_FALSE(socket.Connected());
    EXPECT_FALSE(socket.Active());
    EXPECT_EQ(socket.SendBuf("x", 1), -1);
}
