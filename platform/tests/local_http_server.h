// A small HTTP/1.1 server on 127.0.0.1 for the Windows tests of the HTTP client: each path
// answers with fixed bytes written by the test, and every request is recorded. And a port that
// refuses every connection.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace hx::test {

// A TCP socket bound to a free port of 127.0.0.1. While it lives and does not listen, a
// connection to the port is refused, and the port stays ours: the system gives it to no other
// socket that asks for a free port (as every fixture server does) nor takes it as the local end
// of a connection. Every failure throws, so that no test goes on with port 0.
class ReservedPort {
public:
    ReservedPort() {
        WSADATA data;
        if (const int error = WSAStartup(MAKEWORD(2, 2), &data); error != 0)
            throw std::runtime_error("WSAStartup failed: Winsock error " + std::to_string(error));
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        if (socket_ == INVALID_SOCKET) Abandon("socket");
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) Abandon("bind");
        int len = sizeof addr;
        if (getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) Abandon("getsockname");
        port_ = ntohs(addr.sin_port);
    }
    ~ReservedPort() {
        Close();
        WSACleanup();
    }
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    SOCKET Socket() const { return socket_; }
    std::u16string URL(const std::string& path) const {
        return FromUtf8("http://127.0.0.1:" + std::to_string(port_) + path);
    }
    void Close() {
        if (socket_ != INVALID_SOCKET) closesocket(socket_);
        socket_ = INVALID_SOCKET;
    }
    // What failed, for the exception: the step, the port and Winsock's last error.
    std::string Failure(const char* step) const {
        return std::string(step) + " on 127.0.0.1:" + std::to_string(port_) + " failed: Winsock error " +
               std::to_string(WSAGetLastError());
    }

private:
    [[noreturn]] void Abandon(const char* step) {
        const std::string message = Failure(step);
        Close();
        WSACleanup();
        throw std::runtime_error(message);
    }

    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

class LocalHttpServer {
public:
    struct Request {
        std::string Path;
        std::string Head;  // request line and headers as received
        // The value of a header, or "<none>" when the request has none.
        std::string Header(const std::string& name) const {
            std::string lowerHead = Lower(Head);
            const std::string key = "\r\n" + Lower(name) + ":";
            const std::size_t at = lowerHead.find(key);
            if (at == std::string::npos) return "<none>";
            std::size_t start = at + key.size();
            while (start < Head.size() && Head[start] == ' ') ++start;
            return Head.substr(start, Head.find("\r\n", start) - start);
        }
    };

    // A complete answer with Content-Length and Connection: close.
    static std::string Answer(int status, const std::string& headers, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

    LocalHttpServer() {
        if (listen(port_.Socket(), 8) != 0) throw std::runtime_error(port_.Failure("listen"));
        thread_ = std::thread([this, listener = port_.Socket()] { Serve(listener); });
    }
    ~LocalHttpServer() {
        port_.Close();
        thread_.join();
    }

    void On(const std::string& path, std::string rawAnswer) {
        std::lock_guard<std::mutex> g(lock_);
        answers_[path] = std::move(rawAnswer);
    }
    std::u16string URL(const std::string& path) const { return port_.URL(path); }
    std::vector<Request> Requests() {
        std::lock_guard<std::mutex> g(lock_);
        return requests_;
    }

private:
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    }

    void Serve(SOCKET listener) {
        for (;;) {
            const SOCKET client = accept(listener, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string head;
            char buf[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int n = recv(client, buf, sizeof buf, 0);
                if (n <= 0) break;
                head.append(buf, n);
            }
            const std::size_t sp = head.find(' ');
            Request request{head.substr(sp + 1, head.find(' ', sp + 1) - sp - 1), head.substr(0, head.find("\r\n\r\n"))};
            std::string answer = Answer(404, "", "not here");
            {
                std::lock_guard<std::mutex> g(lock_);
                requests_.push_back(request);
                if (auto it = answers_.find(request.Path); it != answers_.end()) answer = it->second;
            }
            for (std::size_t sent = 0; sent < answer.size();) {
                const int n = send(client, answer.data() + sent, static_cast<int>(answer.size() - sent), 0);
                if (n <= 0) break;
                sent += n;
            }
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    ReservedPort port_;
    std::thread thread_;
    std::mutex lock_;
    std::map<std::string, std::string> answers_;
    std::vector<Request> requests_;
};

}  // namespace hx::test
