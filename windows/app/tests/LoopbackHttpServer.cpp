// The socket headers before anything that brings windows.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "windows/app/tests/LoopbackHttpServer.h"

// after the socket headers
#include <wininet.h>

#include <algorithm>
#include <cstdio>

namespace {

struct WinsockOnce {
    WinsockOnce()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

void EnsureWinsock() { static WinsockOnce once; }

SOCKET BindLoopback(int* port)
{
    EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    int length = sizeof(address);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    *port = ntohs(address.sin_port);
    return s;
}

// counted takes what went into the socket, which is not yet what the client read.
bool SendAll(SOCKET s, const char* data, size_t size, std::atomic<uint64_t>* counted = nullptr)
{
    while (size > 0) {
        const int sent = send(s, data, static_cast<int>(size), 0);
        if (sent <= 0) return false;
        if (counted) *counted += static_cast<uint64_t>(sent);
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

const char* Reason(int status) { return status == 200 ? "OK" : status == 404 ? "Not Found" : "Error"; }

}  // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    int port = 0;
    const SOCKET listener = BindLoopback(&port);
    m_listener = static_cast<uintptr_t>(listener);
    if (listener == INVALID_SOCKET || listen(listener, 8) != 0) return;
    m_port = port;
    m_thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_stop = true;
    if (static_cast<SOCKET>(m_listener) != INVALID_SOCKET) closesocket(static_cast<SOCKET>(m_listener));
    if (m_thread.joinable()) m_thread.join();
}

std::string LoopbackHttpServer::Url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

std::wstring LoopbackHttpServer::WideUrl(const std::string& target) const
{
    const std::string url = Url(target);
    return std::wstring(url.begin(), url.end());
}

void LoopbackHttpServer::Route(const std::string& path, HttpReply reply)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_routes[path] = std::move(reply);
}

std::vector<std::string> LoopbackHttpServer::Targets()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_targets;
}

std::vector<std::string> LoopbackHttpServer::CachedUrls() const
{
    std::vector<std::string> found;
    const std::string prefix = Url("/");
    std::vector<char> buffer(4096);
    auto entry = [&buffer] { return reinterpret_cast<INTERNET_CACHE_ENTRY_INFOA*>(buffer.data()); };
    DWORD size = static_cast<DWORD>(buffer.size());
    HANDLE find = FindFirstUrlCacheEntryA(nullptr, entry(), &size);
    if (find == nullptr && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(size);
        find = FindFirstUrlCacheEntryA(nullptr, entry(), &size);
    }
    if (find == nullptr) return found;
    for (;;) {
        const char* url = entry()->lpszSourceUrlName;
        if (url != nullptr && std::string(url).rfind(prefix, 0) == 0) found.push_back(url);
        size = static_cast<DWORD>(buffer.size());
        if (FindNextUrlCacheEntryA(find, entry(), &size)) continue;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
        buffer.resize(size);
        size = static_cast<DWORD>(buffer.size());
        if (!FindNextUrlCacheEntryA(find, entry(), &size)) break;
    }
    FindCloseUrlCache(find);
    return found;
}

int LoopbackHttpServer::RefusingPort()
{
    int port = 0;
    SOCKET s = BindLoopback(&port);
    if (s == INVALID_SOCKET) return 0;
    closesocket(s);
    return port;
}

void LoopbackHttpServer::Serve()
{
    while (!m_stop) {
        fd_set readable;
        FD_ZERO(&readable);
        const SOCKET listener = static_cast<SOCKET>(m_listener);
        FD_SET(listener, &readable);
        timeval wait{0, 50000};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
        SOCKET client = accept(listener, nullptr, nullptr);
        if (client == INVALID_SOCKET) continue;
        // One client that connects and never asks must not hold up every request after it.
        const DWORD patienceMs = 5000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patienceMs), sizeof(patienceMs));
        Answer(static_cast<uintptr_t>(client));
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

void LoopbackHttpServer::Answer(uintptr_t socketValue)
{
    const SOCKET client = static_cast<SOCKET>(socketValue);
    std::string request;
    char buffer[2048];
    while (request.find("\r\n\r\n") == std::string::npos) {
        const int got = recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) return;
        request.append(buffer, static_cast<size_t>(got));
    }
    const size_t firstSpace = request.find(' ');
    const size_t secondSpace = request.find(' ', firstSpace + 1);
    if (firstSpace == std::string::npos || secondSpace == std::string::npos) return;
    const std::string target = request.substr(firstSpace + 1, secondSpace - firstSpace - 1);
    const std::string path = target.substr(0, target.find('?'));

    HttpReply reply;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_targets.push_back(target);
        auto found = m_routes.find(path);
        if (found != m_routes.end()) {
            reply = found->second;
        } else {
            reply.status = 404;
            reply.body = "<html><body>not found</body></html>";
        }
    }
    if (reply.beforeAnswer) reply.beforeAnswer();
    char head[256];
    int headLength = snprintf(head, sizeof(head), "HTTP/1.1 %d %s\r\nContent-Type: application/octet-stream\r\n",
                              reply.status, Reason(reply.status));
    std::string header(head, static_cast<size_t>(headLength));
    if (reply.sendLength) {
        const size_t missing = std::min(reply.missing, reply.body.size());
        header += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        reply.body.resize(reply.body.size() - missing);
    }
    header += "Connection: close\r\n\r\n";
    if (!SendAll(client, header.data(), header.size())) return;
    if (reply.beforeBody) reply.beforeBody();
    const size_t half = reply.body.size() / 2;
    if (!SendAll(client, reply.body.data(), half, reply.bodySent.get())) return;
    if (reply.midway) reply.midway();
    const size_t last = reply.body.empty() ? 0 : reply.body.size() - 1;
    if (!SendAll(client, reply.body.data() + half, last - half, reply.bodySent.get())) return;
    if (reply.beforeLast) reply.beforeLast();
    if (!SendAll(client, reply.body.data() + last, reply.body.size() - last, reply.bodySent.get())) return;
    if (reply.body.empty()) return;
    for (uint64_t sent = reply.body.size(); sent < reply.repeatUpTo && !m_stop;) {
        const size_t size =
            static_cast<size_t>(std::min<uint64_t>(reply.body.size(), reply.repeatUpTo - sent));
        if (!SendAll(client, reply.body.data(), size, reply.bodySent.get())) return;
        sent += size;
    }
}
