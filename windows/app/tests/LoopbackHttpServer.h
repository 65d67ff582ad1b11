// A small HTTP/1.1 server on 127.0.0.1 for the update tests: one connection at a time, each answered
// from a table of paths and closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HttpReply {
    int status = 200;
    std::string body;
    // Without it the body simply ends with the connection.
    bool sendLength = true;
    // Runs once half of the body has gone out; the rest follows.
    std::function<void()> midway;
    // Runs once the request is in, before any answer: a service that holds the request open.
    std::function<void()> beforeAnswer;
    // Runs when all of the body but its last byte has gone out.
    std::function<void()> beforeLast;
    // Runs once the head has gone out, before any of the body.
    std::function<void()> beforeBody;
    // When non-zero, the (non-empty) body again and again until this many bytes of it have gone out, then
    // the connection closes: an answer far past the client's bound that still ends, so that a client that
    // misses its bound fails its test instead of filling the disk.
    uint64_t repeatUpTo = 0;
    // Bytes of the declared length that never come: the connection closes that far short of it.
    size_t missing = 0;
    // When set, counts the bytes of this answer's body that went into the socket (not yet what the client
    // read); an answer still going out on an earlier connection counts in its own.
    std::shared_ptr<std::atomic<uint64_t>> bodySent;
};

class LoopbackHttpServer {
public:
    // Binds port 0 and starts serving.
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool Ready() const { return m_port != 0; }
    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by target.
    std::string Url(const std::string& target) const;
    std::wstring WideUrl(const std::string& target) const;

    // Paths are matched without their query; anything else is answered 404.
    void Route(const std::string& path, HttpReply reply);
    // The request targets (path and query) in arrival order.
    std::vector<std::string> Targets();
    // The system's internet cache entries of this server's addresses: what a client kept of its answers.
    std::vector<std::string> CachedUrls() const;

    // A loopback port where nothing listens (bound, read back and closed again).
    static int RefusingPort();

private:
    void Serve();
    // Sockets as the system's handle values, so that this header needs no socket header.
    void Answer(uintptr_t client);

    uintptr_t m_listener = ~uintptr_t(0);
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::map<std::string, HttpReply> m_routes;
    std::vector<std::string> m_targets;
    std::thread m_thread;
};
