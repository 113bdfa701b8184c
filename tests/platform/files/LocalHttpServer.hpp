#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace platform::files::testing {

// A small HTTP/1.0 server on a free loopback port, answering one request per connection from
// its own thread:
//   /file      200 with the body "file content" (text/plain)
//   /redirect  302 to /file
//   /slow      200 only once the client has left
//   /steady    200 with 25 pieces of ten bytes, one every 100 ms
//   /stall     200 announcing 100 bytes, sends 20, then nothing until the client leaves
//   a path given to serve()  its fields and body; 304 with its fields when the request's
//              If-None-Match or If-Modified-Since matches its ETag or Last-Modified
//   anything else  404 with the body "not found"
// A client that never leaves is let go after 20 s, which only ends a failing test.
// The query of an address is ignored. It counts the requests it answered and keeps the last.
class LocalHttpServer {
public:
    LocalHttpServer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0; // the system picks a free port
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 16);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LocalHttpServer() {
        stopping_ = true;
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    int requests() const { return requests_; }
    // Every path it was asked for.
    std::set<std::string> askedPaths() const {
        std::lock_guard lock(mutex_);
        return askedPaths_;
    }
    std::string lastRequest() const {
        std::lock_guard lock(mutex_);
        return lastRequest_;
    }
    // `fields` are header lines, each ending in "\r\n".
    void serve(const std::string& path, const std::string& fields, const std::string& body) {
        std::lock_guard lock(mutex_);
        resources_[path] = {fields, body};
    }

private:
    void serve() {
        while (!stopping_) {
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            answer(connection);
            close(connection);
        }
    }

    void answer(int connection) {
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const auto n = read(connection, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            request.append(buffer, static_cast<size_t>(n));
        }
        ++requests_;
        const auto start = request.find(' ') + 1;
        const auto path = request.substr(start, request.find_first_of(" ?", start) - start);
        std::optional<Resource> resource;
        {
            std::lock_guard lock(mutex_);
            lastRequest_ = request;
            askedPaths_.insert(path);
            if (const auto found = resources_.find(path); found != resources_.end()) {
                resource = found->second;
            }
        }
        std::string response;
        if (resource) {
            response = answerFor(request, *resource);
        } else if (path == "/steady" || path == "/stall") {
            trickle(connection, path == "/stall");
            return;
        } else if (path == "/file" || path == "/slow") {
            if (path == "/slow") {
                waitForTheClientToLeave(connection);
            }
            response = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 12\r\n\r\n"
                       "file content";
        } else if (path == "/redirect") {
            response = "HTTP/1.0 302 Found\r\nLocation: /file\r\nContent-Length: 0\r\n\r\n";
        } else {
            response = "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";
        }
        send(connection, response.data(), response.size(), MSG_NOSIGNAL);
    }

    struct Resource {
        std::string fields;
        std::string body;
    };

    // The value of a header line "Name: value" in a block of lines, or "" without one.
    static std::string field(const std::string& lines, const std::string& name) {
        const auto start = lines.find("\r\n" + name + ": ");
        if (start == std::string::npos) {
            return "";
        }
        const auto value = start + name.size() + 4;
        return lines.substr(value, lines.find("\r\n", value) - value);
    }

    static std::string answerFor(const std::string& request, const Resource& resource) {
        const auto fields = "\r\n" + resource.fields;
        const auto tag = field(fields, "ETag");
        const auto modified = field(fields, "Last-Modified");
        if ((!tag.empty() && field(request, "If-None-Match") == tag) ||
            (!modified.empty() && field(request, "If-Modified-Since") == modified)) {
            return "HTTP/1.0 304 Not Modified\r\n" + resource.fields + "\r\n";
        }
        return "HTTP/1.0 200 OK\r\n" + resource.fields +
               "Content-Length: " + std::to_string(resource.body.size()) + "\r\n\r\n" +
               resource.body;
    }

    // Sends pieces of ten bytes 100 ms apart; stalling, it stops after two and waits for the
    // client to leave (or the server to stop).
    void trickle(int connection, bool stall) {
        const int pieces = stall ? 2 : 25;
        const std::string head =
            "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(stall ? 100 : pieces * 10) +
            "\r\n\r\n";
        send(connection, head.data(), head.size(), MSG_NOSIGNAL);
        for (int i = 0; i < pieces; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            send(connection, "0123456789", 10, MSG_NOSIGNAL);
        }
        if (stall) {
            waitForTheClientToLeave(connection);
        }
    }

    // Returns once the client has closed the connection, the server stops, or 20 s passed.
    void waitForTheClientToLeave(int connection) const {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        pollfd peer{connection, POLLIN, 0};
        char byte;
        while (!stopping_ && std::chrono::steady_clock::now() < giveUp &&
               (poll(&peer, 1, 50) == 0 || recv(connection, &byte, 1, 0) > 0)) {
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    mutable std::mutex mutex_;
    std::string lastRequest_;
    std::set<std::string> askedPaths_;
    std::map<std::string, Resource> resources_;
    std::thread thread_;
};

} // namespace platform::files::testing
