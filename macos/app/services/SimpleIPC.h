// One-shot JSON messages over loopback TCP to the mirroring program, and the listening side that
// would receive them. Both ends use 127.0.0.1 only.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/KMBThread.h"
#include "macos/platform/Value.h"

class SimpleIPC {
public:
    // The command text and the whole message: the parsed object, or for bytes that are not JSON the
    // raw bytes as data with an empty command.
    using Handler = std::function<void(const std::string& cmd, const mk::Value& message)>;

    // initWithPort: nothing is opened yet.
    explicit SimpleIPC(int port);
    // Stops and joins a running listener.
    ~SimpleIPC();
    SimpleIPC(const SimpleIPC&) = delete;
    SimpleIPC& operator=(const SimpleIPC&) = delete;

    // One message {"cmd": cmd, ...info}; an own "cmd" member of info travels as "_cmd". Blocks for the
    // connect and the write. True when the bytes were written.
    bool sendCmd(const std::string& cmd, const mk::Value::Dictionary& info);
    // One connection, one write, then closed. A refused connection prints "Connection error" and logs
    // "error:%d" with the system error number.
    bool sendData(const std::vector<uint8_t>& bytes);

    // Starts the listening thread unless one was started ("Already running"). The handler runs on the
    // main queue, once per read.
    void startListenWithHandler(Handler handler);
    // Ends the listening thread (the program never does; tests and the destructor do).
    void stopListening();
    // True once the listening socket accepts connections (the thread has bound and listens).
    bool isListening() const { return listening_.load(); }

    int sockfd() const { return sockfd_.load(); }
    // With port 0 the listener takes a free port and this answers it once listening.
    int port() const { return port_.load(); }

    // The message text sendCmd would write.
    static std::string messageText(const std::string& cmd, const mk::Value::Dictionary& info);

private:
    void serverLoop(KMBThread& self, int wakeFd);

    std::atomic<int> sockfd_{-1};
    std::atomic<int> port_;
    std::mutex mutex_;
    Handler handler_;
    std::unique_ptr<KMBThread> thread_;
    std::atomic<bool> listening_{false};
    int wakeFds_[2] = {-1, -1};
};
