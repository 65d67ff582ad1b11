/*
 * Runs a reading client for framed messages on one thread. socketMain connects, reads a header,
 * checks it, reads the body and calls the handler, then starts over; a lost connection leads back
 * to connecting. Its state lives in Link, whose atomics let other threads ask for it meanwhile. A
 * stop must both raise the thread's stop request and wake the poll, which waits without a time
 * limit.
 */
#include "macos/device/KMBCASimpleIPC.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "macos/device/KMBListenThread.h"

namespace {

int32_t LoadLE32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift, since a high byte of 0x80 or more would
    // not fit a signed int. 00 01 00 00 gives 256, and FF FF FF FF gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

KMBCASimpleIPC::KMBCASimpleIPC(int port) : link_(std::make_shared<Link>(port)) {}

KMBCASimpleIPC::~KMBCASimpleIPC() { stop(); }

void KMBCASimpleIPC::startListenWithHandler(Handler handler)
{
    std::lock_guard lock(mutex_);
    // A second start while the thread exists changes nothing, and its handler is dropped.
    if (link_->sockfd.load() >= 0 || thread_) return;
    handler_ = std::move(handler);
    KMBOpenWakePipe(wakeFds_);
    // Handed over by value: the thread never reads the owner's copy, which a stop resets.
    const int wakeFd = wakeFds_[0];
    auto thread = std::make_unique<KMBThread>();
    if (thread->Start("KMBCASimpleIPC", [link = link_, handler = handler_, wakeFd](KMBThread& self) {
            socketMain(*link, handler, self, wakeFd);
        })) {
        thread_ = std::move(thread);
        return;
    }
    // No thread took over the pipe, so both ends are closed and set to -1; a later start can open
    // a new one.
    for (int& fd : wakeFds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

void KMBCASimpleIPC::stop() { KMBStopListenThread(mutex_, thread_, wakeFds_); }

void KMBCASimpleIPC::Link::disconnect()
{
    isConnect.store(false);
    // The exchange hands the descriptor to a single caller, so repeated calls cannot close it
    // twice.
    const int fd = sockfd.exchange(-1);
    if (fd >= 0) ::close(fd);
}

bool KMBCASimpleIPC::Link::readFully(KMBThread& self, int wakeFd, uint8_t* buffer, size_t length)
{
    size_t got = 0;
    // One recv may bring only part of what was asked: a 12-byte header can arrive as 5 and then 7
    // bytes.
    while (got < length) {
        pollfd fds[2] = {{sockfd.load(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        // A stop wins over data that is ready at the same moment.
        if (n < 0 || self.StopRequested() || (wakeFd >= 0 && fds[1].revents != 0)) return false;
        // Poll's hang-up and error flags are not checked, as recv then reports them with 0 or -1.
        const ssize_t r = ::recv(sockfd.load(), buffer + got, length - got, 0);
        if (r < 0 && errno == EINTR) continue;
        // 0 bytes: the peer closed; waiting and reading again would spin on it for ever.
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

void KMBCASimpleIPC::socketMain(Link& link, const Handler& handler, KMBThread& self, int wakeFd)
{
    while (!self.StopRequested()) {
        if (!link.isConnect.load() && !link.connecting.load()) {
            link.connecting.store(true);
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                std::printf("Fail to create a socket.\n");
                std::fflush(stdout);
                link.connecting.store(false);
                // Out of descriptors lasts a while: trying again at once would only flood the output.
                self.WaitStopFor(kRetryMs);
                continue;
            }
            // The client never writes, so no write can raise SIGPIPE.
            sockaddr_in addr{};
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(link.port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
            link.connecting.store(false);
            if (connected) {
                // The descriptor is stored before isConnect is raised, so readFully finds it in
                // place.
                link.sockfd.store(fd);
                link.socketConnectCount.fetch_add(1);
                link.isConnect.store(true);
            } else {
                ::close(fd);
                link.sockfd.store(-1);
                self.WaitStopFor(kRetryMs);
            }
            continue;
        }
        if (!link.isConnect.load()) {
            self.WaitStopFor(100);
            continue;
        }

        uint8_t header[kHeaderLength];
        if (!link.readFully(self, wakeFd, header, sizeof header)) {
            link.disconnect();
            continue;
        }
        static const uint8_t kLead[7] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};
        if (std::memcmp(header, kLead, sizeof kLead) != 0) continue;
        // The length starts at the odd offset 7, so it is put together byte by byte instead of
        // being read as an aligned integer.
        const int32_t length = LoadLE32(header + 7);
        const auto type = static_cast<int8_t>(header[11]);
        // The stream cannot be followed past a length that is refused.
        if (length < 0 || length > kMaxBodyLength) {
            link.disconnect();
            continue;
        }
        std::vector<uint8_t> body(static_cast<size_t>(length));
        if (length > 0 && !link.readFully(self, wakeFd, body.data(), body.size())) {
            link.disconnect();
            continue;
        }
        // The body lives only for this call, so a handler that needs it longer must copy it.
        // Nothing more is read until the handler returns, and with length 0 the pointer must not
        // be read.
        if (handler) handler(type, body.data(), length);
    }
    link.disconnect();
}
