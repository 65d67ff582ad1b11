/*
 * Drives SimpleIPC over real loopback sockets, as a sender against small peers made here and as a
 * listener fed by a second SimpleIPC and by raw bytes. The peers bind to port 0 and read back the
 * port the system chose, so no fixed port is needed. A connect defined here stands in front of the
 * C library's for the whole program. It passes calls straight through until a test arms it with a
 * listening socket, and then it ends that one connection before the sender can write.
 */
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "macos/app/services/SimpleIPC.h"
#include "macos/platform/MainLoop.h"
#include "macos/platform/SystemLog.h"
#include "testing/TestWait.h"

namespace {

// A loopback socket on a free port: listening it takes connections, unlistened it refuses them.
class TestPeer {
public:
    // A constructor cannot use ASSERT, which returns from a void function, so a failed bind or
    // listen is reported and construction goes on.
    explicit TestPeer(bool listen)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // Unlistened, the socket still holds its port, so no other program can take it and answer
        // while a test expects a refusal.
        if (listen) {
            EXPECT_EQ(::listen(fd_, 4), 0);
        }
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~TestPeer() { ::close(fd_); }

    int port() const { return port_; }
    // Everything the next client wrote before it closed.
    std::string receiveOne()
    {
        // Blocks until a client is there. One that has already connected, written and closed waits
        // in the listen queue, so a test can send first and read afterwards on the same thread.
        const int conn = ::accept(fd_, nullptr, nullptr);
        std::string text;
        char buffer[256];
        // Reads until the client closes or an error comes, joining pieces of up to 256 bytes. A
        // client that kept its connection open would hold the test here.
        for (ssize_t n; (n = ::read(conn, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
        ::close(conn);
        return text;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

void SendRaw(int port, const std::string& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// While set, a connect to this listening socket's port returns only after the peer has ended the new
// connection (its end first, then a reset): the peer gone between the connect and the write, which
// no timing of a test's own can arrange.
std::atomic<int> g_vanishingPeer{-1};

}  // namespace

// It has C linkage and stands outside the unnamed namespace so that calls to connect from the
// program's other code bind to it as well.
extern "C" int connect(int fd, const sockaddr* address, socklen_t length)
{
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    // RTLD_NEXT finds the next definition after this one, the library's own. Calling connect by
    // name here would only call this function again.
    static const Connect real = reinterpret_cast<Connect>(::dlsym(RTLD_NEXT, "connect"));
    const int rc = real(fd, address, length);
    // Takes the listener and disarms in one step, so a single connect is affected even if several
    // threads connect at once.
    const int listener = g_vanishingPeer.exchange(-1);
    if (rc != 0 || listener < 0) return rc;
    const int conn = ::accept(listener, nullptr, nullptr);
    ::shutdown(conn, SHUT_WR);
    // Waits until the client's side has seen the end of the stream, so that the end and the reset
    // arrive as two separate events in that order.
    pollfd ended{fd, POLLIN, 0};
    ::poll(&ended, 1, 10000);
    // Lingering switched on with a time of zero makes close send a reset instead of an orderly
    // end.
    const linger reset{1, 0};
    ::setsockopt(conn, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(conn);
    pollfd gone{fd, POLLERR, 0};
    // POLLERR and POLLHUP are reported once the reset has arrived. Returning sooner would let the
    // caller's write still succeed. A timeout or a failed poll also ends the loop.
    while (::poll(&gone, 1, 10000) == 1 && !(gone.revents & (POLLERR | POLLHUP))) {
    }
    // The caller is told that the connection stands, so it goes on to the write under test.
    return 0;
}

namespace {

// Listens on a free loopback port and reports the port; the socket is the caller's to close.
int ListenOnFreePort(int& port)
{
    // Gives out the bare descriptor, which the connect above needs for its accept.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

TEST(SimpleIPCTest, APeerGoneBeforeTheWriteFailsTheSendWithoutASignal)
{
    int port = 0;
    const int listener = ListenOnFreePort(port);
    SimpleIPC ipc(port);
    // SIGPIPE is held for this thread, so one raised stays pending for the test to see.
    sigset_t pipe, previous;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &pipe, &previous), 0);
    // Armed last, so that the next connect is the one made by sendCmd.
    g_vanishingPeer.store(listener);
    EXPECT_FALSE(ipc.sendCmd("kMvekmiraScreenPlayKey", {}));
    EXPECT_EQ(g_vanishingPeer.load(), -1) << "the connect did not reach the peer";
    sigset_t pending;
    sigpending(&pending);
    const bool raised = sigismember(&pending, SIGPIPE) == 1;
    // A pending signal has to be taken before the old mask returns. Otherwise unblocking would
    // deliver it, and SIGPIPE ends the process by default.
    if (raised) {
        int taken = 0;
        sigwait(&pipe, &taken);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(listener);
    // Checked only after the mask is restored and the socket closed, so a failure leaves nothing
    // behind for later tests.
    EXPECT_FALSE(raised);
}

TEST(SimpleIPCTest, MirroringCommandArrivesAsCompactJsonOnOneConnection)
{
    TestPeer peer(true);
    SimpleIPC ipc(peer.port());
    // There is no socket before the first send.
    EXPECT_EQ(ipc.sockfd(), -1);
    EXPECT_TRUE(ipc.sendCmd("kMvekmiraScreenPlayKey", {}));
    EXPECT_EQ(peer.receiveOne(), R"({"cmd":"kMvekmiraScreenPlayKey"})");

    // The caller's own "cmd" member is kept under "_cmd"; the other members travel unchanged.
    EXPECT_TRUE(
        ipc.sendCmd("play", {{"cmd", mk::Value("old")}, {"n", mk::Value(3)}, {"on", mk::Value(true)}}));
    // This is a second accept, so each command came over a connection of its own.
    EXPECT_EQ(peer.receiveOne(), R"({"_cmd":"old","cmd":"play","n":3,"on":true})");
}

TEST(SimpleIPCTest, RefusedConnectionIsPrintedAndLoggedOnce)
{
    TestPeer closedPort(false);
    SimpleIPC ipc(closedPort.port());
    // The log also holds lines from earlier tests, so only the difference counts.
    const size_t before = mk::SystemLog::count("error:" + std::to_string(ECONNREFUSED));
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ipc.sendCmd("kMvekmiraScreenPlayKey", {}));
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Connection error\n");
    EXPECT_EQ(mk::SystemLog::count("error:" + std::to_string(ECONNREFUSED)), before + 1);
}

TEST(SimpleIPCTest, ListenerHandsEachReadToTheMainQueue)
{
    SimpleIPC listener(0);
    std::vector<std::pair<std::string, mk::Value>> got;
    listener.startListenWithHandler([&](const std::string& cmd, const mk::Value& message) {
        EXPECT_TRUE(mk::MainLoop::isMainThread());
        got.emplace_back(cmd, message);
    });
    // Listening may begin after the start call returns, and the socket is examined only once it
    // has.
    ASSERT_TRUE(WaitUntil([&] { return listener.isListening(); }));

    // Loopback only.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener.sockfd(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);

    const size_t before = mk::SystemLog::count("Already running");
    // A second start while running is refused with a log line. Its handler does nothing, so the
    // messages that still reach got below show that the first one stayed in place.
    listener.startListenWithHandler([](const std::string&, const mk::Value&) {});
    EXPECT_EQ(mk::SystemLog::count("Already running"), before + 1);

    SimpleIPC client(listener.port());
    EXPECT_TRUE(client.sendCmd("kMvekmiraScreenPlayKey", {{"x", mk::Value(1.5)}}));
    // The handler runs from the main queue, so the wait has to keep running the loop or got would
    // stay empty.
    ASSERT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return got.size() == 1;
    }));
    EXPECT_EQ(got[0].first, "kMvekmiraScreenPlayKey");
    EXPECT_EQ(got[0].second.get("x").doubleValue(), 1.5);

    SendRaw(listener.port(), "not json");
    ASSERT_TRUE(WaitUntil([&] {
        mk::MainLoop::runUntilIdle();
        return got.size() == 2;
    }));
    // Bytes that are not JSON are still handed over, with an empty command and the raw bytes as
    // data.
    EXPECT_EQ(got[1].first, "");
    ASSERT_NE(got[1].second.asData(), nullptr);
    EXPECT_EQ(std::string(got[1].second.asData()->begin(), got[1].second.asData()->end()), "not json");

    listener.stopListening();
    EXPECT_EQ(listener.sockfd(), -1);
    // After the stop the port no longer takes connections, so the same client now fails.
    EXPECT_FALSE(client.sendData({'x'}));
}
