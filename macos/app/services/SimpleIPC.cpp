/*
 * Sends a command as one JSON object over a fresh loopback connection, and on a thread of its own
 * accepts such connections and passes what it reads to a handler on the main queue. Outgoing
 * values go from messageText through WriteValue to sendData; incoming bytes go through the parser
 * and FromJson. sockfd_ doubles as the run state: -1 when stopped, 0 from a start until the socket
 * listens, then the descriptor. Starting and stopping share mutex_, and the wake pipe ends the
 * waits that would otherwise block the thread forever.
 */
#include "macos/app/services/SimpleIPC.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "macos/device/KMBListenThread.h"
#include "macos/platform/DispatchQueue.h"
#include "macos/platform/SystemLog.h"

namespace {

// Only plain property-list values travel; data and dates have no JSON form and go as null.
void WriteValue(rapidjson::Writer<rapidjson::StringBuffer>& w, const mk::Value& v)
{
    switch (v.type()) {
        case mk::Value::Type::Boolean:
            w.Bool(v.boolValue());
            break;
        case mk::Value::Type::Integer:
            w.Int64(v.integerValue());
            break;
        case mk::Value::Type::Real:
            w.Double(v.doubleValue());
            break;
        case mk::Value::Type::String: {
            // Written by length, so a zero byte inside the text does not cut it short.
            const std::string& s = *v.asString();
            w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            break;
        }
        case mk::Value::Type::Array:
            w.StartArray();
            for (const mk::Value& item : *v.asArray()) WriteValue(w, item);
            w.EndArray();
            break;
        case mk::Value::Type::Dictionary:
            w.StartObject();
            for (const auto& [key, item] : *v.asDictionary()) {
                w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
                WriteValue(w, item);
            }
            w.EndObject();
            break;
        default:
            w.Null();
            break;
    }
}

// The order of the tests decides the type: 5 becomes an integer, while 5.0 and a whole number
// beyond the signed 64-bit range fall through to a real. JSON null ends as the empty value.
mk::Value FromJson(const rapidjson::Value& j)
{
    if (j.IsBool()) return mk::Value(j.GetBool());
    if (j.IsInt64()) return mk::Value(static_cast<long long>(j.GetInt64()));
    if (j.IsNumber()) return mk::Value(j.GetDouble());
    if (j.IsString()) return mk::Value(std::string(j.GetString(), j.GetStringLength()));
    if (j.IsArray()) {
        mk::Value::Array a;
        for (const auto& item : j.GetArray()) a.push_back(FromJson(item));
        return mk::Value(std::move(a));
    }
    if (j.IsObject()) {
        mk::Value::Dictionary d;
        for (const auto& m : j.GetObject()) {
            // When a name occurs twice in the object, the later member wins.
            d[std::string(m.name.GetString(), m.name.GetStringLength())] = FromJson(m.value);
        }
        return mk::Value(std::move(d));
    }
    return mk::Value();
}

// Port and address go in network byte order. Port 0 is passed on as it is, which lets bind choose
// a free one.
sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

SimpleIPC::SimpleIPC(int port) : port_(port) {}

SimpleIPC::~SimpleIPC() { stopListening(); }

std::string SimpleIPC::messageText(const std::string& cmd, const mk::Value::Dictionary& info)
{
    mk::Value::Dictionary message = info;
    // With cmd "open", an info of {"cmd": 1, "x": 2} becomes {"_cmd": 1, "cmd": "open", "x": 2}.
    // The old member has to be saved before the assignment below overwrites it, and it replaces an
    // "_cmd" that info already had.
    auto own = message.find("cmd");
    if (own != message.end()) {
        message["_cmd"] = own->second;
    }
    message["cmd"] = mk::Value(cmd);
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    WriteValue(writer, mk::Value(std::move(message)));
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool SimpleIPC::sendCmd(const std::string& cmd, const mk::Value::Dictionary& info)
{
    const std::string text = messageText(cmd, info);
    return sendData(std::vector<uint8_t>(text.begin(), text.end()));
}

bool SimpleIPC::sendData(const std::vector<uint8_t>& bytes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("Fail to create a socket.\n");
        std::fflush(stdout);
        return false;
    }
    // The peer may go away before the write: MSG_NOSIGNAL keeps that from raising SIGPIPE.
    const sockaddr_in addr = LoopbackAddress(port_.load());
    bool written = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        // Taken before the printing, which may itself change errno.
        const int err = errno;
        std::printf("Connection error\n");
        std::fflush(stdout);
        mk::SystemLog::log("error:%d", err);
    } else if (!bytes.empty()) {
        // There is one send and no loop for the rest, so a write that takes only part of the bytes
        // counts as failed.
        written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    } else {
        // With no bytes to write, reaching the listener is already success.
        written = true;
    }
    ::close(fd);
    return written;
}

void SimpleIPC::startListenWithHandler(Handler handler)
{
    std::lock_guard lock(mutex_);
    if (sockfd_.load() >= 0) {
        mk::SystemLog::log("Already running");
        return;
    }
    // Marks the start as taken before the thread exists, so a second call is turned away. Stored
    // after the start, it could overwrite the descriptor that serverLoop puts here.
    sockfd_.store(0);
    handler_ = std::move(handler);
    KMBOpenWakePipe(wakeFds_);
    // The loop gets its own copy of the read end and so never has to read wakeFds_, which changes
    // under the mutex.
    const int wakeFd = wakeFds_[0];
    auto thread = std::make_unique<KMBThread>();
    if (thread->Start("SimpleIPC", [this, wakeFd](KMBThread& self) { serverLoop(self, wakeFd); })) {
        thread_ = std::move(thread);
        return;
    }
    // No thread: the next start may try again.
    for (int& fd : wakeFds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    sockfd_.store(-1);
}

void SimpleIPC::stopListening()
{
    // The reset to -1 is what lets a later startListenWithHandler pass its check.
    KMBStopListenThread(mutex_, thread_, wakeFds_, [this] {
        listening_.store(false);
        sockfd_.store(-1);
    });
}

namespace {

// Waits until fd is readable or the wake pipe is written; false on the wake-up or an error.
bool WaitReadable(int fd, int wakeFd)
{
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (;;) {
        // Without a wake pipe only fd is polled, and then nothing but fd itself or an error ends
        // the wait.
        const int n = ::poll(fds, wakeFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Tested before fd, so a stop wins even when data is waiting too.
        if (fds[1].revents != 0 && wakeFd >= 0) return false;
        // A hang-up or error on fd also counts as readable; the accept or recv that follows
        // reports it.
        return true;
    }
}

}  // namespace

// Runs on the listening thread and serves one connection at a time: the next is accepted only
// after the current one has closed.
void SimpleIPC::serverLoop(KMBThread& self, int wakeFd)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("Fail to create a socket.\n");
        std::fflush(stdout);
        return;
    }
    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    // Bound to the loopback interface only: nothing off this computer can reach the handler.
    sockaddr_in addr = LoopbackAddress(port_.load());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0) {
        mk::SystemLog::log("error:%d", errno);
        ::close(fd);
        return;
    }
    // With port 0 the number is known only after bind, so it is read back from the socket.
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port_.store(ntohs(addr.sin_port));
    }
    sockfd_.store(fd);
    // Set last, so whoever sees isListening() true also finds the real port and descriptor.
    listening_.store(true);

    Handler handler;
    {
        // Waits until startListenWithHandler has let go of the mutex; from then on the loop uses
        // its own copy without locking.
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    while (!self.StopRequested()) {
        if (!WaitReadable(fd, wakeFd)) break;
        const int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        char buffer[1024];
        for (;;) {
            // The wake byte is left in the pipe, so after this break the outer wait ends as well.
            if (!WaitReadable(conn, wakeFd)) break;
            const ssize_t n = ::recv(conn, buffer, sizeof buffer, 0);
            // Zero means the peer has closed its side, a negative count an error; both end this
            // connection only.
            if (n <= 0) break;
            // Each read is taken as one message; a longer one arrives in pieces that are not JSON.
            rapidjson::Document doc;
            doc.Parse(buffer, static_cast<size_t>(n));
            std::string cmd;
            mk::Value message;
            if (!doc.HasParseError()) {
                message = FromJson(doc);
                cmd = message.get("cmd").stringValue();
            } else {
                message = mk::Value(mk::Value::Data(buffer, buffer + n));
            }
            if (handler) {
                // The block owns copies of all it needs, since it may run after the next read or
                // after this object is gone.
                mk::DispatchQueue::main().async([handler, cmd, message] { handler(cmd, message); });
            }
        }
        ::close(conn);
    }
    ::close(fd);
}
