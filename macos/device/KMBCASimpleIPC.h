// A loopback client for framed messages: it keeps a connection to 127.0.0.1 at its port, reads
// 12-byte headers and their bodies, and hands every whole message to its handler on its own thread.
// Header: magic 255 (32-bit little-endian), two reserved zero bytes, version 1, body length (signed
// 32-bit little-endian), message type (signed 8-bit).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/KMBThread.h"

class KMBCASimpleIPC {
public:
    using Handler = std::function<void(int8_t type, const uint8_t* data, int32_t size)>;

    static constexpr size_t kHeaderLength = 12;
    // Longer bodies are refused and the connection dropped: nothing of that size ever travels, and a
    // hostile length must not make the client allocate it.
    static constexpr int32_t kMaxBodyLength = 1 << 20;

    // initWithPort: not connected, no socket.
    explicit KMBCASimpleIPC(int port);
    // Ends the client loop.
    ~KMBCASimpleIPC();
    KMBCASimpleIPC(const KMBCASimpleIPC&) = delete;
    KMBCASimpleIPC& operator=(const KMBCASimpleIPC&) = delete;

    // With no socket open: keeps the handler and starts the client loop on a new thread.
    void startListenWithHandler(Handler handler);
    // Ends the client loop and closes the connection (the program never does; tests do).
    void stop();

    bool isConnect() const { return link_->isConnect.load(); }
    // Connections made so far.
    int socketConnectCount() const { return link_->socketConnectCount.load(); }
    int sockfd() const { return link_->sockfd.load(); }
    int port() const { return link_->port; }

    // How long the client loop waits before it tries again after a failed attempt.
    static constexpr uint32_t kRetryMs = 200;

private:
    // The connection state, shared with the client thread: a thread let go by a stop that timed out
    // (its handler still running) keeps it alive after the client itself is gone.
    struct Link {
        explicit Link(int p) : port(p) {}
        const int port;
        std::atomic<bool> isConnect{false};
        std::atomic<bool> connecting{false};
        std::atomic<int> socketConnectCount{0};
        std::atomic<int> sockfd{-1};

        void disconnect();
        // Exactly length bytes; false when the peer closed, a read failed or stop was asked.
        bool readFully(KMBThread& self, int wakeFd, uint8_t* buffer, size_t length);
    };
    // Reaches nothing of the client but what it is handed.
    static void socketMain(Link& link, const Handler& handler, KMBThread& self, int wakeFd);

    const std::shared_ptr<Link> link_;
    std::mutex mutex_;
    Handler handler_;
    std::unique_ptr<KMBThread> thread_;
    int wakeFds_[2] = {-1, -1};
};
