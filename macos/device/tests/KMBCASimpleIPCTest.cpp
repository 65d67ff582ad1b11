#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/KMBSanitizers.h"
#include "macos/device/KMBCASimpleIPC.h"
#include "testing/FakeClock.h"
#include "testing/TestGate.h"
#include "testing/TestWait.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Header(uint8_t version, int32_t length, int8_t type)
{
    const auto l = static_cast<uint32_t>(length);
    return {0xFF,
            0x00,
            0x00,
            0x00,
            0x00,
            0x00,
            version,
            static_cast<uint8_t>(l),
            static_cast<uint8_t>(l >> 8),
            static_cast<uint8_t>(l >> 16),
            static_cast<uint8_t>(l >> 24),
            static_cast<uint8_t>(type)};
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The server side: a loopback listener on a free port that takes the client's connections. Bound
// but not yet listening, it refuses them and still keeps the port from anyone else.
class Peer {
public:
    explicit Peer(bool listen = true)
    {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (listen) Listen();
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    void Listen() { EXPECT_EQ(::listen(listenFd_, 4), 0); }
    ~Peer()
    {
        CloseConnection();
        ::close(listenFd_);
    }
    int port() const { return port_; }
    // The client's next connection; false when none came within 10 s.
    bool Accept()
    {
        CloseConnection();
        pollfd p{listenFd_, POLLIN, 0};
        if (::poll(&p, 1, 10000) != 1) return false;
        conn_ = ::accept(listenFd_, nullptr, nullptr);
        return conn_ >= 0;
    }
    void Send(const Bytes& bytes)
    {
        ASSERT_EQ(::send(conn_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The client closed the connection within 10 s.
    bool SawEnd()
    {
        pollfd p{conn_, POLLIN, 0};
        char byte = 0;
        return ::poll(&p, 1, 10000) == 1 && ::recv(conn_, &byte, 1, 0) == 0;
    }
    void CloseConnection()
    {
        if (conn_ >= 0) ::close(conn_);
        conn_ = -1;
    }

private:
    int listenFd_ = -1;
    int conn_ = -1;
    int port_ = 0;
};

struct Message {
    int8_t type;
    Bytes body;
    bool operator==(const Message&) const = default;
};

class KMBCASimpleIPCTest : public ::testing::Test {
protected:
    void Start()
    {
        client_.startListenWithHandler([this](int8_t type, const uint8_t* data, int32_t size) {
            std::lock_guard lock(mutex_);
            messages_.push_back({type, Bytes(data, data + size)});
            changed_.notify_all();
        });
        ASSERT_TRUE(peer_.Accept());
        ASSERT_TRUE(WaitUntil([&] { return client_.isConnect(); }));
    }
    bool WaitForMessages(size_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    }
    std::vector<Message> Messages()
    {
        std::lock_guard lock(mutex_);
        return messages_;
    }

    Peer peer_;
    KMBCASimpleIPC client_{peer_.port()};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
};

}  // namespace

TEST_F(KMBCASimpleIPCTest, FramesReachTheHandlerWholeAndBadHeadersAreDropped)
{
    EXPECT_EQ(client_.sockfd(), -1);
    EXPECT_FALSE(client_.isConnect());
    Start();
    EXPECT_EQ(client_.socketConnectCount(), 1);

    // A whole frame; a header with version 2 (dropped, the next 12 bytes are a new header); a frame
    // sent in pieces; an empty body.
    peer_.Send(Header(1, 5, 7) + Bytes{1, 2, 3, 4, 5});
    peer_.Send(Header(2, 3, 9) + Header(1, 2, -3) + Bytes{0xAA, 0xBB});
    const Bytes split = Header(1, 4, 12) + Bytes{9, 8, 7, 6};
    peer_.Send(Bytes(split.begin(), split.begin() + 5));
    peer_.Send(Bytes(split.begin() + 5, split.begin() + 14));
    peer_.Send(Bytes(split.begin() + 14, split.end()));
    peer_.Send(Header(1, 0, 1));
    ASSERT_TRUE(WaitForMessages(4));
    EXPECT_EQ(Messages(),
              (std::vector<Message>{{7, {1, 2, 3, 4, 5}}, {-3, {0xAA, 0xBB}}, {12, {9, 8, 7, 6}}, {1, {}}}));

    // A wrong magic byte is dropped as well.
    Bytes bad = Header(1, 1, 2);
    bad[1] = 0x01;
    peer_.Send(bad + Header(1, 1, 3) + Bytes{0x42});
    ASSERT_TRUE(WaitForMessages(5));
    EXPECT_EQ(Messages().back(), (Message{3, {0x42}}));
}

TEST_F(KMBCASimpleIPCTest, APeerThatClosesMidMessageIsLeftAndReconnected)
{
    Start();
    peer_.Send(Header(1, 10, 4) + Bytes{1, 2, 3});
    peer_.CloseConnection();
    // The client notices the close instead of reading the dead socket for ever, and connects again.
    ASSERT_TRUE(peer_.Accept());
    ASSERT_TRUE(WaitUntil([&] { return client_.socketConnectCount() == 2 && client_.isConnect(); }));
    peer_.Send(Header(1, 1, 5) + Bytes{0x55});
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages(), (std::vector<Message>{{5, {0x55}}}));

    // A peer that closes between messages.
    peer_.CloseConnection();
    ASSERT_TRUE(peer_.Accept());
    ASSERT_TRUE(WaitUntil([&] { return client_.socketConnectCount() == 3; }));
}

TEST_F(KMBCASimpleIPCTest, HostileBodyLengthsAreRefused)
{
    Start();
    for (int32_t length : {-1, KMBCASimpleIPC::kMaxBodyLength + 1, 0x7FFFFFFF}) {
        SCOPED_TRACE(length);
        const int before = client_.socketConnectCount();
        peer_.Send(Header(1, length, 6) + Bytes{1, 2, 3});
        ASSERT_TRUE(peer_.Accept());
        ASSERT_TRUE(WaitUntil([&] { return client_.socketConnectCount() == before + 1; }));
    }
    // The largest body allowed still arrives.
    peer_.Send(Header(1, KMBCASimpleIPC::kMaxBodyLength, 8) + Bytes(KMBCASimpleIPC::kMaxBodyLength, 0x11));
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_EQ(Messages()[0].body.size(), static_cast<size_t>(KMBCASimpleIPC::kMaxBodyLength));
    EXPECT_EQ(Messages()[0].type, 8);
}

TEST(KMBCASimpleIPCStopTest, StopsWhetherConnectedOrNotAndStartsAfresh)
{
    const auto ignore = [](int8_t, const uint8_t*, int32_t) {};
    // Nobody listens: the client keeps trying; a second start while it does is ignored.
    Peer peer(false);
    KMBCASimpleIPC client(peer.port());
    client.startListenWithHandler(ignore);
    client.startListenWithHandler(ignore);
    client.stop();
    EXPECT_EQ(client.socketConnectCount(), 0);

    // The stop let go of the loop: the next start runs a new one, which connects once the port listens.
    peer.Listen();
    client.startListenWithHandler(ignore);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitUntil([&] { return client.isConnect(); }));
    EXPECT_EQ(client.socketConnectCount(), 1);
    EXPECT_GE(client.sockfd(), 0);

    // Connected: the stop closes the connection.
    client.stop();
    EXPECT_FALSE(client.isConnect());
    EXPECT_EQ(client.sockfd(), -1);
    EXPECT_TRUE(peer.SawEnd());
}

TEST(KMBCASimpleIPCStopTest, AClientGoneWhileItsHandlerRunsLeavesItsThreadSafe)
{
    Peer peer;
    TestGate gate;
    auto client = std::make_unique<KMBCASimpleIPC>(peer.port());
    client->startListenWithHandler([&gate](int8_t, const uint8_t*, int32_t) { gate.Enter(); });
    ASSERT_TRUE(peer.Accept());
    peer.Send(Header(1, 0, 3));
    ASSERT_TRUE(gate.WaitEntered());

    // The stop gives up on the handler and lets the thread go; the client is freed under it.
    const int before = KMBThread::NotStoppedCount();
    client.reset();
    EXPECT_EQ(KMBThread::NotStoppedCount(), before + 1);
    gate.Release();
    // The thread ends on its own once the handler returns, touching nothing that was freed.
    EXPECT_TRUE(WaitUntil([&] { return KMBThread::NotStoppedCount() == before; }));
}

TEST(KMBCASimpleIPCStopTest, NoSocketWaitsBeforeTryingAgain)
{
#ifdef KMB_ADDRESS_SANITIZER
    // That tree's undefined-behaviour checks open a pipe for each type they have not seen yet (the
    // vtable probe): with no descriptor free they report a false error, or not, after whichever tests
    // ran first.
    GTEST_SKIP() << "needs every descriptor but two taken";
#endif
    FakeClock clock;
    clock.Install();
    Peer peer;
    KMBCASimpleIPC client(peer.port());

    // Room for the wake pipe and nothing more: the two lowest free descriptors are the last allowed.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int a = ::dup(0);
    const int b = ::dup(0);
    ASSERT_GE(a, 0);
    ASSERT_GT(b, a);
    ::close(a);
    ::close(b);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(b) + 1;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    client.startListenWithHandler([](int8_t, const uint8_t*, int32_t) {});
    // One failed attempt, then the thread waits for the retry time instead of spinning.
    const bool waited = clock.WaitForSleepers(1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(waited);
    EXPECT_FALSE(client.isConnect());

    clock.Advance(KMBCASimpleIPC::kRetryMs);
    ASSERT_TRUE(peer.Accept());
    EXPECT_TRUE(WaitUntil([&] { return client.isConnect(); }));
    client.stop();
}
