#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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
    explicit TestPeer(bool listen)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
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
        const int conn = ::accept(fd_, nullptr, nullptr);
        std::string text;
        char buffer[256];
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

}  // namespace

TEST(SimpleIPCTest, MirroringCommandArrivesAsCompactJsonOnOneConnection)
{
    TestPeer peer(true);
    SimpleIPC ipc(peer.port());
    EXPECT_EQ(ipc.sockfd(), -1);
    EXPECT_TRUE(ipc.sendCmd("kMvekmiraScreenPlayKey", {}));
    EXPECT_EQ(peer.receiveOne(), R"({"cmd":"kMvekmiraScreenPlayKey"})");

    // The caller's own "cmd" member is kept under "_cmd"; the other members travel unchanged.
    EXPECT_TRUE(
        ipc.sendCmd("play", {{"cmd", mk::Value("old")}, {"n", mk::Value(3)}, {"on", mk::Value(true)}}));
    EXPECT_EQ(peer.receiveOne(), R"({"_cmd":"old","cmd":"play","n":3,"on":true})");
}

TEST(SimpleIPCTest, RefusedConnectionIsPrintedAndLoggedOnce)
{
    TestPeer closedPort(false);
    SimpleIPC ipc(closedPort.port());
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
    ASSERT_TRUE(WaitUntil([&] { return listener.isListening(); }));

    // Loopback only.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener.sockfd(), reinterpret_cast<sockaddr*>(&addr), &len), 0);
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);

    const size_t before = mk::SystemLog::count("Already running");
    listener.startListenWithHandler([](const std::string&, const mk::Value&) {});
    EXPECT_EQ(mk::SystemLog::count("Already running"), before + 1);

    SimpleIPC client(listener.port());
    EXPECT_TRUE(client.sendCmd("kMvekmiraScreenPlayKey", {{"x", mk::Value(1.5)}}));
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
    EXPECT_EQ(got[1].first, "");
    ASSERT_NE(got[1].second.asData(), nullptr);
    EXPECT_EQ(std::string(got[1].second.asData()->begin(), got[1].second.asData()->end()), "not json");

    listener.stopListening();
    EXPECT_EQ(listener.sockfd(), -1);
    EXPECT_FALSE(client.sendData({'x'}));
}
